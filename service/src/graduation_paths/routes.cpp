// The paths themselves: list, read, create, update, delete, and the academy's pending rule
// updates.
#include "graduation_paths/routes.hpp"

#include "app/context.hpp"
#include "graduation_paths/federation.hpp"
#include "graduation_paths/shared.hpp"
#include "server/fields.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::graduation_paths {
namespace {

// A path as the form sends it, checked against the sport's ladder.
struct Draft {
  std::int64_t sport_id = 0, grade_id = 0;
  std::optional<std::int64_t> source_grade_id;
  std::string name;
  std::optional<std::string> description;
  bool active = true;
  Criteria criteria;
};

// nullopt means the grade does not belong to this sport, so the lookup also serves as the
// membership test.
std::optional<std::int64_t> sort_order(soci::session& s, std::int64_t sport, std::int64_t grade) {
  storage::Query q(s, "SELECT sort_order FROM grades WHERE id = :g AND sport_id = :s");
  q.bind("g", grade).bind("s", sport);
  if (!q.next()) return std::nullopt;
  return q.i64("sort_order");
}

// The body's shape, checked before anything is looked up.
Draft read_draft(const Request& req, Body& b) {
  const auto raw = raw_object(req);
  Draft d;
  auto sport = b.id("sportId", true);
  auto grade = b.id("gradeId", true);
  auto sources = id_list(raw, b, "sourceGradeIds", 1);
  auto name = b.text("name", true, 100);
  auto description = multiline(raw, b, "description", 2000);
  auto active = b.boolean("active", false);
  auto criteria = parse_criteria(raw, b);
  // A name made only of spaces counts as missing, because the trimmed text is what gets stored.
  if (name && trim(*name).empty()) b.fail("name", "required");
  // The dereferences below depend on done() not returning once a failure is recorded: sport,
  // grade, name and criteria can each be empty after one.
  b.done();
  d.sport_id = *sport;
  d.grade_id = *grade;
  // A path has a single source grade column, so only one id is taken from the list.
  if (sources && !sources->empty()) d.source_grade_id = sources->front();
  d.name = trim(*name);
  // A blank description is treated as none and stored as NULL.
  if (description && !trim(*description).empty()) d.description = trim(*description);
  d.active = active.value_or(true);
  d.criteria = *criteria;
  return d;
}

// The draft against the sport's ladder.
void check_draft(soci::session& s, const Draft& d, Body& b) {
  storage::Query q(s, "SELECT can_graduate FROM sports WHERE id = :s");
  q.bind("s", d.sport_id);
  // An unknown sport and one without graduation give the same error. It is raised at once, since
  // the grades can only be checked within a valid sport.
  if (!q.next() || q.i64("can_graduate") == 0) {
    b.fail("sportId", "invalid_value");
    b.done();
  }
  auto target = sort_order(s, d.sport_id, d.grade_id);
  if (!target) b.fail("gradeId", "invalid_value");
  // The source must be strictly below the target: sort orders 2 and 3 pass, 3 and 3 fail. If the
  // target grade is unknown the comparison is skipped, so a known source is not blamed for it.
  if (d.source_grade_id) {
    auto source = sort_order(s, d.sport_id, *d.source_grade_id);
    if (!source)
      b.fail("sourceGradeIds", "invalid_value");
    else if (target && *source >= *target)
      b.fail("sourceGradeIds", "source_above_target");
  }
  b.done();
}

// Lists the fields the form may send; a field added to read_draft has to be added here too.
Body draft_body(const Request& req) {
  return Body(
      req, {"sportId", "gradeId", "sourceGradeIds", "name", "description", "active", "criteria"});
}

// nullopt means all sports. The whole text must be a positive number, so "7x", "0" and a value too
// large for stoll are each a 400.
std::optional<std::int64_t> sport_filter(const Request& req) {
  auto it = req.query.find("sportId");
  if (it == req.query.end() || it->second.empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    auto v = std::stoll(it->second, &used);
    if (used == it->second.size() && v > 0) return v;
  } catch (...) {
  }
  throw ApiError(400, "invalid_query_parameter");
}

// Builds the answer to a create or update. It runs after the row is written, so warnings describe
// how the saved path falls short of its template and do not stop the save. A path without a
// template, or whose template is not found, gets an empty list.
json::object saved(soci::session& s, const Path& path, Lang lang) {
  json::array warned;
  if (path.template_id)
    if (auto t = template_by_id(s, *path.template_id))
      warned = warnings(shortfalls(path, *t), lang);
  Measures measures(s, path.academy_id);
  return json::object{{"path", path_json(s, path, measures)}, {"warnings", std::move(warned)}};
}

Response list(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  const auto sport = sport_filter(req);
  return Response::data(ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_staff(s, academy, req.user());
    // All rows are collected first, and the inner block ends the query before path_json uses the
    // same session for further lookups.
    std::vector<Path> paths;
    {
      storage::Query q(s, std::string("SELECT ") + Path::kColumns +
                              " FROM graduation_paths WHERE academy_id = :a AND (:s = 0 OR "
                              "sport_id = :s) ORDER BY sport_id, id");
      // Binding 0 switches the sport condition off. It cannot be confused with a real filter,
      // because sport_filter lets only positive ids through.
      q.bind("a", academy).bind("s", sport.value_or(0));
      while (q.next()) paths.push_back(Path::read(q));
    }
    // Shared by the whole list, so ten paths of one sport build one Measure rather than ten.
    Measures measures(s, academy);
    json::array out;
    for (const auto& p : paths) out.push_back(path_json(s, p, measures));
    return out;
  }));
}

