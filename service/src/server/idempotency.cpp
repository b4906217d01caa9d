#include "server/idempotency.hpp"

#include "auth/crypto.hpp"

namespace dojova {

static bool clean_key(const std::string& k) {
  for (unsigned char c : k)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

Idempotency::Begun Idempotency::begin(const Request& req, const std::string& key, bool store) {
  if (key.size() > 200 || !clean_key(key)) throw ApiError(400, "invalid_idempotency_key");
  Begun b;
  b.key = key;
  b.store = store;
  b.scope = req.caller ? "u:" + std::to_string(req.caller->user_id) : "anon";
  const std::string method = req.method;
  const std::string path = req.path;
  const std::string hash =
      crypto::hash_hex(req.method + "\n" + req.path + "\n" + req.raw_query + "\n" + req.body);
  const std::int64_t now = now_s();
  db_.write([&](soci::session& s) {
    soci::row r;
    s << "SELECT method, path, request_hash, state, status, content_type, response_body, "
         "created_at "
         "FROM idempotency_keys WHERE scope = :s AND idem_key = :k",
        soci::use(b.scope), soci::use(b.key), soci::into(r);
    if (!s.got_data()) {
      s << "INSERT INTO idempotency_keys (scope, idem_key, method, path, request_hash, state, "
           "created_at) "
           "VALUES (:s, :k, :m, :p, :h, 'running', :t)",
          soci::use(b.scope), soci::use(b.key), soci::use(method), soci::use(path), soci::use(hash),
          soci::use(now);
      return;
    }
    const std::int64_t created = storage::get_i64(r, 7);
    if (created < now - kKeepSeconds) {
      s << "UPDATE idempotency_keys SET method = :m, path = :p, request_hash = :h, state = "
           "'running', "
           "status = NULL, content_type = NULL, response_body = NULL, created_at = :t "
           "WHERE scope = :s AND idem_key = :k",
          soci::use(method), soci::use(path), soci::use(hash), soci::use(now), soci::use(b.scope),
          soci::use(b.key);
      return;
    }
    if (storage::get_str(r, 0) != method || storage::get_str(r, 1) != path ||
        !crypto::equal(storage::get_str(r, 2), hash))
      throw ApiError(422, "idempotency_key_reused");
    const std::string state = storage::get_str(r, 3);
    if (state == "done") {
      Response res;
      res.status = static_cast<int>(storage::get_i64(r, 4));
      res.content_type = storage::get_str(r, 5, "application/json");
      res.body = storage::get_str(r, 6);
      res.header("Idempotent-Replayed", "true");
      b.replay = std::move(res);
      return;
    }
    if (state == "running" && created > now - kStaleSeconds)
      throw ApiError(409, "idempotency_in_progress");
    // "unstored" (answers with credentials are never kept) or a stale run: run again.
    s << "UPDATE idempotency_keys SET state = 'running', created_at = :t WHERE scope = :s AND "
         "idem_key = :k",
        soci::use(now), soci::use(b.scope), soci::use(b.key);
  });
  return b;
}

void Idempotency::finish(const Begun& b, const Response& res) {
  if (res.status >= 500) {
    abandon(b);
    return;
  }
  db_.write([&](soci::session& s) {
    if (b.store) {
      int status = res.status;
      s << "UPDATE idempotency_keys SET state = 'done', status = :st, content_type = :ct, "
           "response_body = :b "
           "WHERE scope = :s AND idem_key = :k",
          soci::use(status), soci::use(res.content_type), soci::use(res.body), soci::use(b.scope),
          soci::use(b.key);
    } else {
      s << "UPDATE idempotency_keys SET state = 'unstored' WHERE scope = :s AND idem_key = :k",
          soci::use(b.scope), soci::use(b.key);
    }
  });
}

void Idempotency::abandon(const Begun& b) {
  try {
    db_.write([&](soci::session& s) {
      s << "DELETE FROM idempotency_keys WHERE scope = :s AND idem_key = :k AND state = 'running'",
          soci::use(b.scope), soci::use(b.key);
    });
  } catch (...) {
  }
}

void Idempotency::purge(storage::Db& db) {
  std::int64_t limit = now_s() - kKeepSeconds;
  db.write([&](soci::session& s) {
    s << "DELETE FROM idempotency_keys WHERE created_at < :t", soci::use(limit);
  });
}

}  // namespace dojova
