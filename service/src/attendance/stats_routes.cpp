// Who reads a member's attendance figures: the member himself, administrators, and the managers
// and teaching team of an academy he belongs to (for that academy's classes). Others get 403.
#include <charconv>

#include "academies/record.hpp"
#include "app/context.hpp"
#include "attendance/attendance.hpp"
#include "attendance/stats.hpp"
#include "classes/recurrence.hpp"
#include "classes/service.hpp"
#include "server/fields.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::attendance {

namespace {

using tenancy::path_id;

// Returns nullopt when academy_id is absent or empty, so the callers treat both as no academy
// filter. A value has to be a whole positive decimal number: "12" gives 12, while "0", "-3",
// "12abc" and a number too large for 64 bits raise 400.
std::optional<std::int64_t> academy_param(const Request& req) {
  auto v = req.q("academy_id");
  if (!v || v->empty()) return std::nullopt;
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
  // from_chars stops quietly at the first character it can't use, so ec alone would let "12abc"
  // through as 12. Comparing end with the end of the text rejects such trailing characters.
  if (ec != std::errc() || end != v->data() + v->size() || n <= 0)
    throw ApiError(400, "invalid_query");
  return n;
}

// Without the parameter the period is "total". An empty value is not a default here: it matches
// none of the three names and raises 400.
std::string stats_period(const Request& req) {
  const std::string p = req.q("period").value_or("total");
  if (p != "total" && p != "month" && p != "year") throw ApiError(400, "invalid_query");
  return p;
}

// Whose figures, for which academy (nullopt: every academy, only for oneself).
struct Subject {
  std::int64_t user = 0;
  std::optional<std::int64_t> academy;
};

// Works out the subject and authorises the caller in one step, so handlers call it before they
// read any marks. The caller's own figures and an administrator's request return early, with or
// without an academy. Anyone else has to name an academy, otherwise there is nothing to check the
// teaching role against.
Subject subject(soci::session& s, const Request& req, bool me) {
  const Caller caller = req.user();
  // The conditional evaluates path_id only on the {userId} routes; the "me" routes have no such
  // path segment.
  Subject who{me ? caller.user_id : path_id(req, "userId", "user_not_found"), academy_param(req)};
  if (who.user == caller.user_id || caller.is_admin) return who;
  if (!who.academy) throw ApiError(400, "invalid_query");
  // Both conditions are required: the caller teaches in this academy and the subject belongs to
  // it. Either failure gives the same 403, so the answer doesn't tell which one failed.
  if (!tenancy::is_teaching_team(s, *who.academy, caller) ||
      !classes::member_of(s, *who.academy, who.user))
    throw ApiError(403, "forbidden");
  return who;
}

// Uses the academy's zone, or the default one when no academy is given or its stored name can't be
// found. The default name has to resolve, because its result is dereferenced without a test.
const date::time_zone& zone_of(soci::session& s, const std::optional<std::int64_t>& academy) {
  const std::string name =
      academy ? academies::academy_time_zone(s, *academy) : academies::kDefaultTimeZone;
  if (auto z = classes::find_time_zone(name)) return *z;
  return *classes::find_time_zone(academies::kDefaultTimeZone);
}

// Loads the subject's marks, limited to the four statuses in the query; enrolments in another
// state are left out. A class is placed at its actual date when it has one, otherwise at its
// original date.
std::vector<Mark> marks_of(soci::session& s, const Subject& who) {
  std::string sql =
      "SELECT COALESCE(c.actual_date, c.original_date) AS start, c.duration_min, e.status FROM "
      "class_enrolments e JOIN classes c ON c.id = e.class_id WHERE e.user_id = :u AND e.status "
      "IN ('attended', 'late', 'absent', 'excused')";
  // This clause and the bind of "a" below depend on the same condition; change them together so
  // the placeholder and its value stay paired.
  if (who.academy) sql += " AND c.academy_id = :a";
  storage::Query q(s, sql);
  q.bind("u", who.user);
  if (who.academy) q.bind("a", *who.academy);
  std::vector<Mark> out;
  while (q.next()) out.push_back({q.i64("start"), q.i64("duration_min"), q.str("status")});
  return out;
}

// The period is validated before the database is touched. Authorisation, marks and time zone then
// share one read session.
Response statistics(AppContext& ctx, Request& req, bool me) {
  const std::string period = stats_period(req);
  return Response::data(ctx.db->read([&](soci::session& s) {
    const Subject who = subject(s, req, me);
    return period_statistics(marks_of(s, who), period, zone_of(s, who.academy), now_s());
  }));
}

Response series(AppContext& ctx, Request& req, bool me, bool weekly) {
  return Response::data(ctx.db->read([&](soci::session& s) {
    const Subject who = subject(s, req, me);
    const auto& zone = zone_of(s, who.academy);
    // The zone has to be known first, since the span is expressed in local days of that calendar.
    auto span = series_span(req, weekly, zone, now_s());
    if (!span) throw ApiError(400, "invalid_query");
    // series_span takes its parameters from the request itself; this value, "year" by default, is
    // only handed on to the series builder.
    const std::string period = req.q("period").value_or("year");
    const auto marks = marks_of(s, who);
    return weekly ? weekly_series(marks, who.user, period, *span, zone)
                  : monthly_series(marks, who.user, period, *span, zone);
  }));
}

// Material tags do not exist yet, so no class carries one: the distribution is empty.
Response by_tag(AppContext& ctx, Request& req, bool me) {
  // Called for its check alone: a bad period still gets 400 although the result is unused. The
  // subject call below likewise keeps the 400 and 403 answers of the other routes.
  stats_period(req);
  ctx.db->read([&](soci::session& s) { subject(s, req, me); });
  return Response::data(json::object{{"tags", json::array{}}});
}

// The start of the local month or year `period` names, or nullopt for "total".
std::optional<std::int64_t> period_start(soci::session& s, std::int64_t academy,
                                         const std::string& period) {
  if (period == "total") return std::nullopt;
  std::vector<Mark> none;
  const auto& zone = zone_of(s, academy);
  // The month or year is taken from the academy's wall clock, not from UTC. In a zone two hours
  // ahead, 30 April 22:30 UTC is already 1 May, so "month" starts on 1 May local time, which is 30
  // April 22:00 UTC.
  const auto local =
      date::make_zoned(&zone, date::sys_seconds{std::chrono::seconds{now_s()}}).get_local_time();
  const date::year_month_day ymd{date::floor<date::days>(local)};
  const date::local_days first = period == "month"
                                     ? date::local_days{ymd.year() / ymd.month() / 1}
                                     : date::local_days{ymd.year() / date::January / 1};
  // A clock change can make local midnight occur twice or not at all, and make_zoned throws in
  // those cases unless told how to choose. The earliest choice always gives an instant, returned
  // as Unix seconds.
  return date::make_zoned(&zone, date::local_seconds{first.time_since_epoch()},
                          date::choose::earliest)
      .get_sys_time()
      .time_since_epoch()
      .count();
}

}  // namespace

