// The owner area's member figures: members who have not attended lately, and the summary that
// feeds the menu badges ("Actions required") and the dashboard.
#include <charconv>
#include <ctime>

#include "app/context.hpp"
#include "members/members.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::members {

namespace {

using tenancy::path_id;

// A positive whole number query member within [min, max], `fallback` when absent.
int query_int(const Request& req, const char* name, int fallback, int min, int max, ApiError& err) {
  // An empty parameter counts as absent. The whole text must be a number: "30d" stops before its
  // end and is refused, and a value too large for int sets ec. A bad value is noted in err and the
  // fallback returned, so the caller can check its other parameters too, but must then throw err
  // itself.
  auto v = req.q(name);
  if (!v || v->empty()) return fallback;
  int n = 0;
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
  if (ec != std::errc() || end != v->data() + v->size() || n < min || n > max) {
    err.fields[name].push_back({"invalid_value", {}});
    return fallback;
  }
  return n;
}

// Members counted as inactive: validated or managed members who joined before the period and
// attended (or came late to) no class of the academy during it.
const char* const kInactiveWhere =
    " FROM user_roles m JOIN users u ON u.id = m.user_id WHERE m.academy_id = :a AND m.status IN "
    "('validated', 'owner_managed') AND m.created_at < :since AND NOT EXISTS (SELECT 1 FROM "
    "class_enrolments e JOIN classes c ON c.id = e.class_id WHERE e.user_id = m.user_id AND "
    "c.academy_id = m.academy_id AND e.status IN ('attended', 'late') AND "
    "COALESCE(c.actual_date, c.original_date) >= :since2)";

// When the member last attended a class of the academy, if ever.
const char* const kLastAttended =
    ", (SELECT MAX(COALESCE(c.actual_date, c.original_date)) FROM class_enrolments e JOIN classes "
    "c ON c.id = e.class_id WHERE e.user_id = m.user_id AND c.academy_id = m.academy_id AND "
    "e.status IN ('attended', 'late')) AS last_attended";

// Shares its conditions with the list in inactive, so the count and the rows follow the same rule.
// The clause names the start of the period twice, and both names must be bound to the same
// instant.
std::int64_t inactive_count(soci::session& s, std::int64_t academy_id, std::int64_t since) {
  storage::Query q(s, std::string("SELECT COUNT(*) AS n") + kInactiveWhere);
  q.bind("a", academy_id).bind("since", since).bind("since2", since);
  return q.next() ? q.i64("n") : 0;
}

// Lists one page of inactive members together with the total over all pages.
Response inactive(AppContext& ctx, Request& req) {
  const std::int64_t academy_id = path_id(req, "a", "academy_not_found");
  ApiError err(400, "invalid_query");
  const int days = query_int(req, "days", 30, 1, 365, err);
  const int page = query_int(req, "page", 1, 1, 1000000, err);
  const int per_page = query_int(req, "per_page", 20, 1, 100, err);
  // Reports every bad parameter in one answer, before the database is touched.
  if (!err.fields.empty()) throw err;
  const Caller caller = req.user();
  // The period is a rolling number of seconds, not calendar days: 30 days reach back 2,592,000
  // seconds from now.
  const std::int64_t since = now_s() - static_cast<std::int64_t>(days) * 86400;
  auto [rows, total] = ctx.db->read([&](soci::session& s) {
    // The role is checked against this academy before any member is read.
    tenancy::require_academy_staff(s, academy_id, caller);
    const std::int64_t n = inactive_count(s, academy_id, since);
    json::array out;
    // The two fragments fit only in this order: the first adds a column, the second begins with
    // FROM. The id at the end of the sort settles equal names, so members who share a name keep a
    // fixed order from page to page.
    storage::Query q(s, std::string("SELECT u.id, u.first_name, u.last_name, u.email, m.status") +
                            kLastAttended + kInactiveWhere +
                            " ORDER BY LOWER(u.last_name), LOWER(u.first_name), u.id LIMIT :limit "
                            "OFFSET :offset");
    q.bind("a", academy_id).bind("since", since).bind("since2", since);
    // Pages count from 1: page 3 with 20 per page skips 40 rows. A page past the end gives no rows
    // but still the full total.
    q.bind("limit", per_page).bind("offset", static_cast<std::int64_t>(page - 1) * per_page);
    while (q.next()) {
      // The users row of a managed member holds a generated placeholder address, so null is sent
      // in its place.
      const bool managed = q.str("status") == "owner_managed";
      json::object user{{"id", q.i64("id")},
                        {"first_name", q.str("first_name")},
                        {"last_name", q.str("last_name")},
                        {"email", managed ? json::value(nullptr) : json::value(q.str("email"))}};
      // Empty when the member never attended. Otherwise it lies before the period, since a later
      // attendance would have kept the member off this list.
      const auto last = q.opt_i64("last_attended");
      out.push_back(json::object{
          {"user", std::move(user)},
          {"last_attended_at", last ? json::value(iso8601(*last)) : json::value(nullptr)}});
    }
    return std::make_pair(std::move(out), n);
  });
  json::object pagination{{"page", page}, {"per_page", per_page}, {"total", total}};
  return Response::data(std::move(rows), 200, json::object{{"pagination", std::move(pagination)}});
}

// The first instant of the current calendar month (UTC).
std::int64_t month_start() {
  // Both conversions work in UTC, so the server's time zone does not move the boundary. At any
  // time on 15 March the result is 1 March, 00:00:00.
  const std::time_t now = static_cast<std::time_t>(now_s());
  std::tm t{};
  gmtime_r(&now, &t);
  t.tm_mday = 1;
  t.tm_hour = t.tm_min = t.tm_sec = 0;
  return static_cast<std::int64_t>(timegm(&t));
}

// Gathers three counts for one academy under a single staff check. Only the inactive count depends
// on the days parameter.
Response summary(AppContext& ctx, Request& req) {
  const std::int64_t academy_id = path_id(req, "a", "academy_not_found");
  ApiError err(400, "invalid_query");
  const int days = query_int(req, "days", 30, 1, 365, err);
  if (!err.fields.empty()) throw err;
  const Caller caller = req.user();
  const std::int64_t since = now_s() - static_cast<std::int64_t>(days) * 86400;
  json::object users = ctx.db->read([&](soci::session& s) {
    tenancy::require_academy_staff(s, academy_id, caller);
    std::int64_t fresh = 0, pending = 0;
    {
      // Goes by when the membership row was created, not when it was validated. One created this
      // month that is still pending is left out here and counted below.
      storage::Query q(s,
                       "SELECT COUNT(*) AS n FROM user_roles WHERE academy_id = :a AND created_at "
                       ">= :from AND status IN ('validated', 'owner_managed')");
      q.bind("a", academy_id).bind("from", month_start());
      if (q.next()) fresh = q.i64("n");
    }
    {
      storage::Query q(s,
                       "SELECT COUNT(*) AS n FROM user_roles WHERE academy_id = :a AND status = "
                       "'pending_for_approval'");
      q.bind("a", academy_id);
      if (q.next()) pending = q.i64("n");
    }
    return json::object{{"newThisMonth", fresh},
                        {"inactiveCount", inactive_count(s, academy_id, since)},
                        {"pendingCount", pending}};
  });
  return Response::data(json::object{{"users", std::move(users)}});
}

}  // namespace

// The policy names the teaching team in general, and each handler then checks the caller against
// the academy in the path.
RouteTable summary_routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"GET", "/api/academies/{a}/users/inactive", Policy::teaching_team,
               [&ctx](Request& req) { return inactive(ctx, req); }});
  t.push_back({"GET", "/api/academies/{a}/dashboard/summary", Policy::teaching_team,
               [&ctx](Request& req) { return summary(ctx, req); }});
  return t;
}

}  // namespace dojova::members
