/*
 * Turns stored recurrence rules and classes into records, and those records into the JSON that
 * clients receive. A lookup selects the column list of its type and hands the row to that type's
 * read function; the JSON builders then run further queries on the same session for the professor,
 * assistants, address and sport. For a class, the viewer is worked out first, because it decides
 * whether emails and notes are included. The text helpers at the end convert between written dates
 * and whole seconds since 1970 in UTC. No state is kept between calls; the caller supplies the
 * session.
 */
#include "classes/records.hpp"

#include <cstdio>

#include "addresses/addresses.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::classes {

namespace {

// An absent value becomes an explicit JSON null, so the key stays in the object and clients see
// the same shape for every record.
json::value or_null(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}
json::value or_null(const std::optional<std::int64_t>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}
json::value instant_or_null(const std::optional<std::int64_t>& v) {
  return v ? json::value(iso8601(*v)) : json::value(nullptr);
}

json::array texts_json(const std::vector<std::string>& list) {
  json::array out;
  for (const auto& t : list) out.emplace_back(t);
  return out;
}

// Splits a comma-separated list and skips empty pieces, so "MO,,WE" gives MO and WE, and an empty
// text gives an empty list. Blanks are not trimmed: "MO, WE" would yield " WE" with its space.
std::vector<std::string> split_days(const std::string& stored) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < stored.size()) {
    auto comma = stored.find(',', at);
    // The last piece has no comma behind it, so the end of the text stands in for one. Without
    // this, npos + 1 would wrap to 0 and the loop would start over forever.
    if (comma == std::string::npos) comma = stored.size();
    if (comma > at) out.push_back(stored.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

// The professor form of a user (`professor` of rules and classes).
json::value professor_json(soci::session& s, const std::optional<std::int64_t>& id) {
  // No id and an id without a user row both end as null, so a reader of the result can't tell the
  // two apart.
  if (!id) return nullptr;
  storage::Query q(s,
                   "SELECT id, first_name, last_name, profile_picture_url, belt_color FROM users "
                   "WHERE id = :u");
  q.bind("u", *id);
  if (!q.next()) return nullptr;
  const std::string first = q.str("first_name"), last = q.str("last_name");
  // The full name leaves out the joining space when the last name is empty: "Ana" and "" give
  // "Ana", not "Ana ".
  return json::object{{"id", q.i64("id")},
                      {"firstName", first},
                      {"lastName", last},
                      {"name", last.empty() ? first : first + " " + last},
                      {"profilePictureUrl", or_null(q.opt_str("profile_picture_url"))},
                      {"beltColor", or_null(q.opt_str("belt_color"))}};
}

// `AssistantProfessor` records of a rule's or a class's assistants table.
json::array assistants_json(soci::session& s, const char* table, const char* key, std::int64_t id) {
  json::array out;
  // SQL can bind values but not identifiers, so the table and key column are spliced into the
  // text. Pass fixed names from the code, as both callers do; the id goes through a bind. Ordering
  // by id last keeps people with equal names in a stable order.
  storage::Query q(s, std::string("SELECT u.id, u.first_name, u.last_name, u.profile_picture_url, "
                                  "u.belt_color FROM ") +
                          table + " t JOIN users u ON u.id = t.user_id WHERE t." + key +
                          " = :id ORDER BY u.first_name, u.last_name, u.id");
  q.bind("id", id);
  while (q.next()) {
    out.push_back(json::object{{"userId", q.i64("id")},
                               {"id", q.i64("id")},
                               {"firstName", q.str("first_name")},
                               {"lastName", q.str("last_name")},
                               {"profilePictureUrl", or_null(q.opt_str("profile_picture_url"))},
                               {"beltColor", or_null(q.opt_str("belt_color"))}});
  }
  return out;
}

json::value address_json(soci::session& s, const std::optional<std::int64_t>& id) {
  if (!id) return nullptr;
  // The column list comes from the address type itself, so the query and the read call below stay
  // in step when that type changes.
  storage::Query q(s, std::string("SELECT ") + addresses::Address::kColumns +
                          " FROM academy_addresses WHERE id = :id");
  q.bind("id", *id);
  if (!q.next()) return nullptr;
  return addresses::Address::read(q).to_json();
}

json::value sport_json(soci::session& s, const std::optional<std::int64_t>& id) {
  if (!id) return nullptr;
  storage::Query q(s, "SELECT id, slug, name_fr, name_en FROM sports WHERE id = :id");
  q.bind("id", *id);
  if (!q.next()) return nullptr;
  return json::object{{"id", q.i64("id")}, {"name", q.str("name_en")}, {"slug", q.str("slug")}};
}

}  // namespace

// Reads a JSON array of strings leniently: malformed text or a non-array gives an empty list, and
// elements that are not strings are dropped. For example, ["gi", 3, "belt"] gives gi and belt. One
// bad stored value therefore does not stop the whole record from being read.
std::vector<std::string> text_list(const std::string& stored) {
  std::vector<std::string> out;
  // With an error code passed in, the parser reports malformed input through it instead of
  // throwing. An empty text counts as malformed too.
  boost::system::error_code ec;
  auto v = json::parse(stored, ec);
  if (ec || !v.is_array()) return out;
  for (const auto& e : v.as_array())
    if (e.is_string()) out.emplace_back(e.as_string());
  return out;
}

// The writing side of text_list; an empty list is written as [] and reads back as empty.
std::string text_list_json(const std::vector<std::string>& list) {
  return json::serialize(texts_json(list));
}

// Rule::read fetches columns by these names, so a new field has to be added in both places. The
// order in the list is free.
const char* const Rule::kColumns =
    "id, academy_id, title, description, frequency, repeat_interval, start_date, by_day, "
    "until_date, occurrence_count, duration_min, max_capacity, professor_id, address_id, sport_id, "
    "difficulty, need_subscription, required_materials, created_at, updated_at";

// The query must already stand on a row, meaning next() has returned true. Columns read through
// the opt_ calls may be null in the table; the others are expected to hold a value.
Rule Rule::read(const storage::Query& q) {
  Rule r;
  r.id = q.i64("id");
  r.academy_id = q.i64("academy_id");
  r.title = q.str("title");
  r.description = q.opt_str("description");
  r.frequency = q.str("frequency");
  r.interval = q.i64("repeat_interval");
  r.start_date = q.i64("start_date");
  // Days are stored as comma-separated text, while the materials further down are stored as a JSON
  // array, so the two need different parsers.
  r.by_day = split_days(q.str("by_day"));
  r.until = q.opt_i64("until_date");
  r.count = q.opt_i64("occurrence_count");
  r.duration_min = q.i64("duration_min");
  r.max_capacity = q.opt_i64("max_capacity");
  r.professor_id = q.opt_i64("professor_id");
  r.address_id = q.opt_i64("address_id");
  r.sport_id = q.opt_i64("sport_id");
  r.difficulty = q.str("difficulty");
  r.need_subscription = q.i64("need_subscription") != 0;
  r.required_materials = text_list(q.str("required_materials"));
  r.created_at = q.i64("created_at");
  r.updated_at = q.i64("updated_at");
  return r;
}

// Copies the stored fields into the engine's input form and validates them again on every call.
// The result can be empty when validation yields no rule, so check it before use even for a rule
// that came from the database.
std::optional<RecurrenceRule> Rule::engine() const {
  RecurrenceRuleInput in;
  in.frequency = frequency;
  in.interval = interval;
  in.start_date = Instant{std::chrono::seconds{start_date}};
  in.by_day = by_day;
  if (until) in.until = Instant{std::chrono::seconds{*until}};
  in.count = count;
  in.duration_min = duration_min;
  return validate_recurrence_rule(in).rule;
}

// Needs a live session, because the professor, assistants, address and sport are each looked up
// here. A null id skips its lookup, but the assistants query runs for every rule, which adds up
// when a long list is converted.
json::object Rule::to_json(soci::session& s) const {
  return json::object{
      {"id", id},
      {"academy_id", academy_id},
      {"title", title},
      {"description", or_null(description)},
      {"frequency", frequency},
      {"interval", interval},
      {"start_date", iso8601(start_date)},
      {"by_day", texts_json(by_day)},
      {"duration_min", duration_min},
      {"until", instant_or_null(until)},
      {"count", or_null(count)},
      {"max_capacity", or_null(max_capacity)},
      {"professor_id", or_null(professor_id)},
      {"professor", professor_json(s, professor_id)},
      {"assistants", assistants_json(s, "recurrence_rule_assistants", "rule_id", id)},
      {"address_id", or_null(address_id)},
      {"address", address_json(s, address_id)},
      {"required_materials", texts_json(required_materials)},
      {"difficulty", difficulty},
      {"need_subscription", need_subscription},
      {"sport_id", or_null(sport_id)},
      {"sport", sport_json(s, sport_id)},
      {"created_at", iso8601(created_at)},
      {"updated_at", iso8601(updated_at)},
  };
}

// Paired by name with ClassRecord::read in the same way as the rule's list: a column missing here
// can't be read there.
const char* const ClassRecord::kColumns =
    "id, academy_id, recurrence_rule_id, local_date, title, description, original_date, "
    "actual_date, status, cancel_reason, duration_min, max_capacity, professor_id, address_id, "
    "sport_id, difficulty, need_subscription, required_materials, created_at, updated_at";

ClassRecord ClassRecord::read(const storage::Query& q) {
  ClassRecord c;
  c.id = q.i64("id");
  c.academy_id = q.i64("academy_id");
  c.recurrence_rule_id = q.opt_i64("recurrence_rule_id");
  c.local_date = q.opt_str("local_date");
  c.title = q.str("title");
  c.description = q.opt_str("description");
  c.original_date = q.i64("original_date");
  c.actual_date = q.opt_i64("actual_date");
  c.status = q.str("status");
  c.cancel_reason = q.opt_str("cancel_reason");
  c.duration_min = q.i64("duration_min");
  c.max_capacity = q.opt_i64("max_capacity");
  c.professor_id = q.opt_i64("professor_id");
  c.address_id = q.opt_i64("address_id");
  c.sport_id = q.opt_i64("sport_id");
  c.difficulty = q.str("difficulty");
  c.need_subscription = q.i64("need_subscription") != 0;
  c.required_materials = text_list(q.str("required_materials"));
  c.created_at = q.i64("created_at");
  c.updated_at = q.i64("updated_at");
  return c;
}

// Any one of four grounds is enough: being an admin, being on the academy's teaching team, being
// the class's professor, or being one of its assistants. The admin flag is tested first, which
// spares an admin the queries, and the assistants table is asked last.
bool teaching_viewer(soci::session& s, const ClassRecord& c, const Caller& caller) {
  if (caller.is_admin || tenancy::is_teaching_team(s, c.academy_id, caller)) return true;
  if (c.professor_id && *c.professor_id == caller.user_id) return true;
  storage::Query q(s, "SELECT 1 AS one FROM class_assistants WHERE class_id = :c AND user_id = :u");
  q.bind("c", c.id).bind("u", caller.user_id);
  // The existence of a row is the answer; its value is never read.
  return q.next();
}

// Settles the teaching question once, so class_json can test a flag instead of querying again for
// every student.
Viewer viewer_of(soci::session& s, const ClassRecord& c, const Caller& caller) {
  return Viewer{caller.user_id, teaching_viewer(s, c, caller)};
}

// Everyone not canceled counts, including members marked absent or excused. class_json applies the
// same test while it walks the students, so a change to the rule belongs in both.
std::int64_t participants(soci::session& s, std::int64_t class_id) {
  storage::Query q(s,
                   "SELECT COUNT(*) AS n FROM class_enrolments WHERE class_id = :c AND status <> "
                   "'canceled'");
  q.bind("c", class_id);
  return q.next() ? q.i64("n") : 0;
}

json::object class_json(soci::session& s, const ClassRecord& c, const Viewer& viewer) {
  // The end time is derived, not stored: minutes become seconds, so a 90-minute class ends 5400
  // seconds after its start.
  json::object o{
      {"id", c.id},
      {"academy_id", c.academy_id},
      {"title", c.title},
      {"description", or_null(c.description)},
      {"recurrence_rule_id", or_null(c.recurrence_rule_id)},
      {"original_date", iso8601(c.original_date)},
      {"actual_date", instant_or_null(c.actual_date)},
      {"start_time", iso8601(c.start())},
      {"end_time", iso8601(c.start() + c.duration_min * 60)},
      {"duration_min", c.duration_min},
      {"status", c.status},
      {"cancel_reason", or_null(c.cancel_reason)},
      {"max_capacity", or_null(c.max_capacity)},
      {"need_subscription", c.need_subscription},
      {"address_id", or_null(c.address_id)},
      {"address", address_json(s, c.address_id)},
      {"required_materials", texts_json(c.required_materials)},
      {"difficulty", c.difficulty},
      {"sport_id", or_null(c.sport_id)},
      {"sport", sport_json(s, c.sport_id)},
      {"created_at", iso8601(c.created_at)},
      {"updated_at", iso8601(c.updated_at)},
  };
  auto professor = professor_json(s, c.professor_id);
  o["professor_id"] = or_null(c.professor_id);
  // Without a professor this is an empty list, not a list holding null. The value is copied here
  // and moved on the next line; in the opposite order the list would receive an emptied value.
  o["professors"] = professor.is_null() ? json::array{} : json::array{professor};
  o["professor"] = std::move(professor);
  o["assistants"] = assistants_json(s, "class_assistants", "class_id", c.id);

  json::array students, rows;
  std::int64_t count = 0;
  bool enrolled = false;
  // Stays null for a viewer who has no enrolment. A viewer who canceled gets "canceled" here
  // together with is_enrolled false, which lets a client tell the two cases apart.
  json::value own_status = nullptr;
  storage::Query q(s,
                   "SELECT e.id AS enrolment_id, e.status, u.id, u.first_name, u.last_name, "
                   "u.email, u.profile_picture_url, u.belt_color FROM class_enrolments e JOIN "
                   "users u ON u.id = e.user_id WHERE e.class_id = :c ORDER BY u.first_name, "
                   "u.last_name, u.id");
  q.bind("c", c.id);
  // One pass fills the students, the attendance rows, the count and the viewer's own status. With
  // three enrolments marked attended, absent and canceled, it yields two students, two attendance
  // rows and a count of 2.
  while (q.next()) {
    const std::string status = q.str("status");
    const std::int64_t user = q.i64("id");
    if (user == viewer.user_id) {
      own_status = json::value(status);
      enrolled = status != "canceled";
    }
    if (status != "canceled") ++count;
    // Must stay intact until the end of the pass: the attendance row copies the names out of it
    // before it is moved into the student list.
    json::object st{{"id", user},
                    {"first_name", q.str("first_name")},
                    {"last_name", q.str("last_name")},
                    {"profilePictureUrl", or_null(q.opt_str("profile_picture_url"))},
                    {"belt_color", or_null(q.opt_str("belt_color"))},
                    {"enrollment_status", status}};
    // Contact details and physical condition stay within the teaching team.
    if (viewer.teaching) {
      st["email"] = q.str("email");
      st["condition"] = nullptr;
    }
    // Attendance: one row per member with a recorded mark, so the sheet can pre-fill.
    if (status == "attended" || status == "late" || status == "absent" || status == "excused")
      rows.push_back(json::object{{"id", q.i64("enrolment_id")},
                                  {"class_id", c.id},
                                  {"user_id", user},
                                  {"student", json::object{{"id", user},
                                                           {"first_name", st["first_name"]},
                                                           {"last_name", st["last_name"]}}},
                                  {"status", status}});
    // Who left is no student of the class any more; his enrolment keeps his history.
    if (status != "canceled") students.push_back(std::move(st));
  }
  o["students"] = std::move(students);
  o["student_classes"] = std::move(rows);
  o["participants_count"] = count;
  o["is_enrolled"] = enrolled;
  o["enrollment_status"] = std::move(own_status);

  // For other viewers the notes key is left out altogether, not sent as an empty list.
  if (viewer.teaching) {
    json::array notes;
    storage::Query n(s,
                     "SELECT id, notes, created_by, updated_by, created_at, updated_at FROM "
                     "class_notes WHERE class_id = :c ORDER BY id");
    n.bind("c", c.id);
    while (n.next()) {
      notes.push_back(json::object{{"id", n.i64("id")},
                                   {"notes", n.str("notes")},
                                   {"createdById", or_null(n.opt_i64("created_by"))},
                                   {"updatedById", or_null(n.opt_i64("updated_by"))},
                                   {"created_at", iso8601(n.i64("created_at"))},
                                   {"updated_at", iso8601(n.i64("updated_at"))}});
    }
    // Who wrote each note, read once the notes' own statement is done.
    for (auto& note : notes) {
      auto& fields = note.as_object();
      const auto& by = fields.at("createdById");
      // by refers into the same object that gains a key here, and an insertion may move the
      // object's storage. The right side of an assignment is evaluated first, so by is no longer
      // read once author is added.
      fields["author"] = by.is_int64() ? professor_json(s, by.as_int64()) : json::value(nullptr);
    }
    o["notes"] = std::move(notes);
  }
  return o;
}

// The academy is part of the condition, so a rule that belongs to another academy looks the same
// as one that does not exist.
std::optional<Rule> find_rule(soci::session& s, std::int64_t academy_id, std::int64_t id) {
  storage::Query q(s, std::string("SELECT ") + Rule::kColumns +
                          " FROM recurrence_rules WHERE id = :id AND academy_id = :a");
  q.bind("id", id).bind("a", academy_id);
  if (!q.next()) return std::nullopt;
  return Rule::read(q);
}

// Searches by id alone, unlike find_rule; the academy has to be taken from the returned record.
std::optional<ClassRecord> find_class(soci::session& s, std::int64_t id) {
  storage::Query q(s,
                   std::string("SELECT ") + ClassRecord::kColumns + " FROM classes WHERE id = :id");
  q.bind("id", id);
  if (!q.next()) return std::nullopt;
  return ClassRecord::read(q);
}

// Accepts exactly YYYY-MM-DD. The calendar check at the end refuses days that do not exist:
// 2023-02-29 gives nothing, 2024-02-29 is accepted.
std::optional<date::year_month_day> parse_day(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Checks every position except the two dashes. This has to come before std::stoi, which throws
  // on text without digits and would also accept a sign or a leading blank.
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const date::year_month_day d{date::year{std::stoi(text.substr(0, 4))},
                               date::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
                               date::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
  if (!d.ok()) return std::nullopt;
  return d;
}

// Writes month and day with leading zeros, so for four-digit years parse_day reads the result back
// to the same day.
std::string day_text(date::year_month_day d) {
  return date::format("%F", date::sys_days{d});
}

// Accepts a date alone, meaning midnight UTC, or a date with hours and minutes, optionally
// followed by seconds, a fraction and an offset. Any leftover or malformed part refuses the whole
// text. A text shorter than ten characters already fails in parse_day, so the eleventh is looked
// at only when it exists.
std::optional<std::int64_t> parse_instant(const std::string& text) {
  auto day = parse_day(text.substr(0, 10));
  if (!day) return std::nullopt;
  std::int64_t seconds = date::sys_days{*day}.time_since_epoch().count() * 86400;
  if (text.size() == 10) return seconds;
  if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
  std::size_t at = 11;
  // Reads exactly two digits at the current position, moves past them and refuses a value above
  // max. The position is shared with the code below, so the calls must follow the order of the
  // text.
  auto two = [&](int max) -> std::optional<int> {
    if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
        text[at + 1] > '9')
      return std::nullopt;
    int v = (text[at] - '0') * 10 + (text[at + 1] - '0');
    at += 2;
    if (v > max) return std::nullopt;
    return v;
  };
  auto h = two(23);
  // The length is tested before the character is read, and the colon is consumed in the same step.
  // Hours without minutes, such as "T18", are refused.
  if (!h || at >= text.size() || text[at++] != ':') return std::nullopt;
  auto m = two(59);
  if (!m) return std::nullopt;
  int sec = 0;
  if (at < text.size() && text[at] == ':') {
    ++at;
    // Allows 60 for a leap second; the sum below then lands on the first second of the next
    // minute.
    auto sv = two(60);
    if (!sv) return std::nullopt;
    sec = *sv;
    if (at < text.size() && text[at] == '.') {
      // The fraction must have one to nine digits and is dropped, not rounded: 10.999 seconds
      // count as 10.
      ++at;
      std::size_t digits = 0;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++digits;
      if (digits == 0 || digits > 9) return std::nullopt;
    }
  }
  seconds += *h * 3600 + *m * 60 + sec;
  if (at == text.size()) return seconds;  // no offset: UTC
  if (text[at] == 'Z' && at + 1 == text.size()) return seconds;
  if (text[at] != '+' && text[at] != '-') return std::nullopt;
  const int sign = text[at++] == '+' ? 1 : -1;
  auto oh = two(23);
  if (!oh) return std::nullopt;
  // The colon inside the offset is optional, so +02:00 and +0200 mean the same, but the minutes
  // are required and +02 alone is refused.
  if (at < text.size() && text[at] == ':') ++at;
  auto om = two(59);
  if (!om || at != text.size()) return std::nullopt;
  // Local time minus its offset is UTC. For 18:30 at +02:00 the time of day is 66600 seconds, less
  // 7200 leaves 59400, which is 16:30 UTC; a negative offset is added instead.
  return seconds - sign * (*oh * 3600 + *om * 60);
}

}  // namespace dojova::classes
