#pragma once
// The stored graduation path and its criteria: columns, read by name, one JSON form.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/http.hpp"
#include "storage/query.hpp"

namespace dojova {
class Body;
}

namespace dojova::graduation_paths {

// One requirement of a path. `min_months` only for "time_since_last_belt", whose threshold is 1.
struct Criterion {
  std::string type;
  std::int64_t threshold = 1;
  std::optional<std::int64_t> min_months;

  // What the student must reach: the months for time at the belt, else the threshold.
  std::int64_t required() const { return min_months.value_or(threshold); }
  bool operator==(const Criterion&) const = default;
  json::object to_json() const;
};

using Criteria = std::vector<Criterion>;

// Criteria as stored ('[]' for none; unreadable text reads as none).
Criteria criteria_from_text(const std::string& text);
std::string criteria_to_text(const Criteria& criteria);
// The body's `criteria` list; failures are collected on `b` as criteria.<i>.<member>.
std::optional<Criteria> parse_criteria(const json::object& raw, Body& b);

struct Path {
  static constexpr const char* kColumns =
      "id, academy_id, sport_id, grade_id, source_grade_id, name, description, active, criteria, "
      "template_id, template_version, dismissed_version, is_modified";
  std::int64_t id = 0, academy_id = 0, sport_id = 0, grade_id = 0;
  std::optional<std::int64_t> source_grade_id, template_id;
  std::string name;
  std::optional<std::string> description;
  bool active = true;
  Criteria criteria;
  std::int64_t template_version = 0, dismissed_version = 0;
  bool is_modified = false;

  static Path read(const storage::Query& q);
  // The stored fields; the federation and progress fields are added by the routes.
  json::object to_json() const;
};

// The path of `academy` with this id, else 404 graduation_path_not_found.
Path path_or_404(soci::session& s, std::int64_t academy, std::int64_t id);

}  // namespace dojova::graduation_paths
