/*
 * Keeps one process-wide timetable hook: provide_timetable replaces it, and timetable calls it or
 * returns an empty list while none is set.
 */
#include "academies/timetable.hpp"

namespace dojova::academies {

namespace {
TimetableSource& source() {
  static TimetableSource s;
  return s;
}
}  // namespace

void provide_timetable(TimetableSource fn) {
  source() = std::move(fn);
}

std::vector<TimetableEntry> timetable(soci::session& s, std::int64_t academy_id, int days) {
  return source() ? source()(s, academy_id, days) : std::vector<TimetableEntry>{};
}

}  // namespace dojova::academies
