/*
 * Turns a row of the academies table into an `Academy` and that into the JSON object for the
 * client, and works out which time zone applies to the academy. A lookup by id runs a SELECT built
 * from the column list, steps to the row and hands it to `Academy::read`, so the list and the
 * reader have to change together. The zone comes from a chain of fallbacks: the stored name, then
 * the primary place's country through a table loaded from zone.tab, then the default. A stored or
 * country-derived name has to pass `known_time_zone` before it is returned.
 */
#include "academies/record.hpp"

#include <date/tz.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace dojova::academies {

namespace {

// An unset optional becomes an explicit JSON null, so the key stays in the object instead of
// disappearing from it.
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

// The subselect refers to `academies.id`, so the table must keep its own name in the outer FROM,
// without an alias. If several places are marked primary the lowest place id wins; with none the
// column is NULL and the country step of the zone lookup is skipped.
const char* const Academy::kColumns =
    "id, name, description, address, phone, email, website, instagram_url, facebook_url, size, "
    "join_code, is_draft, owner_id, slug, has_landing_page, show_description, show_info, "
    "show_schedule, show_team, show_pricing, enable_competition_filtering, onboarding_completed, "
    "profile_picture_id, profile_picture_url, cover_picture_id, cover_picture_url, "
    "platform_fee_percent, created_at, updated_at, time_zone, "
    "(SELECT p.country_code FROM academy_addresses p WHERE p.academy_id = academies.id AND "
    "p.is_primary = 1 ORDER BY p.id LIMIT 1) AS primary_country_code";

// `q` must already stand on a row, that is, `next()` has returned true. Columns are fetched by
// name, so their order in `kColumns` is free, but a name read here and absent there has nothing to
// read from.
Academy Academy::read(const storage::Query& q) {
  // Flags are stored as integers; any non-zero value counts as true.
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
  a.time_zone = q.opt_str("time_zone");
  a.primary_country_code = q.opt_str("primary_country_code");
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
  // This is the zone in effect, not the stored column: an academy that never chose one still gets
  // a usable name here, never null.
  a["time_zone"] = effective_time_zone();
  return a;
}

// A stored zone that the tz database doesn't know is passed over, not returned. With no stored
// zone and the country code "FR", the second step gives Europe/Paris.
std::string Academy::effective_time_zone() const {
  if (time_zone && known_time_zone(*time_zone)) return *time_zone;
  if (primary_country_code)
    if (auto zone = country_time_zone(*primary_country_code)) return *zone;
  return kDefaultTimeZone;
}

std::optional<std::string> country_time_zone(const std::string& country_code) {
  // zone.tab ships with the tz database: "<code>\t<coordinates>\t<zone>…", the country's most
  // populated zone first.
  static const std::map<std::string, std::string> by_country = [] {
    // The table is built once, on the first call, and kept until the process ends, so a later
    // change to the file is not noticed. If the file can't be opened the loop never runs, the map
    // stays empty and every country yields nullopt.
    std::map<std::string, std::string> m;
    std::ifstream in("/usr/share/zoneinfo/zone.tab");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string code, coordinates, zone;
      // `emplace` does nothing when the code is already there, which keeps the first zone of each
      // country: for "US" America/New_York stays and the later US lines are ignored.
      if (std::getline(fields, code, '\t') && std::getline(fields, coordinates, '\t') &&
          std::getline(fields, zone, '\t'))
        m.emplace(code, zone);
    }
    return m;
  }();
  std::string code = country_code;
  // The table's codes are upper case, so "fr" has to become "FR" to match.
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  auto it = by_country.find(code);
  // The zone name comes from a system file while the lookup goes through the date library, so the
  // name is confirmed there before use.
  if (it == by_country.end() || !known_time_zone(it->second)) return std::nullopt;
  return it->second;
}

bool known_time_zone(const std::string& name) {
  // Zone names are words joined by '/'; nothing else ever reaches the tz database's lookup.
  if (name.empty() || name.size() > 64 || name.find("..") != std::string::npos ||
      name.front() == '/')
    return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '/' && c != '_' && c != '-' && c != '+') return false;
  // `locate_zone` reports an unknown name by throwing. Catching everything makes that, and a tz
  // database that fails to load, a plain false.
  try {
    return date::locate_zone(name) != nullptr;
  } catch (...) {
    return false;
  }
}

std::string academy_time_zone(soci::session& s, std::int64_t id) {
  auto a = find_academy(s, id);
  return a ? a->effective_time_zone() : std::string(kDefaultTimeZone);
}

std::optional<Academy> find_academy(soci::session& s, std::int64_t id) {
  storage::Query q(s,
                   std::string("SELECT ") + Academy::kColumns + " FROM academies WHERE id = :id");
  q.bind("id", id);
  if (!q.next()) return std::nullopt;
  return Academy::read(q);
}

}  // namespace dojova::academies
