#pragma once
// The stored academy: its columns, its read by column name, and the `Academy` JSON the client
// reads (without the places and sports, which come from their own tables).
#include <cstdint>
#include <optional>
#include <string>

#include "server/http.hpp"
#include "storage/query.hpp"

namespace dojova::academies {

struct Academy {
  // The columns `read` needs, for "SELECT <kColumns> FROM academies".
  static const char* const kColumns;

  std::int64_t id = 0, created_at = 0, updated_at = 0;
  std::string name, join_code;
  std::optional<std::string> description, address, phone, email, website, instagram_url,
      facebook_url, size, slug, profile_picture_url, cover_picture_url;
  // The zone the owner chose, and the country code of the primary place (for the default).
  std::optional<std::string> time_zone, primary_country_code;
  std::optional<std::int64_t> owner_id, profile_picture_id, cover_picture_id;
  std::optional<double> platform_fee_percent;
  bool is_draft = false, has_landing_page = false, show_description = false, show_info = false,
       show_schedule = false, show_team = false, show_pricing = false,
       enable_competition_filtering = false, onboarding_completed = false;

  static Academy read(const storage::Query& q);

  // The IANA zone the academy's timetable is expanded in: the chosen one, else the zone of its
  // primary place's country, else kDefaultTimeZone.
  std::string effective_time_zone() const;

  // `sees_private`: the join code and the postal address are shown (validated members and
  // administrators); otherwise they are null.
  json::object to_json(bool sees_private) const;
};

inline constexpr const char* kDefaultTimeZone = "Europe/Paris";

// The first zone the tz database lists for an ISO 3166 country code ("FR" -> Europe/Paris),
// nullopt when it lists none.
std::optional<std::string> country_time_zone(const std::string& country_code);
// Whether the tz database knows the zone name.
bool known_time_zone(const std::string& name);
// The timetable zone of academy `id` (kDefaultTimeZone when the academy does not exist).
std::string academy_time_zone(soci::session& s, std::int64_t id);

// Reads the academy `id`; nullopt when there is none.
std::optional<Academy> find_academy(soci::session& s, std::int64_t id);

}  // namespace dojova::academies
