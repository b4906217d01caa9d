#pragma once
// The records of a member's sporting record, each read by column name with its one JSON form.
#include <cstdint>
#include <optional>
#include <string>

#include "server/http.hpp"
#include "storage/query.hpp"

namespace dojova::sport_records {

inline json::value text_or_null(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

// A member's profile for one sport.
struct SportProfile {
  static constexpr const char* kColumns =
      "sp.slug AS sport_slug, p.description AS description, p.gameplan AS gameplan, "
      "p.game_style AS game_style";
  std::string sport_slug;
  std::optional<std::string> description, gameplan, game_style;

  static SportProfile read(const storage::Query& q) {
    return {q.str("sport_slug"), q.opt_str("description"), q.opt_str("gameplan"),
            q.opt_str("game_style")};
  }
  json::object to_json() const {
    return {{"sport_slug", sport_slug},
            {"description", text_or_null(description)},
            {"gameplan", text_or_null(gameplan)},
            {"gameStyle", text_or_null(game_style)}};
  }
};

// A member's physical condition (stored on his user row).
struct UserCondition {
  static constexpr const char* kColumns = "physical_condition, condition_description";
  std::string condition;
  std::optional<std::string> description;

  // nullopt when the member has not told his condition.
  static std::optional<UserCondition> read(const storage::Query& q) {
    auto condition = q.opt_str("physical_condition");
    if (!condition || condition->empty()) return std::nullopt;
    return UserCondition{*condition, q.opt_str("condition_description")};
  }
  json::object to_json() const {
    return {{"condition", condition}, {"description", text_or_null(description)}};
  }
};

struct Federation {
  static constexpr const char* kColumns = "id, slug, name, logo_url";
  std::int64_t id = 0;
  std::string slug, name;
  std::optional<std::string> logo_url;

  static Federation read(const storage::Query& q) {
    return {q.i64("id"), q.str("slug"), q.str("name"), q.opt_str("logo_url")};
  }
  json::object to_json() const {
    return {{"id", id}, {"slug", slug}, {"name", name}, {"logoUrl", text_or_null(logo_url)}};
  }
};

// A member's licence at one federation. `expired` is judged against `today` ("YYYY-MM-DD").
struct FederationLicense {
  static constexpr const char* kColumns =
      "l.id AS id, f.slug AS federation_slug, f.name AS federation_name, "
      "l.primary_identifier AS primary_identifier, l.expires_at AS expires_at";
  std::int64_t id = 0;
  std::string federation_slug, federation_name, primary_identifier;
  std::optional<std::string> expires_at;

  static FederationLicense read(const storage::Query& q) {
    return {q.i64("id"), q.str("federation_slug"), q.str("federation_name"),
            q.str("primary_identifier"), q.opt_str("expires_at")};
  }
  json::object to_json(const std::string& today) const {
    // A licence stays valid through its expiry day.
    const bool expired = expires_at && expires_at->substr(0, 10) < today;
    return {{"id", id},
            {"federationSlug", federation_slug},
            {"federationName", federation_name},
            {"primaryIdentifier", primary_identifier},
            {"expiresAt", text_or_null(expires_at)},
            {"expired", expired}};
  }
};

}  // namespace dojova::sport_records
