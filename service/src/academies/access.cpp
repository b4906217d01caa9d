#include "academies/access.hpp"

#include "addresses/addresses.hpp"
#include "storage/db.hpp"
#include "users/users.hpp"

namespace dojova::academies {

using storage::get_i64;
using storage::get_opt_i64;
using storage::get_opt_str;
using storage::get_str;

namespace {

json::value opt_text(const soci::row& r, std::size_t i) {
  auto v = get_opt_str(r, i);
  return v ? json::value(*v) : json::value(nullptr);
}

json::value opt_int(const soci::row& r, std::size_t i) {
  auto v = get_opt_i64(r, i);
  return v ? json::value(*v) : json::value(nullptr);
}

json::value opt_number(const soci::row& r, std::size_t i) {
  if (r.get_indicator(i) == soci::i_null) return nullptr;
  if (r.get_properties(i).get_data_type() == soci::dt_double) return r.get<double>(i);
  return static_cast<double>(get_i64(r, i));
}

json::array sports_json(soci::session& s, std::int64_t academy_id, Lang lang) {
  json::array out;
  soci::rowset<soci::row> rs =
      (s.prepare << "SELECT sp.id, sp.name_fr, sp.name_en, sp.slug, sp.kind FROM academy_sports "
                    "x JOIN sports sp ON sp.id = x.sport_id WHERE x.academy_id = :a "
                    "ORDER BY sp.sort_order, sp.id",
       soci::use(academy_id));
  for (const auto& r : rs) {
    out.push_back(json::object{{"id", get_i64(r, 0)},
                               {"name", get_str(r, lang == Lang::en ? 2 : 1)},
                               {"slug", get_str(r, 3)},
                               {"kind", get_str(r, 4)}});
  }
  return out;
}

}  // namespace

json::object academy_json(soci::session& s, std::int64_t academy_id, const Caller& caller,
                          Lang lang) {
  soci::row r;
  s << "SELECT id, name, description, address, phone, email, website, instagram_url, "
       "facebook_url, size, join_code, is_draft, owner_id, slug, has_landing_page, "
       "show_description, show_info, show_schedule, show_team, show_pricing, "
       "enable_competition_filtering, onboarding_completed, profile_picture_id, "
       "profile_picture_url, cover_picture_id, cover_picture_url, platform_fee_percent, "
       "created_at, updated_at FROM academies WHERE id = :id",
      soci::use(academy_id), soci::into(r);
  if (!s.got_data()) throw ApiError(404, "academy_not_found");

  // One rule for the join code and the places, whichever route carries the record: validated
  // members (managers included) and administrators see them, pending and blocked members don't.
  bool sees_code = caller.is_admin;
  if (!sees_code) {
    auto m = membership(s, academy_id, caller.user_id);
    sees_code = m && m->validated();
  }
  const bool sees_places = sees_code;
  auto flag = [&](std::size_t i) { return get_i64(r, i) != 0; };
  json::object a;
  a["id"] = get_i64(r, 0);
  a["name"] = get_str(r, 1);
  a["description"] = opt_text(r, 2);
  a["address"] = sees_places ? opt_text(r, 3) : json::value(nullptr);
  a["phone"] = opt_text(r, 4);
  a["email"] = opt_text(r, 5);
  a["website"] = opt_text(r, 6);
  a["instagram_url"] = opt_text(r, 7);
  a["facebook_url"] = opt_text(r, 8);
  a["size"] = opt_text(r, 9);
  a["join_code"] = sees_code ? json::value(get_str(r, 10)) : json::value(nullptr);
  a["is_draft"] = flag(11);
  a["owner_id"] = opt_int(r, 12);
  a["slug"] = opt_text(r, 13);
  a["has_landing_page"] = flag(14);
  a["show_description"] = flag(15);
  a["show_info"] = flag(16);
  a["show_schedule"] = flag(17);
  a["show_team"] = flag(18);
  a["show_pricing"] = flag(19);
  a["enable_competition_filtering"] = flag(20);
  a["onboarding_completed"] = flag(21);
  a["profile_picture_id"] = opt_int(r, 22);
  // Both spellings stay: the service's own tests read profile_picture_url and the end-to-end
  // tests profilePictureUrl (the client itself accepts either).
  a["profilePictureUrl"] = opt_text(r, 23);
  a["profile_picture_url"] = opt_text(r, 23);
  a["coverPictureId"] = opt_int(r, 24);
  a["coverPictureUrl"] = opt_text(r, 25);
  a["platform_fee_percent"] = opt_number(r, 26);
  a["createdAt"] = iso8601(get_i64(r, 27));
  a["updatedAt"] = iso8601(get_i64(r, 28));
  a["addresses"] = sees_places ? json::value(addresses::list_json(s, academy_id)) : json::array{};
  a["sports"] = sports_json(s, academy_id, lang);
  return a;
}

namespace {
// Users embed the academy record without importing this family (it builds on users).
[[maybe_unused]] const bool academy_record_provided =
    (users::provide_academy_record(&academy_json), true);
}  // namespace

}  // namespace dojova::academies
