#pragma once
// The stored records of the classes family — recurrence rules and classes — each with its
// columns, its read by column name and the one JSON form every route answers.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "classes/recurrence.hpp"
#include "server/http.hpp"
#include "storage/query.hpp"

namespace dojova::classes {

// A stored recurrence rule.
struct Rule {
  static const char* const kColumns;  // for "SELECT <kColumns> FROM recurrence_rules"

  std::int64_t id = 0, academy_id = 0, interval = 1, start_date = 0, duration_min = 90;
  std::int64_t created_at = 0, updated_at = 0;
  std::string title, frequency = "weekly", difficulty = "all_levels";
  std::optional<std::string> description;
  std::vector<std::string> by_day;  // "MO" … "SU", Monday first
  std::optional<std::int64_t> until, count, max_capacity, professor_id, address_id, sport_id;
  bool need_subscription = false;
  std::vector<std::string> required_materials;

  static Rule read(const storage::Query& q);
  // The rule as the expansion engine takes it; nullopt when it would not pass validation.
  std::optional<RecurrenceRule> engine() const;
  // The `RecurrenceRule` record, with its professor, assistants, place and sport.
  json::object to_json(soci::session& s) const;
};

// A stored class.
struct ClassRecord {
  static const char* const kColumns;  // for "SELECT <kColumns> FROM classes"

  std::int64_t id = 0, academy_id = 0, original_date = 0, duration_min = 90;
  std::int64_t created_at = 0, updated_at = 0;
  std::optional<std::int64_t> recurrence_rule_id, actual_date, max_capacity, professor_id,
      address_id, sport_id;
  std::optional<std::string> local_date, description, cancel_reason;
  std::string title, status = "normal", difficulty = "all_levels";
  bool need_subscription = false;
  std::vector<std::string> required_materials;

  static ClassRecord read(const storage::Query& q);
  // Where the class takes place in time: the date it was moved to, else the scheduled one.
  std::int64_t start() const { return actual_date.value_or(original_date); }
};

// Who reads a class record: `teaching` callers (the academy's owners and professors, the class's
// professor and assistants, administrators) see the teaching-team notes and the students'
// contact details and condition; nobody else does.
struct Viewer {
  std::int64_t user_id = 0;
  bool teaching = false;
};

// Whether the caller belongs to the class's teaching team or runs its academy.
bool teaching_viewer(soci::session& s, const ClassRecord& c, const Caller& caller);
Viewer viewer_of(soci::session& s, const ClassRecord& c, const Caller& caller);

// The `Class` record as `viewer` may read it.
json::object class_json(soci::session& s, const ClassRecord& c, const Viewer& viewer);

std::optional<Rule> find_rule(soci::session& s, std::int64_t academy_id, std::int64_t id);
std::optional<ClassRecord> find_class(soci::session& s, std::int64_t id);

// Places (validated, not canceled) taken in the class.
std::int64_t participants(soci::session& s, std::int64_t class_id);

// "2026-12-16T18:30:00.000Z" and the other ISO forms the client sends, as unix seconds; a bare
// date is midnight UTC. nullopt when it is not such a text.
std::optional<std::int64_t> parse_instant(const std::string& text);
// "yyyy-mm-dd" alone.
std::optional<date::year_month_day> parse_day(const std::string& text);
std::string day_text(date::year_month_day d);

// A JSON list of texts as stored (an unreadable one is empty).
std::vector<std::string> text_list(const std::string& stored);
std::string text_list_json(const std::vector<std::string>& list);

}  // namespace dojova::classes
