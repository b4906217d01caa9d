// Progress along a path: one student's figures, the path's statistics, its students page by
// page, and the time the academy's members spend at each belt.
#include <algorithm>

#include "app/context.hpp"
#include "graduation_paths/routes.hpp"
#include "graduation_paths/shared.hpp"
#include "server/http.hpp"
#include "storage/db.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::graduation_paths {
namespace {

// A parameter that is absent and one that is present but empty both give nullopt, so "?page=" gets
// the same default as no page at all.
std::optional<std::string> query(const Request& req, const char* name) {
  auto it = req.query.find(name);
  if (it == req.query.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

// The number must fill the whole text and lie within [min, max], both ends included. "20abc"
// parses as 20 but uses only 2 of its 5 characters, so it ends in the 400, as do "nan", which
// fails both comparisons, and text on which stod throws.
std::optional<double> number_query(const Request& req, const char* name, double min, double max) {
  auto text = query(req, name);
  if (!text) return std::nullopt;
  try {
    std::size_t used = 0;
    double v = std::stod(*text, &used);
    if (used == text->size() && v >= min && v <= max) return v;
  } catch (...) {
  }
  throw ApiError(400, "invalid_query_parameter");
}

// Three outcomes matter to callers: nullopt means no filter, which is not the same as false. The
// spellings are case-sensitive, so "True" is a 400.
std::optional<bool> flag_query(const Request& req, const char* name) {
  auto text = query(req, name);
  if (!text) return std::nullopt;
  if (*text == "true" || *text == "1") return true;
  if (*text == "false" || *text == "0") return false;
  throw ApiError(400, "invalid_query_parameter");
}

json::object student_row(const Member& m, const std::string& belt, const Progress& p) {
  return json::object{
      {"userId", m.id},
      {"firstName", m.first_name},
      {"lastName", m.last_name},
      {"profilePictureUrl", m.picture ? json::value(*m.picture) : json::value(nullptr)},
      {"beltColor", belt},
      {"globalPercent", p.global_percent},
      {"completed", p.completed},
  };
}

Response progress(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  const auto id = path_param(req);
  const auto user = tenancy::path_id(req, "userId", "user_not_found");
  return Response::data(ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_staff(s, academy, req.user());
    // The path has to be loaded before the measure, because its sport decides which measure is
    // built.
    const Path path = path_or_404(s, academy, id);
    Measure measure(s, academy, path.sport_id, now_s());
    const Member* m = measure.member(user);
    if (!m) throw ApiError(404, "user_not_found");
    json::object out = measure.of(path, *m).to_json();
    out["userId"] = m->id;
    out["pathId"] = path.id;
    out["hasCriteria"] = !path.criteria.empty();
    out["memberSince"] = iso8601(m->joined_at);
    return out;
  }));
}

Response stats(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  const auto id = path_param(req);
  return Response::data(ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_staff(s, academy, req.user());
    const Path path = path_or_404(s, academy, id);
    Measure measure(s, academy, path.sport_id, now_s());
    const auto c = measure.counts(path);
    // Percentage with one decimal: 1 qualified of 3 gives round(333.33) / 10 = 33.3. A path with
    // no students reports 0 instead of dividing by zero.
    const double percent =
        c.total == 0
            ? 0.0
            : std::round(static_cast<double>(c.qualified) * 1000.0 / static_cast<double>(c.total)) /
                  10.0;
    return json::object{
        {"totalStudents", c.total}, {"qualifiedStudents", c.qualified}, {"percentage", percent}};
  }));
}

Response students(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  const auto id = path_param(req);
  // The cast drops a fraction, so 2.7 reads as page 2. The limits of 1e6 pages and 100 rows keep
  // page * per_page at 100 million or less, far from overflow in the loop below.
  const auto page = static_cast<std::int64_t>(number_query(req, "page", 1, 1e6).value_or(1));
  const auto per_page =
      static_cast<std::int64_t>(number_query(req, "per_page", 1, 100).value_or(20));
  // A student is listed when his overall progress lies within [minPercent, maxPercent].
  const auto min_percent = number_query(req, "minPercent", 0, 100);
  // Either bound may be given alone; a minimum above the maximum simply matches nobody.
  const auto max_percent = number_query(req, "maxPercent", 0, 100);
  const auto completed = flag_query(req, "completed");
  return Response::data(ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_staff(s, academy, req.user());
    const Path path = path_or_404(s, academy, id);
    Measure measure(s, academy, path.sport_id, now_s());
    // The progress is kept beside the member so that filtering, sorting and output use one
    // computation.
    struct Row {
      const Member* m;
      Progress p;
    };
    std::vector<Row> rows;
    // Every student of the path is measured before paging, since both the filters and the order
    // depend on computed progress. The cost of a request therefore grows with the number of
    // students, not with the page size.
    for (const auto* m : measure.students_of(path)) {
      Progress p = measure.of(path, *m);
      if (completed && p.completed != *completed) continue;
      if (min_percent && p.global_percent < *min_percent) continue;
      if (max_percent && p.global_percent > *max_percent) continue;
      rows.push_back({m, std::move(p)});
    }
    // Closest to the next belt first; the member list's order among equals.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      // The comparison must stay strict: with >= two equal rows would each come before the other,
      // which stable_sort does not allow.
      return a.p.global_percent > b.p.global_percent;
    });
    json::array out;
    // Counts the rows left after filtering, over all pages.
    const auto total = static_cast<std::int64_t>(rows.size());
    // With 45 rows and 20 per page, page 3 covers indexes 40 to 44. A page past the end starts
    // beyond total, so the loop does not run and the list is empty while meta still gives the
    // total.
    for (std::int64_t i = (page - 1) * per_page; i < std::min(total, page * per_page); ++i) {
      const auto& r = rows[static_cast<std::size_t>(i)];
      out.push_back(student_row(*r.m, measure.current_code(*r.m), r.p));
    }
    return json::object{
        {"students", std::move(out)},
        {"meta", json::object{{"total", total}, {"page", page}, {"perPage", per_page}}}};
  }));
}

