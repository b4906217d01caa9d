/*
 * Converts graduation paths between database rows, Path objects and the JSON sent to clients.
 * Criteria come in by two routes: parse_criteria checks a request body strictly and reports
 * failures on the Body, while criteria_from_text reads stored text leniently and skips what it
 * cannot use. criteria_to_text stores the same JSON that clients receive, in a form the lenient
 * reader accepts back. Path::read needs a query that selects Path::kColumns, as path_or_404 does.
 */
#include "graduation_paths/record.hpp"

#include "server/fields.hpp"
#include "server/validate.hpp"

namespace dojova::graduation_paths {
namespace {

// Both readers of criteria check against this list, so removing a name also makes stored criteria
// of that type disappear when a path is read.
constexpr const char* kTypes[] = {"classes_attended", "competition_participations",
                                  "time_since_last_belt", "min_age", "max_age"};
constexpr std::size_t kMaxCriteria = 20;
// The upper limit for a threshold and for a number of months alike.
constexpr std::int64_t kMaxThreshold = 100000;

bool known_type(const std::string& type) {
  for (const char* t : kTypes)
    if (type == t) return true;
  return false;
}

}  // namespace

// minMonths is written even when unset, as null, which criteria_from_text reads back as unset.
json::object Criterion::to_json() const {
  json::object o{{"type", type}, {"threshold", threshold}};
  o["minMonths"] = min_months ? json::value(*min_months) : json::value(nullptr);
  return o;
}

// Drops items that are not objects or have an unknown type and keeps the rest. A threshold that is
// missing or not an integer leaves the default of 1, so one bad entry does not lose the whole
// list.
Criteria criteria_from_text(const std::string& text) {
  Criteria out;
  boost::system::error_code ec;
  auto v = json::parse(text, ec);
  if (ec || !v.is_array()) return out;
  for (const auto& item : v.as_array()) {
    if (!item.is_object()) continue;
    const auto& o = item.as_object();
    Criterion c;
    if (auto* t = o.if_contains("type"); t && t->is_string()) c.type = t->as_string();
    if (auto* t = o.if_contains("threshold"); t && t->is_int64()) c.threshold = t->as_int64();
    if (auto* m = o.if_contains("minMonths"); m && m->is_int64()) c.min_months = m->as_int64();
    if (known_type(c.type)) out.push_back(c);
  }
  return out;
}

std::string criteria_to_text(const Criteria& criteria) {
  json::array a;
  for (const auto& c : criteria) a.push_back(c.to_json());
  return json::serialize(a);
}

// nullopt means that a failure has been recorded on b. A missing or null list is valid and gives
// empty criteria.
std::optional<Criteria> parse_criteria(const json::object& raw, Body& b) {
  auto* list = raw.if_contains("criteria");
  if (!list || list->is_null()) return Criteria{};
  if (!list->is_array()) {
    b.fail("criteria", "wrong_type");
    return std::nullopt;
  }
  if (list->as_array().size() > kMaxCriteria) {
    b.fail("criteria", "too_many");
    return std::nullopt;
  }
  Criteria out;
  bool ok = true;
  std::size_t i = 0;
  // A bad item does not end the loop, so one answer can name failures in several items; ok
  // remembers that there was one.
  for (const auto& item : list->as_array()) {
    const std::string at = "criteria." + std::to_string(i++);
    if (!item.is_object()) {
      b.fail(at, "wrong_type");
      ok = false;
      continue;
    }
    const auto& o = item.as_object();
    for (const auto& member : o)
      if (member.key() != "type" && member.key() != "threshold" && member.key() != "minMonths") {
        b.fail(at + "." + std::string(member.key()), "unknown_field");
        ok = false;
      }
    Criterion c;
    auto* type = o.if_contains("type");
    if (!type || !type->is_string() || !known_type(std::string(type->as_string()))) {
      b.fail(at + ".type", "invalid_value");
      ok = false;
    } else {
      c.type = type->as_string();
    }
    // Reads an integer from 1 to kMaxThreshold, treating null as missing. 2.5 or 0 is an
    // invalid_value, while the text "12" is a wrong_type.
    auto whole = [&](const char* name, bool required) -> std::optional<std::int64_t> {
      auto* v = o.if_contains(name);
      if (!v || v->is_null()) {
        if (required) {
          b.fail(at + "." + name, "required");
          ok = false;
        }
        return std::nullopt;
      }
      if (!v->is_int64() || v->as_int64() < 1 || v->as_int64() > kMaxThreshold) {
        b.fail(at + "." + name, v->is_number() ? "invalid_value" : "wrong_type");
        ok = false;
        return std::nullopt;
      }
      return v->as_int64();
    };
    // The type decides which number is mandatory: minMonths for time at a belt, threshold
    // otherwise. An item with threshold 5 and minMonths 12 for time at a belt ends up with
    // threshold 1 and 12 months. For other types minMonths is still range-checked, then dropped.
    const bool months = c.type == "time_since_last_belt";
    if (auto t = whole("threshold", !months)) c.threshold = *t;
    if (auto m = whole("minMonths", months); m && months) c.min_months = *m;
    // The form always sends 1 beside the months; the months are the requirement.
    if (months) c.threshold = 1;
    out.push_back(c);
  }
  // Items that failed were added with default values, so the list must not be used unless all
  // passed.
  if (!ok) return std::nullopt;
  return out;
}

Path Path::read(const storage::Query& q) {
  Path p;
  p.id = q.i64("id");
  p.academy_id = q.i64("academy_id");
  p.sport_id = q.i64("sport_id");
  p.grade_id = q.i64("grade_id");
  p.source_grade_id = q.opt_i64("source_grade_id");
  p.name = q.str("name");
  p.description = q.opt_str("description");
  p.active = q.i64("active") != 0;
  p.criteria = criteria_from_text(q.str("criteria", "[]"));
  p.template_id = q.opt_i64("template_id");
  p.template_version = q.i64("template_version");
  p.dismissed_version = q.i64("dismissed_version");
  p.is_modified = q.i64("is_modified") != 0;
  return p;
}

// The single source grade is written as a list of none or one, the shape in which the form sends
// it. isModified is true only for a path that has a template, whatever its column holds.
json::object Path::to_json() const {
  json::array sources;
  if (source_grade_id) sources.push_back(*source_grade_id);
  json::array list;
  for (const auto& c : criteria) list.push_back(c.to_json());
  return json::object{
      {"id", id},
      {"academyId", academy_id},
      {"sportId", sport_id},
      {"gradeId", grade_id},
      {"sourceGradeIds", std::move(sources)},
      {"name", name},
      {"description", description ? json::value(*description) : json::value(nullptr)},
      {"active", active},
      {"criteria", std::move(list)},
      {"origin", template_id ? "default" : "custom"},
      {"isModified", template_id && is_modified},
  };
}

// Another academy's path gives the same 404 as one that does not exist. Callers that go on to
// change a row by id alone depend on this check.
Path path_or_404(soci::session& s, std::int64_t academy, std::int64_t id) {
  storage::Query q(s, std::string("SELECT ") + Path::kColumns +
                          " FROM graduation_paths WHERE id = :id AND academy_id = :a");
  q.bind("id", id).bind("a", academy);
  if (!q.next()) throw ApiError(404, "graduation_path_not_found");
  return Path::read(q);
}

}  // namespace dojova::graduation_paths
