/*
 * Resolves the member named in a path and decides whether the caller may reach his record.
 * target_user() runs first, since its id feeds the may_ checks, whose result require() turns into
 * a 403. Those checks try is_self() first, so the member and administrators need no membership
 * query; they differ only in the roles passed on.
 */
#include "sport_records/access.hpp"

#include <charconv>
#include <string>

#include "storage/query.hpp"

namespace dojova::sport_records {

std::int64_t target_user(soci::session& s, const Request& req) {
  const std::string& text = req.params.at("userId");
  std::int64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // from_chars stops at the first non-digit, so "12a" parses as 12 and only the end test refuses
  // it. Overflow is reported through ec.
  if (ec != std::errc() || end != text.data() + text.size() || id <= 0)
    throw ApiError(404, "user_not_found");
  storage::Query q(s, "SELECT id FROM users WHERE id = :u");
  q.bind("u", id);
  if (!q.next()) throw ApiError(404, "user_not_found");
  return id;
}

bool is_self(const Caller& caller, std::int64_t member) {
  return caller.user_id == member || caller.is_admin;
}

bool shares_academy_as(soci::session& s, const Caller& caller, std::int64_t member,
                       const char* roles) {
  // `roles` becomes part of the SQL text, so it must be a literal from the code, never request
  // data.
  storage::Query q(s, std::string("SELECT c.academy_id AS academy_id FROM user_roles c JOIN "
                                  "user_roles t ON t.academy_id = c.academy_id WHERE c.user_id = "
                                  ":c AND c.status = 'validated' AND c.role IN (") +
                          roles +
                          ") AND t.user_id = :t AND t.status IN ('validated', 'owner_managed')");
  q.bind("c", caller.user_id).bind("t", member);
  return q.next();
}

bool may_edit(soci::session& s, const Caller& caller, std::int64_t member) {
  return is_self(caller, member) || shares_academy_as(s, caller, member, "'owner'");
}

bool may_see_condition(soci::session& s, const Caller& caller, std::int64_t member) {
  return is_self(caller, member) || shares_academy_as(s, caller, member, "'owner', 'professor'");
}

bool may_see_profiles(soci::session& s, const Caller& caller, std::int64_t member) {
  return is_self(caller, member) ||
         shares_academy_as(s, caller, member, "'owner', 'professor', 'student'");
}

void require(bool allowed) {
  if (!allowed) throw ApiError(403, "forbidden");
}

}  // namespace dojova::sport_records
