// mfaApi: second factor (TOTP RFC 6238 + single-use backup codes) and the login check.
#include <spdlog/spdlog.h>

#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "auth/routes.hpp"
#include "auth/totp.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"
#include "users/users.hpp"

namespace dojova::auth {

namespace {

// Lets users type codes with spaces or dashes and in lower case: "abcd-efgh" becomes "ABCDEFGH".
// Backup codes are generated in upper case, so the result can be verified against their hashes.
std::string normalise_code(const std::string& in) {
  std::string out;
  for (char c : in) {
    if (c == ' ' || c == '-') continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool all_digits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // The loop accepts an empty string, so emptiness is refused here.
  return !s.empty();
}

// Exactly 32 symbols, matching the random_below(32) that picks from them; change both together. I,
// O, 0 and 1 are absent because they are easily confused.
const char* kBackupAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

}  // namespace

// Checks a code inside the caller's transaction and consumes it on success. Six digits are tried
// as TOTP and nothing else; other input counts only if backup codes are allowed and backup_id
// names one matched beforehand. With pending set, the secret still being set up is used instead of
// the active one.
bool check_second_factor(AppContext& ctx, soci::session& s, std::int64_t uid,
                         const std::string& raw, bool pending, bool allow_backup,
                         std::optional<long long> backup_id) {
  std::string code = normalise_code(raw);
  if (code.size() == 6 && all_digits(code)) {
    soci::row r;
    s << "SELECT mfa_secret, mfa_pending_secret, mfa_last_step FROM users WHERE id = :id",
        soci::use(uid), soci::into(r);
    if (!s.got_data()) return false;
    // The index follows the column order of the SELECT: 0 is the active secret, 1 the pending one.
    // A NULL column means there is nothing to verify against.
    auto sealed = storage::get_opt_str(r, pending ? 1 : 0);
    if (!sealed) return false;
    auto b32 = crypto::open(*sealed, ctx.secret_key);
    if (!b32) return false;
    auto key = crypto::base32_decode(*b32);
    if (!key) return false;
    auto step = totp::verify(*key, code, now_s(), 1);
    if (!step) return false;
    auto last = storage::get_opt_i64(r, 2);
    // Steps only move forward. If the last accepted step was 100, a code for step 100 or 99 is
    // refused and one for 101 passes. A pending secret skips this, as the stored step may come
    // from an earlier secret.
    if (!pending && last && *step <= *last) return false;  // a code works once
    std::int64_t st = *step;
    // Recorded for a pending secret too, so the code that confirms the setup can't be used again
    // for a login.
    s << "UPDATE users SET mfa_last_step = :s WHERE id = :id", soci::use(st), soci::use(uid);
    return true;
  }
  if (!allow_backup || !backup_id) return false;
  // The backup code was matched before the transaction (argon2id is slow); claim it once.
  std::int64_t now = now_s();
  long long cid = *backup_id;
  // The conditions repeat those of match_backup_code because the code may have been spent since it
  // was matched. The update changes a row only while used_at is still NULL, so the affected row
  // count tells whether this request won the claim.
  soci::statement st =
      (s.prepare << "UPDATE mfa_backup_codes SET used_at = :t "
                    "WHERE id = :id AND user_id = :u AND pending = 0 AND used_at IS NULL",
       soci::use(now), soci::use(cid), soci::use(uid));
  st.execute(true);
  return st.get_affected_rows() == 1;
}

// Finds which unused backup code the input matches, without consuming it. Call it before opening
// the write transaction and pass the id to check_second_factor, which claims it there.
std::optional<long long> match_backup_code(AppContext& ctx, std::int64_t uid,
                                           const std::string& raw) {
  std::string code = normalise_code(raw);
  // Backup codes have eight characters, so a six-digit TOTP code leaves here without any costly
  // hashing.
  if (code.size() != 8) return std::nullopt;
  // Copies the hashes out so the read session is finished before the slow verification starts.
  std::vector<std::pair<long long, std::string>> codes = ctx.db->read([&](soci::session& s) {
    std::vector<std::pair<long long, std::string>> v;
    soci::rowset<soci::row> rs =
        (s.prepare << "SELECT id, code_hash FROM mfa_backup_codes "
                      "WHERE user_id = :u AND pending = 0 AND used_at IS NULL",
         soci::use(uid));
    for (const auto& r : rs) v.emplace_back(storage::get_i64(r, 0), storage::get_str(r, 1));
    return v;
  });
  // Each hash has its own salt, so the input has to be verified against them one by one, up to ten
  // for a full set.
  for (const auto& [id, hash] : codes)
    if (crypto::password_verify(hash, code)) return id;
  return std::nullopt;
}

RouteTable mfa_routes(AppContext& ctx) {
  RouteTable t;

  t.push_back({"GET", "/api/auth/mfa/status", Policy::self, [&ctx](Request& req) {
                 auto uid = req.user().user_id;
                 return ctx.db->read([&](soci::session& s) {
                   int enabled = 0, admin = 0;
                   std::string role;
                   // mfa_required is derived, not stored: it is true for administrators and for
                   // the role "owner", whether or not the second factor is on.
                   s << "SELECT mfa_enabled, is_admin, role FROM users WHERE id = :id",
                       soci::use(uid), soci::into(enabled), soci::into(admin), soci::into(role);
                   return Response::data(
                       json::object{{"mfa_enabled", enabled != 0},
                                    {"mfa_required", admin != 0 || role == "owner"}});
                 });
               }});

  // Prepares a new secret and ten backup codes in pending state. The account's second factor stays
  // off until verify-setup confirms a code, and calling setup again replaces the earlier pending
  // set.
  t.push_back(
      {"POST", "/api/auth/mfa/setup", Policy::self,
       [&ctx](Request& req) {
         Body b(req, {});
         b.done();
         auto uid = req.user().user_id;
         auto me = ctx.db->read([&](soci::session& s) { return users::credentials_by_id(s, uid); });
         if (!me) throw ApiError(404, "user_not_found");
         if (me->mfa_enabled) throw ApiError(409, "mfa_already_enabled");
         // 20 bytes are 160 bits, which base32 encodes as exactly 32 characters with no bits left
         // over.
         std::string secret = crypto::base32_encode(crypto::random_bytes(20));
         json::array plain;
         std::vector<std::string> hashes;
         // The hashing is deliberately expensive, so all ten codes are hashed before the write
         // transaction opens. The plain codes go into the response, while the database receives
         // just the hashes.
         for (int i = 0; i < 10; ++i) {
           std::string c;
           for (int k = 0; k < 8; ++k) c += kBackupAlphabet[crypto::random_below(32)];
           plain.push_back(json::value(c));
           hashes.push_back(crypto::password_hash(c, ctx.settings.backup_code_ops,
                                                  ctx.settings.backup_code_mem));
         }
         std::string sealed = crypto::seal(secret, ctx.secret_key);
         ctx.db->write([&](soci::session& s) {
           std::int64_t now = now_s();
           s << "UPDATE users SET mfa_pending_secret = :p, updated_at = :t WHERE id = :id",
               soci::use(sealed), soci::use(now), soci::use(uid);
           // Removes only codes from an unfinished setup; rows with pending = 0 are left alone.
           s << "DELETE FROM mfa_backup_codes WHERE user_id = :u AND pending = 1", soci::use(uid);
           for (const auto& h : hashes)
             s << "INSERT INTO mfa_backup_codes (user_id, code_hash, pending) VALUES (:u, :h, 1)",
                 soci::use(uid), soci::use(h);
         });
         std::string label = url_encode("Dojova:" + me->email);
         std::string url = "otpauth://totp/" + label + "?secret=" + secret +
                           "&issuer=Dojova&algorithm=SHA1&digits=6&period=30";
         return Response::data(
             json::object{{"secret", secret}, {"qr_code_url", url}, {"backup_codes", plain}});
       },
       RouteOptions{Access::user, false, true}});

  // Turns the second factor on once the user proves the authenticator holds the pending secret.
  // The code check and the switch share one transaction, so the secret that was verified is the
  // one that becomes active.
  t.push_back({"POST", "/api/auth/mfa/verify-setup", Policy::self, [&ctx](Request& req) {
                 Body b(req, {"code"});
                 auto code = b.text("code", true, 16);
                 b.done();
                 auto uid = req.user().user_id;
                 const std::string key = "u:" + std::to_string(uid);
                 // Counted before the check so that wrong guesses use up attempts; the counter is
                 // reset after a success.
                 ctx.limiter->hit("mfa", key);
                 bool ok = ctx.db->write([&](soci::session& s) {
                   soci::indicator ind;
                   std::string pending;
                   int enabled = 0;
                   s << "SELECT mfa_pending_secret, mfa_enabled FROM users WHERE id = :id",
                       soci::use(uid), soci::into(pending, ind), soci::into(enabled);
                   if (enabled) throw ApiError(409, "mfa_already_enabled");
                   if (ind == soci::i_null) throw ApiError(400, "mfa_setup_missing");
                   // Backup codes are refused at this point, because only a TOTP code shows that
                   // the authenticator was set up.
                   if (!check_second_factor(ctx, s, uid, *code, true, false, std::nullopt))
                     return false;
                   std::int64_t now = now_s();
                   // The right-hand sides read the row as it was before the update, so mfa_secret
                   // receives the pending value even though that column is cleared in the same
                   // statement.
                   s << "UPDATE users SET mfa_enabled = 1, mfa_secret = mfa_pending_secret, "
                        "mfa_pending_secret = NULL, "
                        "updated_at = :t WHERE id = :id",
                       soci::use(now), soci::use(uid);
                   // Old codes have to go before the new ones are activated. In the reverse order
                   // the new codes would also have pending = 0 and be deleted with them.
                   s << "DELETE FROM mfa_backup_codes WHERE user_id = :u AND pending = 0",
                       soci::use(uid);
                   s << "UPDATE mfa_backup_codes SET pending = 0 WHERE user_id = :u",
                       soci::use(uid);
                   return true;
                 });
                 if (!ok) throw ApiError(400, "mfa_invalid_code");
                 ctx.limiter->reset("mfa", key);
                 spdlog::info(R"({{"event":"mfa_enabled","user_id":{}}})", uid);
                 std::string m = tr("mfa_enabled", req.lang);
                 return Response::data(json::object{{"mfa_enabled", true}, {"message", m}}, 200,
                                       json::object{{"message", m}, {"success", true}});
               }});

  t.push_back(
      {"POST", "/api/auth/mfa/disable", Policy::self,
       [&ctx](Request& req) {
         Body b(req, {"code"});
         auto code = b.text("code", true, 16);
         b.done();
         auto uid = req.user().user_id;
         const std::string key = "u:" + std::to_string(uid);
         ctx.limiter->hit("mfa", key);
         // Runs ahead of the write transaction to keep argon2id out of it; the result is nullopt
         // for a TOTP code.
         auto backup = match_backup_code(ctx, uid, *code);
         bool ok = ctx.db->write([&](soci::session& s) {
           int enabled = 0;
           s << "SELECT mfa_enabled FROM users WHERE id = :id", soci::use(uid), soci::into(enabled);
           if (!enabled) throw ApiError(400, "mfa_not_enabled");
           if (!check_second_factor(ctx, s, uid, *code, false, true, backup)) return false;
           std::int64_t now = now_s();
           // Clears the last step together with the secrets, so a later enrolment starts without a
           // replay limit from the old secret.
           s << "UPDATE users SET mfa_enabled = 0, mfa_secret = NULL, mfa_pending_secret = NULL, "
                "mfa_last_step = NULL, updated_at = :t WHERE id = :id",
               soci::use(now), soci::use(uid);
           s << "DELETE FROM mfa_backup_codes WHERE user_id = :u", soci::use(uid);
           return true;
         });
         if (!ok) throw ApiError(400, "mfa_invalid_code");
         ctx.limiter->reset("mfa", key);
         spdlog::info(R"({{"event":"mfa_disabled","user_id":{}}})", uid);
         std::string m = tr("mfa_disabled", req.lang);
         return Response::data(json::object{{"mfa_enabled", false}, {"message", m}}, 200,
                               json::object{{"message", m}, {"success", true}});
       },
       RouteOptions{Access::user, true, true}});

  // Second half of the login: exchanges a challenge token and a valid code for a session. The
  // challenge is looked up first to learn the user, whose id then keys the rate limit and the
  // backup code match.
  t.push_back(
      {"POST", "/api/auth/login/verify-mfa", Policy::public_,
       [&ctx](Request& req) {
         Body b(req, {"challenge_token", "mfa_code"});
         auto challenge = b.text("challenge_token", true, 256);
         auto code = b.text("mfa_code", true, 16);
         b.done();
         // The table stores the hash of the token, so the lookup has to hash the presented value
         // in the same way.
         std::string h = crypto::hash_hex(*challenge);
         auto uid = ctx.db->read([&](soci::session& s) -> std::optional<std::int64_t> {
           soci::row r;
           s << "SELECT user_id, expires_at, used_at FROM mfa_challenges WHERE token_hash = :h",
               soci::use(h), soci::into(r);
           // Unknown, used and expired challenges all lead to the same 401. A challenge whose
           // expires_at equals the current second already counts as expired.
           if (!s.got_data() || storage::get_opt_i64(r, 2) || storage::get_i64(r, 1) <= now_s())
             return std::nullopt;
           return storage::get_i64(r, 0);
         });
         if (!uid) throw ApiError(401, "mfa_invalid_challenge");
         const std::string key = "u:" + std::to_string(*uid);
         ctx.limiter->attempt("mfa", key, req.client_ip);
         auto backup = match_backup_code(ctx, *uid, *code);
         std::optional<TokenSet> tokens =
             ctx.db->write([&](soci::session& s) -> std::optional<TokenSet> {
               std::int64_t now = now_s();
               // Transactions are serialised: check, then claim the challenge (one success each).
               int open_count = 0;
               // Checked again because another request may have used the challenge between the
               // read above and this transaction.
               s << "SELECT COUNT(*) FROM mfa_challenges WHERE token_hash = :h AND used_at IS NULL",
                   soci::use(h), soci::into(open_count);
               if (!open_count) throw ApiError(401, "mfa_invalid_challenge");
               // A wrong code returns before the challenge is marked as used, so the user can try
               // again with the same token until it expires or the limiter steps in.
               if (!check_second_factor(ctx, s, *uid, *code, false, true, backup))
                 return std::nullopt;
               // Claiming the challenge and opening the session happen in the same transaction, so
               // one challenge gives at most one session.
               s << "UPDATE mfa_challenges SET used_at = :t WHERE token_hash = :h", soci::use(now),
                   soci::use(h);
               return open_session(s, ctx.settings, *uid);
             });
         if (!tokens) throw ApiError(401, "mfa_invalid_code");
         ctx.limiter->succeeded("mfa", key, req.client_ip);
         spdlog::info(R"({{"event":"login","user_id":{},"session_id":{},"mfa":true}})", *uid,
                      tokens->session_id);
         return token_answer(ctx, *tokens);
       },
       RouteOptions{Access::open, false, true}});
  return t;
}

}  // namespace dojova::auth