Response create(AppContext& ctx, Request& req) {
  Body b = draft_body(req);
  // The shape of the body is settled before the database is touched; the checks that need the
  // ladder wait until the user's rights are confirmed.
  const Draft d = read_draft(req, b);
  const auto academy = academy_param(req);
  json::object out = ctx.db->write([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy, req.user());
    check_draft(s, d, b);
    const auto now = now_s();
    // The indicator decides what is stored: with i_null the column becomes NULL and the
    // placeholder text is ignored. The source grade works the same way with its 0.
    std::string description = d.description.value_or("");
    soci::indicator ind = d.description ? soci::i_ok : soci::i_null;
    soci::indicator source_ind = d.source_grade_id ? soci::i_ok : soci::i_null;
    std::int64_t source = d.source_grade_id.value_or(0);
    std::int64_t id = 0;
    int active = d.active ? 1 : 0;
    std::string criteria = criteria_to_text(d.criteria);
    // The template columns are not named, so they take the table's defaults. RETURNING fills id,
    // which is needed to read the row back.
    s << "INSERT INTO graduation_paths (academy_id, sport_id, grade_id, source_grade_id, name, "
         "description, active, criteria, created_at, updated_at) VALUES (:a, :s, :g, :src, :n, "
         ":d, :act, :c, :t, :t2) RETURNING id",
        soci::use(academy), soci::use(d.sport_id), soci::use(d.grade_id),
        soci::use(source, source_ind), soci::use(d.name), soci::use(description, ind),
        soci::use(active), soci::use(criteria), soci::use(now), soci::use(now), soci::into(id);
    // Reading the row again makes the answer show what was stored, including the defaulted
    // columns.
    return saved(s, path_or_404(s, academy, id), req.lang);
  });
  return Response::data(std::move(out), 201);
}

// Replaces the whole form rather than merging it: leaving out description clears it, and leaving
// out active turns the path active again.
Response update(AppContext& ctx, Request& req) {
  Body b = draft_body(req);
  const Draft d = read_draft(req, b);
  const auto academy = academy_param(req);
  const auto id = path_param(req);
  return Response::data(ctx.db->write([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy, req.user());
    // Confirms that the path belongs to this academy, which the UPDATE below does not check since
    // it matches on id alone. It also tells whether the path has a template.
    const Path before = path_or_404(s, academy, id);
    check_draft(s, d, b);
    std::string description = d.description.value_or("");
    soci::indicator ind = d.description ? soci::i_ok : soci::i_null;
    soci::indicator source_ind = d.source_grade_id ? soci::i_ok : soci::i_null;
    std::int64_t source = d.source_grade_id.value_or(0);
    int active = d.active ? 1 : 0;
    // A federation path stays one once changed; it is marked as changed by the academy.
    int modified = before.template_id ? 1 : 0;
    std::string criteria = criteria_to_text(d.criteria);
    const auto now = now_s();
    // The academy, the template columns and the dismissed version are not set here, so an edit
    // leaves the path tied to its template.
    s << "UPDATE graduation_paths SET sport_id = :s, grade_id = :g, source_grade_id = :src, name "
         "= :n, description = :d, active = :act, criteria = :c, is_modified = :m, updated_at = "
         ":t WHERE id = :id",
        soci::use(d.sport_id), soci::use(d.grade_id), soci::use(source, source_ind),
        soci::use(d.name), soci::use(description, ind), soci::use(active), soci::use(criteria),
        soci::use(modified), soci::use(now), soci::use(id);
    return saved(s, path_or_404(s, academy, id), req.lang);
  }));
}