RouteTable stats_routes(AppContext& ctx) {
  RouteTable t;
  // Registers each handler twice, for the caller and for a named user, and passes the difference
  // as the bool. The closures copy fn because they outlive this call, but hold ctx by reference,
  // so ctx has to outlive the route table.
  auto add = [&](const std::string& suffix, std::function<Response(Request&, bool)> fn) {
    t.push_back({"GET", "/api/users/me/attendance" + suffix, Policy::self,
                 [fn](Request& req) { return fn(req, true); }});
    t.push_back({"GET", "/api/users/{userId}/attendance" + suffix, Policy::academy_member,
                 [fn](Request& req) { return fn(req, false); }});
  };
  // getMyAttendance / getUserAttendance
  add("", [&ctx](Request& req, bool me) { return statistics(ctx, req, me); });
  // get{My,User}{Weekly,Monthly}Timeseries
  add("/timeseries/weekly", [&ctx](Request& req, bool me) { return series(ctx, req, me, true); });
  add("/timeseries/monthly", [&ctx](Request& req, bool me) { return series(ctx, req, me, false); });
  // get{My,User}AttendanceByTag
  add("/by-tag", [&ctx](Request& req, bool me) { return by_tag(ctx, req, me); });

  // bulkGetAttendanceCounts: {academy_id, user_ids} -> {counts: [{user_id, classesAttended,
  // classesLate, classesAbsent, classesExcused}]} for the academy's teaching team (or oneself).
  t.push_back({"POST", "/api/users/attendance/bulk", Policy::signed_in, [&ctx](Request& req) {
                 Body b(req, {"academy_id", "user_ids"});
                 const json::object raw = raw_object(req);
                 auto academy = b.id("academy_id", true);
                 auto users = id_list(raw, b, "user_ids", 500);
                 if (!users) b.fail("user_ids", "required");
                 b.done();
                 const Caller caller = req.user();
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   // Someone asking only for their own counts needs no teaching role; adding a
                   // second id to the list brings the check back.
                   const bool only_self = users->size() == 1 && users->front() == caller.user_id;
                   if (!only_self && !tenancy::is_teaching_team(s, *academy, caller))
                     throw ApiError(403, "forbidden");
                   json::array counts;
                   for (std::int64_t user : *users) {
                     std::int64_t n[4] = {0, 0, 0, 0};
                     // Runs one query for each requested user, so a full list of 500 ids means 500
                     // queries in this read.
                     for (const auto& m : marks_of(s, Subject{user, *academy})) {
                       // The slot is the position of the status in kStatuses. The keys below read
                       // slots 0 to 3 as attended, late, absent and excused, so reordering that
                       // list would change what they report.
                       for (int i = 0; i < 4; ++i)
                         if (m.status == std::data(kStatuses)[i]) ++n[i];
                     }
                     // A late arrival is still an attendance: 5 attended and 2 late give
                     // classesAttended 7 and classesLate 2.
                     counts.push_back(json::object{{"user_id", user},
                                                   {"classesAttended", n[0] + n[1]},
                                                   {"classesLate", n[1]},
                                                   {"classesAbsent", n[2]},
                                                   {"classesExcused", n[3]}});
                   }
                   return json::object{{"counts", std::move(counts)}};
                 }));
               }});

  // getTopStudents: ?period=total|month|year&limit=1..100 (10).
  t.push_back(
      {"GET", "/api/academies/{a}/analytics/top-students", Policy::manager, [&ctx](Request& req) {
         const auto academy = path_id(req, "a", "academy_not_found");
         const std::string period = stats_period(req);
         std::int64_t limit = 10;
         if (auto v = req.q("limit"); v && !v->empty()) {
           // Parses straight into limit, which keeps its default of 10 when the parameter is
           // absent or empty.
           auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), limit);
           if (ec != std::errc() || end != v->data() + v->size() || limit < 1 || limit > 100)
             throw ApiError(400, "invalid_query");
         }
         const Caller caller = req.user();
         return Response::data(ctx.db->read([&](soci::session& s) {
           tenancy::require_academy_manager(s, academy, caller);
           const auto from = period_start(s, academy, period);
           // Ranks by attended plus late classes. The user_roles join keeps people whose role in
           // this academy has one of the two listed statuses, and names then id break ties so the
           // order is stable.
           storage::Query q(
               s,
               "SELECT u.id, u.first_name, u.last_name, u.profile_picture_url, COUNT(*) "
               "AS n FROM class_enrolments e JOIN classes c ON c.id = e.class_id JOIN "
               "users u ON u.id = e.user_id JOIN user_roles m ON m.user_id = u.id AND "
               "m.academy_id = c.academy_id WHERE c.academy_id = :a AND m.status IN "
               "('validated', 'owner_managed') AND e.status IN ('attended', 'late') AND "
               "COALESCE(c.actual_date, c.original_date) >= :from GROUP BY u.id, "
               "u.first_name, u.last_name, u.profile_picture_url ORDER BY n DESC, "
               "LOWER(u.last_name), LOWER(u.first_name), u.id LIMIT :limit");
           // "total" has no start, so 0 stands in as the lower bound and the same SQL serves all
           // three periods.
           q.bind("a", academy).bind("from", from.value_or(0)).bind("limit", limit);
           json::array students;
           while (q.next()) {
             auto pic = q.opt_str("profile_picture_url");
             students.push_back(json::object{
                 {"user", json::object{{"id", q.i64("id")},
                                       {"first_name", q.str("first_name")},
                                       {"last_name", q.str("last_name")},
                                       {"profilePictureUrl",
                                        pic ? json::value(*pic) : json::value(nullptr)}}},
                 {"classesAttended", q.i64("n")}});
           }
           return json::object{{"students", std::move(students)}};
         }));
       }});
  return t;
}

}  // namespace dojova::attendance
