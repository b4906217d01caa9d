// Recurrence rules: managers write them, validated members read them and store the class of an
// occurrence when they act on it. Also the auto-enrolment list of a rule and a member's classes.
#include <algorithm>

#include "app/context.hpp"
#include "classes/records.hpp"
#include "classes/routes.hpp"
#include "classes/service.hpp"
#include "mail/outbox.hpp"
#include "server/fields.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::classes {

namespace {

using tenancy::path_id;

// Creation and update share this list, and read_rule reads each name in it; a new member has to be
// added in both places.
const std::initializer_list<const char*> kRuleMembers = {
    "title",        "description",  "frequency",          "interval",   "start_date",
    "by_day",       "duration_min", "max_capacity",       "until",      "count",
    "professor_id", "address_id",   "required_materials", "difficulty", "need_subscription",
    "sport_id",     "assistant_ids"};

// Counted before blank entries are dropped, so a list of 31 is refused even when some of them are
// empty.
constexpr std::size_t kMaxRequiredMaterials = 30;

// A member that is present, null included (null clears an optional field).
bool given(const json::object& raw, const char* name) {
  return raw.find(name) != raw.end();
}

// read_rule asks only for members that are given, so the nullopt returned for a null clears the
// stored reference.
std::optional<std::int64_t> optional_id(const json::object& raw, Body& b, const char* name) {
  if (!present(raw, name)) return std::nullopt;
  return b.id(name, false);
}

// Weekday codes as a list, or as a text holding a JSON list (as older clients send them).
std::vector<std::string> weekdays(const json::object& raw, Body& b) {
  // The member must exist, as at() throws otherwise; read_rule checks with given() first. Null and
  // an empty text both give an empty list, which removes the rule's weekdays.
  std::vector<std::string> out;
  const auto& v = raw.at("by_day");
  json::value list = v;
  if (v.is_null()) return out;
  if (v.is_string()) {
    if (v.as_string().empty()) return out;
    boost::system::error_code ec;
    list = json::parse(v.as_string(), ec);
    // A text that is not JSON is taken as a single code, so a plain MO becomes a list of one.
    // Whether the code exists is decided later by validate_recurrence_rule.
    if (ec) list = json::array{v};
  }
  // The size is checked before duplicates fold together, so eight entries are refused even if they
  // name only two days.
  if (!list.is_array() || list.as_array().size() > 7) {
    b.fail("by_day", "invalid_weekday");
    return out;
  }
  for (const auto& d : list.as_array()) {
    if (!d.is_string()) {
      b.fail("by_day", "invalid_weekday");
      return {};
    }
    out.emplace_back(d.as_string());
  }
  return out;
}

// The result has three meanings: nullopt when the member is absent or was refused (a refusal also
// leaves a finding in `b`), an empty list when null clears it, and otherwise the trimmed texts.
std::optional<std::vector<std::string>> texts(const json::object& raw, Body& b, const char* name) {
  if (!given(raw, name)) return std::nullopt;
  const auto& v = raw.at(name);
  if (v.is_null()) return std::vector<std::string>{};
  if (!v.is_array() || v.as_array().size() > kMaxRequiredMaterials) {
    b.fail(name, "wrong_type");
    return std::nullopt;
  }
  std::vector<std::string> out;
  for (const auto& e : v.as_array()) {
    // One bad entry refuses the whole list. The limit of 200 applies to the text as sent, before
    // trimming.
    if (!e.is_string() || !clean_text(e.as_string(), false) || utf8_length(e.as_string()) > 200) {
      b.fail(name, "wrong_type");
      return std::nullopt;
    }
    std::string t = trim(std::string(e.as_string()));
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

// A nullopt can mean a missing date or an unreadable one; only the finding in `b` tells them
// apart, so callers must not store anything before checking `b`.
std::optional<std::int64_t> instant(Body& b, const char* name, bool required) {
  auto text = b.date(name, required);
  if (!text) return std::nullopt;
  auto at = parse_instant(*text);
  if (!at) b.fail(name, "invalid_date");
  return at;
}

// Applies the body's members to `r` (a creation reads every required one); returns the assistant
// ids when the body lists them. Failures go to `b`.
std::optional<std::vector<std::int64_t>> read_rule(const json::object& raw, Body& b, Rule& r,
                                                   bool creating) {
  // On an update `r` already holds the stored rule, so members the body leaves out keep their
  // values. On a creation they keep the defaults of Rule.
  if (creating || b.has("title")) {
    auto t = b.text("title", true, 150);
    if (t) {
      r.title = trim(*t);
      // Checked again after trimming, since a title made only of spaces becomes empty here.
      if (r.title.empty()) b.fail("title", "required");
    }
  }
  if (given(raw, "description")) {
    auto d = multiline(raw, b, "description", 2000);
    // Null, a refused text and a blank one all end as no description; the refused one is told
    // apart by its finding in `b`.
    r.description = d ? std::optional<std::string>(trim(*d)) : std::nullopt;
    if (r.description && r.description->empty()) r.description.reset();
  }
  if (creating || b.has("frequency")) {
    // Any text of up to 20 is taken for now; the engine's validation below refuses an unknown
    // frequency.
    if (auto f = b.text("frequency", true, 20)) r.frequency = *f;
  }
  if (present(raw, "interval")) {
    if (auto i = integer(raw, b, "interval", false)) r.interval = *i;
  }
  if (creating || b.has("start_date")) {
    if (auto at = instant(b, "start_date", true)) r.start_date = *at;
  }
  if (given(raw, "by_day")) r.by_day = weekdays(raw, b);
  if (present(raw, "duration_min")) {
    if (auto d = integer(raw, b, "duration_min", false)) {
      // From one minute to a full day, 1440 minutes. Without the member a new rule keeps Rule's 90
      // minutes.
      if (*d < 1 || *d > 24 * 60)
        b.fail("duration_min", "invalid_duration");
      else
        r.duration_min = *d;
    }
  }
  if (given(raw, "max_capacity")) {
    // Cleared first, so null removes the limit. A refused number also leaves it empty, but then
    // the finding in `b` keeps the rule from being stored.
    r.max_capacity.reset();
    if (auto c = integer(raw, b, "max_capacity", false)) {
      if (*c < 1)
        b.fail("max_capacity", "invalid_capacity");
      else
        r.max_capacity = *c;
    }
  }
  if (given(raw, "until"))
    r.until = present(raw, "until") ? instant(b, "until", false) : std::nullopt;
  if (given(raw, "count")) {
    r.count.reset();
    if (auto c = integer(raw, b, "count", false)) {
      // Zero is accepted here, and such a rule expands to no occurrence; negative counts are
      // refused because validate_recurrence_rule does not look for them.
      if (*c < 0)
        b.fail("count", "invalid_count");
      else
        r.count = *c;
    }
  }
  if (given(raw, "professor_id")) r.professor_id = optional_id(raw, b, "professor_id");
  if (given(raw, "address_id")) r.address_id = optional_id(raw, b, "address_id");
  if (given(raw, "sport_id")) r.sport_id = optional_id(raw, b, "sport_id");
  if (auto m = texts(raw, b, "required_materials")) r.required_materials = *m;
  if (auto d =
          b.choice("difficulty", false, {"all_levels", "beginner", "intermediate", "advanced"}))
    r.difficulty = *d;
  if (auto n = b.boolean("need_subscription", false)) r.need_subscription = *n;
  auto assistants = id_list(raw, b, "assistant_ids");

  // The recurrence itself, by the engine's own rules; an interval of 0 would schedule nothing.
  if (b.ok()) {
    if (r.interval == 0) b.fail("interval", "invalid_interval");
    // The check sees the merged rule, not just the body. Sending a count to a rule that has a
    // stored until gives until_and_count, unless the same body clears until with null.
    RecurrenceRuleInput in;
    in.frequency = r.frequency;
    in.interval = r.interval;
    in.start_date = Instant{std::chrono::seconds{r.start_date}};
    in.by_day = r.by_day;
    if (r.until) in.until = Instant{std::chrono::seconds{*r.until}};
    in.count = r.count;
    // Set in every case, so the engine's own default of 60 minutes never applies to a stored rule.
    in.duration_min = r.duration_min;
    auto checked = validate_recurrence_rule(in);
    for (const auto& issue : checked.issues) b.fail(issue.field, issue.code);
    if (checked.rule) {
      // Takes back the engine's normal form: WE, MO, WE is stored as MO, WE, and a count above the
      // limit is stored as the limit.
      r.by_day = weekday_codes(checked.rule->by_day);
      r.count = checked.rule->count;
    }
  }
  return assistants;
}

// The references of a rule must belong to its academy: its professor to the teaching team, its
// place to the academy, its sport to the known ones, its assistants to the members.
void check_references(soci::session& s, const Rule& r,
                      const std::optional<std::vector<std::int64_t>>& assistants, Body& b) {
  // Works on the merged rule, so an update rechecks the stored professor, address and sport too,
  // even when the body does not mention them.
  if (r.professor_id) {
    auto m = tenancy::membership(s, r.academy_id, *r.professor_id);
    if (!m || !m->staff()) b.fail("professor_id", "professor_not_in_team");
  }
  if (r.address_id) {
    storage::Query q(s, "SELECT id FROM academy_addresses WHERE id = :id AND academy_id = :a");
    q.bind("id", *r.address_id).bind("a", r.academy_id);
    if (!q.next()) b.fail("address_id", "unknown_address");
  }
  if (r.sport_id) {
    storage::Query q(s, "SELECT id FROM sports WHERE id = :id");
    q.bind("id", *r.sport_id);
    if (!q.next()) b.fail("sport_id", "unknown_sport");
  }
  if (assistants)
    for (auto u : *assistants)
      if (!member_of(s, r.academy_id, u)) {
        // One outsider is enough to refuse the list, so the field gets a single finding however
        // many there are.
        b.fail("assistant_ids", "not_academy_member");
        break;
      }
}

// Writes every column of `r` (a new row when its id is 0); returns the id.
std::int64_t store(soci::session& s, const Rule& r) {
  // Both statements use the same parameter names for the shared columns, so one run of binds
  // serves either; only `id` and `created` differ. Any column added to one needs its place in the
  // other and a bind here.
  const std::int64_t now = now_s();
  std::string days;
  // Weekdays are stored as one text joined by commas, such as MO,WE; no weekdays give an empty
  // text, not null.
  for (const auto& d : r.by_day) days += (days.empty() ? "" : ",") + d;
  const char* insert =
      "INSERT INTO recurrence_rules (academy_id, title, description, frequency, repeat_interval, "
      "start_date, by_day, until_date, occurrence_count, duration_min, max_capacity, "
      "professor_id, address_id, sport_id, difficulty, need_subscription, required_materials, "
      "created_at, updated_at) VALUES (:a, :title, :description, :frequency, :interval, :start, "
      ":days, :until, :count, :duration, :capacity, :professor, :address, :sport, :difficulty, "
      ":subscription, :materials, :created, :updated) RETURNING id";
  const char* update =
      "UPDATE recurrence_rules SET title = :title, description = :description, frequency = "
      ":frequency, repeat_interval = :interval, start_date = :start, by_day = :days, until_date = "
      ":until, occurrence_count = :count, duration_min = :duration, max_capacity = :capacity, "
      "professor_id = :professor, address_id = :address, sport_id = :sport, difficulty = "
      ":difficulty, need_subscription = :subscription, required_materials = :materials, "
      "updated_at = :updated WHERE id = :id AND academy_id = :a";
  storage::Query q(s, r.id == 0 ? insert : update);
  // Every named parameter gets a bind, so an empty optional is written as null and an update
  // really clears the column.
  auto opt = [&](const char* name, const std::optional<std::int64_t>& v) {
    if (v)
      q.bind(name, *v);
    else
      q.bind_null(name);
  };
  q.bind("a", r.academy_id).bind("title", r.title);
  if (r.description)
    q.bind("description", *r.description);
  else
    q.bind_null("description");
  q.bind("frequency", r.frequency).bind("interval", r.interval).bind("start", r.start_date);
  q.bind("days", days);
  opt("until", r.until);
  opt("count", r.count);
  q.bind("duration", r.duration_min);
  opt("capacity", r.max_capacity);
  opt("professor", r.professor_id);
  opt("address", r.address_id);
  opt("sport", r.sport_id);
  q.bind("difficulty", r.difficulty)
      .bind("subscription", std::int64_t{r.need_subscription ? 1 : 0})
      .bind("materials", text_list_json(r.required_materials))
      .bind("updated", now);
  if (r.id != 0) {
    // The update also matches on the academy, so the id alone does not select the row.
    q.bind("id", r.id).run();
    return r.id;
  }
  q.bind("created", now);
  if (!q.next()) throw ApiError(500, "internal");
  const std::int64_t id = q.i64("id");
  // Reads past the returned row so that the insert has run to its end before the session is used
  // again.
  while (q.next()) {
  }
  return id;
}

// Replaces the whole list: an empty one removes all assistants. The caller must be inside a write
// transaction, or a failed insert would leave the rule with only part of its list.
void set_assistants(soci::session& s, std::int64_t rule_id, const std::vector<std::int64_t>& ids) {
  storage::Query del(s, "DELETE FROM recurrence_rule_assistants WHERE rule_id = :r");
  del.bind("r", rule_id).run();
  for (auto u : ids) {
    storage::Query ins(s,
                       "INSERT INTO recurrence_rule_assistants (rule_id, user_id) VALUES (:r, :u)");
    ins.bind("r", rule_id).bind("u", u).run();
  }
}

// Handlers call this even when they don't use the record: several later statements select by the
// rule's id alone, so this lookup is what ties the rule to the academy in the path.
Rule require_rule(soci::session& s, std::int64_t academy_id, std::int64_t rule_id) {
  auto r = find_rule(s, academy_id, rule_id);
  if (!r) throw ApiError(404, "rule_not_found");
  return *r;
}

// Carries the template fields a rule update changed to its classes still ahead on their own
// date. A field is carried only where the class still holds the rule's previous value: a class
// edited on its own keeps what was set for it, field by field. Past, moved and canceled classes
// keep theirs. A lowered capacity drops nobody already enrolled; it only closes the class to new
// joins.
void carry_template(soci::session& s, const Rule& before, const Rule& after) {
  // The rows are gathered first and the query closed with its block, so the updates below do not
  // run on the session while it is still being read.
  std::vector<ClassRecord> ahead;
  {
    storage::Query q(s, std::string("SELECT ") + ClassRecord::kColumns +
                            " FROM classes WHERE recurrence_rule_id = :r AND status = 'normal' "
                            "AND actual_date IS NULL AND original_date >= :now");
    q.bind("r", after.id).bind("now", now_s());
    while (q.next()) ahead.push_back(ClassRecord::read(q));
  }
  const std::int64_t now = now_s();
  for (auto c : ahead) {
    bool changed = false;
    // Say the rule's title goes from A to B: a class still titled A becomes B, one retitled C
    // stays C. If the rule's own field did not change, the class is left alone whatever it holds.
    auto carry = [&](auto& field, const auto& was, const auto& is) {
      if (was != is && field == was) {
        field = is;
        changed = true;
      }
    };
    carry(c.title, before.title, after.title);
    carry(c.description, before.description, after.description);
    carry(c.professor_id, before.professor_id, after.professor_id);
    carry(c.address_id, before.address_id, after.address_id);
    carry(c.max_capacity, before.max_capacity, after.max_capacity);
    carry(c.duration_min, before.duration_min, after.duration_min);
    carry(c.difficulty, before.difficulty, after.difficulty);
    carry(c.need_subscription, before.need_subscription, after.need_subscription);
    carry(c.sport_id, before.sport_id, after.sport_id);
    // A class with nothing to carry is not written, so its updated_at stays as it was.
    if (!changed) continue;
    storage::Query q(s,
                     "UPDATE classes SET title = :title, description = :description, professor_id "
                     "= :professor, address_id = :address, max_capacity = :capacity, "
                     "duration_min = :duration, difficulty = :difficulty, need_subscription = "
                     ":subscription, sport_id = :sport, updated_at = :now WHERE id = :id");
    auto opt = [&](const char* name, const std::optional<std::int64_t>& v) {
      if (v)
        q.bind(name, *v);
      else
        q.bind_null(name);
    };
    // All the carried columns are written, changed or not; the unchanged ones get back the value
    // read above in the same transaction.
    q.bind("title", c.title);
    if (c.description)
      q.bind("description", *c.description);
    else
      q.bind_null("description");
    opt("professor", c.professor_id);
    opt("address", c.address_id);
    opt("capacity", c.max_capacity);
    q.bind("duration", c.duration_min).bind("difficulty", c.difficulty);
    q.bind("subscription", std::int64_t{c.need_subscription ? 1 : 0});
    opt("sport", c.sport_id);
    q.bind("now", now).bind("id", c.id).run();
  }
}

// Rule create and update share everything but the starting record. A creation's body is
// checked in full before anything is read; an update's once merged with the stored rule.
Response write_rule(AppContext& ctx, Request& req, bool creating) {
  const auto academy_id = path_id(req, "a", "academy_not_found");
  // A creation keeps 0 as the id, in the draft as well, and that is what makes store insert
  // instead of update.
  const std::int64_t rule_id = creating ? 0 : path_id(req, "rule", "rule_not_found");
  Body b(req, kRuleMembers);
  const auto raw = raw_object(req);
  Rule draft;
  std::optional<std::vector<std::int64_t>> assistants;
  // Only a creation can be checked here: it has no stored values to merge. An update's members are
  // read inside the transaction, on top of the stored rule.
  if (creating) assistants = read_rule(raw, b, draft, true);
  if (!b.ok()) b.done();
  const Caller caller = req.user();
  auto out = ctx.db->write([&](soci::session& s) {
    // Checked in the same transaction as the write, and before the rule is looked up, so a caller
    // outside the staff does not learn whether it exists.
    tenancy::require_academy_staff(s, academy_id, caller);
    Rule r = draft;
    Body checks = b;  // a retried transaction starts from the body's own findings again
    auto listed = assistants;
    std::optional<Rule> before;
    if (!creating) {
      // Two copies of the stored rule: read_rule changes `r`, while `before` stays untouched for
      // carry_template to compare with.
      before = r = require_rule(s, academy_id, rule_id);
      listed = read_rule(raw, checks, r, false);
    }
    // The academy comes from the path, never from the body; check_references and store both depend
    // on it, so it has to be set before them.
    r.academy_id = academy_id;
    check_references(s, r, listed, checks);
    // Findings of the fields and of the references are reported together, and this must come
    // before store so that a refused rule writes nothing.
    checks.done();
    const auto id = store(s, r);
    // Assistants are replaced only when the body listed them; leaving the member out keeps the
    // stored ones, while an empty list clears them.
    if (before) carry_template(s, *before, r);
    if (listed) set_assistants(s, id, *listed);
    // Read again rather than built from `r`, which lacks a new rule's id and the timestamps store
    // has just written.
    return require_rule(s, academy_id, id).to_json(s);
  });
  return Response::data(std::move(out), creating ? 201 : 200);
}

// The rule's stored classes that take place from `now` on (a moved class by its new date).
std::vector<ClassRecord> future_classes(soci::session& s, std::int64_t rule_id, std::int64_t now) {
  // A class planned for yesterday but moved to tomorrow is included, one planned for tomorrow but
  // moved to yesterday is not. Canceled classes are included too. deleteRecurrenceRule repeats
  // this condition in its DELETE, and the two must stay alike.
  std::vector<ClassRecord> out;
  storage::Query q(s,
                   std::string("SELECT ") + ClassRecord::kColumns +
                       " FROM classes WHERE recurrence_rule_id = :r AND "
                       "COALESCE(actual_date, original_date) >= :now ORDER BY original_date, id");
  q.bind("r", rule_id).bind("now", now);
  while (q.next()) out.push_back(ClassRecord::read(q));
  return out;
}

// The membership is joined with LEFT JOIN, so somebody on the list who no longer has a role in the
// academy still appears, with a null role and status, and can be taken off.
json::array member_records(soci::session& s, std::int64_t academy_id, std::int64_t rule_id) {
  json::array out;
  storage::Query q(s,
                   "SELECT u.id, u.first_name, u.last_name, u.profile_picture_url, u.belt_color, "
                   "m.role, m.status FROM recurrence_rule_auto_enrolments e JOIN users u ON u.id "
                   "= e.user_id LEFT JOIN user_roles m ON m.user_id = u.id AND m.academy_id = :a "
                   "WHERE e.rule_id = :r ORDER BY u.first_name, u.last_name, u.id");
  q.bind("a", academy_id).bind("r", rule_id);
  while (q.next()) {
    auto text = [&](const char* c) {
      auto v = q.opt_str(c);
      return v ? json::value(*v) : json::value(nullptr);
    };
    out.push_back(json::object{{"id", q.i64("id")},
                               {"firstName", q.str("first_name")},
                               {"lastName", q.str("last_name")},
                               {"profilePictureUrl", text("profile_picture_url")},
                               {"beltColor", text("belt_color")},
                               {"role", text("role")},
                               {"status", text("status")},
                               {"isManaged", q.str("status") == "owner_managed"}});
  }
  return out;
}

// A member's classes: filters as the member's class list sends them.
struct UserClassFilters {
  int page = 1, per_page = 20;
  std::optional<std::int64_t> from, to, sport_id;
  std::optional<std::string> status;
  bool exclude_booked = false;
};

// Bad parameters are collected under their names and thrown together at the end, so the client
// learns of all of them in one answer.
UserClassFilters read_user_filters(const Request& req) {
  UserClassFilters f;
  ApiError err(400, "invalid_query");
  auto bad = [&](const char* name) { err.fields[name].push_back({"invalid_value", {}}); };
  auto number = [&](const char* name, int min, int max, int& into) {
    if (auto v = req.q(name)) {
      try {
        std::size_t used = 0;
        int n = std::stoi(*v, &used);
        // stoi stops at the first character that is no digit, so 12abc would read as 12; comparing
        // the used length refuses it. The throw joins stoi's own failures in the catch below.
        if (used != v->size() || n < min || n > max) throw std::invalid_argument("range");
        into = n;
      } catch (const std::exception&) {
        bad(name);
      }
    }
  };
  number("page", 1, 100000, f.page);
  number("per_page", 1, 1000, f.per_page);
  auto when = [&](const char* name, std::optional<std::int64_t>& into) {
    // An empty date counts as no filter, unlike an empty page or per_page, which stoi refuses.
    if (auto v = req.q(name); v && !v->empty()) {
      into = parse_instant(*v);
      if (!into) bad(name);
    }
  };
  when("start_date", f.from);
  when("end_date", f.to);
  if (auto v = req.q("status"); v && !v->empty() && *v != "all") {
    static const std::vector<std::string> known = {"booked", "trial",   "attended", "absent",
                                                   "late",   "excused", "canceled"};
    if (std::find(known.begin(), known.end(), *v) == known.end())
      bad("status");
    else
      f.status = *v;
  }
  // Other texts than these two simply mean false and are not reported.
  if (auto v = req.q("exclude_booked")) f.exclude_booked = *v == "true" || *v == "1";
  if (auto v = req.q("sport_id"); v && !v->empty()) {
    // Stays 0 when the number is refused, so the filter is left unset and the finding is thrown
    // below.
    int n = 0;
    number("sport_id", 1, 1 << 30, n);
    if (n > 0) f.sport_id = n;
  }
  if (!err.fields.empty()) throw err;
  return f;
}

}  // namespace

// The handlers hold `ctx` by reference, so it must outlive the returned table. Besides the route's
// policy, each handler checks the caller against the academy in the path, inside the same database
// call as its work.
RouteTable rule_routes(AppContext& ctx) {
  RouteTable t;
  const std::string base = "/api/academies/{a}/recurrence-rules";
  // getRecurrenceRules
  t.push_back({"GET", base, Policy::academy_member, [&ctx](Request& req) {
                 const auto academy_id = path_id(req, "a", "academy_not_found");
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   tenancy::require_academy_member(s, academy_id, req.user());
                   // Rules are read to the end before any is rendered, because to_json runs
                   // queries of its own on the same session.
                   std::vector<Rule> rules;
                   storage::Query q(s, std::string("SELECT ") + Rule::kColumns +
                                           " FROM recurrence_rules WHERE academy_id = :a "
                                           "ORDER BY id");
                   q.bind("a", academy_id);
                   while (q.next()) rules.push_back(Rule::read(q));
                   json::array out;
                   for (const auto& r : rules) out.push_back(r.to_json(s));
                   return out;
                 }));
               }});
  // createRecurrenceRule
  t.push_back({"POST", base, Policy::teaching_team,
               [&ctx](Request& req) { return write_rule(ctx, req, true); }});
  // updateRecurrenceRule: the members sent replace the stored ones; the template reaches the
  // classes ahead (see carry_template), a new schedule leaves stored classes where they are.
  t.push_back({"PUT", base + "/{rule}", Policy::teaching_team,
               [&ctx](Request& req) { return write_rule(ctx, req, false); }});
  // deleteRecurrenceRule: the classes it scheduled from now on go, their members told as for a
  // cancel (with the deletion, so a notice never outlives a failed one); past classes stay, with
  // their enrolments, as classes of no rule.
  t.push_back({"DELETE", base + "/{rule}", Policy::teaching_team, [&ctx](Request& req) {
                 const auto academy_id = path_id(req, "a", "academy_not_found");
                 const auto rule_id = path_id(req, "rule", "rule_not_found");
                 Body b(req, {});
                 b.done();
                 ctx.db->write([&](soci::session& s) {
                   tenancy::require_academy_staff(s, academy_id, req.user());
                   require_rule(s, academy_id, rule_id);
                   // One reading of the clock serves both the notices and the DELETE; with two, a
                   // class starting in between could be announced as canceled yet kept.
                   const std::int64_t now = now_s();
                   // Members are told while the classes and their enrolments are still in the
                   // database; after the DELETE below there would be nobody to look up.
                   for (const auto& c : future_classes(s, rule_id, now))
                     // A class canceled before has told its members already.
                     if (c.status != "canceled")
                       notify_enrolled(ctx, s, c, "canceled", "", req.lang);
                   storage::Query future(s,
                                         "DELETE FROM classes WHERE recurrence_rule_id = :r AND "
                                         "COALESCE(actual_date, original_date) >= :now");
                   future.bind("r", rule_id).bind("now", now).run();
                   // The classes ahead are gone by now, so this reaches only the past ones. It has
                   // to come before the rule's own deletion, which would otherwise leave them
                   // pointing to a missing rule.
                   storage::Query past(s,
                                       "UPDATE classes SET recurrence_rule_id = NULL WHERE "
                                       "recurrence_rule_id = :r");
                   past.bind("r", rule_id).run();
                   storage::Query rule(s, "DELETE FROM recurrence_rules WHERE id = :r");
                   rule.bind("r", rule_id).run();
                 });
                 // Reached only when the write has succeeded, since a failure leaves by exception.
                 ctx.outbox->flush();
                 return Response::data(nullptr);
               }});
  // createClassFromRecurrence: whoever acts on an occurrence stores its class; the same day
  // again answers the class already stored.
  t.push_back({"PUT", base + "/{rule}/classes", Policy::academy_member, [&ctx](Request& req) {
                 const auto academy_id = path_id(req, "a", "academy_not_found");
                 const auto rule_id = path_id(req, "rule", "rule_not_found");
                 Body b(req, {"class_date"});
                 auto date = b.text("class_date", true, 40);
                 b.done();
                 const Caller caller = req.user();
                 // Carried out of the transaction to choose between 201 and 200; a retried
                 // transaction sets it afresh.
                 bool created = false;
                 auto out = ctx.db->write([&](soci::session& s) {
                   tenancy::require_academy_member(s, academy_id, caller);
                   auto [c, fresh] =
                       class_of_occurrence(s, require_rule(s, academy_id, rule_id), *date);
                   created = fresh;
                   return class_json(s, c, viewer_of(s, c, caller));
                 });
                 return Response::data(std::move(out), created ? 201 : 200);
               }});
  // getClassesByRecurrenceRule
  t.push_back({"GET", base + "/{rule}/classes", Policy::academy_member, [&ctx](Request& req) {
                 const auto academy_id = path_id(req, "a", "academy_not_found");
                 const auto rule_id = path_id(req, "rule", "rule_not_found");
                 const Caller caller = req.user();
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   tenancy::require_academy_member(s, academy_id, caller);
                   require_rule(s, academy_id, rule_id);
                   // At most 1000 classes, the earliest scheduled first; a moved class keeps the
                   // place of its original date.
                   std::vector<ClassRecord> list;
                   storage::Query q(s, std::string("SELECT ") + ClassRecord::kColumns +
                                           " FROM classes WHERE recurrence_rule_id = :r ORDER BY "
                                           "original_date, id LIMIT 1000");
                   q.bind("r", rule_id);
                   while (q.next()) list.push_back(ClassRecord::read(q));
                   json::array out;
                   for (const auto& c : list)
                     out.push_back(class_json(s, c, viewer_of(s, c, caller)));
                   return out;
                 }));
               }});
  // joinRecurringClass: stores the class of that day (or of the next occurrence) and joins it.
  t.push_back({"POST", base + "/{rule}/classes/join", Policy::academy_member, [&ctx](Request& req) {
                 const auto academy_id = path_id(req, "a", "academy_not_found");
                 const auto rule_id = path_id(req, "rule", "rule_not_found");
                 Body b(req, {"class_date", "recurrence_id"});
                 // Missing and empty both mean the next occurrence, which is looked up inside the
                 // transaction.
                 auto date = b.text("class_date", false, 40);
                 auto named = b.id("recurrence_id", false);
                 // The rule is named by the path; the body may repeat its id, but a different one
                 // is refused rather than ignored.
                 if (named && *named != rule_id) b.fail("recurrence_id", "rule_mismatch");
                 b.done();
                 const Caller caller = req.user();
                 ctx.db->write([&](soci::session& s) {
                   tenancy::require_academy_member(s, academy_id, caller);
                   const Rule rule = require_rule(s, academy_id, rule_id);
                   const std::string when =
                       date && !date->empty() ? *date : next_occurrence(s, rule);
                   // Refused joins roll back the class stored for them as well.
                   const ClassRecord c = class_of_occurrence(s, rule, when).first;
                   // These checks need a stored class, so they follow class_of_occurrence; enrol
                   // comes last, when both have passed.
                   require_not_past(c);
                   require_coverage(s, c, caller);
                   enrol(s, c, caller.user_id);
                 });
                 return Response::data(nullptr);
               }});
  // getAutoEnrollStudents
  t.push_back(
      {"GET", base + "/{rule}/auto-enroll-students", Policy::teaching_team, [&ctx](Request& req) {
         const auto academy_id = path_id(req, "a", "academy_not_found");
         const auto rule_id = path_id(req, "rule", "rule_not_found");
         return Response::data(ctx.db->read([&](soci::session& s) {
           tenancy::require_academy_staff(s, academy_id, req.user());
           require_rule(s, academy_id, rule_id);
           return member_records(s, academy_id, rule_id);
         }));
       }});
  // addAutoEnrollStudent: members of the academy, never more than the rule's capacity.
  t.push_back(
      {"POST", base + "/{rule}/auto-enroll-students", Policy::teaching_team, [&ctx](Request& req) {
         const auto academy_id = path_id(req, "a", "academy_not_found");
         const auto rule_id = path_id(req, "rule", "rule_not_found");
         Body b(req, {"UserIDs"});
         const auto raw = raw_object(req);
         auto ids = id_list(raw, b, "UserIDs");
         // An empty list is refused like a missing one, so the call never succeeds without naming
         // anybody.
         if (!ids || ids->empty()) b.fail("UserIDs", "required");
         b.done();
         ctx.db->write([&](soci::session& s) {
           tenancy::require_academy_staff(s, academy_id, req.user());
           const Rule rule = require_rule(s, academy_id, rule_id);
           // One person from outside the academy undoes the whole request: the exception rolls
           // back the inserts made before him.
           for (auto u : *ids) {
             if (!member_of(s, academy_id, u)) {
               ApiError e(400, "validation_failed");
               e.fields["UserIDs"].push_back({"not_academy_member", {}});
               throw e;
             }
             // Someone already on the list is passed over and keeps the earlier created_at, so
             // repeating a request is harmless.
             storage::Query ins(s,
                                "INSERT INTO recurrence_rule_auto_enrolments (rule_id, "
                                "user_id, created_at) VALUES (:r, :u, :t) ON CONFLICT "
                                "(rule_id, user_id) DO NOTHING");
             ins.bind("r", rule_id).bind("u", u).bind("t", now_s()).run();
           }
           // Counted after the inserts, so repeated ids weigh only once. With a capacity of 20 and
           // 18 listed, two new members and one already there give 20 and pass; three new ones
           // give 21, and the exception takes them all back.
           if (rule.max_capacity) {
             storage::Query n(s,
                              "SELECT COUNT(*) AS n FROM recurrence_rule_auto_enrolments "
                              "WHERE rule_id = :r");
             n.bind("r", rule_id);
             if (n.next() && n.i64("n") > *rule.max_capacity)
               throw ApiError(409, "auto_enroll_full");
           }
         });
         return Response::data(nullptr);
       }});
  // removeAutoEnrollStudent
  t.push_back({"DELETE", base + "/{rule}/auto-enroll-students/{userId}", Policy::teaching_team,
               [&ctx](Request& req) {
                 const auto academy_id = path_id(req, "a", "academy_not_found");
                 const auto rule_id = path_id(req, "rule", "rule_not_found");
                 const auto user = path_id(req, "userId", "member_not_found");
                 Body b(req, {});
                 b.done();
                 ctx.db->write([&](soci::session& s) {
                   tenancy::require_academy_staff(s, academy_id, req.user());
                   require_rule(s, academy_id, rule_id);
                   // Succeeds as well when the member is not on the list. Membership is not asked
                   // for, so someone who has left the academy can still be removed.
                   storage::Query del(s,
                                      "DELETE FROM recurrence_rule_auto_enrolments WHERE rule_id "
                                      "= :r AND user_id = :u");
                   del.bind("r", rule_id).bind("u", user).run();
                 });
                 return Response::data(nullptr);
               }});
  // assignUserToClass: the teaching team enrols a member (owner-managed ones included).
  t.push_back({"POST", "/api/academies/{a}/users/{userId}/classes/{class}/join",
               Policy::teaching_team, [&ctx](Request& req) {
                 const auto academy_id = path_id(req, "a", "academy_not_found");
                 const auto user = path_id(req, "userId", "member_not_found");
                 const auto class_id = path_id(req, "class", "class_not_found");
                 Body b(req, {});
                 b.done();
                 ctx.db->write([&](soci::session& s) {
                   tenancy::require_academy_staff(s, academy_id, req.user());
                   auto c = find_class(s, class_id);
                   // A class of another academy gets the same answer as one that does not exist,
                   // so its id reveals nothing.
                   if (!c || c->academy_id != academy_id) throw ApiError(404, "class_not_found");
                   require_enrollable(s, academy_id, user);
                   enrol(s, *c, user);
                 });
                 return Response::data(nullptr);
               }});
  // getUserClasses: the member himself and the teaching team.
  t.push_back({"GET", "/api/academies/{a}/users/{userId}/classes", Policy::academy_member,
               [&ctx](Request& req) {
                 const auto academy_id = path_id(req, "a", "academy_not_found");
                 const auto user = path_id(req, "userId", "member_not_found");
                 const auto f = read_user_filters(req);
                 const Caller caller = req.user();
                 json::object body = ctx.db->read([&](soci::session& s) {
                   tenancy::require_academy_member(s, academy_id, caller);
                   // Members may read only their own list; the teaching team may read anybody's.
                   // The class query needs no membership of `user`, as it is already limited to
                   // this academy's classes.
                   if (user != caller.user_id && !tenancy::is_teaching_team(s, academy_id, caller))
                     throw ApiError(403, "forbidden");
                   // The count and the page share this text, so the total always matches the
                   // filters. Only fixed pieces are appended; the values go in through `bind`,
                   // whose conditions must mirror these, or a parameter would be missing or left
                   // over.
                   std::string where =
                       " FROM classes c JOIN class_enrolments e ON e.class_id = c.id AND "
                       "e.user_id = :u WHERE c.academy_id = :a";
                   if (f.from) where += " AND COALESCE(c.actual_date, c.original_date) >= :from";
                   if (f.to) where += " AND COALESCE(c.actual_date, c.original_date) <= :to";
                   if (f.sport_id) where += " AND c.sport_id = :sport";
                   // Together with a status of booked this leaves nothing to list.
                   if (f.exclude_booked) where += " AND e.status <> 'booked'";
                   // A canceled class counts as canceled whatever the enrolment says: someone
                   // booked in it finds it under canceled and not under booked.
                   if (f.status) {
                     where += *f.status == "canceled"
                                  ? " AND (e.status = :status OR c.status = 'canceled')"
                                  : " AND e.status = :status AND c.status <> 'canceled'";
                   }
                   auto bind = [&](storage::Query& q) {
                     q.bind("u", user).bind("a", academy_id);
                     if (f.from) q.bind("from", *f.from);
                     if (f.to) q.bind("to", *f.to);
                     if (f.sport_id) q.bind("sport", *f.sport_id);
                     if (f.status) q.bind("status", *f.status);
                   };
                   storage::Query count(s, "SELECT COUNT(*) AS n" + where);
                   bind(count);
                   const std::int64_t total = count.next() ? count.i64("n") : 0;
                   std::string cols;
                   // Puts c. before each column, since the enrolments have a status too and the
                   // bare name would be ambiguous: "id, title" becomes "c.id, c.title". It depends
                   // on kColumns being separated by exactly a comma and one space.
                   for (std::string c = ClassRecord::kColumns; !c.empty();) {
                     auto comma = c.find(", ");
                     cols += (cols.empty() ? "c." : ", c.") + c.substr(0, comma);
                     c = comma == std::string::npos ? "" : c.substr(comma + 2);
                   }
                   // The id settles ties between classes at the same time, so a class does not
                   // appear on two pages or on none.
                   storage::Query q(s, "SELECT " + cols + where +
                                           " ORDER BY COALESCE(c.actual_date, c.original_date) "
                                           "DESC, c.id DESC LIMIT :limit OFFSET :offset");
                   bind(q);
                   // Page 3 with 20 per page skips 40 rows.
                   q.bind("limit", std::int64_t{f.per_page})
                       .bind("offset", std::int64_t{f.per_page} * (f.page - 1));
                   std::vector<ClassRecord> list;
                   while (q.next()) list.push_back(ClassRecord::read(q));
                   json::array data;
                   for (const auto& c : list) {
                     // The record is the member's: his own enrolment status, as he would see it.
                     Viewer v = viewer_of(s, c, caller);
                     auto o = class_json(s, c, v);
                     // class_json answered for the caller, so when staff read someone else's list
                     // the enrolment fields are overwritten with that member's own.
                     if (user != caller.user_id) {
                       std::string status;
                       soci::indicator found = soci::i_null;
                       s << "SELECT status FROM class_enrolments WHERE class_id = :c AND user_id = "
                            ":u",
                           soci::use(c.id), soci::use(user), soci::into(status, found);
                       if (found == soci::i_ok) {
                         o["enrollment_status"] = status;
                         // Every status but canceled counts as enrolled, absent included.
                         o["is_enrolled"] = status != "canceled";
                       }
                     }
                     data.push_back(std::move(o));
                   }
                   return json::object{
                       {"data", std::move(data)},
                       {"meta", json::object{
                                    {"total", total}, {"page", f.page}, {"per_page", f.per_page}}}};
                 });
                 // Splits the object again so that the list becomes the answer's data and the
                 // totals stand beside it as meta.
                 json::value data = std::move(body["data"]);
                 return Response::data(std::move(data), 200,
                                       json::object{{"meta", std::move(body["meta"])}});
               }});
  return t;
}

}  // namespace dojova::classes