// Days a member spent at each belt he has left: from his first graduation to that belt to his
// first graduation to another one (stripes within a belt do not end the stay).
std::map<std::string, std::vector<std::int64_t>> stays(const std::vector<Member>& members) {
  // Histories must be in date order. For A on day 0, A on day 50 and B on day 120, the second A is
  // skipped, B adds 120 days to A, and B itself adds nothing because it has not been left. A
  // member who returns to an earlier belt adds a separate stay for it.
  std::map<std::string, std::vector<std::int64_t>> out;
  for (const auto& m : members) {
    const auto& h = m.history;
    std::size_t start = 0;
    // The index runs one past the end, and the two size checks keep it from being read there. An
    // empty history never enters the loop.
    for (std::size_t i = 1; i <= h.size(); ++i) {
      if (i < h.size() && h[i].code == h[start].code) continue;
      if (i < h.size()) out[h[start].code].push_back(days_between(h[start].day, h[i].day));
      start = i;
    }
  }
  return out;
}

Response analytics(AppContext& ctx, Request& req) {
  const auto academy = academy_param(req);
  auto sport_text = query(req, "sportId");
  // Unlike the other filters, the sport is required. It stays 0 when the parameter is missing or
  // stoll throws, so these cases and ids of zero or below share one 400.
  std::int64_t sport = 0;
  try {
    if (sport_text) sport = std::stoll(*sport_text);
  } catch (...) {
  }
  if (sport <= 0) throw ApiError(400, "invalid_query_parameter");
  return Response::data(ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_staff(s, academy, req.user());
    Measure measure(s, academy, sport, now_s());
    std::map<std::string, std::int64_t> at_belt;
    // The last history entry is the belt held now; members with no graduation count at no belt.
    for (const auto& m : measure.members())
      if (!m.history.empty()) ++at_belt[m.history.back().code];
    auto spent = stays(measure.members());
    json::array belts;
    // Stays and counts are keyed by belt code alone, so only the rows without stripes are read, in
    // ladder order.
    storage::Query q(s,
                     "SELECT id, code, name_fr, name_en, sort_order, primary_color, "
                     "secondary_color, is_child, is_adult FROM grades WHERE sport_id = :s AND "
                     "stripes = 0 ORDER BY sort_order, id");
    q.bind("s", sport);
    while (q.next()) {
      const std::string code = q.str("code");
      // A belt nobody has left gets an empty list here. The list is copied, then sorted for the
      // median and the extremes.
      auto days = spent[code];
      const auto count = at_belt.count(code) ? at_belt[code] : 0;
      // Belts that nobody holds or has left are omitted. One that is held but was never left is
      // reported with its student count and zeros for all day figures.
      if (days.empty() && count == 0) continue;
      std::sort(days.begin(), days.end());
      double avg = 0, median = 0;
      std::int64_t lo = 0, hi = 0;
      if (!days.empty()) {
        std::int64_t sum = 0;
        for (auto d : days) sum += d;
        // Stays of 100, 101 and 101 days sum to 302, and round(3020 / 3) / 10 gives 100.7.
        avg = std::round(static_cast<double>(sum) * 10.0 / static_cast<double>(days.size())) / 10.0;
        const auto n = days.size();
        // An even count averages the two middle values: 10, 20, 30 and 60 give (20 + 30) / 2.0 =
        // 25. Dividing by 2.0 keeps a half day.
        median = n % 2 ? static_cast<double>(days[n / 2])
                       : static_cast<double>(days[n / 2 - 1] + days[n / 2]) / 2.0;
        lo = days.front();
        hi = days.back();
      }
      json::object grade{
          {"id", q.i64("id")},
          {"code", code},
          {"name", req.lang == Lang::en ? q.str("name_en") : q.str("name_fr")},
          {"sortOrder", q.i64("sort_order")},
          {"primaryColor", q.str("primary_color")},
          {"secondaryColor", q.is_null("secondary_color") ? json::value(nullptr)
                                                          : json::value(q.str("secondary_color"))},
          {"isChildGrade", q.i64("is_child") != 0},
          {"isAdultGrade", q.i64("is_adult") != 0},
      };
      belts.push_back(json::object{{"grade", std::move(grade)},
                                   {"studentCount", count},
                                   {"avgDays", avg},
                                   {"medianDays", median},
                                   {"minDays", lo},
                                   {"maxDays", hi}});
    }
    return json::object{{"belts", std::move(belts)}};
  }));
}

}  // namespace

// The handlers capture ctx by reference, so it must outlive the returned table.
RouteTable progress_routes(AppContext& ctx) {
  RouteTable t;
  const std::string base = "/api/academies/{a}/graduation-paths";
  t.push_back({"GET", base + "/{pathId}/progress/{userId}", Policy::teaching_team,
               [&ctx](Request& r) { return progress(ctx, r); }});
  t.push_back({"GET", base + "/{pathId}/stats", Policy::teaching_team,
               [&ctx](Request& r) { return stats(ctx, r); }});
  t.push_back({"GET", base + "/{pathId}/students", Policy::teaching_team,
               [&ctx](Request& r) { return students(ctx, r); }});
  t.push_back({"GET", base + "/analytics", Policy::teaching_team,
               [&ctx](Request& r) { return analytics(ctx, r); }});
  return t;
}

}  // namespace dojova::graduation_paths
