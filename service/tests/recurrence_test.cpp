// The recurrence engine against the case table the UI's engine runs too, plus rule validation.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "classes/recurrence.hpp"

using namespace dojova::classes;
namespace json = boost::json;

namespace {

// The case stays as raw JSON and is read by the test body; only the name is pulled out, for
// printing and for the test's name.
struct ExpansionCase {
  std::string name;
  json::object data;
};

// Test names carry the case; print the case by its name too, not as bytes.
void PrintTo(const ExpansionCase& c, std::ostream* os) {
  *os << c.name;
}

// Reads "2025-01-06T18:00:00" as a wall-clock time without a zone. Fields missing at the end stay
// 0, so a bare date means midnight. sscanf needs a terminated string, which a string_view does not
// promise, hence the copy.
LocalTime parse_local(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(std::string(text).c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  return date::local_days{date::year{y} / mo / d} + std::chrono::hours{h} +
         std::chrono::minutes{mi} + std::chrono::seconds{s};
}

std::string format_local(LocalTime t) {
  return date::format("%FT%T", t);
}
// The Z is plain text in the format; the value is already in UTC, so nothing is converted.
std::string format_utc(Instant t) {
  return date::format("%FT%TZ", t);
}

// Runs while the tests are being registered, before any test body, since each case becomes a test
// of its own. If the file cannot be read the text stays empty and json::parse throws.
std::vector<ExpansionCase> load_cases() {
  std::ifstream in(DOJOVA_TEST_FIXTURES "/recurrence_cases.json");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<ExpansionCase> cases;
  const json::value table = json::parse(text.str());
  for (const auto& c : table.at("cases").as_array()) {
    cases.push_back({std::string(c.at("name").as_string()), c.as_object()});
  }
  return cases;
}

// Takes the pointer if_contains() returns, where null means that the member is absent. An absent
// list counts as empty, so a case may leave out by_day or expected.
std::vector<std::string> texts(const json::value* list) {
  std::vector<std::string> out;
  if (list) {
    for (const auto& v : list->as_array()) out.emplace_back(v.as_string());
  }
  return out;
}

class SharedTable : public testing::TestWithParam<ExpansionCase> {};

// Follows the path a rule takes in use: local times are turned into instants, the rule is
// validated, and only an accepted rule is expanded over the window.
TEST_P(SharedTable, ExpandsToTheExpectedClasses) {
  const auto& c = GetParam().data;
  const auto* zone = find_time_zone(c.at("timeZone").as_string());
  ASSERT_NE(zone, nullptr);
  const auto& r = c.at("rule").as_object();

  RecurrenceRuleInput input;
  input.frequency = r.at("frequency").as_string();
  input.interval = r.at("interval").as_int64();
  // The table holds wall-clock times, and the zone decides which instant each one is. In
  // Europe/Paris 18:00 is 17:00Z in winter and 16:00Z in summer.
  input.start_date = to_instant(parse_local(r.at("start").as_string()), *zone);
  input.by_day = texts(r.if_contains("by_day"));
  // until and count are set only if the case has them, because an unset limit is not the same as a
  // limit of zero.
  if (auto* until = r.if_contains("until")) {
    input.until = to_instant(parse_local(until->as_string()), *zone);
  }
  if (auto* count = r.if_contains("count")) input.count = count->as_int64();
  // The table says nothing about length, so a fixed 90 minutes is used and checked on each
  // occurrence below.
  input.duration_min = 90;

  const auto& window = c.at("window").as_object();
  const Instant window_start = to_instant(parse_local(window.at("start").as_string()), *zone);
  const Instant window_end = to_instant(parse_local(window.at("end").as_string()), *zone);

  // Stays empty when the rule is refused, so the comparison below then demands an empty expected
  // list.
  std::vector<Occurrence> occurrences;
  auto checked = validate_recurrence_rule(input);
  if (checked.rule) {
    occurrences = expand_recurrence_rule(*checked.rule, *zone, window_start, window_end);
  } else {
    // A rule the service refuses is one the UI expands to nothing.
    ASSERT_FALSE(checked.issues.empty());
  }

  std::vector<std::string> local, utc;
  for (const auto& o : occurrences) {
    local.push_back(format_local(o.local_start));
    utc.push_back(format_utc(o.start));
    // The difference is elapsed time between two instants, so it must be 90 minutes even for a
    // class that spans a clock change.
    EXPECT_EQ(o.end - o.start, std::chrono::minutes{90});
    // The first ten characters are the YYYY-MM-DD part. The date must be the local day, which near
    // midnight can differ from the UTC day.
    EXPECT_EQ(date::format("%F", o.date), format_local(o.local_start).substr(0, 10));
  }
  EXPECT_EQ(local, texts(c.if_contains("expected")));
  // Only some cases need to carry UTC times; they catch a wrong offset that the local times alone
  // would hide.
  if (c.contains("expectedUtc")) {
    EXPECT_EQ(utc, texts(c.if_contains("expectedUtc")));
  }
}

INSTANTIATE_TEST_SUITE_P(Recurrence, SharedTable, testing::ValuesIn(load_cases()),
                         [](const testing::TestParamInfo<ExpansionCase>& info) {
                           // GoogleTest wants unique names made of letters, digits and
                           // underscores. The index makes them unique and other characters are
                           // replaced: a third case called "weekly, MO+TH" becomes
                           // "2_weekly__MO_TH".
                           std::string name = std::to_string(info.index) + "_";
                           for (char ch : info.param.name) {
                             // The cast matters for names with accents: isalnum is undefined for
                             // the negative values a plain char can hold.
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

// Takes the written time as UTC by reusing its count since the epoch, with no zone involved.
Instant utc(std::string_view text) {
  return Instant{parse_local(text).time_since_epoch()};
}

TEST(Recurrence, ValidationRefusesWhatCannotBeARuleWithOneCodePerField) {
  RecurrenceRuleInput good;
  good.frequency = "weekly";
  good.interval = 1;
  good.start_date = utc("2025-01-06T18:00:00");
  good.by_day = {"MO", "TH"};

  // Each row makes one change to the valid rule. An empty issue list means that the changed rule
  // must be accepted.
  struct Row {
    const char* what;
    std::function<void(RecurrenceRuleInput&)> change;
    std::vector<RuleIssue> issues;
  };
  // Several rows mark a boundary: interval 0 passes but -1 does not, and until may equal the start
  // but not precede it. A count that is too high is no fault. When until and count are both given,
  // only count is reported. The last row also fixes the order of the issues, frequency, by_day,
  // interval, as the lists are compared in order.
  const std::vector<Row> rows = {
      {"valid", [](auto&) {}, {}},
      {"unknown frequency",
       [](auto& r) { r.frequency = "hourly"; },
       {{"frequency", "unknown_frequency"}}},
      {"empty frequency", [](auto& r) { r.frequency = ""; }, {{"frequency", "unknown_frequency"}}},
      {"weekday outside MO-SU",
       [](auto& r) {
         r.by_day = {"MO", "XX"};
       },
       {{"by_day", "invalid_weekday"}}},
      {"lower-case weekday", [](auto& r) { r.by_day = {"mo"}; }, {{"by_day", "invalid_weekday"}}},
      {"negative interval", [](auto& r) { r.interval = -1; }, {{"interval", "negative_interval"}}},
      {"interval 0 is kept and schedules nothing", [](auto& r) { r.interval = 0; }, {}},
      {"until before start",
       [](auto& r) { r.until = utc("2025-01-05T18:00:00"); },
       {{"until", "until_before_start"}}},
      {"until equal to start", [](auto& r) { r.until = r.start_date; }, {}},
      {"until and count",
       [](auto& r) {
         r.until = utc("2025-02-01T00:00:00");
         r.count = 3;
       },
       {{"count", "until_and_count"}}},
      {"count above the cap", [](auto& r) { r.count = 50000; }, {}},
      {"several faults at once",
       [](auto& r) {
         r.frequency = "sometimes";
         r.interval = -2;
         r.by_day = {"Monday"};
       },
       {{"frequency", "unknown_frequency"},
        {"by_day", "invalid_weekday"},
        {"interval", "negative_interval"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh copy for each row, so one row's change cannot leak into the next.
    auto input = good;
    row.change(input);
    const auto result = validate_recurrence_rule(input);
    EXPECT_EQ(result.issues, row.issues);
    // The result holds either a rule or issues, never both and never neither.
    EXPECT_EQ(result.rule.has_value(), row.issues.empty());
  }
}

// Too large a count is lowered to the cap instead of refused, and a duration left unset gets the
// default. The weekdays SU, MO, TH, MO come back as MO, TH, SU: the repeat is dropped and the
// order is that of the week.
TEST(Recurrence, ValidationCapsTheCountAndKeepsTheWeekdaysMondayFirst) {
  RecurrenceRuleInput input;
  input.frequency = "weekly";
  input.start_date = utc("2025-01-06T18:00:00");
  input.by_day = {"SU", "MO", "TH", "MO"};
  input.count = 25000;
  const auto result = validate_recurrence_rule(input);
  ASSERT_TRUE(result.rule);
  EXPECT_EQ(result.rule->count, kMaxOccurrenceCount);
  EXPECT_EQ(result.rule->duration_min, kDefaultOccurrenceMinutes);
  EXPECT_EQ(weekday_codes(result.rule->by_day), (std::vector<std::string>{"MO", "TH", "SU"}));
}

TEST(Recurrence, UnknownTimeZoneIsNoZone) {
  // An unknown or empty name gives a null pointer and does not throw, so callers have to check it
  // before using the zone.
  EXPECT_EQ(find_time_zone("Europe/Atlantis"), nullptr);
  EXPECT_EQ(find_time_zone(""), nullptr);
  EXPECT_NE(find_time_zone("Europe/Paris"), nullptr);
}

// Steps of 7 months from January 2025 reach October 9999 after exactly 13671 steps (95697 months).
// The next step would fall in May 10000, past the last year the engine expands to, so the series
// stops there although the window runs to the year 30000. The start, 10:00Z, is 05:00 in New York,
// so the local day is still the 31st.
TEST(Recurrence, AWindowReachingPastTheCalendarEndsWithTheCalendar) {
  RecurrenceRule rule;
  rule.frequency = Frequency::monthly;
  rule.interval = 7;
  rule.start_date = utc("2025-01-31T10:00:00");
  const auto* zone = find_time_zone("America/New_York");
  ASSERT_NE(zone, nullptr);
  const auto far = Instant{date::sys_days{date::year{30000} / 1 / 1}};
  const auto occurrences = expand_recurrence_rule(rule, *zone, utc("9990-01-01T00:00:00"), far);
  ASSERT_FALSE(occurrences.empty());
  EXPECT_EQ(date::format("%F", occurrences.back().date), "9999-10-31");
  // A start that already lies beyond the calendar must give nothing at all, even with a window at
  // that very moment.
  rule.start_date = far;
  EXPECT_TRUE(expand_recurrence_rule(rule, *zone, far, far).empty());
}

// The second call uses the same dates in the right order to show that the rule itself does yield
// classes: one a day from 1 to 31 January makes 31, and the one on 1 February at 10:00Z falls
// after the window's end at midnight.
TEST(Recurrence, AWindowEndingBeforeItStartsHoldsNothing) {
  RecurrenceRule rule;
  rule.frequency = Frequency::daily;
  rule.start_date = utc("2025-01-01T10:00:00");
  const auto* zone = find_time_zone("Europe/Paris");
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(
      expand_recurrence_rule(rule, *zone, utc("2025-02-01T00:00:00"), utc("2025-01-01T00:00:00"))
          .empty());
  EXPECT_EQ(
      expand_recurrence_rule(rule, *zone, utc("2025-01-01T00:00:00"), utc("2025-02-01T00:00:00"))
          .size(),
      31u);
}

}  // namespace
