/*
 * Compares a path held by an academy with the template it was adopted from, and merges the
 * template's newer rules into it. Templates are read from the database, and their criteria are
 * matched with the path's by type. Shortfalls feed both the warnings and the compliance status,
 * while version numbers alone decide whether an update is pending. The diff and the merge both
 * look up the rules of the version the path follows, so template_version must stay in step with
 * the criteria stored on the path.
 */
#include "graduation_paths/federation.hpp"

#include <algorithm>
#include <set>

#include "server/i18n.hpp"

namespace dojova::graduation_paths {
namespace {

// The pointer refers into `list`, so the list must outlive it; null means no criterion of that
// type.
const Criterion* find_type(const Criteria& list, const std::string& type) {
  for (const auto& c : list)
    if (c.type == type) return &c;
  return nullptr;
}

// Whether `have` is at least as strict as the federation's `rule`.
bool meets(const Criterion& have, const Criterion& rule) {
  // A maximum age is a ceiling, so the lower one is stricter: 15 meets a rule of 16. The other
  // types are floors, where 30 meets a rule of 24.
  if (rule.type == "max_age") return have.required() <= rule.required();
  return have.required() >= rule.required();
}

const char* label(const std::string& type, Lang lang) {
  const bool en = lang == Lang::en;
  if (type == "classes_attended") return en ? "Classes attended" : "Cours suivis";
  if (type == "competition_participations")
    return en ? "Competition participations" : "Participations aux compétitions";
  if (type == "time_since_last_belt")
    return en ? "Months since the last belt" : "Mois depuis la dernière ceinture";
  if (type == "min_age") return en ? "Minimum age" : "Âge minimum";
  // Reached by max_age and by any type not tested above, so a new criterion type needs its own
  // line before this one.
  return en ? "Maximum age" : "Âge maximum";
}

// A missing criterion becomes JSON null, which the diff uses as the old value of a rule the path
// does not hold.
json::value shown(const Criterion* c, Lang lang) {
  if (!c) return nullptr;
  std::string v = std::to_string(c->required());
  if (c->type == "time_since_last_belt") v += lang == Lang::en ? " months" : " mois";
  return json::value(v);
}

}  // namespace

Template Template::read(const storage::Query& q) {
  Template t;
  t.id = q.i64("id");
  t.sport_id = q.i64("sport_id");
  t.grade_id = q.i64("grade_id");
  t.source_grade_id = q.opt_i64("source_grade_id");
  t.name = q.str("name");
  t.description = q.opt_str("description");
  t.criteria = criteria_from_text(q.str("criteria", "[]"));
  t.version = q.i64("version");
  t.published_at = q.i64("published_at");
  return t;
}

json::object Template::to_json() const {
  json::array sources;
  // The JSON carries a list, but a template stores at most one source grade, so it has zero or one
  // entry.
  if (source_grade_id) sources.push_back(*source_grade_id);
  json::array list;
  for (const auto& c : criteria) list.push_back(c.to_json());
  return json::object{
      {"id", id},
      {"sportId", sport_id},
      {"gradeId", grade_id},
      {"sourceGradeIds", std::move(sources)},
      {"name", name},
      {"description", description ? json::value(*description) : json::value(nullptr)},
      {"criteria", std::move(list)},
      {"version", version},
      {"publishedAt", iso8601(published_at)},
  };
}

std::optional<Template> template_by_id(soci::session& s, std::int64_t id) {
  storage::Query q(s, std::string("SELECT ") + Template::kColumns +
                          " FROM graduation_path_templates WHERE id = :id");
  q.bind("id", id);
  if (!q.next()) return std::nullopt;
  return Template::read(q);
}

std::vector<Template> templates_of(soci::session& s, std::optional<std::int64_t> sport) {
  storage::Query q(s, std::string("SELECT ") + Template::kColumns +
                          " FROM graduation_path_templates WHERE (:s = 0 OR sport_id = :s) "
                          "ORDER BY sport_id, id");
  // 0 stands for "no sport given" and switches the filter off in the WHERE clause.
  q.bind("s", sport.value_or(0));
  std::vector<Template> out;
  while (q.next()) out.push_back(Template::read(q));
  return out;
}

Criteria criteria_at(soci::session& s, const Template& t, std::int64_t version) {
  storage::Query q(s,
                   "SELECT criteria FROM graduation_path_template_versions WHERE template_id = "
                   ":t AND version = :v");
  q.bind("t", t.id).bind("v", version);
  // With this fallback, a type that only the older version had is no longer known as the
  // federation's, so applied() keeps it as the academy's own.
  if (!q.next()) return t.criteria;
  return criteria_from_text(q.str("criteria", "[]"));
}

std::vector<Criterion> shortfalls(const Path& path, const Template& t) {
  std::vector<Criterion> out;
  for (const auto& rule : t.criteria) {
    const Criterion* have = find_type(path.criteria, rule.type);
    // A rule the path lacks counts like one set too low. Criteria that only the path has are not
    // looked at, so additions never make it non-compliant.
    if (!have || !meets(*have, rule)) out.push_back(rule);
  }
  return out;
}

json::array warnings(const std::vector<Criterion>& missing, Lang lang) {
  json::array out;
  for (const auto& rule : missing) {
    // A min_age rule of 16 reads "Minimum age: the federation requires 16". shown() gets a
    // non-null pointer here, so as_string() finds a string.
    std::string text = std::string(label(rule.type, lang)) + ": " +
                       (lang == Lang::en ? "the federation requires " : "la fédération exige ") +
                       std::string(shown(&rule, lang).as_string());
    out.push_back(json::object{{"message", text}});
  }
  return out;
}

bool has_pending_update(const Path& path, const Template& t) {
  // With a path on version 2 that dismissed 3, version 4 is pending; once 4 is dismissed, nothing
  // is until 5 is published.
  return t.version > path.template_version && t.version > path.dismissed_version;
}

json::object pending_update(soci::session& s, const Path& path, const Template& t, Lang lang) {
  const Criteria before = criteria_at(s, t, path.template_version);
  json::array changes;
  std::vector<std::string> types;
  for (const auto& c : before) types.push_back(c.type);
  // Adding the types of both versions lets the diff show rules that were dropped as well as new
  // ones, older types first.
  for (const auto& c : t.criteria)
    if (std::find(types.begin(), types.end(), c.type) == types.end()) types.push_back(c.type);
  for (const auto& type : types) {
    // The old value is what the academy's path holds now, so the owner sees what changes for him.
    const Criterion* now = find_type(path.criteria, type);
    const Criterion* next = find_type(t.criteria, type);
    if (now && next && *now == *next) continue;
    // The template dropped this rule and the academy had already removed it, so nothing changes
    // for the path.
    if (!now && !next) continue;
    changes.push_back(
        json::object{{"label", label(type, lang)},
                     {"oldValue", shown(now, lang)},
                     {"newValue", next ? shown(next, lang)
                                       : json::value(lang == Lang::en ? "removed" : "supprimé")}});
  }
  return json::object{{"createdAt", iso8601(t.published_at)},
                      {"version", t.version},
                      {"diff", json::object{{"changes", std::move(changes)}}}};
}

Criteria applied(soci::session& s, const Path& path, const Template& t) {
  std::set<std::string> federal;
  for (const auto& c : criteria_at(s, t, path.template_version)) federal.insert(c.type);
  // Types from both versions count as federal, so a dropped rule is not mistaken for an addition.
  // If version 1 had min_age and classes_attended, version 2 only min_age, and the path also holds
  // competition_participations, the result is min_age and competition_participations.
  for (const auto& c : t.criteria) federal.insert(c.type);
  Criteria out = t.criteria;
  for (const auto& c : path.criteria)
    if (!federal.count(c.type)) out.push_back(c);
  return out;
}

void add_federation_fields(soci::session& s, const Path& path, json::object& out) {
  std::optional<Template> t;
  if (path.template_id) t = template_by_id(s, *path.template_id);
  // Covers both a path without a template and one whose template row is not found.
  if (!t) {
    out["complianceStatus"] = nullptr;
    out["hasPendingRuleUpdate"] = false;
    return;
  }
  out["complianceStatus"] = shortfalls(path, *t).empty() ? "compliant" : "non_compliant";
  out["hasPendingRuleUpdate"] = has_pending_update(path, *t);
}

}  // namespace dojova::graduation_paths
