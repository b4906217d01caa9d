// The federation template as academies meet it: adopting its paths, the rule updates waiting on
// an adopted path (shown as a diff, applied or dismissed by the owner), and the template itself,
// which platform administrators keep up to date with the federation.
#include <ostream>
#include <set>

#include "app/context.hpp"
#include "graduation_paths/federation.hpp"
#include "graduation_paths/routes.hpp"
#include "graduation_paths/shared.hpp"
#include "server/fields.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::graduation_paths {
namespace {

// A path without a template gives the same 404 as one that is up to date, so callers handle a
// single "nothing waiting" case.
Template template_of(soci::session& s, const Path& path) {
  if (path.template_id)
    if (auto t = template_by_id(s, *path.template_id)) return *t;
  throw ApiError(404, "no_pending_update");
}

Response pending(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  const auto id = path_param(req);
  return Response::data(ctx.db->read([&](soci::session& s) {
    // The role is checked before the path is looked up, and the lookup takes the academy as well
    // as the id.
    tenancy::require_academy_staff(s, academy, req.user());
    const Path path = path_or_404(s, academy, id);
    const Template t = template_of(s, path);
    if (!has_pending_update(path, t)) throw ApiError(404, "no_pending_update");
    return pending_update(s, path, t, req.lang);
  }));
}

// Merges the waiting rules into the path and moves it to the template's version. The check, the
// merge and the update share one write callback, so they work on the same path and template
// values.
Response apply(AppContext& ctx, Request& req) {
  Body body(req, {});
  body.done();
  const auto academy = academy_param(req);
  const auto id = path_param(req);
  return Response::data(ctx.db->write([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy, req.user());
    const Path path = path_or_404(s, academy, id);
    const Template t = template_of(s, path);
    // Applying twice ends here: the first call sets template_version to the template's version,
    // and the comparison then fails.
    if (!has_pending_update(path, t)) throw ApiError(404, "no_pending_update");
    // Must come before the UPDATE, because the merge uses the version the path followed until now
    // to tell federal criteria from the academy's own.
    const Criteria next = applied(s, path, t);
    // Still "changed by the academy" while it keeps criteria of its own beside the federation's.
    const int modified = next.size() > t.criteria.size() ? 1 : 0;
    const std::string text = criteria_to_text(next);
    const auto now = now_s();
    s << "UPDATE graduation_paths SET criteria = :c, template_version = :v, is_modified = :m, "
         "updated_at = :t WHERE id = :id",
        soci::use(text), soci::use(t.version), soci::use(modified), soci::use(now), soci::use(id);
    Measures measures(s, academy);
    // Reads the path again, since `path` still holds the criteria and version from before the
    // UPDATE.
    return path_json(s, path_or_404(s, academy, id), measures);
  }));
}

// Hides the waiting version without touching the path's criteria.
Response dismiss(AppContext& ctx, Request& req) {
  Body body(req, {});
  body.done();
  const auto academy = academy_param(req);
  const auto id = path_param(req);
  ctx.db->write([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy, req.user());
    const Path path = path_or_404(s, academy, id);
    const Template t = template_of(s, path);
    if (!has_pending_update(path, t)) throw ApiError(404, "no_pending_update");
    const auto now = now_s();
    // template_version stays as it is. A path on version 2 that dismisses 4 sees an update again
    // at 5, and that diff still starts from the rules of version 2.
    s << "UPDATE graduation_paths SET dismissed_version = :v, updated_at = :t WHERE id = :id",
        soci::use(t.version), soci::use(now), soci::use(id);
  });
  return Response::data(nullptr);
}

