// Members an academy manages: accounts without e-mail, password or login that owners create
// (typically children), edit, delete, and hand over to their holder by e-mail.
#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "auth/rate_limit.hpp"
#include "auth/routes.hpp"
#include "auth/tokens.hpp"
#include "members/members.hpp"
#include "pictures/pictures.hpp"
#include "server/fields.hpp"
#include "tenancy/tenancy.hpp"
#include "users/users.hpp"

namespace dojova::members {

namespace {

using tenancy::path_id;

// A member of this academy who is still managed by it (not yet handed over). Anyone else is not
// the academy's to edit or delete this way.
void require_managed(soci::session& s, std::int64_t academy_id, std::int64_t user_id) {
  auto m = tenancy::membership(s, academy_id, user_id);
  if (!m) throw ApiError(404, "member_not_found");
  int managed = 0;
  s << "SELECT is_managed FROM users WHERE id = :u", soci::use(user_id), soci::into(managed);
  if (m->status != "owner_managed" || managed == 0) throw ApiError(400, "not_managed_user");
}

// The managed member's record as the academy sees it: no address (he has none of his own).
json::object managed_json(soci::session& s, std::int64_t academy_id, std::int64_t id) {
  json::object u = users::to_json(s, id);
  json::array roles;
  for (const auto& entry : u["user_roles"].as_array())
    if (entry.at("academy_id").as_int64() == academy_id) roles.push_back(entry);
  u["user_roles"] = std::move(roles);
  u["email"] = nullptr;
  u.erase("mfa_enabled");
  return u;
}

std::optional<std::string> read_role(Body& b) {
  auto role = b.choice("role", false, {"Student", "Professor", "student", "professor"});
  if (!role) return std::nullopt;
  return (*role)[0] == 'P' || (*role)[0] == 'p' ? "professor" : "student";
}

// The form may repeat the academy of the path; naming another one is refused.
void check_academy(Body& b, std::int64_t academy_id) {
  for (const char* name : {"academy_id", "academyId"})
    if (auto named = b.id(name, false); named && *named != academy_id)
      b.fail(name, "invalid_value");
}

const std::initializer_list<const char*> kFormFields = {
    "firstName",        "lastName",       "lastname",    "birthday", "gender",
    "beltColor",        "weightCategory", "phoneNumber", "country",  "role",
    "activeMembership", "academy_id",     "academyId",   "email",    "password"};

// A managed member has no login: an e-mail or password in the form is a mistake of the caller.
void refuse_login(Body& b, const json::object& raw) {
  for (const char* name : {"email", "password"}) {
    auto it = raw.find(name);
    if (it != raw.end() && !it->value().is_null() &&
        !(it->value().is_string() && it->value().as_string().empty()))
      b.fail(name, "managed_no_login");
  }
}

Response create(AppContext& ctx, Request& req) {
  const std::int64_t academy_id = path_id(req, "a", "academy_not_found");
  Body b(req, kFormFields);
  const json::object raw = raw_object(req);
  PersonFields f = read_person(b, raw, true);
  auto role = read_role(b);
  b.boolean("activeMembership", false);
  check_academy(b, academy_id);
  refuse_login(b, raw);
  b.done();
  const Caller caller = req.user();
  auto user = ctx.db->write([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy_id, caller);
    users::NewUser u;
    // The address column is unique and required; a managed member's is a private placeholder
    // that no mail is ever sent to, replaced by the real one when the account is handed over.
    u.email = "managed-" + crypto::random_token(12) + "@managed.invalid";
    u.first_name = *f.first_name;
    u.last_name = *f.last_name;
    u.birthday = f.birthday;
    u.gender = f.gender;
    u.belt_color = f.belt_color;
    u.weight_category = f.weight_category;
    u.phone_number = f.phone_number;
    u.country = f.country;
    u.category = role.value_or("student");
    u.role = u.category;
    u.status = "active";
    const std::int64_t id = users::create(s, u), now = now_s();
    s << "UPDATE users SET is_managed = 1 WHERE id = :id", soci::use(id);
    const std::string member_role = role.value_or("student");
    s << "INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
         "VALUES (:u, :a, :r, 'owner_managed', :c, :t)",
        soci::use(id), soci::use(academy_id), soci::use(member_role), soci::use(now),
        soci::use(now);
    return managed_json(s, academy_id, id);
  });
  return Response::data(std::move(user), 201);
}

Response update(AppContext& ctx, Request& req) {
  const std::int64_t academy_id = path_id(req, "a", "academy_not_found");
  const std::int64_t user_id = path_id(req, "u", "member_not_found");
  Body b(req, kFormFields);
  const json::object raw = raw_object(req);
  PersonFields f = read_person(b, raw, false);
  auto role = read_role(b);
  b.boolean("activeMembership", false);
  check_academy(b, academy_id);
  refuse_login(b, raw);
  b.done();
  const Caller caller = req.user();
  auto user = ctx.db->write([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy_id, caller);
    require_managed(s, academy_id, user_id);
    apply_person(s, user_id, f);
    if (role) {
      const std::int64_t now = now_s();
      s << "UPDATE user_roles SET role = :r, updated_at = :t WHERE academy_id = :a AND user_id = "
           ":u",
          soci::use(*role), soci::use(now), soci::use(academy_id), soci::use(user_id);
      s << "UPDATE users SET category = :r WHERE id = :u", soci::use(*role), soci::use(user_id);
    }
    return managed_json(s, academy_id, user_id);
  });
  return Response::data(std::move(user));
}

