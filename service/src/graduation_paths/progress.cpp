/*
 * Turns an academy's records into percentages along a graduation path. The Measure constructor
 * loads members first, then attaches belts and attendance to them, then reads the sport's grade
 * codes. After that no method touches the database: students_of() picks who a path concerns, of()
 * scores one member, and counts() combines the two. The date helpers work on plain calendar days
 * in UTC. Belt history must stay sorted by date, because the last entry serves both as the current
 * belt and as the start of the counting period.
 */
#include "graduation_paths/progress.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace dojova::graduation_paths {
namespace {

bool leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m) {
  // Indexed by m - 1, so the caller must have made sure that m is between 1 and 12.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 (proleptic Gregorian).
std::int64_t day_number(Day d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  int y = d.year - (d.month <= 2 ? 1 : 0);
  // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (d.month + 9) % 12;
  // The fraction yields the days before each month counted from March: 0 for March, 31 for April.
  const int doy = (153 * mp + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01, era is 4 and doe 135080, so 584388 +
  // 135080 - 719468 = 0.
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

double ratio(std::int64_t value, std::int64_t of) {
  // Avoids dividing by zero. The result has two decimals and no cap: 1 of 3 gives 33.33, and 30 of
  // 20 gives 150.
  if (of <= 0) return 0;
  return std::round(static_cast<double>(value) * 10000.0 / static_cast<double>(of)) / 100.0;
}

}  // namespace

std::optional<Day> parse_day(const std::string& text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  Day d;
  try {
    d.year = std::stoi(text.substr(0, 4));
    d.month = std::stoi(text.substr(5, 2));
    d.day = std::stoi(text.substr(8, 2));
  } catch (...) {
    return std::nullopt;
  }
  // The month is tested first, since days_in_month() uses it as an index. 2023-02-29 is refused
  // here.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in_month(d.year, d.month))
    return std::nullopt;
  return d;
}

Day utc_day(std::int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return Day{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

int months_between(Day from, Day to) {
  if (to <= from) return 0;
  int months = (to.year - from.year) * 12 + (to.month - from.month);
  // A month counts once its day is reached; from the 31st, the end of a shorter month will do.
  const int due = std::min(from.day, days_in_month(to.year, to.month));
  if (to.day < due) --months;
  return std::max(months, 0);
}

std::int64_t days_between(Day from, Day to) {
  return day_number(to) - day_number(from);
}

// months and minMonths are null except for time_since_last_belt. The percentage goes out uncapped
// and may exceed 100.
json::object Item::to_json() const {
  return json::object{
      {"type", type},
      {"value", value},
      {"threshold", threshold},
      {"percentage", percentage},
      {"months", months ? json::value(*months) : json::value(nullptr)},
      {"minMonths", min_months ? json::value(*min_months) : json::value(nullptr)},
  };
}

json::object Progress::to_json() const {
  json::array list;
  for (const auto& i : items) list.push_back(i.to_json());
  return json::object{
      {"items", std::move(list)}, {"globalPercent", global_percent}, {"completed", completed}};
}

Measure::Measure(soci::session& s, std::int64_t academy, std::int64_t sport, std::int64_t now)
    : today_(utc_day(now)) {
  {
    storage::Query q(s,
                     "SELECT u.id AS id, u.first_name AS first_name, u.last_name AS last_name, "
                     "u.profile_picture_url AS picture, u.belt_color AS belt_color, u.birthday AS "
                     "birthday, r.role AS role, r.created_at AS joined FROM user_roles r JOIN "
                     "users u ON u.id = r.user_id WHERE r.academy_id = :a AND r.status IN "
                     "('validated', 'owner_managed') ORDER BY u.last_name, u.first_name, u.id");
    q.bind("a", academy);
    while (q.next()) {
      Member m;
      m.id = q.i64("id");
      m.first_name = q.str("first_name");
      m.last_name = q.str("last_name");
      m.role = q.str("role");
      m.picture = q.opt_str("picture");
      m.belt_color = q.opt_str("belt_color");
      m.birthday = q.opt_str("birthday");
      m.joined_at = q.i64("joined");
      m.joined = utc_day(m.joined_at);
      members_.push_back(std::move(m));
    }
  }
  // The map points into members_, so it can only be built once the vector has stopped growing; a
  // later push_back could move the members and leave the pointers dangling.
  std::map<std::int64_t, Member*> by_id;
  for (auto& m : members_) by_id[m.id] = &m;
  {
    storage::Query q(s,
                     "SELECT g.user_id AS user_id, g.belt_color AS belt_color, g.date_awarded AS "
                     "date_awarded FROM user_graduations g JOIN user_roles r ON r.user_id = "
                     "g.user_id AND r.academy_id = :a WHERE g.sport_id = :s ORDER BY "
                     "g.date_awarded, g.id");
    q.bind("a", academy).bind("s", sport);
    while (q.next()) {
      auto it = by_id.find(q.i64("user_id"));
      auto day = parse_day(q.str("date_awarded"));
      // The query does not filter on role status, so it can return users who were not loaded
      // above; those are skipped, as are dates that cannot be read.
      if (it == by_id.end() || !day) continue;
      it->second->history.push_back(Graduation{*day, q.str("belt_color")});
    }
  }
  {
    // Attendance is the enrolment's status: present or late counts, in any class of the academy.
    storage::Query q(s,
                     "SELECT e.user_id AS user_id, COALESCE(c.actual_date, c.original_date) AS at "
                     "FROM class_enrolments e JOIN classes c ON c.id = e.class_id WHERE "
                     "c.academy_id = :a AND e.status IN ('attended', 'late') AND c.status <> "
                     "'canceled' AND COALESCE(c.actual_date, c.original_date) <= :now");
    q.bind("a", academy).bind("now", now);
    while (q.next()) {
      auto it = by_id.find(q.i64("user_id"));
      if (it != by_id.end()) it->second->attendance.push_back(q.i64("at"));
    }
  }
  {
    storage::Query q(s, "SELECT id, code FROM grades WHERE sport_id = :s ORDER BY sort_order, id");
    q.bind("s", sport);
    while (q.next()) {
      codes_[q.i64("id")] = q.str("code");
      // codes_ is ordered by grade id, not by rank, so the first belt of the ladder has to be
      // remembered while the rows arrive in sort order.
      if (first_code_.empty()) first_code_ = q.str("code");
    }
  }
}

const std::string& Measure::code_of(std::int64_t grade_id) const {
  // Static, so that the reference returned for an unknown grade stays valid.
  static const std::string kNone;
  auto it = codes_.find(grade_id);
  return it == codes_.end() ? kNone : it->second;
}

std::string Measure::current_code(const Member& m) const {
  if (!m.history.empty()) return m.history.back().code;
  // The profile belt counts only if it is a code of this sport's ladder; otherwise the member is
  // taken as a beginner.
  if (m.belt_color) {
    for (const auto& [id, code] : codes_)
      if (code == *m.belt_color) return code;
  }
  return first_code_;
}

const Member* Measure::member(std::int64_t id) const {
  for (const auto& m : members_)
    if (m.id == id) return &m;
  return nullptr;
}

// The pointers refer into members_ and are valid only as long as this Measure.
std::vector<const Member*> Measure::students_of(const Path& path) const {
  std::vector<const Member*> out;
  const std::string source = path.source_grade_id ? code_of(*path.source_grade_id) : "";
  for (const auto& m : members_) {
    if (m.role != "student") continue;
    if (!source.empty() && current_code(m) != source) continue;
    out.push_back(&m);
  }
  return out;
}

Progress Measure::of(const Path& path, const Member& m) const {
  Progress p;
  // Time at the belt and classes run from his last graduation in the sport; before any, from
  // the day he joined the academy (every class he attended there counts).
  const Day since = m.history.empty() ? m.joined : m.history.back().day;
  // Midnight UTC at the start of that day, so classes held on the day of the graduation itself
  // count towards the next belt.
  const std::int64_t since_s = days_between(Day{1970, 1, 1}, since) * 86400;
  // Age as the federations count it for their categories: the year he turns, whatever the day.
  std::optional<std::int64_t> age;
  // Someone born in December 2010 is 16 throughout 2026. A missing or unreadable birthday leaves
  // the age unset, and both age criteria then score 0.
  if (m.birthday)
    if (auto born = parse_day(*m.birthday)) age = today_.year - born->year;
  for (const auto& c : path.criteria) {
    Item i;
    i.type = c.type;
    i.threshold = c.threshold;
    if (c.type == "classes_attended") {
      i.value = std::count_if(m.attendance.begin(), m.attendance.end(),
                              [&](std::int64_t at) { return at >= since_s; });
      i.percentage = ratio(i.value, c.threshold);
    } else if (c.type == "competition_participations") {
      i.value = 0;  // no competitions are recorded yet
      i.percentage = 0;
    } else if (c.type == "time_since_last_belt") {
      i.value = months_between(since, today_);
      i.months = i.value;
      i.min_months = c.required();
      i.percentage = ratio(i.value, c.required());
    } else if (c.type == "min_age") {
      i.value = age.value_or(0);
      i.percentage = age ? ratio(*age, c.threshold) : 0;
    } else if (c.type == "max_age") {
      i.value = age.value_or(0);
      // At or under the limit is a full 100. Above it the score shrinks with age: a limit of 15 at
      // age 20 gives 75.
      i.percentage = !age ? 0 : *age <= c.threshold ? 100 : ratio(c.threshold, *age);
    }
    p.items.push_back(i);
  }
  if (!p.items.empty()) {
    double sum = 0;
    bool all = true;
    for (const auto& i : p.items) {
      // Capped so that a surplus on one criterion cannot make up for another: 150 and 33.33 count
      // as 133.33, which averages to 66.7.
      sum += std::min(i.percentage, 100.0);
      all = all && i.percentage >= 100.0;
    }
    p.global_percent = std::round(sum * 10.0 / static_cast<double>(p.items.size())) / 10.0;
    // Taken from the items, not from the rounded average: 100 and 99.99 average to 100.0, yet the
    // path is not completed.
    p.completed = all;
  }
  return p;
}

// The total covers only the students the path applies to, not the whole academy.
Measure::Counts Measure::counts(const Path& path) const {
  Counts c;
  for (const auto* m : students_of(path)) {
    ++c.total;
    if (of(path, *m).completed) ++c.qualified;
  }
  return c;
}

}  // namespace dojova::graduation_paths
