/*
 * Checks recurrence rules as received and turns checked ones into dated occurrences inside a
 * window. Validation maps texts to an enum, a weekday mask and a capped count; the expansion then
 * walks days, weeks, months or years from the start's local calendar day. Candidate days go
 * through one shared step, which applies start, until, window and count and tells the walk whether
 * to go on. Scheduled wall-clock times become instants through to_instant, so daylight-saving
 * changes are settled there. Nothing is kept between calls.
 */
#include "classes/recurrence.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace dojova::classes {

namespace {

// Local calendar days counted from 1970-01-01: the walk compares plain integers and only turns
// the days near a bound, and the kept ones, into instants.
using Day = std::int64_t;

// A code's position is its bit in a WeekdayMask and its weekday_of number, so the order must stay
// Monday first.
constexpr std::array<std::string_view, 7> kWeekdayCodes{"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
constexpr Day kNoBound = std::numeric_limits<Day>::max() / 4;
// Far beyond any calendar a class can sit on; keeps `k * interval` from overflowing.
constexpr std::int64_t kMaxWalkInterval = std::int64_t{1} << 20;
// The calendar's years are 16-bit: past these the walk's month and year arithmetic would wrap
// around and never reach the window's end.
constexpr Instant kFirstInstant = date::sys_days{date::year{1} / 1 / 1};
constexpr Instant kLastInstant =
    date::sys_days{date::year{9999} / 12 / 31} + std::chrono::seconds{86399};

// Day 0 was a Thursday, hence the + 3. The second step keeps days before 1970 in range: day -4
// gives -1, then 6, a Sunday.
int weekday_of(Day day) {
  return static_cast<int>(((day + 3) % 7 + 7) % 7);
}  // 0 = Monday

Day day_number(date::year_month_day ymd) {
  return date::local_days{ymd}.time_since_epoch().count();
}

date::year_month_day civil(Day day) {
  return date::year_month_day{date::local_days{date::days{day}}};
}

// Rounds down rather than toward zero, so a local time before 1970 still lands on its own day.
Day local_day(Instant t, const date::time_zone& zone) {
  return date::floor<date::days>(zone.to_local(t)).time_since_epoch().count();
}

unsigned days_in_month(int year, unsigned month) {
  return static_cast<unsigned>((date::year{year} / date::month{month} / date::last).day());
}

}  // namespace

RuleValidation validate_recurrence_rule(const RecurrenceRuleInput& input) {
  RuleValidation result;
  RecurrenceRule rule;
  if (input.frequency == "daily") {
    rule.frequency = Frequency::daily;
  } else if (input.frequency == "weekly") {
    rule.frequency = Frequency::weekly;
  } else if (input.frequency == "monthly") {
    rule.frequency = Frequency::monthly;
  } else if (input.frequency == "yearly") {
    rule.frequency = Frequency::yearly;
  } else {
    result.issues.push_back({"frequency", "unknown_frequency"});
  }
  // Stops at the first bad code, so by_day is reported once; a repeated code only sets the same
  // bit again.
  for (const auto& code : input.by_day) {
    auto at = std::find(kWeekdayCodes.begin(), kWeekdayCodes.end(), code);
    if (at == kWeekdayCodes.end()) {
      result.issues.push_back({"by_day", "invalid_weekday"});
      break;
    }
    rule.by_day |= static_cast<WeekdayMask>(1u << (at - kWeekdayCodes.begin()));
  }
  if (input.interval < 0) result.issues.push_back({"interval", "negative_interval"});
  rule.interval = input.interval;
  rule.start_date = input.start_date;
  if (input.until && *input.until < input.start_date) {
    result.issues.push_back({"until", "until_before_start"});
  }
  if (input.until && input.count) result.issues.push_back({"count", "until_and_count"});
  rule.until = input.until;
  // Lowered silently: a count of 25000 becomes 10000.
  if (input.count) rule.count = std::min(*input.count, kMaxOccurrenceCount);
  rule.duration_min = input.duration_min.value_or(kDefaultOccurrenceMinutes);
  if (result.issues.empty()) result.rule = rule;
  return result;
}

std::vector<std::string> weekday_codes(WeekdayMask mask) {
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < kWeekdayCodes.size(); ++i) {
    if (mask & (1u << i)) codes.emplace_back(kWeekdayCodes[i]);
  }
  return codes;
}