// The member and everything hanging on his account (memberships, enrolments, attendance, the
// tables of later features cascade from users) go; his photo is released with the same write.
Response remove(AppContext& ctx, Request& req) {
  const std::int64_t academy_id = path_id(req, "a", "academy_not_found");
  const std::int64_t user_id = path_id(req, "u", "member_not_found");
  Body b(req, {});
  b.done();
  const Caller caller = req.user();
  ctx.db->write([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy_id, caller);
    require_managed(s, academy_id, user_id);
    pictures::release_slot(ctx, s, pictures::kUserPhoto, user_id);
    s << "DELETE FROM users WHERE id = :u", soci::use(user_id);
  });
  pictures::collect_released(ctx);
  return Response::data(nullptr);
}

// Mails the activation link to the holder's address. The member stays managed until the holder
// opens it and chooses a password; the address becomes his then.
Response transfer(AppContext& ctx, Request& req) {
  const std::int64_t academy_id = path_id(req, "a", "academy_not_found");
  const std::int64_t user_id = path_id(req, "u", "member_not_found");
  Body b(req, {"email"});
  auto email = b.email("email", true);
  b.done();
  const Caller caller = req.user();
  auto precheck = [&](soci::session& s) {
    tenancy::require_academy_manager(s, academy_id, caller);
    require_managed(s, academy_id, user_id);
    if (users::id_by_email(s, *email)) throw ApiError(409, "email_in_use");
  };
  ctx.db->read(precheck);
  // One activation mail per member at a time, so an owner cannot flood an address.
  ctx.limiter->hit("transfer", std::to_string(user_id));
  ctx.db->write([&](soci::session& s) {
    precheck(s);
    std::string first;
    s << "SELECT first_name FROM users WHERE id = :u", soci::use(user_id), soci::into(first);
    auth::consume_links(s, user_id, "account_transfer");
    auth::mail_account_transfer(ctx, s, user_id, *email, first, req.lang);
  });
  ctx.outbox->flush();
  std::string m = tr("transfer_sent", req.lang);
  return Response::data(json::object{{"message", m}, {"email", *email}}, 200,
                        json::object{{"message", m}, {"success", true}});
}

// A completed hand-over: the holder's membership is an ordinary validated one from then on.
[[maybe_unused]] const bool validates_on_transfer =
    (auth::provide_on_transfer_completed([](soci::session& s, std::int64_t user_id) {
       const std::int64_t now = now_s();
       s << "UPDATE user_roles SET status = 'validated', updated_at = :t WHERE user_id = :u AND "
            "status = 'owner_managed'",
           soci::use(now), soci::use(user_id);
     }),
     true);

}  // namespace

RouteTable managed_routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"POST", "/api/academies/{a}/users/owner-managed", Policy::manager,
               [&ctx](Request& req) { return create(ctx, req); }});
  t.push_back({"PUT", "/api/academies/{a}/users/{u}/owner-managed", Policy::manager,
               [&ctx](Request& req) { return update(ctx, req); }});
  t.push_back({"DELETE", "/api/academies/{a}/users/{u}/owner-managed", Policy::manager,
               [&ctx](Request& req) { return remove(ctx, req); }});
  t.push_back({"POST", "/api/academies/{a}/users/{u}/transfer-managed-account", Policy::manager,
               [&ctx](Request& req) { return transfer(ctx, req); }});
  return t;
}

}  // namespace dojova::members
