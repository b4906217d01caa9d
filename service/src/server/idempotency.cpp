/*
 * Keeps one database row per caller scope and key, so that a repeated request gets the first
 * answer back instead of a second run. begin either claims the row as 'running', returns a stored
 * answer or throws; the caller must then settle a claimed row with finish or abandon. Each running
 * row names the process that owns it, which lets a later request or purge release rows left by a
 * process that has died.
 */
#include "server/idempotency.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "auth/crypto.hpp"

namespace dojova {

namespace {

// A file that is missing or unreadable gives an empty string, which the callers below take as "no
// such process".
std::string read_first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Field 22 of /proc/PID/stat: when the process started, in clock ticks since boot. With the
// boot id it tells a live process from a later one that reused its pid.
std::string start_time(long pid) {
  std::string stat = read_first_line("/proc/" + std::to_string(pid) + "/stat");
  // The second field is the program name in parentheses and may itself hold spaces or ')', so the
  // fixed fields are counted from the last ')'.
  auto close = stat.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  // Counting starts at 3 because the first word after the name is field 3; the twentieth word read
  // is field 22.
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) return field;
  return "";
}

}  // namespace

const std::string& Idempotency::self() {
  static const std::string id = read_first_line("/proc/sys/kernel/random/boot_id") + "/" +
                                std::to_string(::getpid()) + "/" + start_time(::getpid());
  return id;
}

// The boot id and the start time are cut off at the first and last '/', leaving the pid between
// them. Text with fewer than two slashes, or with a pid that is not a number, counts as dead.
bool Idempotency::alive(const std::string& owner) {
  if (owner == self()) return true;
  auto a = owner.find('/'), b = owner.rfind('/');
  if (a == std::string::npos || b == a) return false;
  if (owner.substr(0, a) != read_first_line("/proc/sys/kernel/random/boot_id")) return false;
  long pid = 0;
  try {
    pid = std::stol(owner.substr(a + 1, b - a - 1));
  } catch (...) {
    return false;
  }
  auto started = owner.substr(b + 1);
  // start_time gives "" for a pid that no longer exists, so an empty recorded time must be refused
  // first or two empty strings would compare as a live process.
  return pid > 0 && !started.empty() && start_time(pid) == started;
}

// Rows without an owner are left out here; begin takes those over once they pass kStaleSeconds.
// The delete repeats the state test, so finished answers of a dead process remain available for
// replay.
void Idempotency::release_abandoned(storage::Db& db) {
  std::vector<std::string> owners = db.read([&](soci::session& s) {
    std::vector<std::string> v;
    soci::rowset<soci::row> rs = (s.prepare << "SELECT DISTINCT owner FROM idempotency_keys WHERE "
                                               "state = 'running' AND owner IS NOT NULL");
    for (const auto& r : rs) v.push_back(storage::get_str(r, 0));
    return v;
  });
  for (const auto& o : owners) {
    if (alive(o)) continue;
    db.write([&](soci::session& s) {
      s << "DELETE FROM idempotency_keys WHERE state = 'running' AND owner = :o", soci::use(o);
    });
  }
}

// Accepts visible ASCII only: spaces, control characters and bytes from 0x80 up are refused. An
// empty key would pass, but the router does not call begin with one.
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
  // The query string is part of the hash, so the same key and path with another query is refused
  // as a reused key.
  const std::string hash =
      crypto::hash_hex(req.method + "\n" + req.path + "\n" + req.raw_query + "\n" + req.body);
  const std::int64_t now = now_s();
  db_.write([&](soci::session& s) {
    soci::row r;
    s << "SELECT method, path, request_hash, state, status, content_type, response_body, "
         "created_at, owner "
         "FROM idempotency_keys WHERE scope = :s AND idem_key = :k",
        soci::use(b.scope), soci::use(b.key), soci::into(r);
    if (!s.got_data()) {
      s << "INSERT INTO idempotency_keys (scope, idem_key, method, path, request_hash, state, "
           "created_at, owner) "
           "VALUES (:s, :k, :m, :p, :h, 'running', :t, :o)",
          soci::use(b.scope), soci::use(b.key), soci::use(method), soci::use(path), soci::use(hash),
          soci::use(now), soci::use(self());
      return;
    }
    const std::int64_t created = storage::get_i64(r, 7);
    // Past kKeepSeconds the key counts as new, even for a different request, so this test must
    // come before the comparison with the old one. The old answer is cleared with it.
    if (created < now - kKeepSeconds) {
      s << "UPDATE idempotency_keys SET method = :m, path = :p, request_hash = :h, state = "
           "'running', "
           "status = NULL, content_type = NULL, response_body = NULL, created_at = :t, owner = :o "
           "WHERE scope = :s AND idem_key = :k",
          soci::use(method), soci::use(path), soci::use(hash), soci::use(now), soci::use(self()),
          soci::use(b.scope), soci::use(b.key);
      return;
    }
    // Checked before the state, so another request under the same key gets 422 even while the
    // first is still running.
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
    // A run whose process is gone will never finish: take it over rather than answer 409.
    const auto owner = storage::get_opt_str(r, 8);
    // The 409 needs a row younger than 120 s and an owner that is alive or unknown. A row 90 s old
    // from a dead process is taken over, and so is one 150 s old whatever its owner.
    if (state == "running" && created > now - kStaleSeconds && (!owner || alive(*owner)))
      throw ApiError(409, "idempotency_in_progress");
    // "unstored" (answers with credentials are never kept) or a stale run: run again.
    s << "UPDATE idempotency_keys SET state = 'running', created_at = :t, owner = :o WHERE scope "
         "= :s AND idem_key = :k",
        soci::use(now), soci::use(self()), soci::use(b.scope), soci::use(b.key);
  });
  return b;
}

// Only status, content type and body are stored, so other headers set by the handler are not part
// of a replay.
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
      // The row stays, without its answer: the same request runs again, while a different one
      // under this key still gets 422.
      s << "UPDATE idempotency_keys SET state = 'unstored' WHERE scope = :s AND idem_key = :k",
          soci::use(b.scope), soci::use(b.key);
    }
  });
}

// Called while another exception is in flight, so a storage failure here is swallowed to let the
// original error through. The row then stays 'running' until begin or release_abandoned frees it.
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
  release_abandoned(db);
  std::int64_t limit = now_s() - kKeepSeconds;
  db.write([&](soci::session& s) {
    s << "DELETE FROM idempotency_keys WHERE created_at < :t", soci::use(limit);
  });
}

}  // namespace dojova
