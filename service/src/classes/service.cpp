/*
 * Turns recurrence rules into dated classes and manages who is enrolled in them. A class row is
 * written only when class_of_occurrence is first asked for that day; week_timetable instead
 * expands the rules on the fly and lays stored rows over the result without writing any. Both
 * match a rule's occurrence to its row by rule id and local date, so days are worked out in the
 * academy's time zone throughout. Enrolling and leaving act on a stored class by changing an
 * enrolment's status, while the require_ functions change nothing and throw an ApiError when a
 * condition fails.
 */
#include "classes/service.hpp"

#include <algorithm>
#include <map>

#include "academies/record.hpp"
#include "app/context.hpp"
#include "mail/outbox.hpp"
#include "server/i18n.hpp"
#include "storage/query.hpp"

namespace dojova::classes {

namespace {

// Falls back to the default zone when the academy's zone name is not found. The default is
// dereferenced unchecked, so it must be a name the time zone database knows.
const date::time_zone& zone_of(soci::session& s, std::int64_t academy_id) {
  if (auto z = find_time_zone(academies::academy_time_zone(s, academy_id))) return *z;
  return *find_time_zone(academies::kDefaultTimeZone);
}

// The day depends on the zone: 23:30 UTC on the 4th is already the 5th in a zone two hours ahead.
date::year_month_day local_day(Instant t, const date::time_zone& zone) {
  return date::year_month_day{date::floor<date::days>(date::make_zoned(&zone, t).get_local_time())};
}

Instant local_midnight(date::year_month_day d, const date::time_zone& zone) {
  return to_instant(LocalTime{date::local_days{d}.time_since_epoch()}, zone);
}

// Looks up by the occurrence's local date rather than by its start, so a class moved to another
// time is still found under its original day. The upsert in class_of_occurrence relies on this
// pair being unique, so there is at most one row.
std::optional<ClassRecord> class_on(soci::session& s, std::int64_t rule_id,
                                    const std::string& day) {
  storage::Query q(s, std::string("SELECT ") + ClassRecord::kColumns +
                          " FROM classes WHERE recurrence_rule_id = :r AND local_date = :d");
  q.bind("r", rule_id).bind("d", day);
  if (!q.next()) return std::nullopt;
  return ClassRecord::read(q);
}

}  // namespace

// A missing row and any other status both count as not being a member. require_enrollable accepts
// the same two statuses, so keep the lists in step.
bool member_of(soci::session& s, std::int64_t academy_id, std::int64_t user) {
  storage::Query q(s, "SELECT status FROM user_roles WHERE academy_id = :a AND user_id = :u");
  q.bind("a", academy_id).bind("u", user);
  if (!q.next()) return false;
  const std::string status = q.str("status");
  return status == "validated" || status == "owner_managed";
}

// Returns the stored class for one day of a rule, creating it if needed. The flag is true only
// when this call inserted the row. The date may be a plain day or a full instant; an instant is
// reduced to its local day, so its time of day does not have to match the class.
std::pair<ClassRecord, bool> class_of_occurrence(soci::session& s, const Rule& rule,
                                                 const std::string& class_date) {
  const date::time_zone& zone = zone_of(s, rule.academy_id);
  std::optional<date::year_month_day> day = parse_day(class_date);
  if (!day) {
    auto at = parse_instant(class_date);
    if (!at) {
      ApiError e(400, "validation_failed");
      e.fields["class_date"].push_back({"invalid_date", {}});
      throw e;
    }
    day = local_day(Instant{std::chrono::seconds{*at}}, zone);
  }
  const std::string day_key = day_text(*day);
  // Looking here first means a class already stored is returned even if the rule has since changed
  // and no longer produces that day.
  if (auto existing = class_on(s, rule.id, day_key)) return {*existing, false};

  auto engine = rule.engine();
  std::optional<Occurrence> found;
  if (engine) {
    // The window is wider than the day so that days of 23 or 25 hours at a clock change are fully
    // covered. For the 10th it runs from about midnight on the 9th to midnight on the 12th, and
    // the date test below drops the neighbouring days.
    const auto from = local_midnight(*day, zone) - std::chrono::hours{24};
    const auto to = local_midnight(*day, zone) + std::chrono::hours{48};
    for (const auto& o : expand_recurrence_rule(*engine, zone, from, to))
      if (o.date == *day) found = o;
  }
  if (!found) throw ApiError(400, "not_an_occurrence");

  const std::int64_t now = now_s(), start = found->start.time_since_epoch().count();
  // The fields are copied from the rule's row in the database, not from the Rule passed in. A
  // conflict on rule and date inserts nothing and returns no id, which is how a lost race shows up
  // below.
  storage::Query ins(
      s,
      "INSERT INTO classes (academy_id, recurrence_rule_id, local_date, title, description, "
      "original_date, status, duration_min, max_capacity, professor_id, address_id, sport_id, "
      "difficulty, need_subscription, required_materials, created_at, updated_at) SELECT "
      "academy_id, id, :d, title, description, :start, 'normal', duration_min, max_capacity, "
      "professor_id, address_id, sport_id, difficulty, need_subscription, required_materials, "
      ":now, :now2 FROM recurrence_rules WHERE id = :r ON CONFLICT (recurrence_rule_id, "
      "local_date) DO NOTHING RETURNING id");
  ins.bind("d", day_key).bind("start", start).bind("now", now).bind("now2", now).bind("r", rule.id);
  if (!ins.next()) {
    // Another request stored it between our look and our insert.
    if (auto existing = class_on(s, rule.id, day_key)) return {*existing, false};
    // No id and no stored class leaves one explanation: the SELECT found no rule row to copy from.
    throw ApiError(404, "rule_not_found");
  }
  const std::int64_t class_id = ins.i64("id");
  while (ins.next()) {
  }

  storage::Query assistants(s,
                            "INSERT INTO class_assistants (class_id, user_id) SELECT :c, user_id "
                            "FROM recurrence_rule_assistants WHERE rule_id = :r");
  assistants.bind("c", class_id).bind("r", rule.id).run();

  // The auto-enrolment list, oldest entries first, as long as places remain.
  std::vector<std::int64_t> auto_enrolled;
  {
    // The join drops people on the list who are not current members, so they take up no place.
    // Entries created at the same moment are ordered by user id, which keeps the cut below
    // repeatable.
    storage::Query q(s,
                     "SELECT e.user_id FROM recurrence_rule_auto_enrolments e JOIN user_roles m "
                     "ON m.user_id = e.user_id AND m.academy_id = :a WHERE e.rule_id = :r AND "
                     "m.status IN ('validated', 'owner_managed') ORDER BY e.created_at, "
                     "e.user_id");
    q.bind("a", rule.academy_id).bind("r", rule.id);
    while (q.next()) auto_enrolled.push_back(q.i64("user_id"));
  }
  // The class is brand new and has no enrolments yet, so the list's length can be compared with
  // the capacity directly. With 12 places and 15 entries the first 12 are kept; without a capacity
  // all 15 are.
  if (rule.max_capacity && static_cast<std::int64_t>(auto_enrolled.size()) > *rule.max_capacity)
    auto_enrolled.resize(static_cast<std::size_t>(*rule.max_capacity));
  for (auto user : auto_enrolled) {
    storage::Query e(s,
                     "INSERT INTO class_enrolments (class_id, user_id, status, created_at, "
                     "updated_at) VALUES (:c, :u, 'booked', :t, :t2)");
    e.bind("c", class_id).bind("u", user).bind("t", now).bind("t2", now).run();
  }
  return {*find_class(s, class_id), true};
}

// Returns the start of the first occurrence the expansion yields, so it relies on that list being
// in time order. A rule without an engine and a rule with nothing left end in the same error.
std::string next_occurrence(soci::session& s, const Rule& rule) {
  const date::time_zone& zone = zone_of(s, rule.academy_id);
  auto engine = rule.engine();
  if (engine) {
    const Instant now{std::chrono::seconds{now_s()}};
    // Two years reach the next class of every rule that still has one, yearly ones included.
    for (const auto& o : expand_recurrence_rule(*engine, zone, now, now + date::days{731}))
      return iso8601(o.start.time_since_epoch().count());
  }
  throw ApiError(400, "not_an_occurrence");
}

// Books a user into a class. It checks only cancellation and capacity; membership, subscription
// and past classes are covered by the require_ functions, which it does not call.
void enrol(soci::session& s, const ClassRecord& c, std::int64_t user) {
  if (c.status == "canceled") throw ApiError(409, "class_canceled");
  storage::Query q(s, "SELECT status FROM class_enrolments WHERE class_id = :c AND user_id = :u");
  q.bind("c", c.id).bind("u", user);
  std::optional<std::string> current;
  if (q.next()) current = q.str("status");
  while (q.next()) {
  }
  // This comes before the capacity check so that repeating a booking in a full class succeeds
  // quietly. It also leaves statuses other than canceled untouched instead of resetting them to
  // booked.
  if (current && *current != "canceled") return;
  // With 12 places, 11 participants let one more in and 12 do not. Someone coming back after
  // canceling passes through here too, as their old place may be gone.
  if (c.max_capacity && participants(s, c.id) >= *c.max_capacity) throw ApiError(409, "class_full");
  const std::int64_t now = now_s();
  // Leaving keeps the row, so a returning user's row is switched back to booked rather than
  // inserted a second time.
  if (current) {
    storage::Query up(s,
                      "UPDATE class_enrolments SET status = 'booked', updated_at = :t WHERE "
                      "class_id = :c AND user_id = :u");
    up.bind("t", now).bind("c", c.id).bind("u", user).run();
    return;
  }
  storage::Query ins(s,
                     "INSERT INTO class_enrolments (class_id, user_id, status, created_at, "
                     "updated_at) VALUES (:c, :u, 'booked', :t, :t2)");
  ins.bind("c", c.id).bind("u", user).bind("t", now).bind("t2", now).run();
}

// Cancels an enrolment by status and keeps the row, which enrol depends on when the user returns.
// Leaving twice does nothing the second time, but a user who never enrolled gets an error.
void leave(soci::session& s, const ClassRecord& c, std::int64_t user) {
  storage::Query q(s, "SELECT status FROM class_enrolments WHERE class_id = :c AND user_id = :u");
  q.bind("c", c.id).bind("u", user);
  if (!q.next()) throw ApiError(404, "not_enrolled");
  const std::string status = q.str("status");
  while (q.next()) {
  }
  if (status == "canceled") return;
  // Only booked and trial can still be undone. Any other status is treated as recorded attendance,
  // which leaving must not overwrite.
  if (status != "booked" && status != "trial") throw ApiError(409, "attendance_recorded");
  storage::Query up(s,
                    "UPDATE class_enrolments SET status = 'canceled', updated_at = :t WHERE "
                    "class_id = :c AND user_id = :u");
  up.bind("t", now_s()).bind("c", c.id).bind("u", user).run();
}

// Measures from the end of the class, so one in progress still passes. A start of 1000 seconds and
// 90 minutes give an end of 6400, and the check fails from 6401 on.
void require_not_past(const ClassRecord& c) {
  if (c.start() + c.duration_min * 60 < now_s()) throw ApiError(409, "class_past");
}

void require_coverage(soci::session& s, const ClassRecord& c, const Caller& caller) {
  if (c.need_subscription && !teaching_viewer(s, c, caller))
    throw ApiError(403, "subscription_required");
}

void require_enrollable(soci::session& s, std::int64_t academy_id, std::int64_t user) {
  storage::Query q(s, "SELECT status FROM user_roles WHERE academy_id = :a AND user_id = :u");
  q.bind("a", academy_id).bind("u", user);
  std::string status;
  if (q.next()) status = q.str("status");
  while (q.next()) {
  }
  // Blocked members get their own error. Every other refused status, including the empty string
  // left when there is no row, reads as member not found.
  if (status == "blocked") throw ApiError(409, "member_blocked");
  if (status != "validated" && status != "owner_managed") throw ApiError(404, "member_not_found");
}

// Queues one mail for each enrolment that is not canceled, so it has to run before any step that
// cancels those enrolments. The date is shown in the academy's zone, and one language serves all
// recipients.
void notify_enrolled(AppContext& ctx, soci::session& s, const ClassRecord& c,
                     const std::string& kind, const std::string& reason, Lang lang) {
  const date::time_zone& zone = zone_of(s, c.academy_id);
  const auto local =
      date::make_zoned(&zone, Instant{std::chrono::seconds{c.start()}}).get_local_time();
  const std::string when = date::format("%d/%m/%Y %H:%M", date::floor<std::chrono::minutes>(local));
  storage::Query q(s,
                   "SELECT u.email, u.first_name FROM class_enrolments e JOIN users u ON u.id = "
                   "e.user_id WHERE e.class_id = :c AND e.status <> 'canceled' ORDER BY u.id");
  q.bind("c", c.id);
  // Recipients are collected first, so reading is finished before the outbox uses the same
  // session.
  std::vector<std::pair<std::string, std::string>> to;
  while (q.next()) to.emplace_back(q.str("email"), q.str("first_name"));
  for (const auto& [email, name] : to) {
    std::map<std::string, std::string> vars{
        {"name", name}, {"title", c.title}, {"date", when}, {"reason", reason}};
    // The kind is part of the translation keys, so a new kind needs its own subject and body
    // texts. A cancellation with a reason uses mail_class_canceled_reason_body; without one it
    // uses mail_class_canceled_body.
    const std::string body_code = kind == "canceled" && !reason.empty()
                                      ? "mail_class_canceled_reason_body"
                                      : "mail_class_" + kind + "_body";
    ctx.outbox->queue(s, email, tr("mail_class_" + kind + "_subject", lang, vars),
                      tr(body_code, lang, vars), "class_" + kind);
  }
}

}  // namespace dojova::classes

