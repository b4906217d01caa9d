/*
 * Decides what a caller may do in an academy from two lookups: the academy's own row and the
 * caller's role row. The require_ functions throw an ApiError to end the request, while the is_
 * functions put the same question and return a bool. Administrators skip the role check but still
 * need the academy to exist. Nothing is cached, so each call reads the current rows through the
 * session it is given.
 */
#include "tenancy/tenancy.hpp"

#include <charconv>

#include "storage/db.hpp"

namespace dojova::tenancy {

using storage::get_opt_i64;
using storage::get_str;

// Only the first matching row is used; a user without one gets nullopt, which the callers below
// treat as no access.
std::optional<Membership> membership(soci::session& s, std::int64_t academy_id,
                                     std::int64_t user_id) {
  soci::rowset<soci::row> rs =
      (s.prepare << "SELECT role, status FROM user_roles WHERE academy_id = :a AND user_id = :u",
       soci::use(academy_id), soci::use(user_id));
  for (const auto& r : rs) return Membership{get_str(r, 0), get_str(r, 1)};
  return std::nullopt;
}

std::optional<std::int64_t> main_owner(soci::session& s, std::int64_t academy_id, bool* found) {
  // Cleared up front, so the caller's flag is right even when the query returns no row.
  if (found) *found = false;
  soci::rowset<soci::row> rs =
      (s.prepare << "SELECT owner_id FROM academies WHERE id = :a", soci::use(academy_id));
  for (const auto& r : rs) {
    if (found) *found = true;
    return get_opt_i64(r, 0);
  }
  return std::nullopt;
}

bool main_owner_anywhere(soci::session& s, std::int64_t user_id) {
  int n = 0;
  s << "SELECT COUNT(*) FROM academies WHERE owner_id = :u AND is_draft = 0", soci::use(user_id),
      soci::into(n);
  return n > 0;
}

// Relies on the flag and not on the returned id, because an academy whose owner_id is NULL also
// yields nullopt.
bool exists(soci::session& s, std::int64_t academy_id) {
  bool found = false;
  main_owner(s, academy_id, &found);
  return found;
}

// Existence is checked before the administrator shortcut, so an administrator also gets a 404 for
// an unknown id. A role alone is not enough: an owner whose status is blocked fails owner() and
// gets the 403.
void require_academy_manager(soci::session& s, std::int64_t academy_id, const Caller& caller) {
  if (!exists(s, academy_id)) throw ApiError(404, "academy_not_found");
  if (caller.is_admin) return;
  auto m = membership(s, academy_id, caller.user_id);
  if (!m || !m->owner()) throw ApiError(403, "forbidden");
}

void require_academy_staff(soci::session& s, std::int64_t academy_id, const Caller& caller) {
  if (!exists(s, academy_id)) throw ApiError(404, "academy_not_found");
  if (caller.is_admin) return;
  auto m = membership(s, academy_id, caller.user_id);
  if (!m || !m->staff()) throw ApiError(403, "forbidden");
}

void require_academy_member(soci::session& s, std::int64_t academy_id, const Caller& caller) {
  if (!exists(s, academy_id)) throw ApiError(404, "academy_not_found");
  if (caller.is_admin) return;
  auto m = membership(s, academy_id, caller.user_id);
  if (!m || !m->validated()) throw ApiError(404, "academy_not_found");
}

// An administrator may have no role row, so existence is the whole answer. For others the role row
// decides, with no separate look at the academy.
bool is_manager(soci::session& s, std::int64_t academy_id, const Caller& caller) {
  if (caller.is_admin) return exists(s, academy_id);
  auto m = membership(s, academy_id, caller.user_id);
  return m && m->owner();
}

bool is_teaching_team(soci::session& s, std::int64_t academy_id, const Caller& caller) {
  if (caller.is_admin) return exists(s, academy_id);
  auto m = membership(s, academy_id, caller.user_id);
  return m && m->staff();
}

bool is_member(soci::session& s, std::int64_t academy_id, const Caller& caller) {
  if (caller.is_admin) return exists(s, academy_id);
  auto m = membership(s, academy_id, caller.user_id);
  return m && m->validated();
}

std::int64_t path_id(const Request& req, const char* name, const char* not_found_code) {
  auto it = req.params.find(name);
  if (it == req.params.end()) throw ApiError(404, not_found_code);
  const std::string& text = it->second;
  std::int64_t v = 0;
  // from_chars accepts no leading space or plus sign and reports overflow through `ec`. "12" gives
  // 12; "12a" stops before the end, "" is no number, and "0" and "-3" parse but fail the v <= 0
  // test, so all four are answered as not found.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v <= 0)
    throw ApiError(404, not_found_code);
  return v;
}

}  // namespace dojova::tenancy
