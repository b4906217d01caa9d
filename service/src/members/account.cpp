// A user's own profile: its fields (the user himself, or a platform administrator) and the
// change of his e-mail address, confirmed by a 6-digit code mailed to the new address or by the
// link in the same mail.
#include <cstdio>

#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "auth/rate_limit.hpp"
#include "auth/tokens.hpp"
#include "members/members.hpp"
#include "server/fields.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "tenancy/tenancy.hpp"
#include "users/users.hpp"

namespace dojova::members {

namespace {

constexpr int kCodeTtl = 15 * 60;
constexpr int kCodeAttempts = 5;

std::int64_t target_of(const Request& req, bool admin_allowed) {
  const std::int64_t id = tenancy::path_id(req, "userId", "user_not_found");
  const Caller caller = req.user();
  if (caller.user_id != id && !(admin_allowed && caller.is_admin)) throw ApiError(403, "forbidden");
  return id;
}

Response update_user(AppContext& ctx, Request& req) {
  const std::int64_t id = target_of(req, true);
  Body b(req, {"firstName", "lastName", "lastname", "birthday", "gender", "beltColor",
               "weightCategory", "phoneNumber", "country"});
  const PersonFields f = read_person(b, raw_object(req), false);
  b.done();
  auto user = ctx.db->write([&](soci::session& s) {
    if (!users::credentials_by_id(s, id)) throw ApiError(404, "user_not_found");
    apply_person(s, id, f);
    return users::to_json(s, id);
  });
  return Response::data(std::move(user));
}

// The e-mail change answers carry their code as the message: the dialog matches on it.
[[noreturn]] void refuse(int status, const char* code) {
  throw ApiError::link(status, code);
}

Response request_change(AppContext& ctx, Request& req) {
  const std::int64_t id = target_of(req, false);
  Body b(req, {"new_email"});
  auto raw = b.text("new_email", false, 254);
  b.done();
  std::string email = trim(raw.value_or(""));
  for (auto& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (email.empty()) refuse(400, "email_required");
  if (!valid_email(email)) refuse(400, "invalid_email_format");
  auto check = [&](soci::session& s) {
    auto me = users::credentials_by_id(s, id);
    if (!me) throw ApiError(404, "user_not_found");
    if (me->email == email) refuse(400, "email_unchanged");
    if (users::id_by_email(s, email)) refuse(409, "email_already_in_use");
    return me->first_name;
  };
  ctx.db->read(check);
  const std::string key = std::to_string(id);
  try {
    ctx.limiter->check("email_change_day", key);
  } catch (const ApiError&) {
    refuse(429, "daily_limit_exceeded");
  }
  try {
    ctx.limiter->hit({{"email_change", key}, {"email_change_day", key}});
  } catch (const ApiError&) {
    refuse(429, "rate_limited");
  }
  char code[8];
  std::snprintf(code, sizeof code, "%06u", crypto::random_below(1000000));
  const std::int64_t now = now_s(), expires = now + kCodeTtl;
  ctx.db->write([&](soci::session& s) {
    const std::string name = check(s);
    // A new request replaces the previous one: only the latest code works.
    s << "UPDATE email_changes SET used_at = :t WHERE user_id = :u AND used_at IS NULL",
        soci::use(now), soci::use(id);
    const std::string hash = crypto::hash_hex(std::to_string(id) + ":" + code);
    s << "INSERT INTO email_changes (user_id, new_email, code_hash, attempts, created_at, "
         "expires_at) VALUES (:u, :e, :h, 0, :c, :x)",
        soci::use(id), soci::use(email), soci::use(hash), soci::use(now), soci::use(expires);
    auth::consume_links(s, id, "email_change");
    const std::string token =
        auth::issue_link(s, id, "email_change", ctx.settings.email_change_link_ttl, email);
    const std::string link =
        ctx.link("/confirm-email-update?id=" + std::to_string(id) + "&token=" + token);
    std::map<std::string, std::string> vars{
        {"name", name.empty() ? email : name}, {"code", code}, {"link", link}, {"minutes", "15"}};
    ctx.outbox->queue(s, email, tr("mail_email_code_subject", req.lang),
                      tr("mail_email_code_body", req.lang, vars), "email_code");
  });
  ctx.outbox->flush();
  json::object answer{{"expires_at", iso8601(expires)}};
  if (ctx.settings.expose_codes) answer["code"] = std::string(code);
  return Response::data(std::move(answer));
}

enum class Outcome { ok, not_found, expired, wrong, exhausted, taken };

Response confirm_change(AppContext& ctx, Request& req) {
  const std::int64_t id = target_of(req, false);
  Body b(req, {"code"});
  auto code = b.text("code", false, 20);
  b.done();
  const std::string given = trim(code.value_or(""));
  if (given.empty()) refuse(400, "codeRequired");
  std::string new_email;
  // The attempt is counted in the same write that judges it, and kept when it fails.
  const Outcome outcome = ctx.db->write([&](soci::session& s) {
    storage::Query q(s,
                     "SELECT id, new_email, code_hash, attempts, expires_at FROM email_changes "
                     "WHERE user_id = :u AND used_at IS NULL ORDER BY id DESC LIMIT 1");
    q.bind("u", id);
    if (!q.next()) return Outcome::not_found;
    const std::int64_t row = q.i64("id"), attempts = q.i64("attempts");
    if (attempts >= kCodeAttempts) return Outcome::exhausted;
    const std::int64_t now = now_s();
    const bool matches =
        crypto::equal(crypto::hash_hex(std::to_string(id) + ":" + given), q.str("code_hash"));
    const bool expired = q.i64("expires_at") <= now;
    new_email = q.str("new_email");
    if (!matches || expired) {
      s << "UPDATE email_changes SET attempts = attempts + 1 WHERE id = :id", soci::use(row);
      return expired ? Outcome::expired : Outcome::wrong;
    }
    auto other = users::id_by_email(s, new_email);
    if (other && *other != id) return Outcome::taken;
    s << "UPDATE email_changes SET used_at = :t WHERE id = :id", soci::use(now), soci::use(row);
    s << "UPDATE users SET email = :e, email_verified_at = :t, updated_at = :u WHERE id = :id",
        soci::use(new_email), soci::use(now), soci::use(now), soci::use(id);
    auth::consume_links(s, id, "email_change");
    return Outcome::ok;
  });
  switch (outcome) {
    case Outcome::not_found:
      refuse(404, "verification_not_found");
    case Outcome::expired:
      refuse(410, "expired");
    case Outcome::wrong:
      refuse(400, "invalid_code");
    case Outcome::exhausted:
      refuse(429, "too_many_attempts");
    case Outcome::taken:
      refuse(409, "email_already_in_use");
    case Outcome::ok:
      break;
  }
  auto user = ctx.db->read([&](soci::session& s) { return users::to_json(s, id); });
  return Response::data(std::move(user));
}

}  // namespace

RouteTable account_routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"PATCH", "/api/users/{userId}", Policy::self,
               [&ctx](Request& req) { return update_user(ctx, req); }});
  t.push_back({"POST", "/api/users/{userId}/email/update-request", Policy::self,
               [&ctx](Request& req) { return request_change(ctx, req); }});
  t.push_back({"POST", "/api/users/{userId}/email/confirm-update", Policy::self,
               [&ctx](Request& req) { return confirm_change(ctx, req); }});
  return t;
}

}  // namespace dojova::members