// Copies the template's paths of a sport the academy does not follow yet; returns the paths
// added (none when it already follows them all).
json::array adopt(soci::session& s, std::int64_t academy, std::int64_t sport) {
  json::array added;
  for (const auto& t : templates_of(s, sport)) {
    int has = 0;
    // Counts by template whatever the state of the path, so an inactive copy also blocks a second
    // one. This is what makes adopting again harmless.
    s << "SELECT COUNT(*) FROM graduation_paths WHERE academy_id = :a AND template_id = :t",
        soci::use(academy), soci::use(t.id), soci::into(has);
    if (has) continue;
    const auto now = now_s();
    // SOCI binds variables by reference, so the optional fields need named locals that live until
    // the statement has run. The indicators decide whether NULL is stored; the fallback values are
    // only placeholders.
    std::string description = t.description.value_or("");
    soci::indicator ind = t.description ? soci::i_ok : soci::i_null;
    std::int64_t source = t.source_grade_id.value_or(0);
    soci::indicator source_ind = t.source_grade_id ? soci::i_ok : soci::i_null;
    std::string criteria = criteria_to_text(t.criteria);
    std::int64_t id = 0;
    // Storing the template's current version means a new path starts with no pending update; only
    // a later publish makes one. The same time is bound twice because each placeholder takes its
    // own value by position.
    s << "INSERT INTO graduation_paths (academy_id, sport_id, grade_id, source_grade_id, name, "
         "description, active, criteria, template_id, template_version, created_at, updated_at) "
         "VALUES (:a, :s, :g, :src, :n, :d, 1, :c, :tid, :v, :t, :t2) RETURNING id",
        soci::use(academy), soci::use(t.sport_id), soci::use(t.grade_id),
        soci::use(source, source_ind), soci::use(t.name), soci::use(description, ind),
        soci::use(criteria), soci::use(t.id), soci::use(t.version), soci::use(now), soci::use(now),
        soci::into(id);
    // Read back so that the answer also carries the columns the INSERT leaves to the database.
    added.push_back(path_or_404(s, academy, id).to_json());
  }
  return added;
}

Response adopt_template(AppContext& ctx, Request& req) {
  Body b(req, {"sportId"});
  auto sport = b.id("sportId", true);
  b.done();
  const auto academy = academy_param(req);
  json::array added = ctx.db->write([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy, req.user());
    // Tells a sport without any template paths, reported as an error on sportId, from one whose
    // paths are all adopted already, which gives an empty list.
    if (templates_of(s, *sport).empty()) {
      b.fail("sportId", "invalid_value");
      b.done();
    }
    return adopt(s, academy, *sport);
  });
  return Response::data(std::move(added), added.empty() ? 200 : 201);
}

// What adopting would add: the template paths of the sports the academy teaches that it does
// not follow yet. Owners see the list before confirming; the template itself stays the
// administrators'.
Response adoptable_templates(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  return Response::data(ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_manager(s, academy, req.user());
    // Both id sets are loaded first, so the loop over the templates needs no query per template.
    std::set<std::int64_t> taught, adopted;
    {
      storage::Query q(s, "SELECT sport_id FROM academy_sports WHERE academy_id = :a");
      q.bind("a", academy);
      while (q.next()) taught.insert(q.i64("sport_id"));
    }
    {
      storage::Query q(s,
                       "SELECT template_id FROM graduation_paths WHERE academy_id = :a AND "
                       "template_id IS NOT NULL");
      q.bind("a", academy);
      while (q.next()) adopted.insert(q.i64("template_id"));
    }
    json::array out;
    // Templates of all sports are loaded and filtered here. The adopted test uses the same key as
    // adopt(), the template id, so the list agrees with what adopting would add for a taught
    // sport.
    for (const auto& t : templates_of(s, std::nullopt))
      if (taught.count(t.sport_id) && !adopted.count(t.id)) out.push_back(t.to_json());
    return out;
  }));
}

Response list_templates(AppContext& ctx, Request& req) {
  std::optional<std::int64_t> sport;
  // An empty sportId is treated like a missing one and lists every sport.
  if (auto it = req.query.find("sportId"); it != req.query.end() && !it->second.empty()) {
    // std::stoll throws on text that does not start with a number and on a value too large for 64
    // bits; both become a 400 instead of an internal error.
    try {
      sport = std::stoll(it->second);
    } catch (...) {
      throw ApiError(400, "invalid_query_parameter");
    }
  }
  return Response::data(ctx.db->read([&](soci::session& s) {
    json::array out;
    for (const auto& t : templates_of(s, sport)) out.push_back(t.to_json());
    return out;
  }));
}

