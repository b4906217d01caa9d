#pragma once
// The user record: creation, look-ups, the `User` JSON the client reads, deletion.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "server/http.hpp"
#include "server/router.hpp"
#include "storage/query.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::users {

struct NewUser {
  std::string email;  // lower-case
  std::string password_hash;
  std::string first_name, last_name;
  std::optional<std::string> birthday, gender, belt_color, weight_category, phone_number, country;
  std::string category = "student";
  std::string role = "user";
  std::string status = "pending";
  bool is_admin = false;
};

std::int64_t create(soci::session& s, const NewUser& u);
std::optional<std::int64_t> id_by_email(soci::session& s, const std::string& email);

struct Credentials {
  std::int64_t id = 0;
  std::string email, password_hash, status, first_name;
  bool mfa_enabled = false, is_admin = false;
};
std::optional<Credentials> credentials_by_email(soci::session& s, const std::string& email);
std::optional<Credentials> credentials_by_id(soci::session& s, std::int64_t id);

// The `User` record as the client reads it: every membership in `user_roles`, and the academy
// of the newest membership in `academy` / `academy_id`.
json::object to_json(soci::session& s, std::int64_t id);

// The `Academy` record a User record embeds (the user's newest academy). The academies family,
// which builds on users, provides it, so users never imports academies.
using AcademyRecord = json::object (*)(soci::session&, std::int64_t academy_id, const Caller&,
                                       Lang);
void provide_academy_record(AcademyRecord fn);

// The user columns `record` reads, qualified by the alias `u` ("FROM users u").
extern const char* const kUserColumns;
// The `User` record (with `user_roles` empty and no academy) from a kept query whose columns
// include kUserColumns, read by name.
json::object record(const storage::Query& q);
// One `UserRoleEntry`.
json::object role_entry(std::int64_t academy_id, const std::string& role, const std::string& status,
                        std::int64_t created_at, std::int64_t updated_at);

// usersApi routes of this issue (GET/DELETE /api/users/me).
RouteTable routes(AppContext& ctx);
// The signed-in user's own photo (presign, attach, remove).
RouteTable photo_routes(AppContext& ctx);

// Demo platform users (idempotent); prints the passwords of the accounts it created.
void seed_demo(AppContext& ctx, std::ostream& out);
// Creates or promotes a platform administrator. Returns true when the account was created.
bool create_admin(AppContext& ctx, const std::string& email, const std::string& password);

}  // namespace dojova::users
