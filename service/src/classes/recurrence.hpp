#pragma once
// Recurrence rules of an academy's timetable and their expansion into dated classes. Dates are
// matched on the academy's local calendar (its IANA time zone), so a 19:00 class stays at 19:00
// on both sides of a daylight-saving change; every occurrence also carries its instant.
//
// The UI computes the same occurrences (ui/utils/recurrence); both run the case table in
// service/tests/fixtures/recurrence_cases.json.
#include <date/date.h>
#include <date/tz.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dojova::classes {

using Instant = date::sys_seconds;
using LocalTime = date::local_seconds;

enum class Frequency : std::uint8_t { daily, weekly, monthly, yearly };

// Whatever a rule's count says, no walk goes further than this.
inline constexpr std::int64_t kMaxOccurrenceCount = 10000;
inline constexpr std::int64_t kDefaultOccurrenceMinutes = 60;

// Bit 0 is Monday … bit 6 Sunday; weeks start on Monday.
using WeekdayMask = std::uint8_t;

// A rule that passed validation.
struct RecurrenceRule {
  Frequency frequency = Frequency::weekly;
  std::int64_t interval = 1;  // 0 is kept: such a rule schedules nothing
  Instant start_date{};       // its local time of day is the time of every class
  WeekdayMask by_day = 0;     // none: the start's weekday (weekly), every day (daily)
  std::optional<Instant> until;
  std::optional<std::int64_t> count;  // at most kMaxOccurrenceCount
  std::int64_t duration_min = kDefaultOccurrenceMinutes;
};

// A rule as the service receives it.
struct RecurrenceRuleInput {
  std::string frequency;
  std::int64_t interval = 1;
  Instant start_date{};
  std::vector<std::string> by_day;
  std::optional<Instant> until;
  std::optional<std::int64_t> count;
  std::optional<std::int64_t> duration_min;
};

// One refused field, reported as {field: code} in a 400 answer's `errors`.
struct RuleIssue {
  std::string field;
  std::string code;
  bool operator==(const RuleIssue&) const = default;
};

// Exactly one of the two is meaningful: `rule` when `issues` is empty.
struct RuleValidation {
  std::optional<RecurrenceRule> rule;
  std::vector<RuleIssue> issues;
};

// Codes: frequency "unknown_frequency"; by_day "invalid_weekday" (anything but MO…SU);
// interval "negative_interval"; until "until_before_start"; count "until_and_count" (a rule
// ends by one or the other). A count above kMaxOccurrenceCount is lowered to it, not refused.
RuleValidation validate_recurrence_rule(const RecurrenceRuleInput& input);

// The weekday codes "MO" … "SU" of a mask, Monday first.
std::vector<std::string> weekday_codes(WeekdayMask mask);

struct Occurrence {
  date::year_month_day date;  // the local day the rule schedules the class on
  LocalTime local_start;      // the academy's wall clock at `start`
  Instant start;
  Instant end;  // start + duration
};

// The zone of that IANA name in the system's tz database, or null when there is none.
const date::time_zone* find_time_zone(std::string_view name) noexcept;

// The instant of a wall-clock time. A time the clock skips (spring forward) is read with the
// offset before the change, so 02:30 becomes 03:30; a time it shows twice (fall back) is the
// first of the two. These are iCalendar's rules and what the UI's Date does.
Instant to_instant(LocalTime local, const date::time_zone& zone);

// Occurrences of `rule` between the two instants, both inclusive, in order. Never throws: a rule
// that cannot be walked yields nothing.
std::vector<Occurrence> expand_recurrence_rule(const RecurrenceRule& rule,
                                               const date::time_zone& zone, Instant window_start,
                                               Instant window_end) noexcept;

}  // namespace dojova::classes