// Publishes new rules for one default path: every academy following an older version sees it
// as a pending update.
Response publish(AppContext& ctx, Request& req) {
  const auto id = tenancy::path_id(req, "templateId", "graduation_template_not_found");
  Body b(req, {"criteria"});
  const auto raw = raw_object(req);
  // Without this check a body lacking the field would carry no error of its own for it, and the
  // criteria are dereferenced further down.
  if (!present(raw, "criteria")) b.fail("criteria", "required");
  auto criteria = parse_criteria(raw, b);
  // Has to stay ahead of the write, which uses *criteria without testing it.
  b.done();
  return Response::data(ctx.db->write([&](soci::session& s) {
    auto t = template_by_id(s, id);
    if (!t) throw ApiError(404, "graduation_template_not_found");
    const auto now = now_s();
    // Versions must only grow, because pending updates are found by comparing them. Going from 3
    // to 4 makes every path on 3 or lower pending.
    const std::int64_t version = t->version + 1;
    const std::string text = criteria_to_text(*criteria);
    s << "UPDATE graduation_path_templates SET criteria = :c, version = :v, published_at = :t "
         "WHERE id = :id",
        soci::use(text), soci::use(version), soci::use(now), soci::use(id);
    // criteria_at() reads this row once the template has moved on, so it must hold the same text
    // and version as the UPDATE above.
    s << "INSERT INTO graduation_path_template_versions (template_id, version, criteria, "
         "published_at) VALUES (:id, :v, :c, :t)",
        soci::use(id), soci::use(version), soci::use(text), soci::use(now);
    return template_by_id(s, id)->to_json();
  }));
}

}  // namespace

// The handlers keep a reference to ctx, so the context must outlive the table. On the academy
// routes the policy is a first gate, and each handler then checks the role in that particular
// academy.
RouteTable federation_routes(AppContext& ctx) {
  RouteTable t;
  const std::string base = "/api/academies/{a}/graduation-paths";
  t.push_back({"GET", base + "/{pathId}/pending-update", Policy::teaching_team,
               [&ctx](Request& r) { return pending(ctx, r); }});
  t.push_back({"POST", base + "/{pathId}/apply-update", Policy::manager,
               [&ctx](Request& r) { return apply(ctx, r); }});
  t.push_back({"POST", base + "/{pathId}/dismiss-update", Policy::manager,
               [&ctx](Request& r) { return dismiss(ctx, r); }});
  t.push_back({"POST", base + "/adopt-template", Policy::manager,
               [&ctx](Request& r) { return adopt_template(ctx, r); }});
  t.push_back({"GET", base + "/adoptable-templates", Policy::manager,
               [&ctx](Request& r) { return adoptable_templates(ctx, r); }});
  // The two template routes belong to no academy and their handlers check no role, so the policy
  // given here is what restricts them.
  t.push_back({"GET", "/api/graduation-path-templates", Policy::platform_admin,
               [&ctx](Request& r) { return list_templates(ctx, r); }});
  t.push_back({"PUT", "/api/graduation-path-templates/{templateId}", Policy::platform_admin,
               [&ctx](Request& r) { return publish(ctx, r); }});
  return t;
}

// Adopts the demo academy's paths through the same adopt() as the route, so seeding again adds
// nothing and reports 0.
void seed_demo(AppContext& ctx, std::ostream& out) {
  // The return type is spelled out because the early exits return an int and the last line a size,
  // which a lambda cannot deduce together.
  const auto added = ctx.db->write([&](soci::session& s) -> std::size_t {
    storage::Query q(s, "SELECT id FROM academies WHERE name = :n");
    q.bind("n", std::string("Dojova Demo Academy"));
    if (!q.next()) return 0;
    const auto academy = q.i64("id");
    storage::Query jjb(s, "SELECT id FROM sports WHERE slug = 'jjb'");
    if (!jjb.next()) return 0;
    return adopt(s, academy, jjb.i64("id")).size();
  });
  out << "graduation paths: " << added << " adopted\n";
}

}  // namespace dojova::graduation_paths
