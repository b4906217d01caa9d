/*
 * Turns a list of attendance marks into period totals and into weekly or monthly series.
 * series_span reads the query and gives a range of local days, or nothing when the request makes
 * no valid range; that range is then what weekly_series or monthly_series walks. The range must be
 * made with the matching weekly flag, because the weekly walk steps seven days at a time and needs
 * to start on a Monday. period_statistics takes no range and finds its own starting instant. Marks
 * are placed by the local day on which the class starts, and no state is kept between calls.
 */
#include "attendance/stats.hpp"

#include <date/iso_week.h>

#include <charconv>
#include <cmath>
#include <map>

namespace dojova::attendance {

namespace {

using date::days;
using date::local_days;

// The zone decides the day: a class at 23:30 UTC on the last day of a month falls on the first of
// the next in a zone one hour ahead. Flooring also gives the right day for times before 1970.
local_days local_day_of(std::int64_t t, const date::time_zone& zone) {
  const auto local =
      date::make_zoned(&zone, date::sys_seconds{std::chrono::seconds{t}}).get_local_time();
  return date::floor<days>(local);
}

// The local midnight starting `d`, as unix seconds.
std::int64_t instant_of(local_days d, const date::time_zone& zone) {
  // Where a clock change makes midnight occur twice, the first is taken; where it skips midnight,
  // the moment of the change is used. Without the choice make_zoned would throw in both cases.
  const auto z =
      date::make_zoned(&zone, date::local_seconds{d.time_since_epoch()}, date::choose::earliest);
  return z.get_sys_time().time_since_epoch().count();
}

local_days monday_of(local_days d) {
  const date::weekday wd{d};
  // Subtracting weekdays gives 0 to 6 days, never a negative number, so Monday stays put and
  // Sunday goes back six days.
  return d - (wd - date::Monday);
}

std::string day_text(local_days d) {
  return date::format("%F", d);
}

// Absent or empty means "use the default" and returns nothing; any other text must be a whole
// number within min and max.
std::optional<int> int_param(const Request& req, const char* name, int min, int max) {
  auto v = req.q(name);
  if (!v || v->empty()) return std::nullopt;
  int n = 0;
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
  // The end test refuses trailing characters, so "12x" is an error and not 12.
  if (ec != std::errc() || end != v->data() + v->size() || n < min || n > max)
    throw ApiError(400, "invalid_query");
  return n;
}

std::optional<local_days> day_param(const Request& req, const char* name) {
  auto v = req.q(name);
  if (!v || v->empty()) return std::nullopt;
  // "yyyy-mm-dd", or the date part of an ISO date-time.
  const std::string text = v->substr(0, 10);
  int y = 0;
  unsigned m = 0, d = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') throw ApiError(400, "invalid_query");
  auto p1 = std::from_chars(text.data(), text.data() + 4, y);
  auto p2 = std::from_chars(text.data() + 5, text.data() + 7, m);
  auto p3 = std::from_chars(text.data() + 8, text.data() + 10, d);
  const date::year_month_day ymd{date::year{y}, date::month{m}, date::day{d}};
  // ok() refuses days that do not exist, such as 30 February, before the conversion to local_days.
  if (p1.ec != std::errc() || p2.ec != std::errc() || p3.ec != std::errc() || !ymd.ok())
    throw ApiError(400, "invalid_query");
  return local_days{ymd};
}

struct Figures {
  std::int64_t classes = 0, minutes = 0;
};

json::object point_figures(const Figures& f) {
  return {{"classesAttended", f.classes},
          {"minutesAttended", f.minutes},
          {"hoursAttended", round1(static_cast<double>(f.minutes) / 60.0)}};
}

// An empty divisor gives 0 instead of an infinity or NaN in the answer.
double ratio(double a, double b) {
  return b <= 0 ? 0.0 : round1(a / b);
}

}  // namespace

// Keeps one decimal, with halves going away from zero: 1.25 becomes 12.5, then 13, then 1.3.
double round1(double v) {
  return std::round(v * 10.0) / 10.0;
}

json::object period_statistics(const std::vector<Mark>& marks, const std::string& period,
                               const date::time_zone& zone, std::int64_t now) {
  const local_days today = local_day_of(now, zone);
  const date::year_month_day ymd{today};
  // Stays empty for any period other than "month" or "year", which means the whole history.
  std::optional<std::int64_t> from;
  if (period == "month") from = instant_of(local_days{ymd.year() / ymd.month() / 1}, zone);
  if (period == "year") from = instant_of(local_days{ymd.year() / date::January / 1}, zone);

  std::int64_t attended = 0, late = 0, absent = 0, excused = 0, minutes = 0;
  std::optional<std::int64_t> first;
  for (const auto& m : marks) {
    if (from && m.start < *from) continue;
    // The earliest start is searched for, so the marks need not be sorted. Marks of every status
    // take part, absences included.
    if (!first || m.start < *first) first = m.start;
    if (m.status == "attended") ++attended;
    if (m.status == "late") ++late;
    if (m.status == "absent") ++absent;
    if (m.status == "excused") ++excused;
    if (m.counts()) minutes += m.minutes;
  }
  // Late members did attend, so 5 attended and 2 late give 7 classes, with the 2 also shown on
  // their own.
  const std::int64_t classes = attended + late;
  json::object o{{"period", period},
                 {"classesAttended", classes},
                 {"classesLate", late},
                 {"classesAbsent", absent},
                 {"classesExcused", excused},
                 {"totalMinutes", minutes},
                 {"totalHours", round1(static_cast<double>(minutes) / 60.0)}};
  // Averages over the days elapsed in the period (the whole history for "total"), at least one
  // week, so a first class on the first day is not worth seven a week.
  const std::int64_t since = from.value_or(first.value_or(now));
  // Two classes three days into a month give 0.43 weeks, raised to 1, so the average is 2 and not
  // 4.7. After 21 days, six classes over 3 weeks also give 2.
  const double elapsed_days = std::max(1.0, static_cast<double>(now - since) / 86400.0);
  const double weeks = std::max(1.0, elapsed_days / 7.0);
  const double months = std::max(1.0, elapsed_days / 30.436875);
  const double years = std::max(1.0, elapsed_days / 365.2425);
  o["averagePerWeek"] = ratio(static_cast<double>(classes), weeks);
  // An average over a unit as long as the period itself, or longer, is left out.
  if (period != "month") o["averagePerMonth"] = ratio(static_cast<double>(classes), months);
  if (period == "total") o["averagePerYear"] = ratio(static_cast<double>(classes), years);
  return o;
}

// The range includes first and excludes last. An empty result means an incomplete, reversed,
// unknown or overlong request, whereas malformed parameters throw.
std::optional<Span> series_span(const Request& req, bool weekly, const date::time_zone& zone,
                                std::int64_t now) {
  const std::string period = req.q("period").value_or("year");
  const date::year_month_day today{local_day_of(now, zone)};
  const int this_year = static_cast<int>(today.year());
  Span span{};
  if (period == "year") {
    const int y = int_param(req, "year", 1970, 9999).value_or(this_year);
    if (weekly) {
      // Week 1 of an ISO year can begin in the previous December. Ending at the next year's week 1
      // gives 52 or 53 whole weeks with no gap between years.
      span.first = local_days{iso_week::year{y} / 1 / iso_week::mon};
      span.last = local_days{iso_week::year{y + 1} / 1 / iso_week::mon};
    } else {
      span.first = local_days{date::year{y} / date::January / 1};
      span.last = local_days{date::year{y + 1} / date::January / 1};
    }
  } else if (period == "month" && weekly) {
    const int y = int_param(req, "year", 1970, 9999).value_or(this_year);
    const auto m = int_param(req, "month", 1, 12);
    if (!m) return std::nullopt;
    const date::year_month ym{date::year{y}, date::month{static_cast<unsigned>(*m)}};
    // Takes every week that touches the month. A 30-day month starting on a Wednesday begins two
    // days early and ends three days late, making 35 days or 5 weeks.
    span.first = monday_of(local_days{ym / 1});
    span.last = monday_of(local_days{ym / date::last}) + days{7};
  } else if (period == "custom") {
    auto start = day_param(req, "startDate");
    auto end = day_param(req, "endDate");
    if (!start || !end || *end < *start) return std::nullopt;
    if (weekly) {
      span.first = monday_of(*start);
      span.last = monday_of(*end) + days{7};
    } else {
      const date::year_month_day s{*start}, e{*end};
      span.first = local_days{s.year() / s.month() / 1};
      // Adding a month to a year_month carries over the year, so an end date in December gives 1
      // January as the excluded end.
      span.last = local_days{(date::year_month{e.year(), e.month()} + date::months{1}) / 1};
    }
  } else {
    // Reached for an unknown period, and also for "month" when the series is monthly.
    return std::nullopt;
  }
  // Limits the number of points, at most 522 weeks, and is applied after the range was widened to
  // whole weeks or months.
  if ((span.last - span.first).count() > 3660) return std::nullopt;
  return span;
}

json::object weekly_series(const std::vector<Mark>& marks, std::int64_t user,
                           const std::string& period, Span span, const date::time_zone& zone) {
  std::map<local_days, Figures> by_week;
  for (const auto& m : marks) {
    if (!m.counts()) continue;
    const local_days week = monday_of(local_day_of(m.start, zone));
    // The whole week is compared, so its key is one of the Mondays the loop below visits.
    if (week < span.first || week >= span.last) continue;
    ++by_week[week].classes;
    by_week[week].minutes += m.minutes;
  }
  json::array points;
  Figures total;
  std::int64_t weeks = 0;
  // Walks the range and not the map, so weeks without a class still appear, with zeros.
  for (local_days d = span.first; d < span.last; d += days{7}) {
    // The ISO year may differ from the year in "date": a Monday on 30 December can open week 1 of
    // the next year.
    const iso_week::year_weeknum_weekday iso{d};
    const Figures f = by_week.count(d) ? by_week[d] : Figures{};
    total.classes += f.classes;
    total.minutes += f.minutes;
    ++weeks;
    const unsigned n = static_cast<unsigned>(iso.weeknum());
    json::object p{{"date", day_text(d)},
                   {"year", static_cast<int>(iso.year())},
                   {"weekNumber", n},
                   {"label", "W" + std::to_string(n)}};
    for (auto& [k, v] : point_figures(f)) p[k] = v;
    points.push_back(std::move(p));
  }
  const double c = static_cast<double>(total.classes), mn = static_cast<double>(total.minutes);
  // Empty weeks count in the divisor: 8 classes over 52 weeks give 0.15, shown as 0.2.
  const double w = static_cast<double>(weeks);
  return {{"userId", user},
          {"period", period},
          {"dataPoints", std::move(points)},
          {"summary", json::object{{"totalClasses", total.classes},
                                   {"totalMinutes", total.minutes},
                                   {"totalHours", round1(mn / 60.0)},
                                   {"totalWeeks", weeks},
                                   {"averagePerWeek", ratio(c, w)},
                                   {"averageMinutesPerWeek", ratio(mn, w)},
                                   {"averageHoursPerWeek", ratio(mn / 60.0, w)}}}};
}

json::object monthly_series(const std::vector<Mark>& marks, std::int64_t user,
                            const std::string& period, Span span, const date::time_zone& zone) {
  std::map<date::year_month, Figures> by_month;
  for (const auto& m : marks) {
    if (!m.counts()) continue;
    const local_days d = local_day_of(m.start, zone);
    if (d < span.first || d >= span.last) continue;
    const date::year_month_day ymd{d};
    // The key holds the year as well, so the same month of two years is kept apart.
    auto& f = by_month[date::year_month{ymd.year(), ymd.month()}];
    ++f.classes;
    f.minutes += m.minutes;
  }
  json::array points;
  Figures total;
  std::int64_t months = 0;
  const date::year_month_day first{span.first};
  // Months are compared by their first day, so the month that starts at span.last is left out.
  for (date::year_month ym{first.year(), first.month()}; local_days{ym / 1} < span.last;
       ym += date::months{1}) {
    const Figures f = by_month.count(ym) ? by_month[ym] : Figures{};
    total.classes += f.classes;
    total.minutes += f.minutes;
    ++months;
    json::object p{{"date", day_text(local_days{ym / 1})},
                   {"year", static_cast<int>(ym.year())},
                   {"month", static_cast<unsigned>(ym.month())},
                   {"label", date::format("%Y-%m", ym / 1)}};
    for (auto& [k, v] : point_figures(f)) p[k] = v;
    points.push_back(std::move(p));
  }
  const double c = static_cast<double>(total.classes), mn = static_cast<double>(total.minutes);
  // Months are not whole weeks, so the divisor keeps its fraction: 365 days are 52.14 weeks, used
  // as such in the averages but shown rounded to 52 in "totalWeeks".
  const double w = static_cast<double>((span.last - span.first).count()) / 7.0;
  const double mo = static_cast<double>(std::max<std::int64_t>(1, months));
  return {{"userId", user},
          {"period", period},
          {"dataPoints", std::move(points)},
          {"summary", json::object{{"totalClasses", total.classes},
                                   {"totalMinutes", total.minutes},
                                   {"totalHours", round1(mn / 60.0)},
                                   {"totalWeeks", static_cast<std::int64_t>(std::round(w))},
                                   {"averagePerWeek", ratio(c, w)},
                                   {"averageMinutesPerWeek", ratio(mn, w)},
                                   {"averageHoursPerWeek", ratio(mn / 60.0, w)},
                                   {"averagePerMonth", ratio(c, mo)},
                                   {"averageMinutesPerMonth", ratio(mn, mo)},
                                   {"averageHoursPerMonth", ratio(mn / 60.0, mo)}}}};
}

}  // namespace dojova::attendance
