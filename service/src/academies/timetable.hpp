#pragma once
// The week's timetable for the public page. The classes family builds on academies, so it
// hands its expansion in through this hook (set when the family registers) rather than
// academies importing it.
#include <soci/soci.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dojova::academies {

// One class of the coming days, on the academy's local calendar.
struct TimetableEntry {
  int weekday = 0;   // 0 Monday … 6 Sunday
  std::string day;   // "2026-12-21"
  std::string time;  // "19:00"
  std::string title;
  std::optional<std::string> place;
};

// The academy's classes from now for `days` days, in order.
using TimetableSource =
    std::function<std::vector<TimetableEntry>(soci::session&, std::int64_t academy_id, int days)>;

void provide_timetable(TimetableSource source);
// Empty when no family provides one.
std::vector<TimetableEntry> timetable(soci::session& s, std::int64_t academy_id, int days);

}  // namespace dojova::academies
