#include "academies/access.hpp"

#include "academies/record.hpp"
#include "addresses/addresses.hpp"
#include "storage/query.hpp"
#include "users/users.hpp"

namespace dojova::academies {

namespace {

json::array sports_json(soci::session& s, std::int64_t academy_id, Lang lang) {
  json::array out;
  storage::Query q(s,
                   "SELECT sp.id AS id, sp.name_fr AS name_fr, sp.name_en AS name_en, sp.slug AS "
                   "slug, sp.kind AS kind FROM academy_sports x JOIN sports sp ON sp.id = "
                   "x.sport_id WHERE x.academy_id = :a ORDER BY sp.sort_order, sp.id");
  q.bind("a", academy_id);
  while (q.next()) {
    out.push_back(json::object{{"id", q.i64("id")},
                               {"name", q.str(lang == Lang::en ? "name_en" : "name_fr")},
                               {"slug", q.str("slug")},
                               {"kind", q.str("kind")}});
  }
  return out;
}

}  // namespace

json::object academy_json(soci::session& s, std::int64_t academy_id, const Caller& caller,
                          Lang lang) {
  auto academy = find_academy(s, academy_id);
  if (!academy) throw ApiError(404, "academy_not_found");

  // One rule for the join code and the places, whichever route carries the record: validated
  // members (managers included) and administrators see them, pending and blocked members don't.
  bool sees_private = caller.is_admin;
  if (!sees_private) {
    auto m = membership(s, academy_id, caller.user_id);
    sees_private = m && m->validated();
  }
  json::object a = academy->to_json(sees_private);
  a["addresses"] = sees_private ? json::value(addresses::list_json(s, academy_id)) : json::array{};
  a["sports"] = sports_json(s, academy_id, lang);
  return a;
}

namespace {
// Users embed the academy record without importing this family (it builds on users).
[[maybe_unused]] const bool academy_record_provided =
    (users::provide_academy_record(&academy_json), true);
}  // namespace

}  // namespace dojova::academies