Response remove(AppContext& ctx, Request& req) {
  // No fields are accepted in the body of a delete.
  Body body(req, {});
  body.done();
  const auto academy = academy_param(req);
  const auto id = path_param(req);
  ctx.db->write([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy, req.user());
    // Called only for its 404: the DELETE matches on id alone and would otherwise reach another
    // academy's path.
    path_or_404(s, academy, id);
    s << "DELETE FROM graduation_paths WHERE id = :id", soci::use(id);
  });
  return Response::data(nullptr);
}

Response one(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  const auto id = path_param(req);
  return Response::data(ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_staff(s, academy, req.user());
    Measures measures(s, academy);
    return path_json(s, path_or_404(s, academy, id), measures);
  }));
}

Response by_grade(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  const auto grade = tenancy::path_id(req, "gradeId", "graduation_path_not_found");
  return Response::data(ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_staff(s, academy, req.user());
    // Several paths may lead to one grade, and only the first row is used: active ones come first,
    // then the lowest id. With path 4 inactive and path 9 active, the answer is path 9.
    storage::Query q(s, std::string("SELECT ") + Path::kColumns +
                            " FROM graduation_paths WHERE academy_id = :a AND grade_id = :g "
                            "ORDER BY active DESC, id");
    q.bind("a", academy).bind("g", grade);
    if (!q.next()) throw ApiError(404, "graduation_path_not_found");
    const Path p = Path::read(q);
    Measures measures(s, academy);
    return path_json(s, p, measures);
  }));
}

Response pending_updates(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  return Response::data(ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_staff(s, academy, req.user());
    std::vector<Path> paths;
    {
      storage::Query q(s, std::string("SELECT ") + Path::kColumns +
                              " FROM graduation_paths WHERE academy_id = :a AND template_id IS "
                              "NOT NULL ORDER BY id");
      q.bind("a", academy);
      while (q.next()) paths.push_back(Path::read(q));
    }
    json::array waiting;
    for (const auto& p : paths) {
      // The dereference relies on the IS NOT NULL condition of the query above. Paths whose
      // template is not found are passed over in the next line.
      auto t = template_by_id(s, *p.template_id);
      if (!t || !has_pending_update(p, *t)) continue;
      // createdAt is the time the template was published, not the time the path was created.
      waiting.push_back(json::object{{"pathId", p.id},
                                     {"name", p.name},
                                     {"sportId", p.sport_id},
                                     {"createdAt", iso8601(t->published_at)}});
    }
    // Taken before the list is moved into the answer.
    const auto total = static_cast<std::int64_t>(waiting.size());
    return json::object{{"totalPendingUpdates", total}, {"paths", std::move(waiting)}};
  }));
}

}  // namespace

// Reading is open to the teaching team, while creating, changing and deleting need a manager. Each
// handler makes the matching check again for the academy in the URL, so a change of access must be
// made in both places.
RouteTable path_routes(AppContext& ctx) {
  RouteTable t;
  const std::string base = "/api/academies/{a}/graduation-paths";
  t.push_back({"GET", base, Policy::teaching_team, [&ctx](Request& r) { return list(ctx, r); }});
  t.push_back({"POST", base, Policy::manager, [&ctx](Request& r) { return create(ctx, r); }});
  t.push_back({"GET", base + "/{pathId}", Policy::teaching_team,
               [&ctx](Request& r) { return one(ctx, r); }});
  t.push_back(
      {"PUT", base + "/{pathId}", Policy::manager, [&ctx](Request& r) { return update(ctx, r); }});
  t.push_back({"DELETE", base + "/{pathId}", Policy::manager,
               [&ctx](Request& r) { return remove(ctx, r); }});
  t.push_back({"GET", base + "/grade/{gradeId}", Policy::teaching_team,
               [&ctx](Request& r) { return by_grade(ctx, r); }});
  t.push_back({"GET", "/api/academies/{a}/pending-rule-updates", Policy::teaching_team,
               [&ctx](Request& r) { return pending_updates(ctx, r); }});
  return t;
}

}  // namespace dojova::graduation_paths
