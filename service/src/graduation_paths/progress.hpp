#pragma once
// How far each student of an academy is along a graduation path. Everything a path is measured
// on is loaded once per academy and sport (members, belt history, attended classes), then every
// student is measured against every path in memory.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "graduation_paths/record.hpp"

namespace dojova::graduation_paths {

// A calendar day.
struct Day {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const Day&) const = default;
};
// "2024-05-31" or "2024-05-31T..." -> that day; nullopt when it does not start with a date.
std::optional<Day> parse_day(const std::string& text);
Day utc_day(std::int64_t unix_seconds);
// Whole calendar months from `from` to `to` (a month is complete on the same day of the month,
// or on the last day of a shorter month); 0 when `to` is not after `from`.
int months_between(Day from, Day to);
// Days from one to the other (negative when `to` is earlier).
std::int64_t days_between(Day from, Day to);

struct Graduation {
  Day day;
  std::string code;
};

// One member as paths see him.
struct Member {
  std::int64_t id = 0;
  std::string first_name, last_name, role;
  std::optional<std::string> picture, belt_color, birthday;
  Day joined;
  std::int64_t joined_at = 0;            // when his membership of the academy began
  std::vector<Graduation> history;       // in the path's sport, oldest first
  std::vector<std::int64_t> attendance;  // instants of the classes he attended (or came late to)
};

struct Item {
  std::string type;
  std::int64_t value = 0, threshold = 1;
  double percentage = 0;
  std::optional<std::int64_t> months, min_months;
  json::object to_json() const;
};

struct Progress {
  std::vector<Item> items;
  double global_percent = 0;  // 0-100
  bool completed = false;     // every criterion at 100 % or more; never for a path without any
  json::object to_json() const;
};

class Measure {
 public:
  // Loads the academy's members and, for `sport`, their belts and attended classes.
  Measure(soci::session& s, std::int64_t academy, std::int64_t sport, std::int64_t now);

  Progress of(const Path& path, const Member& m) const;
  // The belt code the member holds in the sport now: his latest graduation, else the belt of
  // his profile, else the first belt of the ladder (a beginner has recorded nothing yet).
  std::string current_code(const Member& m) const;
  // The students a path applies to: those whose current belt is its source belt (every student
  // when it has none).
  std::vector<const Member*> students_of(const Path& path) const;
  const Member* member(std::int64_t id) const;
  const std::vector<Member>& members() const { return members_; }
  // Grade id -> belt code and ladder position.
  const std::string& code_of(std::int64_t grade_id) const;
  Day today() const { return today_; }

  struct Counts {
    std::int64_t qualified = 0, total = 0;
  };
  Counts counts(const Path& path) const;

 private:
  std::vector<Member> members_;
  std::map<std::int64_t, std::string> codes_;  // grade id -> code
  std::string first_code_;
  Day today_;
};

}  // namespace dojova::graduation_paths
