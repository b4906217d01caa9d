#pragma once
// The federation template: its default paths per sport, whether an academy's path still meets
// them, and the rule changes published since an academy adopted one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graduation_paths/record.hpp"

namespace dojova::graduation_paths {

struct Template {
  static constexpr const char* kColumns =
      "id, sport_id, grade_id, source_grade_id, name, description, criteria, version, "
      "published_at";
  std::int64_t id = 0, sport_id = 0, grade_id = 0, version = 1, published_at = 0;
  std::optional<std::int64_t> source_grade_id;
  std::string name;
  std::optional<std::string> description;
  Criteria criteria;

  static Template read(const storage::Query& q);
  json::object to_json() const;
};

std::optional<Template> template_by_id(soci::session& s, std::int64_t id);
std::vector<Template> templates_of(soci::session& s, std::optional<std::int64_t> sport);
// The criteria a template had at `version` (its current ones when that version is unknown).
Criteria criteria_at(soci::session& s, const Template& t, std::int64_t version);

// The template criteria a path falls short of (none: compliant).
std::vector<Criterion> shortfalls(const Path& path, const Template& t);
// One warning per shortfall, in the request's language.
json::array warnings(const std::vector<Criterion>& missing, Lang lang);
// Whether a rule change newer than the one the path follows and not dismissed is waiting.
bool has_pending_update(const Path& path, const Template& t);
// The pending change: {createdAt, diff: {changes: [{label, oldValue, newValue}]}}.
json::object pending_update(soci::session& s, const Path& path, const Template& t, Lang lang);
// The path's criteria after applying the template's current rules: the template's criteria,
// then every criterion of a type the template did not set when the path last followed it (the
// academy's own additions).
Criteria applied(soci::session& s, const Path& path, const Template& t);

// complianceStatus and hasPendingRuleUpdate for a path (absent / false for custom paths).
void add_federation_fields(soci::session& s, const Path& path, json::object& out);

}  // namespace dojova::graduation_paths
