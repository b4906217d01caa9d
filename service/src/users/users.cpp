/*
 * Reads and writes rows of the users table and turns them into the JSON the client gets. Both
 * seeding and administrator creation look an address up with id_by_email before they insert
 * through create. For output, record fills the plain columns and to_json then adds the memberships
 * and the newest academy. The academy part comes through a function pointer set at run time, so it
 * has to be registered before to_json can embed one. Functions that take a session work inside the
 * caller's, while seed_demo and create_admin open their own writes.
 */
#include "users/users.hpp"

#include <cstdlib>

#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"

namespace dojova::users {

using storage::get_i64;
using storage::get_opt_str;
using storage::get_str;

std::int64_t create(soci::session& s, const NewUser& u) {
  std::int64_t now = now_s();
  // soci takes a nullable value as a pair of value and indicator. With i_null the column becomes
  // NULL and the empty text from value_or is ignored, so a missing birthday is stored as NULL and
  // not as ''.
  auto ind = [](const std::optional<std::string>& o) { return o ? soci::i_ok : soci::i_null; };
  std::string birthday = u.birthday.value_or(""), gender = u.gender.value_or(""),
              belt = u.belt_color.value_or(""), weight = u.weight_category.value_or(""),
              phone = u.phone_number.value_or(""), country = u.country.value_or("");
  soci::indicator bi = ind(u.birthday), gi = ind(u.gender), bei = ind(u.belt_color),
                  wi = ind(u.weight_category), pi = ind(u.phone_number), ci = ind(u.country);
  int admin = u.is_admin ? 1 : 0;
  // Only an account created as active counts as verified at once: now is bound with i_ok. For
  // another status, such as the default "pending", the indicator turns email_verified_at into
  // NULL.
  soci::indicator vi = u.status == "active" ? soci::i_ok : soci::i_null;
  long long id = 0;
  // The use() calls carry no names, so they match the placeholders by order. A new column needs
  // its name, placeholder and value at the same position in all three lists.
  s << "INSERT INTO users (email, password_hash, first_name, last_name, birthday, gender, "
       "belt_color, "
       "weight_category, phone_number, country, category, role, status, is_admin, "
       "email_verified_at, created_at, "
       "updated_at) VALUES (:e, :ph, :fn, :ln, :b, :g, :bc, :w, :p, :c, :cat, :r, :st, :a, :v, "
       ":ca, :ua) RETURNING id",
      soci::use(u.email), soci::use(u.password_hash), soci::use(u.first_name),
      soci::use(u.last_name), soci::use(birthday, bi), soci::use(gender, gi), soci::use(belt, bei),
      soci::use(weight, wi), soci::use(phone, pi), soci::use(country, ci), soci::use(u.category),
      soci::use(u.role), soci::use(u.status), soci::use(admin), soci::use(now, vi), soci::use(now),
      soci::use(now), soci::into(id);
  return id;
}

// No case folding happens here. Callers pass the address in lower case, which is why create_admin
// lowers its input first.
std::optional<std::int64_t> id_by_email(soci::session& s, const std::string& email) {
  long long id = 0;
  s << "SELECT id FROM users WHERE email = :e", soci::use(email), soci::into(id);
  if (!s.got_data()) return std::nullopt;
  return id;
}

// Exactly one of email and id must be given: a null email means id is dereferenced. The where text
// is pasted into the SQL, so it must stay a fixed condition with one placeholder, as in both
// callers.
static std::optional<Credentials> creds(soci::session& s, const std::string& where,
                                        const std::string* email, const std::int64_t* id) {
  soci::row r;
  std::string q =
      "SELECT id, email, password_hash, status, first_name, mfa_enabled, is_admin FROM users "
      "WHERE " +
      where;
  if (email)
    s << q, soci::use(*email), soci::into(r);
  else
    s << q, soci::use(*id), soci::into(r);
  if (!s.got_data()) return std::nullopt;
  Credentials c;
  // Columns are read by position, so these indexes follow the SELECT list above, from 0 for id to
  // 6 for is_admin.
  c.id = get_i64(r, 0);
  c.email = get_str(r, 1);
  c.password_hash = get_str(r, 2);
  c.status = get_str(r, 3);
  c.first_name = get_str(r, 4);
  c.mfa_enabled = get_i64(r, 5) != 0;
  c.is_admin = get_i64(r, 6) != 0;
  return c;
}

std::optional<Credentials> credentials_by_email(soci::session& s, const std::string& email) {
  return creds(s, "email = :e", &email, nullptr);
}
std::optional<Credentials> credentials_by_id(soci::session& s, std::int64_t id) {
  return creds(s, "id = :id", nullptr, &id);
}

// record looks these up by bare name, such as first_name, so a column removed here must be removed
// there as well.
const char* const kUserColumns =
    "u.id, u.email, u.first_name, u.last_name, u.role, u.status, u.category, u.is_admin, "
    "u.birthday, u.phone_number, u.country, u.gender, u.belt_color, u.weight_category, "
    "u.age_category, u.profile_picture_url, u.physical_condition, u.condition_description, "
    "u.mfa_enabled, u.email_verified_at, u.created_at, u.updated_at";

json::object role_entry(std::int64_t academy_id, const std::string& role, const std::string& status,
                        std::int64_t created_at, std::int64_t updated_at) {
  return json::object{{"academy_id", academy_id},
                      {"role", role},
                      {"status", status},
                      {"createdAt", iso8601(created_at)},
                      {"updatedAt", iso8601(updated_at)}};
}

namespace {
// While this is null, to_json still sets academy_id but leaves academy null.
AcademyRecord academy_record = nullptr;
}

void provide_academy_record(AcademyRecord fn) {
  academy_record = fn;
}

json::object record(const storage::Query& q) {
  // Turns a NULL column into JSON null, so the client can tell it from an empty text.
  auto opt = [&](std::string_view c) -> json::value {
    auto v = q.opt_str(c);
    return v ? json::value(*v) : json::value(nullptr);
  };
  json::object u;
  u["id"] = q.i64("id");
  u["email"] = q.str("email");
  u["firstName"] = q.str("first_name");
  u["lastName"] = q.str("last_name");
  u["role"] = q.str("role");
  u["status"] = q.str("status");
  u["category"] = q.str("category");
  u["is_admin"] = q.i64("is_admin") != 0;
  // These three keys are present in every record, even when the caller adds no memberships.
  u["user_roles"] = json::array();
  u["academy"] = nullptr;
  u["academy_id"] = nullptr;
  u["birthday"] = opt("birthday");
  u["phoneNumber"] = opt("phone_number");
  u["country"] = opt("country");
  u["gender"] = opt("gender");
  u["beltColor"] = opt("belt_color");
  u["weightCategory"] = opt("weight_category");
  u["ageCategory"] = opt("age_category");
  u["profilePictureUrl"] = opt("profile_picture_url");
  u["condition"] = opt("physical_condition");
  u["condition_description"] = opt("condition_description");
  u["mfa_enabled"] = q.i64("mfa_enabled") != 0;
  u["email_verified"] = !q.is_null("email_verified_at");
  u["createdAt"] = iso8601(q.i64("created_at"));
  u["updatedAt"] = iso8601(q.i64("updated_at"));
  return u;
}

json::object to_json(soci::session& s, std::int64_t id) {
  json::object u;
  {
    // The block ends this query before the next one starts on the same session. An unknown id
    // throws here, before memberships are read.
    storage::Query q(s, std::string("SELECT ") + kUserColumns + " FROM users u WHERE u.id = :id");
    q.bind("id", id);
    if (!q.next()) throw ApiError(404, "user_not_found");
    u = record(q);
  }

  // Every membership, oldest first; the newest one's academy is the user's academy, the one
  // the client opens when nothing else was chosen.
  json::array roles;
  std::optional<std::int64_t> newest;
  std::int64_t newest_at = 0;
  {
    storage::Query q(s,
                     "SELECT academy_id, role, status, created_at, updated_at FROM user_roles "
                     "WHERE user_id = :u ORDER BY created_at, id");
    q.bind("u", id);
    while (q.next()) {
      const std::int64_t at = q.i64("created_at"), academy = q.i64("academy_id");
      roles.push_back(role_entry(academy, q.str("role"), q.str("status"), at, q.i64("updated_at")));
      // Rows arrive oldest first, and >= lets the later row win a tie: with created_at 100, 200,
      // 200 the third row's academy is kept.
      if (!newest || at >= newest_at) {
        newest = academy;
        newest_at = at;
      }
    }
  }
  u["user_roles"] = std::move(roles);
  if (newest) {
    // The academy is asked for as the user himself would see it, with his own id and administrator
    // flag, whoever triggered the call. to_json receives no language, so French is passed.
    Caller self{id, 0, u["is_admin"].as_bool()};
    if (academy_record) u["academy"] = academy_record(s, *newest, self, Lang::fr);
    u["academy_id"] = *newest;
  }
  return u;
}

// A non-empty environment variable gives all the demo accounts that one password. Otherwise each
// call builds 18 characters: 5 fixed, 10 random and 3 fixed.
static std::string demo_password() {
  if (const char* p = std::getenv("DOJOVA_DEMO_PASSWORD"); p && *p) return p;
  static const char* alnum = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string pw = "Dojo-";
  for (int i = 0; i < 10; ++i) pw += alnum[crypto::random_below(56)];
  return pw + "7A!";
}

void seed_demo(AppContext& ctx, std::ostream& out) {
  struct Demo {
    const char* email;
    const char* first;
    const char* last;
    const char* category;
    const char* role;
    const char* belt;  // a code of the belt catalogue, as sign-up stores it
    bool admin;
  };
  const Demo list[] = {
      {"admin@demo.dojova.app", "Alice", "Admin", "professor", "admin", "Black", true},
      {"owner@demo.dojova.app", "Olivier", "Owner", "professor", "owner", "Black", false},
      {"professor@demo.dojova.app", "Paula", "Professor", "professor", "professor", "Brown", false},
      {"student1@demo.dojova.app", "Sami", "Student", "student", "student", "Blue", false},
      {"student2@demo.dojova.app", "Sofia", "Student", "student", "student", "White", false},
  };
  int created = 0;
  for (const auto& d : list) {
    std::string pw = demo_password();
    bool made = ctx.db->write([&](soci::session& s) {
      // Each account has its own write, so one that exists does not hold up the others. Its row
      // stays as it is, and the password drawn above is dropped without being printed.
      if (id_by_email(s, d.email)) return false;
      NewUser u;
      u.email = d.email;
      u.password_hash = crypto::password_hash(pw, ctx.settings.argon2_ops, ctx.settings.argon2_mem);
      u.first_name = d.first;
      u.last_name = d.last;
      u.category = d.category;
      u.role = d.role;
      u.status = "active";
      u.is_admin = d.admin;
      u.belt_color = std::string(d.belt);
      create(s, u);
      return true;
    });
    if (made) {
      ++created;
      out << "created " << d.role << "  " << d.email << "  password: " << pw << "\n";
    } else {
      out << "exists  " << d.role << "  " << d.email << "\n";
    }
  }
  out << "demo users: " << created << " created\n";
}

// Checks and hashing come before the write, so bad input throws with nothing stored and the costly
// hash does not keep the write open.
bool create_admin(AppContext& ctx, const std::string& email_in, const std::string& password) {
  std::string email = email_in;
  // tolower is undefined for negative values, hence the cast to unsigned char.
  for (auto& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!valid_email(email)) throw std::invalid_argument("invalid e-mail address");
  auto problems = password_problems(password);
  if (!problems.empty())
    throw std::invalid_argument("weak password: " + tr(problems.front(), Lang::en));
  std::string hash =
      crypto::password_hash(password, ctx.settings.argon2_ops, ctx.settings.argon2_mem);
  return ctx.db->write([&](soci::session& s) {
    if (auto id = id_by_email(s, email)) {
      std::int64_t now = now_s(), uid = *id;
      // Promotion also replaces the password and makes the account active. COALESCE keeps an
      // earlier verification time and fills in now only where there was none.
      s << "UPDATE users SET is_admin = 1, role = 'admin', password_hash = :h, status = 'active', "
           "email_verified_at = COALESCE(email_verified_at, :t), updated_at = :u WHERE id = :id",
          soci::use(hash), soci::use(now), soci::use(now), soci::use(uid);
      return false;
    }
    NewUser u;
    u.email = email;
    u.password_hash = hash;
    u.first_name = "Admin";
    u.category = "professor";
    u.role = "admin";
    u.status = "active";
    u.is_admin = true;
    create(s, u);
    return true;
  });
}

}  // namespace dojova::users