namespace dojova::classes {

// Lists the occurrences from now until the given number of days ahead, sorted by start. Days
// without a stored class are shown from the rule alone.
std::vector<academies::TimetableEntry> week_timetable(soci::session& s, std::int64_t academy_id,
                                                      int days) {
  const date::time_zone& zone = zone_of(s, academy_id);
  const Instant from{std::chrono::seconds{now_s()}};
  const Instant to = from + date::days{days};
  std::vector<Rule> rules;
  {
    storage::Query q(s, std::string("SELECT ") + Rule::kColumns +
                            " FROM recurrence_rules WHERE academy_id = :a ORDER BY id");
    q.bind("a", academy_id);
    while (q.next()) rules.push_back(Rule::read(q));
  }
  // The entry holds its day and time only as text, so the instant is kept beside it for sorting.
  struct Item {
    Instant start;
    academies::TimetableEntry entry;
  };
  std::vector<Item> items;
  for (const auto& rule : rules) {
    auto engine = rule.engine();
    if (!engine) continue;
    std::optional<std::string> place;
    if (rule.address_id) {
      storage::Query q(s, "SELECT name FROM academy_addresses WHERE id = :id");
      q.bind("id", *rule.address_id);
      if (q.next()) place = q.str("name");
    }
    for (const auto& o : expand_recurrence_rule(*engine, zone, from, to)) {
      Instant start = o.start;
      auto stored = class_on(s, rule.id, day_text(o.date));
      if (stored && stored->status == "canceled") continue;
      // A moved class is shown at its new time. Weekday, day and time below are all derived from
      // this start, so a class moved from Monday to Tuesday appears under Tuesday.
      if (stored && stored->actual_date)
        start = Instant{std::chrono::seconds{*stored->actual_date}};
      const auto local =
          date::floor<std::chrono::minutes>(date::make_zoned(&zone, start).get_local_time());
      const auto day = date::floor<date::days>(local);
      academies::TimetableEntry e;
      // ISO numbering runs from 1 for Monday to 7 for Sunday; taking off one gives 0 to 6.
      e.weekday = static_cast<int>(date::weekday{day}.iso_encoding()) - 1;
      e.day = date::format("%F", day);
      e.time = date::format("%H:%M", local);
      e.title = stored ? stored->title : rule.title;
      e.place = place;
      items.push_back({start, std::move(e)});
    }
  }
  // Entries were gathered rule by rule, so they must be merged by time here. The stable sort keeps
  // classes that start together in rule id order.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.start < b.start; });
  std::vector<academies::TimetableEntry> out;
  for (auto& i : items) out.push_back(std::move(i.entry));
  return out;
}

}  // namespace dojova::classes
