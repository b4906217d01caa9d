#include "academies/record.hpp"

namespace dojova::academies {

namespace {

json::value or_null(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}
json::value or_null(const std::optional<std::int64_t>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}
json::value or_null(const std::optional<double>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

}  // namespace

const char* const Academy::kColumns =
    "id, name, description, address, phone, email, website, instagram_url, facebook_url, size, "
    "join_code, is_draft, owner_id, slug, has_landing_page, show_description, show_info, "
    "show_schedule, show_team, show_pricing, enable_competition_filtering, onboarding_completed, "
    "profile_picture_id, profile_picture_url, cover_picture_id, cover_picture_url, "
    "platform_fee_percent, created_at, updated_at";

Academy Academy::read(const storage::Query& q) {
  auto flag = [&](std::string_view c) { return q.i64(c) != 0; };
  Academy a;
  a.id = q.i64("id");
  a.name = q.str("name");
  a.description = q.opt_str("description");
  a.address = q.opt_str("address");
  a.phone = q.opt_str("phone");
  a.email = q.opt_str("email");
  a.website = q.opt_str("website");
  a.instagram_url = q.opt_str("instagram_url");
  a.facebook_url = q.opt_str("facebook_url");
  a.size = q.opt_str("size");
  a.join_code = q.str("join_code");
  a.is_draft = flag("is_draft");
  a.owner_id = q.opt_i64("owner_id");
  a.slug = q.opt_str("slug");
  a.has_landing_page = flag("has_landing_page");
  a.show_description = flag("show_description");
  a.show_info = flag("show_info");
  a.show_schedule = flag("show_schedule");
  a.show_team = flag("show_team");
  a.show_pricing = flag("show_pricing");
  a.enable_competition_filtering = flag("enable_competition_filtering");
  a.onboarding_completed = flag("onboarding_completed");
  a.profile_picture_id = q.opt_i64("profile_picture_id");
  a.profile_picture_url = q.opt_str("profile_picture_url");
  a.cover_picture_id = q.opt_i64("cover_picture_id");
  a.cover_picture_url = q.opt_str("cover_picture_url");
  a.platform_fee_percent = q.opt_f64("platform_fee_percent");
  a.created_at = q.i64("created_at");
  a.updated_at = q.i64("updated_at");
  return a;
}

json::object Academy::to_json(bool sees_private) const {
  json::object a;
  a["id"] = id;
  a["name"] = name;
  a["description"] = or_null(description);
  a["address"] = sees_private ? or_null(address) : json::value(nullptr);
  a["phone"] = or_null(phone);
  a["email"] = or_null(email);
  a["website"] = or_null(website);
  a["instagram_url"] = or_null(instagram_url);
  a["facebook_url"] = or_null(facebook_url);
  a["size"] = or_null(size);
  a["join_code"] = sees_private ? json::value(join_code) : json::value(nullptr);
  a["is_draft"] = is_draft;
  a["owner_id"] = or_null(owner_id);
  a["slug"] = or_null(slug);
  a["has_landing_page"] = has_landing_page;
  a["show_description"] = show_description;
  a["show_info"] = show_info;
  a["show_schedule"] = show_schedule;
  a["show_team"] = show_team;
  a["show_pricing"] = show_pricing;
  a["enable_competition_filtering"] = enable_competition_filtering;
  a["onboarding_completed"] = onboarding_completed;
  a["profile_picture_id"] = or_null(profile_picture_id);
  a["profilePictureUrl"] = or_null(profile_picture_url);
  a["coverPictureId"] = or_null(cover_picture_id);
  a["coverPictureUrl"] = or_null(cover_picture_url);
  a["platform_fee_percent"] = or_null(platform_fee_percent);
  a["createdAt"] = iso8601(created_at);
  a["updatedAt"] = iso8601(updated_at);
  return a;
}

std::optional<Academy> find_academy(soci::session& s, std::int64_t id) {
  storage::Query q(s,
                   std::string("SELECT ") + Academy::kColumns + " FROM academies WHERE id = :id");
  q.bind("id", id);
  if (!q.next()) return std::nullopt;
  return Academy::read(q);
}

}  // namespace dojova::academies