const date::time_zone* find_time_zone(std::string_view name) noexcept {
  try {
    return date::locate_zone(std::string(name));
  } catch (...) {
    return nullptr;
  }
}

Instant to_instant(LocalTime local, const date::time_zone& zone) {
  // For a skipped or a doubled time, `first` is the offset in force before the change.
  const auto info = zone.get_info(local);
  // With a change from UTC+1 to UTC+2 at 02:00, a skipped 02:30 minus one hour is 01:30 UTC, which
  // the zone then shows as 03:30.
  return Instant{local.time_since_epoch() - info.first.offset};
}

std::vector<Occurrence> expand_recurrence_rule(const RecurrenceRule& rule,
                                               const date::time_zone& zone, Instant window_start,
                                               Instant window_end) noexcept {
  std::vector<Occurrence> out;
  try {
    const bool has_count = rule.count.has_value();
    const std::int64_t count = has_count ? std::min(*rule.count, kMaxOccurrenceCount)
                                         : std::numeric_limits<std::int64_t>::max();
    window_end = std::min(window_end, kLastInstant);
    // An interval of 0 passes validation and must end here, since the loops below would never
    // advance with it.
    if (rule.interval <= 0 || count <= 0 || (rule.until && *rule.until < rule.start_date) ||
        window_end < window_start || rule.start_date < kFirstInstant ||
        rule.start_date > kLastInstant) {
      return out;
    }
    const std::int64_t interval = std::min(rule.interval, kMaxWalkInterval);

    const LocalTime local_start = zone.to_local(rule.start_date);
    const auto start_midnight = date::floor<date::days>(local_start);
    const auto time_of_day = local_start - start_midnight;
    const date::year_month_day start_ymd{start_midnight};
    const Day start_day = start_midnight.time_since_epoch().count();
    const int start_year = static_cast<int>(start_ymd.year());
    const unsigned start_month = static_cast<unsigned>(start_ymd.month());
    const unsigned start_dom = static_cast<unsigned>(start_ymd.day());
    const WeekdayMask mask = rule.by_day & 0x7f;
    const auto duration = std::chrono::minutes{rule.duration_min};

    // Day bounds carry a day of margin for the zone's offset; instants decide near them.
    const Day low_day = local_day(window_start, zone) - 1;
    const Day until_high = rule.until ? local_day(*rule.until, zone) + 1 : kNoBound;
    const Day max_day = std::min(local_day(window_end, zone) + 1, until_high);
    // This is the day before until's local day. Earlier days cannot pass until whatever the
    // offset, so visit spares them the zone lookup.
    const Day until_check = rule.until ? until_high - 2 : kNoBound;

    auto instant_of = [&](Day day) {
      return to_instant(LocalTime{date::days{day}} + time_of_day, zone);
    };
    std::int64_t remaining = count;
    // Handles one candidate day; false ends the whole walk. It relies on days arriving in
    // ascending order. Days before the start are passed over without using up the count.
    auto visit = [&](Day day) -> bool {
      if (day < start_day) return true;
      if (day > max_day) return false;
      std::optional<Instant> at;
      if (day >= until_check) {
        at = instant_of(day);
        if (*at > *rule.until) return false;
      }
      // Days before the window skip the conversion but still reach the countdown below.
      if (day >= low_day) {
        if (!at) at = instant_of(day);
        if (*at > window_end) return false;
        if (*at >= window_start) {
          // The date stays the scheduled day, while the wall clock is read back from the instant
          // because a skipped time moves forward.
          out.push_back({civil(day), zone.to_local(*at), *at, *at + duration});
        }
      }
      // With a count of 3 the third day is recorded first, then remaining reaches 0 and the walk
      // stops.
      return --remaining > 0;
    };
    // Without a count nothing before the window matters: begin at the period holding its start.
    auto skip = [&](std::int64_t distance, std::int64_t period) -> std::int64_t {
      // The division rounds down, so the walk never begins past the window: 10 days ahead with an
      // interval of 3 skips 3 periods, to day 9. With a count it starts at 0, because earlier
      // occurrences use it up.
      return has_count || distance <= 0 ? 0 : distance / period;
    };

    switch (rule.frequency) {
      case Frequency::daily:
        for (std::int64_t k = skip(low_day - start_day, interval);; ++k) {
          const Day day = start_day + k * interval;
          if (day > max_day) return out;
          if (mask != 0 && (mask & (1u << weekday_of(day))) == 0) continue;
          if (!visit(day)) return out;
        }
      case Frequency::weekly: {
        // Intervals count Monday-based weeks, not weeks from the start day. A Wednesday start with
        // MO and interval 2 drops that week's Monday and first falls 12 days after the start.
        const Day first_week = start_day - weekday_of(start_day);
        const std::int64_t step = 7 * interval;
        const WeekdayMask days =
            mask != 0 ? mask : static_cast<WeekdayMask>(1u << weekday_of(start_day));
        for (std::int64_t k = skip(low_day - first_week, step);; ++k) {
          const Day week = first_week + k * step;
          if (week > max_day) return out;
          for (int weekday = 0; weekday < 7; ++weekday) {
            if ((days & (1u << weekday)) != 0 && !visit(week + weekday)) return out;
          }
        }
      }
      case Frequency::monthly: {
        const date::year_month_day low{civil(low_day)};
        // Months are numbered from year 0 so that adding an interval carries into the year:
        // January 2026 is 24312, and 24312 / 12 gives 2026 back.
        const std::int64_t first_month = std::int64_t{start_year} * 12 + start_month - 1;
        const std::int64_t low_month = std::int64_t{static_cast<int>(low.year())} * 12 +
                                       static_cast<unsigned>(low.month()) - 1;
        for (std::int64_t k = skip(low_month - first_month, interval);; ++k) {
          const std::int64_t index = first_month + k * interval;
          const int year = static_cast<int>(index / 12);
          const unsigned month = static_cast<unsigned>(index % 12) + 1;
          const Day first = day_number(date::year{year} / date::month{month} / 1);
          if (first > max_day) return out;
          // Without weekdays the start's day of the month is used, and a month too short for it is
          // passed over: a start on the 31st has nothing in April, and the count is not touched.
          const unsigned length = days_in_month(year, month);
          if (mask != 0) {
            for (unsigned offset = 0; offset < length; ++offset) {
              if ((mask & (1u << weekday_of(first + offset))) != 0 && !visit(first + offset)) {
                return out;
              }
            }
          } else if (start_dom <= length && !visit(first + start_dom - 1)) {
            return out;
          }
        }
      }
      case Frequency::yearly: {
        const int low_year = static_cast<int>(civil(low_day).year());
        for (std::int64_t k = skip(low_year - start_year, interval);; ++k) {
          const int year = static_cast<int>(start_year + k * interval);
          const Day first = day_number(date::year{year} / 1 / 1);
          if (first > max_day) return out;
          // Weekdays select every matching day of the year; otherwise the start's date is used, so
          // 29 February recurs in leap years only.
          if (mask != 0) {
            const Day length = day_number(date::year{year + 1} / 1 / 1) - first;
            for (Day offset = 0; offset < length; ++offset) {
              if ((mask & (1u << weekday_of(first + offset))) != 0 && !visit(first + offset)) {
                return out;
              }
            }
          } else if (start_dom <= days_in_month(year, start_month)) {
            if (!visit(day_number(date::year{year} / date::month{start_month} / start_dom))) {
              return out;
            }
          }
        }
      }
    }
  } catch (...) {
    // The function is noexcept, so a failure must end here; the partial list is dropped so that it
    // cannot pass for a complete one.
    out.clear();
  }
  return out;
}

}  // namespace dojova::classes
