/*
 * Keeps the sign-in state in the database: a session row with its access and refresh tokens, and
 * separate single-use link tokens. open_session and rotate_refresh both end in issue_pair, which
 * stores the hashes of a new pair and hands the plain tokens back once. A request's token is
 * hashed and looked up by check_access, while revoking stamps the session and deletes its access
 * tokens. The functions work on the caller's soci session and open no transaction, so calls that
 * belong together need one around them.
 */
#include "auth/tokens.hpp"

#include "auth/crypto.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"

namespace dojova::auth {

// Adds a pair to an existing session without touching the pairs it already has. The session's
// expiry is moved to that of the new refresh token, so each rotation extends the session.
static TokenSet issue_pair(soci::session& s, const Settings& st, std::int64_t session_id,
                           std::int64_t user_id) {
  TokenSet t;
  t.session_id = session_id;
  t.user_id = user_id;
  t.access = crypto::random_token(32);
  t.refresh = crypto::random_token(32);
  std::int64_t now = now_s();
  t.expires_at = now + st.access_token_ttl;
  std::int64_t refresh_exp = now + st.refresh_token_ttl;
  // The columns get hashes; the plain tokens leave through the returned TokenSet and can't be read
  // back later.
  std::string ah = crypto::hash_hex(t.access), rh = crypto::hash_hex(t.refresh);
  s << "INSERT INTO access_tokens (token_hash, session_id, user_id, expires_at) VALUES (:h, :s, "
       ":u, :e)",
      soci::use(ah), soci::use(session_id), soci::use(user_id), soci::use(t.expires_at);
  s << "INSERT INTO refresh_tokens (token_hash, session_id, created_at, expires_at) VALUES (:h, "
       ":s, :c, :e)",
      soci::use(rh), soci::use(session_id), soci::use(now), soci::use(refresh_exp);
  s << "UPDATE sessions SET expires_at = :e WHERE id = :id", soci::use(refresh_exp),
      soci::use(session_id);
  return t;
}

TokenSet open_session(soci::session& s, const Settings& st, std::int64_t user_id) {
  std::int64_t now = now_s();
  std::int64_t exp = now + st.refresh_token_ttl;
  long long sid = 0;
  // The row has to exist first, because issue_pair needs its id for both token rows.
  s << "INSERT INTO sessions (user_id, created_at, expires_at) VALUES (:u, :c, :e) RETURNING id",
      soci::use(user_id), soci::use(now), soci::use(exp), soci::into(sid);
  return issue_pair(s, st, sid, user_id);
}

std::optional<Caller> check_access(soci::session& s, const std::string& token) {
  // Every signed-in request comes through here: a kept statement, not one compiled each time.
  storage::Query q(s,
                   "SELECT a.user_id, a.session_id, a.expires_at, u.is_admin FROM access_tokens a "
                   "JOIN sessions se ON se.id = a.session_id JOIN users u ON u.id = a.user_id "
                   "WHERE a.token_hash = :h AND se.revoked_at IS NULL");
  q.bind("h", crypto::hash_hex(token));
  if (!q.next()) return std::nullopt;
  // A token whose expiry equals the current second is already refused.
  if (q.i64("expires_at") <= now_s()) return std::nullopt;
  Caller c;
  c.user_id = q.i64("user_id");
  c.session_id = q.i64("session_id");
  c.is_admin = q.i64("is_admin") != 0;
  return c;
}

RefreshResult rotate_refresh(soci::session& s, const Settings& st, const std::string& token) {
  RefreshResult out;
  // Out-of-range input leaves with the default outcome, invalid, before any hashing or query.
  if (token.empty() || token.size() > 512) return out;
  std::string h = crypto::hash_hex(token);
  soci::row r;
  s << "SELECT rt.session_id, rt.expires_at, rt.used_at, se.revoked_at, se.user_id FROM "
       "refresh_tokens rt "
       "JOIN sessions se ON se.id = rt.session_id WHERE rt.token_hash = :h",
      soci::use(h), soci::into(r);
  if (!s.got_data()) return out;
  // The indexes follow the SELECT list: 0 session, 1 expiry, 2 first use, 3 revocation, 4 user.
  std::int64_t sid = storage::get_i64(r, 0), uid = storage::get_i64(r, 4), now = now_s();
  if (storage::get_opt_i64(r, 3)) return out;     // session revoked
  if (storage::get_i64(r, 1) <= now) return out;  // refresh token expired
  auto used = storage::get_opt_i64(r, 2);
  // With a grace of 30 and a first use at 1000, a repeat at 1030 still gets a pair and one at 1031
  // revokes the session. Revoked or expired tokens have left above as invalid, so they are not
  // reported as reused.
  if (used && now - *used > st.refresh_reuse_grace) {
    revoke_session(s, sid, "refresh_token_reused");
    // The outcome is returned rather than thrown, which lets the caller commit the revocation just
    // written.
    out.outcome = RefreshOutcome::reused;
    return out;
  }
  // The first use time is kept, so repeats within the grace period don't prolong it.
  if (!used)
    s << "UPDATE refresh_tokens SET used_at = :t WHERE token_hash = :h AND used_at IS NULL",
        soci::use(now), soci::use(h);
  out.tokens = issue_pair(s, st, sid, uid);
  out.outcome = RefreshOutcome::ok;
  return out;
}

std::optional<std::int64_t> session_of_refresh(soci::session& s, const std::string& token) {
  std::string h = crypto::hash_hex(token);
  long long sid = 0;
  s << "SELECT session_id FROM refresh_tokens WHERE token_hash = :h", soci::use(h), soci::into(sid);
  if (!s.got_data()) return std::nullopt;
  return sid;
}

void revoke_session(soci::session& s, std::int64_t sid, const std::string& reason) {
  std::int64_t now = now_s();
  // The revoked_at condition keeps the time and reason of the first revocation when called again.
  s << "UPDATE sessions SET revoked_at = :t, revoke_reason = :r WHERE id = :id AND revoked_at IS "
       "NULL",
      soci::use(now), soci::use(reason), soci::use(sid);
  s << "DELETE FROM access_tokens WHERE session_id = :id", soci::use(sid);
}

void revoke_user_sessions(soci::session& s, std::int64_t uid, const std::string& reason) {
  std::int64_t now = now_s();
  s << "UPDATE sessions SET revoked_at = :t, revoke_reason = :r WHERE user_id = :u AND revoked_at "
       "IS NULL",
      soci::use(now), soci::use(reason), soci::use(uid);
  s << "DELETE FROM access_tokens WHERE user_id = :u", soci::use(uid);
}

std::string issue_link(soci::session& s, std::int64_t uid, const std::string& purpose, int ttl,
                       const std::string& payload) {
  std::string token = crypto::random_token(32);
  std::string h = crypto::hash_hex(token);
  std::int64_t now = now_s(), exp = now + ttl;
  // An empty payload is stored as NULL, not as an empty string.
  soci::indicator ind = payload.empty() ? soci::i_null : soci::i_ok;
  s << "INSERT INTO link_tokens (user_id, purpose, token_hash, payload, created_at, expires_at) "
       "VALUES (:u, :p, :h, :pl, :c, :e)",
      soci::use(uid), soci::use(purpose), soci::use(h), soci::use(payload, ind), soci::use(now),
      soci::use(exp);
  return token;
}

// Reports the state without using the link up; the caller has to call consume_links once the
// action is done. A token presented for another purpose is not found and stays invalid.
LinkCheck find_link(soci::session& s, const std::string& purpose, const std::string& token) {
  LinkCheck c;
  if (token.empty() || token.size() > 256) return c;
  std::string h = crypto::hash_hex(token);
  soci::row r;
  s << "SELECT id, user_id, payload, expires_at, used_at FROM link_tokens WHERE token_hash = :h "
       "AND purpose = :p",
      soci::use(h), soci::use(purpose), soci::into(r);
  if (!s.got_data()) return c;
  c.id = storage::get_i64(r, 0);
  c.user_id = storage::get_i64(r, 1);
  c.payload = storage::get_str(r, 2);
  // Use is tested before expiry, so a link that is both used and expired reports used.
  if (storage::get_opt_i64(r, 4))
    c.state = LinkState::used;
  else if (storage::get_i64(r, 3) <= now_s())
    c.state = LinkState::expired;
  else
    c.state = LinkState::ok;
  return c;
}

void consume_links(soci::session& s, std::int64_t uid, const std::string& purpose) {
  std::int64_t now = now_s();
  s << "UPDATE link_tokens SET used_at = :t WHERE user_id = :u AND purpose = :p AND used_at IS "
       "NULL",
      soci::use(now), soci::use(uid), soci::use(purpose);
}

}  // namespace dojova::auth
