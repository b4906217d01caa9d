/*
 * Builds the table of public account routes, from signup and login to the pages behind e-mailed
 * links, along with the mails and the refresh cookie they need. Handlers read their input through
 * Body, whose done() has to come before the parsed values are dereferenced, and then change the
 * database inside ctx.db->write. A mailed link starts in issue_link, comes back as an id or e-mail
 * with a token, and is looked up, checked and consumed within one write. Two function pointers set
 * from outside let other code take part in those writes.
 */
#include "auth/routes.hpp"

#include <spdlog/spdlog.h>

#include <functional>
#include <mutex>

#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "server/validate.hpp"
#include "tenancy/tenancy.hpp"
#include "users/users.hpp"

namespace dojova::auth {

// The path keeps the cookie off requests outside /api/auth, and HttpOnly keeps scripts from
// reading it. Callers pass a max_age of 0 to make the browser drop the cookie, so both uses share
// the same attributes and hit the same cookie.
std::string refresh_cookie(const AppContext& ctx, const std::string& value, int max_age) {
  std::string c = std::string(kRefreshCookie) + "=" + value +
                  "; Path=/api/auth; HttpOnly; Max-Age=" + std::to_string(max_age);
  // Browsers accept SameSite=None only together with Secure, so a setup without secure cookies has
  // to fall back to Lax, which is not sent on cross-site POSTs.
  c += ctx.settings.cookie_secure() ? "; Secure; SameSite=None" : "; SameSite=Lax";
  return c;
}

// The token set under `data`; the renewal code of the client reads access_token, refresh_token
// and expires_at at the top level, so those three are repeated there (nothing else is).
Response token_answer(const AppContext& ctx, const TokenSet& t) {
  const std::string expires_at = iso8601(t.expires_at);
  // Both forms of the expiry come from the same stamp: expires_at is absolute, expires_in is what
  // remains of it at the moment of answering.
  json::object o{{"access_token", t.access},
                 {"refresh_token", t.refresh},
                 {"expires_at", expires_at},
                 {"expires_in", t.expires_at - now_s()},
                 {"token_type", "Bearer"}};
  json::object top{
      {"access_token", t.access}, {"refresh_token", t.refresh}, {"expires_at", expires_at}};
  Response r = Response::data(o, 200, std::move(top));
  // The cookie lives as long as a refresh token, not as long as the access token beside it.
  r.header("Set-Cookie", refresh_cookie(ctx, t.refresh, ctx.settings.refresh_token_ttl));
  return r;
}

// Builds the text keys from tmpl, so "verify" needs mail_verify_subject and mail_verify_body to
// exist. vars is taken by value because link and name are added to it, replacing entries of the
// same name, and an empty name falls back to the address. The mail is queued through the caller's
// session.
static void send_link_mail(AppContext& ctx, soci::session& s, const std::string& to,
                           const std::string& tmpl, const std::string& link,
                           const std::string& name, Lang lang,
                           std::map<std::string, std::string> vars) {
  vars["link"] = link;
  vars["name"] = name.empty() ? to : name;
  ctx.outbox->queue(s, to, tr("mail_" + tmpl + "_subject", lang),
                    tr("mail_" + tmpl + "_body", lang, vars), tmpl);
}

void mail_verification(AppContext& ctx, soci::session& s, std::int64_t uid,
                       const std::string& email, const std::string& name, Lang lang) {
  std::string token = issue_link(s, uid, "verify_email", ctx.settings.verify_link_ttl);
  std::string link = ctx.link("/verify-email?id=" + std::to_string(uid) + "&token=" + token);
  // Whole hours, rounded down but never shown as 0: a lifetime of 1800 s reads as 1 hour, and 9000
  // s as 2.
  send_link_mail(ctx, s, email, "verify", link, name, lang,
                 {{"hours", std::to_string(std::max(1, ctx.settings.verify_link_ttl / 3600))}});
}

void mail_reset(AppContext& ctx, soci::session& s, std::int64_t uid, const std::string& email,
                const std::string& name, Lang lang) {
  std::string token = issue_link(s, uid, "reset_password", ctx.settings.reset_link_ttl);
  // The address is encoded because characters such as + and & would otherwise change the query;
  // the reset route compares it with the account behind the token.
  std::string link = ctx.link("/reset-password?email=" + url_encode(email) + "&token=" + token);
  send_link_mail(ctx, s, email, "reset", link, name, lang,
                 {{"minutes", std::to_string(std::max(1, ctx.settings.reset_link_ttl / 60))}});
}

// Writes to the new address, and stores that address with the link. The account keeps its old one
// until the link is confirmed, so the change only happens once somebody who can read the new
// mailbox has followed it.
void mail_email_change(AppContext& ctx, soci::session& s, std::int64_t uid,
                       const std::string& new_email, const std::string& name, Lang lang) {
  std::string token =
      issue_link(s, uid, "email_change", ctx.settings.email_change_link_ttl, new_email);
  std::string link =
      ctx.link("/confirm-email-update?id=" + std::to_string(uid) + "&token=" + token);
  send_link_mail(ctx, s, new_email, "email_change", link, name, lang, {});
}

void mail_account_transfer(AppContext& ctx, soci::session& s, std::int64_t uid,
                           const std::string& email, const std::string& name, Lang lang) {
  // The link carries the address: it becomes the account's once the holder completes it.
  std::string token = issue_link(s, uid, "account_transfer", ctx.settings.transfer_link_ttl, email);
  std::string link =
      ctx.link("/transfer-managed-account?id=" + std::to_string(uid) + "&token=" + token);
  send_link_mail(ctx, s, email, "transfer", link, name, lang, {});
}

namespace {

// Verifying a made-up hash keeps unknown e-mails as slow as known ones.
const std::string& dummy_hash(const AppContext& ctx) {
  // Made once per process on first use, with the argon2 settings that signup uses for real
  // passwords. call_once makes simultaneous first callers wait for the one result instead of each
  // hashing.
  static std::once_flag once;
  static std::string h;
  std::call_once(once, [&] {
    h = crypto::password_hash(crypto::random_token(16), ctx.settings.argon2_ops,
                              ctx.settings.argon2_mem);
  });
  return h;
}

// Throws for whatever state it is given, LinkState::ok included, which would end up as
// invalid_token. Callers therefore test for ok before calling it.
void throw_link(LinkState st) {
  switch (st) {
    case LinkState::used:
      throw ApiError::link(409, "already_used");
    case LinkState::expired:
      throw ApiError::link(410, "expired");
    default:
      throw ApiError::link(400, "invalid_token");
  }
}

std::optional<std::int64_t> parse_id(const std::optional<std::string>& s) {
  // Eighteen digits stay below the 64-bit maximum of about 9.2e18, so stoll below cannot overflow.
  // The digit test also rules out signs and blanks, which stoll would accept.
  if (!s || s->empty() || s->size() > 18) return std::nullopt;
  for (char c : *s)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(*s);
}

Response message_answer(const std::string& code, Lang lang, json::object data = {}) {
  std::string m = tr(code, lang);
  // Set after the caller's data arrives, so an entry named message or success in it is
  // overwritten. Both are repeated at the top level of the answer.
  data["message"] = m;
  data["success"] = true;
  return Response::data(data, 200, json::object{{"message", m}, {"success", true}});
}

void apply_password_problems(Body& b, const std::optional<std::string>& pw) {
  // A missing password has already been reported as a required field, so there is nothing to judge
  // here.
  if (!pw) return;
  for (const auto& p : password_problems(*pw)) b.fail("password", p);
}

using LinkMailer =
    std::function<void(AppContext&, soci::session&, const users::Credentials&, Lang)>;

// A request for an e-mailed link answers at once, and the same whether the address has an account
// or not: the mail is looked up and prepared on the outbox's worker, so neither the answer nor its
// timing tells who is registered.
Response request_link_mail(AppContext& ctx, Request& req, const std::string& answer,
                           LinkMailer mail) {
  Body b(req, {"email"});
  auto email = b.email("email", true);
  b.done();
  // Two separate calls, so an attempt refused for its address still counts against the client's
  // IP. Both come before anything is queued.
  ctx.limiter->hit("email_ip", req.client_ip);
  ctx.limiter->hit("email", *email);
  // Runs after the request may be gone, so the address, language and mailer are held by value.
  // Only ctx is a reference, and it must outlive the outbox's worker.
  ctx.outbox->later([&ctx, addr = *email, lang = req.lang, mail = std::move(mail)] {
    ctx.db->write([&](soci::session& s) {
      if (auto c = users::credentials_by_email(s, addr)) mail(ctx, s, *c, lang);
    });
  });
  return message_answer(answer, req.lang);
}

// Optional hooks, null until provided; the handlers test them before each call and run them inside
// their own write with its session.
AddressVerified address_verified = nullptr;
TransferCompleted transfer_completed = nullptr;

}  // namespace

// Replaces any function given earlier; passing null switches the step off.
void provide_on_transfer_completed(TransferCompleted fn) {
  transfer_completed = fn;
}

void provide_on_address_verified(AddressVerified fn) {
  address_verified = fn;
}

RouteTable routes(AppContext& ctx) {
  RouteTable t;
  RouteOptions open_store{Access::open, true};
  RouteOptions open_nostore{Access::open, false};
  RouteOptions optional_store{Access::optional, true};
  // The heavy variants belong to the routes that run argon2: signup, login, password reset and the
  // completion of a transfer.
  RouteOptions open_store_heavy{Access::open, true, true};
  RouteOptions open_nostore_heavy{Access::open, false, true};
  RouteOptions optional_store_heavy{Access::optional, true, true};

  t.push_back(
      {"POST", "/api/auth/signup", Policy::public_,
       [&ctx](Request& req) {
         // Counted before the body is even parsed, so malformed signups use up the allowance too.
         ctx.limiter->hit("signup", req.client_ip);
         // A platform administrator creates login accounts through the same form, placing them
         // in an academy with a role; anyone else may not choose either.
         const bool by_admin = req.caller && req.caller->is_admin;
         Body b =
             by_admin
                 ? Body(req, {"firstName", "lastname", "lastName", "password", "email", "birthday",
                              "beltColor", "gender", "weightCategory", "phoneNumber", "category",
                              "country", "role", "academyId", "academy_id"})
                 : Body(req, {"firstName", "lastname", "lastName", "password", "email", "birthday",
                              "beltColor", "gender", "weightCategory", "phoneNumber", "category",
                              "country"});
         auto email = b.email("email", true);
         auto pw = b.text("password", true, 200);
         auto first = b.text("firstName", true, 100);
         // Either spelling of the last name is accepted, but sending both is an error, since it
         // would be unclear which one counts. The academy id below follows the same rule.
         auto last =
             b.has("lastname") ? b.text("lastname", true, 100) : b.text("lastName", true, 100);
         if (b.has("lastname") && b.has("lastName")) b.fail("lastName", "unknown_field");
         users::NewUser u;
         u.birthday = b.date("birthday", false);
         u.gender = b.choice("gender", false, {"male", "female"});
         u.belt_color = b.text("beltColor", false, 40);
         u.weight_category = b.text("weightCategory", false, 40);
         u.phone_number = b.text("phoneNumber", false, 40);
         u.country = b.text("country", false, 64);
         auto category = b.choice("category", false, {"student", "professor"});
         auto role = b.choice("role", false, {"student", "professor"});
         if (b.has("academyId") && b.has("academy_id")) b.fail("academy_id", "unknown_field");
         auto academy_id =
             b.has("academy_id") ? b.id("academy_id", false) : b.id("academyId", false);
         // A role only has meaning inside an academy. The reverse is allowed: an academy without a
         // role makes the new user a student there.
         if (role && !academy_id) b.fail("academyId", "required");
         // Taken before the password rules add their own failures, so weak_password is reported
         // only when everything else was fine. A bad birthday together with a weak password gives
         // validation_failed, with both fields listed.
         bool only_password = b.ok();
         apply_password_problems(b, pw);
         b.done(only_password ? "weak_password" : "validation_failed");
         // An empty belt colour is treated like one that was not sent.
         if (u.belt_color && u.belt_color->empty()) u.belt_color.reset();
         u.email = *email;
         u.first_name = *first;
         u.last_name = *last;
         // The role an administrator chose wins over the category from the form, and student is
         // the last resort. A role of professor with a category of student gives professor.
         u.category = role.value_or(category.value_or("student"));
         // Hashing is slow on purpose, so it is done before the write begins and does not hold the
         // database meanwhile.
         u.password_hash =
             crypto::password_hash(*pw, ctx.settings.argon2_ops, ctx.settings.argon2_mem);
         // The address check, the account, its academy membership and the verification mail share
         // one write. The checks come first, so a taken address or an unknown academy ends the
         // request before anything is inserted.
         json::object user = ctx.db->write([&](soci::session& s) {
           if (users::id_by_email(s, u.email)) throw ApiError(409, "email_taken");
           if (academy_id && !tenancy::exists(s, *academy_id))
             throw ApiError(404, "academy_not_found");
           auto id = users::create(s, u);
           if (academy_id) {
             // The membership role comes from role alone and ignores category, so an academy with
             // only a category of professor still gives a student member.
             const std::string member_role = role.value_or("student");
             const std::int64_t now = now_s();
             s << "INSERT INTO user_roles (user_id, academy_id, role, status, created_at, "
                  "updated_at) VALUES (:u, :a, :r, 'validated', :c, :t)",
                 soci::use(id), soci::use(*academy_id), soci::use(member_role), soci::use(now),
                 soci::use(now);
           }
           mail_verification(ctx, s, id, u.email, u.first_name, req.lang);
           return users::to_json(s, id);
         });
         spdlog::info(R"({{"event":"signup","user_id":{}}})", user["id"].as_int64());
         return Response::data(user, 201, json::object{{"message", tr("signup_done", req.lang)}});
       },
       optional_store_heavy});

  t.push_back(
      {"POST", "/api/auth/login", Policy::public_,
       [&ctx](Request& req) {
         // Limits one client over all accounts; attempt() further down limits the tries on a
         // single account.
         ctx.limiter->hit("login_ip", req.client_ip);
         Body b(req, {"login", "email", "password"});
         auto login = b.has("login") ? b.text("login", true, 254) : b.text("email", true, 254);
         auto pw = b.text("password", true, 200);
         b.done();
         std::string email = *login;
         // Trims blanks and tabs and lowers the case, so that " Ann " and "ann" share one attempt
         // counter and one lookup. Without this, each spelling would get a fresh allowance.
         auto s0 = email.find_first_not_of(" \t"), s1 = email.find_last_not_of(" \t");
         email = s0 == std::string::npos ? "" : email.substr(s0, s1 - s0 + 1);
         for (auto& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         // Counted before the password is checked, so simultaneous guesses cannot outrun the
         // limit; a success takes its attempt back.
         ctx.limiter->attempt("login", email, req.client_ip);
         auto creds =
             ctx.db->read([&](soci::session& s) { return users::credentials_by_email(s, email); });
         // The comma expression runs a full verification against the dummy hash, drops its result
         // and yields false, so an unknown address can never log in whatever the password.
         bool ok = creds ? crypto::password_verify(creds->password_hash, *pw)
                         : (crypto::password_verify(dummy_hash(ctx), *pw), false);
         // An unknown address and a wrong password give the same error and the same log line.
         if (!ok) {
           spdlog::info(R"({{"event":"login_failed"}})");
           throw ApiError(401, "invalid_credentials");
         }
         // Follows the password check directly, so the attempts are cleared even when a second
         // factor is still to come.
         ctx.limiter->succeeded("login", email, req.client_ip);
         if (creds->mfa_enabled) {
           // The client gets the challenge itself while the table keeps only its hash, so reading
           // the table does not reveal a usable challenge. No session is opened and no tokens are
           // issued on this path.
           std::string challenge = crypto::random_token(32);
           std::string h = crypto::hash_hex(challenge);
           std::int64_t now = now_s(), exp = now + ctx.settings.mfa_challenge_ttl, uid = creds->id;
           ctx.db->write([&](soci::session& s) {
             s << "INSERT INTO mfa_challenges (token_hash, user_id, created_at, expires_at) "
                  "VALUES (:h, :u, :c, :e)",
                 soci::use(h), soci::use(uid), soci::use(now), soci::use(exp);
           });
           json::object o{{"mfa_required", true}, {"challenge_token", challenge}};
           return Response::data(o, 200, o);
         }
         // Reached only by accounts without a second factor.
         auto tokens = ctx.db->write(
             [&](soci::session& s) { return open_session(s, ctx.settings, creds->id); });
         spdlog::info(R"({{"event":"login","user_id":{},"session_id":{}}})", creds->id,
                      tokens.session_id);
         return token_answer(ctx, tokens);
       },
       open_nostore_heavy});

  t.push_back({"POST", "/api/auth/refresh", Policy::public_,
               [&ctx](Request& req) {
                 Body b(req, {"refresh_token"});
                 auto in_body = b.text("refresh_token", false, 512);
                 b.done();
                 std::string token;
                 // The first source present wins: the Authorization header, then the body, then
                 // the cookie. A bearer token that turns out to be invalid does not fall through
                 // to the cookie.
                 if (auto bearer = req.bearer())
                   token = *bearer;
                 else if (in_body)
                   token = *in_body;
                 else if (auto c = req.cookie(kRefreshCookie))
                   token = *c;
                 auto result = ctx.db->write(
                     [&](soci::session& s) { return rotate_refresh(s, ctx.settings, token); });
                 if (result.outcome != RefreshOutcome::ok) {
                   bool reused = result.outcome == RefreshOutcome::reused;
                   // Presenting a token that was already rotated can mean that a copy is in
                   // circulation, so it is logged as a warning and given its own error code.
                   if (reused) spdlog::warn(R"({{"event":"refresh_token_reused"}})");
                   // Rendered here instead of thrown, because this error answer must also carry
                   // the header that drops the refresh cookie.
                   Response r = render_error(
                       ApiError(401, reused ? "refresh_token_reused" : "refresh_token_invalid"),
                       req.lang);
                   r.header("Set-Cookie", refresh_cookie(ctx, "", 0));
                   return r;
                 }
                 return token_answer(ctx, result.tokens);
               },
               open_nostore});

  t.push_back({"POST", "/api/auth/logout", Policy::public_,
               [&ctx](Request& req) {
                 Body b(req, {});
                 b.done();
                 // Ends the session by whatever the request can still show. The cookie is looked
                 // at in addition to the caller or bearer, as it may belong to a different
                 // session, which is then ended too.
                 ctx.db->write([&](soci::session& s) {
                   if (req.caller) {
                     revoke_session(s, req.caller->session_id, "logout");
                   } else if (auto bearer = req.bearer(); bearer && bearer->size() <= 512) {
                     // An access token that just expired still names the session to end.
                     std::string h = crypto::hash_hex(*bearer);
                     long long sid = 0;
                     // Looks the token up by its hash without testing its expiry.
                     s << "SELECT session_id FROM access_tokens WHERE token_hash = :h",
                         soci::use(h), soci::into(sid);
                     // Without a matching row sid holds no session id, so got_data decides whether
                     // there is anything to revoke.
                     if (s.got_data()) revoke_session(s, sid, "logout");
                   }
                   if (auto c = req.cookie(kRefreshCookie)) {
                     if (auto sid = session_of_refresh(s, *c)) revoke_session(s, *sid, "logout");
                   }
                 });
                 // The answer is the same whether or not a session was found, so logging out twice
                 // succeeds both times.
                 Response r = message_answer("logged_out", req.lang);
                 r.header("Set-Cookie", refresh_cookie(ctx, "", 0));
                 return r;
               },
               optional_store});

  t.push_back({"POST", "/api/auth/forgot-password", Policy::public_,
               [&ctx](Request& req) {
                 return request_link_mail(
                     ctx, req, "reset_sent",
                     [](AppContext& c, soci::session& s, const users::Credentials& u, Lang lang) {
                       // Sent for any account found, whatever its status; completing the reset
                       // also activates a pending one.
                       mail_reset(c, s, u.id, u.email, u.first_name, lang);
                     });
               },
               open_store});

  t.push_back({"POST", "/api/auth/send-verification", Policy::public_,
               [&ctx](Request& req) {
                 return request_link_mail(
                     ctx, req, "verification_sent",
                     [](AppContext& c, soci::session& s, const users::Credentials& u, Lang lang) {
                       // Only pending accounts get a mail. Others are skipped silently on the
                       // worker, after the usual answer has gone out.
                       if (u.status == "pending")
                         mail_verification(c, s, u.id, u.email, u.first_name, lang);
                     });
               },
               optional_store});

  t.push_back({"GET", "/api/auth/verify-email", Policy::public_,
               [&ctx](Request& req) {
                 auto id = parse_id(req.q("id"));
                 auto token = req.q("token");
                 // Both parameters are examined before throwing, so one answer lists every
                 // problem. An id that is present but malformed is invalid_value, an absent one is
                 // required.
                 if (!id || !token || token->empty()) {
                   ApiError e(400, "validation_failed");
                   if (!id)
                     e.fields["id"].push_back({req.q("id") ? "invalid_value" : "required", {}});
                   if (!token || token->empty()) e.fields["token"].push_back({"required", {}});
                   throw e;
                 }
                 ctx.db->write([&](soci::session& s) {
                   auto link = find_link(s, "verify_email", *token);
                   // A token belonging to another user counts as invalid before its state is
                   // considered, so the answer does not tell whether that link was used or has
                   // expired.
                   if (link.state != LinkState::invalid && link.user_id != *id)
                     throw_link(LinkState::invalid);
                   if (link.state != LinkState::ok) throw_link(link.state);
                   std::int64_t now = now_s(), uid = *id;
                   // Works by user and purpose rather than by token.
                   consume_links(s, uid, "verify_email");
                   // Only a pending account becomes active; an account in any other status keeps
                   // it, so an old verification link cannot lift a different status.
                   s << "UPDATE users SET status = CASE WHEN status = 'pending' THEN 'active' ELSE "
                        "status END, "
                        "email_verified_at = :t, updated_at = :u WHERE id = :id",
                       soci::use(now), soci::use(now), soci::use(uid);
                   if (address_verified) address_verified(s, uid);
                 });
                 std::string m = tr("email_verified", req.lang);
                 return Response::data(json::object{{"verified", true}, {"message", m}}, 200,
                                       json::object{{"verified", true}, {"message", m}});
               },
               RouteOptions{Access::optional, true}});

  t.push_back({"POST", "/api/auth/reset-password", Policy::public_,
               [&ctx](Request& req) {
                 Body b(req, {"email", "token", "password"});
                 auto email = b.email("email", true);
                 auto token = b.text("token", true, 256);
                 auto pw = b.text("password", true, 200);
                 b.done();
                 // Comes after the body is validated, so a form with missing fields costs nothing.
                 // The transfer route counts under the same kind, so both draw on one allowance
                 // per client.
                 ctx.limiter->hit("reset_ip", req.client_ip);
                 // Worked out now but reported only inside check, after the link has proved good.
                 // A weak password therefore leaves the link unused, and the user can try again
                 // with a better one.
                 auto problems = password_problems(*pw);
                 // Checked before and again after hashing: a made-up token must never cost an
                 // argon2id run, and the link may be used by a concurrent request meanwhile.
                 auto check = [&](soci::session& s) {
                   auto link = find_link(s, "reset_password", *token);
                   if (link.state != LinkState::ok) throw_link(link.state);
                   auto user = users::credentials_by_id(s, link.user_id);
                   if (!user) throw ApiError::link(404, "user_not_found");
                   // The token alone is not enough: the address must be the account's current one,
                   // so a link mailed before an address change stops working.
                   if (!crypto::equal(user->email, *email)) throw_link(LinkState::invalid);
                   if (!problems.empty()) {
                     ApiError e = ApiError::link(400, "weak_password");
                     for (const auto& p : problems) e.fields["password"].push_back({p, {}});
                     throw e;
                   }
                   return user->id;
                 };
                 ctx.db->read(check);
                 // Hashed between the two checks, outside any database work.
                 std::string hash =
                     crypto::password_hash(*pw, ctx.settings.argon2_ops, ctx.settings.argon2_mem);
                 ctx.db->write([&](soci::session& s) {
                   std::int64_t now = now_s(), uid = check(s);
                   // Whoever used the link has read the mailbox, so a pending account becomes
                   // active as well. COALESCE keeps an earlier verification time and fills in only
                   // a missing one.
                   s << "UPDATE users SET password_hash = :h, status = CASE WHEN status = "
                        "'pending' THEN 'active' ELSE status END, "
                        "email_verified_at = COALESCE(email_verified_at, :t), updated_at = :u "
                        "WHERE id = :id",
                       soci::use(hash), soci::use(now), soci::use(now), soci::use(uid);
                   consume_links(s, uid, "reset_password");
                   // Sessions opened under the old password end here, so every device has to log
                   // in again.
                   revoke_user_sessions(s, uid, "password_reset");
                   if (address_verified) address_verified(s, uid);
                 });
                 // Done once the write has succeeded, so a failed reset does not clear the
                 // counters. Otherwise earlier wrong guesses could keep the owner waiting despite
                 // the new password.
                 ctx.limiter->forget_account("login", *email);
                 return message_answer("password_reset_done", req.lang);
               },
               open_store_heavy});

  t.push_back({"POST", "/api/auth/transfer-managed-account/complete", Policy::public_,
               [&ctx](Request& req) {
                 auto id = parse_id(req.q("id"));
                 Body b(req, {"token", "password"});
                 // Reported through the body's errors although the id comes from the query, so
                 // that a bad id and bad fields arrive in one answer.
                 if (!id) b.fail("id", req.q("id") ? "invalid_value" : "required");
                 auto token = b.text("token", true, 256);
                 auto pw = b.text("password", true, 200);
                 b.done();
                 ctx.limiter->hit("reset_ip", req.client_ip);
                 auto problems = password_problems(*pw);
                 // Used the same way as in the password reset: once before hashing to turn away
                 // bad links cheaply, once inside the write to catch a link used meanwhile.
                 auto check = [&](soci::session& s) {
                   auto link = find_link(s, "account_transfer", *token);
                   if (link.state != LinkState::invalid && link.user_id != *id)
                     throw_link(LinkState::invalid);
                   if (link.state != LinkState::ok) throw_link(link.state);
                   if (!problems.empty()) {
                     ApiError e = ApiError::link(400, "weak_password");
                     for (const auto& p : problems) e.fields["password"].push_back({p, {}});
                     throw e;
                   }
                 };
                 ctx.db->read(check);
                 std::string hash =
                     crypto::password_hash(*pw, ctx.settings.argon2_ops, ctx.settings.argon2_mem);
                 ctx.db->write([&](soci::session& s) {
                   check(s);
                   std::int64_t now = now_s(), uid = *id;
                   // Turns the managed account into an ordinary one with its own password. Unlike
                   // the password reset, this sets the status to active whatever it was before.
                   s << "UPDATE users SET password_hash = :h, is_managed = 0, status = 'active', "
                        "email_verified_at = COALESCE(email_verified_at, :t), updated_at = :u "
                        "WHERE id = :id",
                       soci::use(hash), soci::use(now), soci::use(now), soci::use(uid);
                   // Read again for its payload, the address the link was mailed to. This has to
                   // come before consume_links, while the link can still be found in its open
                   // state.
                   auto link = find_link(s, "account_transfer", *token);
                   if (!link.payload.empty()) {
                     // The address may have found an account since the link was sent.
                     auto other = users::id_by_email(s, link.payload);
                     // The account may already hold this address itself; only another account's
                     // claim is a conflict.
                     if (other && *other != uid) throw ApiError::link(409, "email_already_in_use");
                     s << "UPDATE users SET email = :e WHERE id = :id", soci::use(link.payload),
                         soci::use(uid);
                   }
                   consume_links(s, uid, "account_transfer");
                   // Last in the write, so the hook sees the account with its new password, status
                   // and address.
                   if (transfer_completed) transfer_completed(s, uid);
                 });
                 return message_answer("transfer_done", req.lang);
               },
               optional_store_heavy});

  t.push_back(
      {"GET", "/auth/confirm-email-update", Policy::public_,
       [&ctx](Request& req) {
         auto id = parse_id(req.q("id"));
         auto token = req.q("token");
         // Without format=json the link is neither looked up nor consumed, so merely opening it,
         // as mail scanners do, leaves it usable.
         if (req.q("format").value_or("") != "json") {
           // A link opened directly: hand it to the application's screen.
           Response r;
           r.status = 302;
           r.content_type = "text/plain";
           // Both values are encoded again because the query parser hands them over as plain text;
           // a missing one is passed on empty, leaving the screen to report it.
           r.header("Location",
                    ctx.link("/confirm-email-update?id=" + url_encode(req.q("id").value_or("")) +
                             "&token=" + url_encode(token.value_or(""))));
           return r;
         }
         if (!id || !token || token->empty()) throw ApiError::link(404, "verification_not_found");
         std::string new_email;
         ctx.db->write([&](soci::session& s) {
           auto link = find_link(s, "email_change", *token);
           if (link.state == LinkState::invalid)
             throw ApiError::link(404, "verification_not_found");
           // Tested before the used and expired states, so a wrong id gets the same invalid_code
           // whichever of those the link is in.
           if (link.user_id != *id) throw ApiError::link(400, "invalid_code");
           if (link.state != LinkState::ok) throw_link(link.state);
           // Copied to a variable outside the write, because the answer below names the new
           // address.
           new_email = link.payload;
           std::int64_t uid = *id;
           // Another account may have taken the address after the mail was sent, so it is looked
           // up again right before the update.
           auto other = users::id_by_email(s, new_email);
           if (other && *other != uid) throw ApiError::link(409, "email_already_in_use");
           std::int64_t now = now_s();
           // The verification time is overwritten, not kept as in the reset, because it now refers
           // to a different address.
           s << "UPDATE users SET email = :e, email_verified_at = :t, updated_at = :u WHERE id = "
                ":id",
               soci::use(new_email), soci::use(now), soci::use(now), soci::use(uid);
           consume_links(s, uid, "email_change");
         });
         return message_answer("email_updated", req.lang, json::object{{"email", new_email}});
       },
       RouteOptions{Access::optional, true}});
  return t;
}

}  // namespace dojova::auth
