// The service's recurrence engine on the UI benchmark's work: 100 weekly rules on 3 weekdays each
// over the year 2025 (about 11,700 classes). Baseline in the same run: the same rules in UTC, where
// no daylight-saving change has to be looked up.
#include <benchmark/benchmark.h>

#include "classes/recurrence.hpp"

using namespace dojova::classes;
using namespace std::chrono;

namespace {

// The hours, minutes and seconds are added to the local day before the zone is applied, so a time
// of day means the wall clock of that zone.
Instant at(const date::time_zone& zone, date::local_days day, hours h = hours{0},
           minutes m = minutes{0}, seconds s = seconds{0}) {
  return to_instant(day + h + m + s, zone);
}

std::vector<RecurrenceRule> weekly_rules(const date::time_zone& zone) {
  std::vector<RecurrenceRule> rules;
  const date::local_days first = date::local_days{date::year{2025} / 1 / 6};
  for (int i = 0; i < 100; ++i) {
    RecurrenceRule rule;
    rule.frequency = Frequency::weekly;
    // Starts spread over 26 weeks from Monday 6 January: i = 30 gives 7 * 4 + 2 = 30 days, so 5
    // February, at 06:30.
    rule.start_date = at(zone, first + date::days{7 * (i % 26) + i % 7}, hours{6 + i % 15},
                         minutes{(i % 4) * 15});
    // The offsets 0, 2 and 4 stay distinct modulo 7, so three different bits are set: i = 5 sets
    // bits 5, 0 and 2.
    rule.by_day =
        static_cast<WeekdayMask>((1u << (i % 7)) | (1u << ((i + 2) % 7)) | (1u << ((i + 4) % 7)));
    rule.duration_min = 60 + (i % 3) * 30;
    rules.push_back(rule);
  }
  return rules;
}

void expand_year(benchmark::State& state, const char* zone_name) {
  const auto* zone = find_time_zone(zone_name);
  if (!zone) {
    state.SkipWithError("time zone not found");
    return;
  }
  const auto rules = weekly_rules(*zone);
  const Instant from = at(*zone, date::local_days{date::year{2025} / 1 / 1});
  const Instant to =
      at(*zone, date::local_days{date::year{2025} / 12 / 31}, hours{23}, minutes{59}, seconds{59});
  std::size_t total = 0;
  for (auto _ : state) {
    // Reset on each pass, so that total ends as the count of one pass; the items processed
    // multiply it by the iterations.
    total = 0;
    for (const auto& rule : rules) {
      auto occurrences = expand_recurrence_rule(rule, *zone, from, to);
      total += occurrences.size();
      // Keeps the compiler from dropping an expansion whose contents are never read.
      benchmark::DoNotOptimize(occurrences.data());
    }
  }
  state.counters["occurrences"] = static_cast<double>(total);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

}  // namespace

BENCHMARK_CAPTURE(expand_year, paris, "Europe/Paris")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(expand_year, new_york, "America/New_York")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(expand_year, utc_baseline, "UTC")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
