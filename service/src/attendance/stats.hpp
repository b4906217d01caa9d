#pragma once
// A member's attendance figures: totals by period and weekly / monthly series, computed on the
// academy's local calendar (ISO weeks, Monday first).
#include <date/date.h>
#include <date/tz.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/http.hpp"

namespace dojova::attendance {

// One recorded mark: when the class started, how long it lasted, the status.
struct Mark {
  std::int64_t start = 0, minutes = 0;
  std::string status;
  bool counts() const { return status == "attended" || status == "late"; }
};

// `period` "total", "month" (this local month) or "year" (this local year) at `now`.
json::object period_statistics(const std::vector<Mark>& marks, const std::string& period,
                               const date::time_zone& zone, std::int64_t now);

// The requested span of a series, in local days [first, last).
struct Span {
  date::local_days first, last;
};
// "year" {year}, "month" {year, month} (weekly only), "custom" {startDate, endDate}; nullopt
// when the parameters do not describe one (or describe more than ten years).
std::optional<Span> series_span(const Request& req, bool weekly, const date::time_zone& zone,
                                std::int64_t now);

json::object weekly_series(const std::vector<Mark>& marks, std::int64_t user,
                           const std::string& period, Span span, const date::time_zone& zone);
json::object monthly_series(const std::vector<Mark>& marks, std::int64_t user,
                            const std::string& period, Span span, const date::time_zone& zone);

double round1(double v);

}  // namespace dojova::attendance
