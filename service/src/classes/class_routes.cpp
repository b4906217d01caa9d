// Stored classes: validated members of the class's academy read them and join or leave them;
// the teaching team moves, cancels, reactivates and deletes them, keeps its notes and names the
// assistants.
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

constexpr std::size_t kMaxNoteChars = 500;
// A 31-day month with seven days either side makes 45; a span of exactly that length still passes.
constexpr std::int64_t kMaxWindowDays = 45;

// How much load asks of the caller beyond the class existing.
enum class Need { member, teaching };

// The class of the path as `caller` may act on it: members of its academy read it (anyone else
// gets 404, so a class's existence is not revealed); `Need::teaching` also asks for the academy's
// teaching team (403 otherwise).
ClassRecord load(soci::session& s, std::int64_t class_id, const Caller& caller, Need need) {
  // A missing class and a caller outside its academy give the same 404, and this check comes
  // before the 403 so that only members can meet the latter.
  auto c = find_class(s, class_id);
  if (!c || !tenancy::is_member(s, c->academy_id, caller)) throw ApiError(404, "class_not_found");
  if (need == Need::teaching && !tenancy::is_teaching_team(s, c->academy_id, caller))
    throw ApiError(403, "forbidden");
  return *c;
}

// Reads the class again instead of taking a record, so after a write the answer shows what was
// stored. It checks no access itself; callers run load or load_for_notes first.
json::object answer(soci::session& s, std::int64_t class_id, const Caller& caller) {
  auto c = find_class(s, class_id);
  if (!c) throw ApiError(404, "class_not_found");
  return class_json(s, *c, viewer_of(s, *c, caller));
}

// Passed to Body as the members of an edit. Keep it in step with what update_class reads, whether
// through Body or through the raw object.
const std::initializer_list<const char*> kClassMembers = {"title",
                                                          "description",
                                                          "professor_id",
                                                          "address_id",
                                                          "materials",
                                                          "material_tag_ids",
                                                          "required_materials",
                                                          "actual_date",
                                                          "status",
                                                          "max_capacity",
                                                          "duration_min",
                                                          "difficulty",
                                                          "need_subscription",
                                                          "sport_id"};

// A class edit: members present in the body change; the others stay.
Response update_class(AppContext& ctx, Request& req, std::optional<std::int64_t> academy,
                      std::optional<std::int64_t> rule) {
  // Works in two phases: the shape of the body is checked first without the database, then the
  // class, the caller's rights and the referenced rows are checked inside one write. `academy` and
  // `rule` are set when the path names them and narrow which class may be edited.
  const auto class_id = path_id(req, "class", "class_not_found");
  Body b(req, kClassMembers);
  // The raw object is needed beside Body to tell a member that was left out, which changes
  // nothing, from one sent without a value, which clears the field.
  const auto raw = raw_object(req);
  std::optional<std::string> title, description;
  if (b.has("title")) {
    title = b.text("title", true, 150);
    if (title) {
      // Trimming can empty a title of blanks, so it is tested again afterwards.
      title = trim(*title);
      if (title->empty()) b.fail("title", "required");
    }
  }
  if (raw.find("description") != raw.end()) description = multiline(raw, b, "description", 2000);
  // Materials and their tags have no store yet: only an empty list can be honoured.
  for (const char* name : {"materials", "material_tag_ids"}) {
    auto ids = id_list(raw, b, name);
    if (ids && !ids->empty()) b.fail(name, "unknown_material");
  }
  std::optional<std::int64_t> actual;
  // Sending the member without a value counts as given while `actual` stays empty; that is how a
  // moved date is removed.
  const bool actual_given = raw.find("actual_date") != raw.end();
  if (present(raw, "actual_date")) {
    if (auto text = b.date("actual_date", false)) {
      actual = parse_instant(*text);
      if (!actual) b.fail("actual_date", "invalid_date");
    }
  }
  // "canceled" is not a choice here; set_canceled handles that change because it also notifies the
  // enrolled members.
  auto status = b.choice("status", false, {"normal", "moved"});
  auto difficulty =
      b.choice("difficulty", false, {"all_levels", "beginner", "intermediate", "advanced"});
  auto need_subscription = b.boolean("need_subscription", false);
  // The outer optional says whether the member was sent, the inner one holds its value. For
  // max_capacity, leaving it out keeps the old limit, null stores NULL, and 20 stores 20.
  std::optional<std::optional<std::int64_t>> capacity, professor, address, sport;
  if (raw.find("max_capacity") != raw.end()) {
    capacity.emplace();
    if (auto c = integer(raw, b, "max_capacity", false)) {
      if (*c < 1)
        b.fail("max_capacity", "invalid_capacity");
      else
        *capacity = *c;
    }
  }
  std::optional<std::int64_t> duration;
  // Unlike the capacity, a duration can't be cleared: null is treated like a member left out. The
  // upper bound is 1440 minutes, one day.
  if (present(raw, "duration_min")) {
    duration = integer(raw, b, "duration_min", false);
    if (duration && (*duration < 1 || *duration > 24 * 60))
      b.fail("duration_min", "invalid_duration");
  }
  // Fills the two-level optional for a reference: untouched when the member is absent, engaged but
  // empty when it has no value. Whether the id exists is checked later, in the write.
  auto ref = [&](const char* name, std::optional<std::optional<std::int64_t>>& into) {
    if (raw.find(name) == raw.end()) return;
    into.emplace();
    if (present(raw, name)) *into = b.id(name, false);
  };
  ref("professor_id", professor);
  ref("address_id", address);
  ref("sport_id", sport);
  std::optional<std::vector<std::string>> materials;
  if (present(raw, "required_materials")) {
    const auto& v = raw.at("required_materials");
    materials.emplace();
    // The limit of 30 counts entries as sent, before blank ones are dropped.
    bool ok = v.is_array() && v.as_array().size() <= 30;
    if (ok)
      for (const auto& e : v.as_array()) {
        if (!e.is_string() || !clean_text(e.as_string(), false) ||
            utf8_length(e.as_string()) > 200) {
          ok = false;
          break;
        }
        std::string t = trim(std::string(e.as_string()));
        // Blank entries are dropped without an error, so [" belt ", "  "] is kept as ["belt"].
        if (!t.empty()) materials->push_back(t);
      }
    if (!ok) b.fail("required_materials", "wrong_type");
  }
  // Shape errors are raised together here, before a write transaction is opened.
  if (!b.ok()) b.done();

  const Caller caller = req.user();
  auto out = ctx.db->write([&](soci::session& s) {
    // The record is loaded inside the write because the UPDATE below puts back every column it
    // lists, including those the request left alone. A copy read earlier could overwrite someone
    // else's change.
    ClassRecord c = load(s, class_id, caller, Need::teaching);
    // The class must belong to the academy and the rule named in the path. One that has no rule
    // fails the rule test, and a mismatch looks like a missing class.
    if ((academy && c.academy_id != *academy) ||
        (rule && (!c.recurrence_rule_id || *c.recurrence_rule_id != *rule)))
      throw ApiError(404, "class_not_found");
    // Errors found in the database go into a copy, so `b` stays as it was after parsing.
    Body checks = b;
    // Clearing the professor needs no lookup. A new one must hold a staff membership in the
    // class's own academy, not just any academy.
    if (professor && *professor) {
      auto m = tenancy::membership(s, c.academy_id, **professor);
      if (!m || !m->staff()) checks.fail("professor_id", "professor_not_in_team");
    }
    if (address && *address) {
      // The academy is part of the condition, so an address of another academy is reported as
      // unknown. Sports are looked up by id alone.
      storage::Query q(s, "SELECT id FROM academy_addresses WHERE id = :id AND academy_id = :a");
      q.bind("id", **address).bind("a", c.academy_id);
      if (!q.next()) checks.fail("address_id", "unknown_address");
    }
    if (sport && *sport) {
      storage::Query q(s, "SELECT id FROM sports WHERE id = :id");
      q.bind("id", **sport);
      if (!q.next()) checks.fail("sport_id", "unknown_sport");
    }
    // Raises the reference errors together, before the record is changed.
    checks.done();
    if (title) c.title = *title;
    // An empty description is stored as NULL.
    if (description) c.description = description->empty() ? std::nullopt : description;
    if (difficulty) c.difficulty = *difficulty;
    if (need_subscription) c.need_subscription = *need_subscription;
    if (capacity) c.max_capacity = *capacity;
    if (duration) c.duration_min = *duration;
    if (professor) c.professor_id = *professor;
    if (address) c.address_id = *address;
    if (sport) c.sport_id = *sport;
    if (materials) c.required_materials = *materials;
    // A move: a new date marks the class moved; back to normal drops the moved date.
    if (status || actual_given) {
      // A canceled class refuses a status but accepts a date on its own. The date is stored while
      // the class stays canceled, and reactivating it later makes it "moved".
      if (c.status == "canceled" && status) throw ApiError(409, "class_canceled");
      // Asking for "normal" wins over a date sent in the same body.
      if (status == std::optional<std::string>("normal")) {
        c.actual_date.reset();
      } else if (actual_given) {
        c.actual_date = actual;
      }
      // The stored status follows from the date and not from the requested word, so that "moved"
      // and a moved date go together. A request for "moved" when no date is sent or stored ends as
      // "normal".
      if (c.status != "canceled") c.status = c.actual_date ? "moved" : "normal";
    }
    storage::Query q(
        s,
        "UPDATE classes SET title = :title, description = :description, difficulty = :difficulty, "
        "need_subscription = :subscription, max_capacity = :capacity, duration_min = :duration, "
        "professor_id = :professor, address_id = :address, sport_id = :sport, required_materials "
        "= :materials, actual_date = :actual, status = :status, updated_at = :now WHERE id = :id");
    // Empty optionals must be bound as NULL explicitly, since the statement names these columns
    // whether or not they changed.
    auto opt = [&](const char* name, const std::optional<std::int64_t>& v) {
      if (v)
        q.bind(name, *v);
      else
        q.bind_null(name);
    };
    q.bind("title", c.title);
    if (c.description)
      q.bind("description", *c.description);
    else
      q.bind_null("description");
    q.bind("difficulty", c.difficulty)
        .bind("subscription", std::int64_t{c.need_subscription ? 1 : 0});
    opt("capacity", c.max_capacity);
    q.bind("duration", c.duration_min);
    opt("professor", c.professor_id);
    opt("address", c.address_id);
    opt("sport", c.sport_id);
    q.bind("materials", text_list_json(c.required_materials));
    opt("actual", c.actual_date);
    q.bind("status", c.status).bind("now", now_s()).bind("id", c.id).run();
    // Runs on the same session, so it sees the update just made.
    return answer(s, c.id, caller);
  });
  return Response::data(std::move(out));
}

// Cancel (with an optional reason) or reactivate, telling every enrolled member.
Response set_canceled(AppContext& ctx, Request& req, bool cancel,
                      std::optional<std::int64_t> academy, std::optional<std::int64_t> rule) {
  // Both directions share this code. As in update_class, `academy` and `rule` are set only when
  // the path names them.
  const auto class_id = path_id(req, "class", "class_not_found");
  std::optional<std::string> reason;
  // Only a cancellation takes a reason; for reactivation Body is given no members at all.
  if (cancel) {
    Body b(req, {"reason"});
    const auto raw = raw_object(req);
    reason = multiline(raw, b, "reason", 500);
    b.done();
  } else {
    Body b(req, {});
    b.done();
  }
  const Caller caller = req.user();
  ctx.db->write([&](soci::session& s) {
    ClassRecord c = load(s, class_id, caller, Need::teaching);
    if ((academy && c.academy_id != *academy) ||
        (rule && (!c.recurrence_rule_id || *c.recurrence_rule_id != *rule)))
      throw ApiError(404, "class_not_found");
    // Repeating the current state is a conflict, which also keeps the enrolled members from being
    // told twice.
    if (cancel && c.status == "canceled") throw ApiError(409, "class_canceled");
    if (!cancel && c.status != "canceled") throw ApiError(409, "class_not_canceled");
    // Canceling leaves actual_date alone, so a class that had been moved comes back as "moved" and
    // others as "normal".
    const std::string status = cancel ? "canceled" : (c.actual_date ? "moved" : "normal");
    const std::string why = reason ? trim(*reason) : "";
    storage::Query q(s,
                     "UPDATE classes SET status = :status, cancel_reason = :reason, updated_at = "
                     ":now WHERE id = :id");
    q.bind("status", status);
    // A blank reason is stored as NULL, and reactivating wipes the reason of the earlier
    // cancellation.
    if (cancel && !why.empty())
      q.bind("reason", why);
    else
      q.bind_null("reason");
    q.bind("now", now_s()).bind("id", c.id).run();
    // Called inside the write, with the record as it was loaded: c.status still holds the old
    // status, so the new one is passed as a word.
    notify_enrolled(ctx, s, c, cancel ? "canceled" : "reactivated", why, req.lang);
  });
  // Flushed after the write has returned; if the write throws, this line isn't reached.
  ctx.outbox->flush();
  return Response::data(nullptr);
}

// Reads the row the query currently stands on, so the caller must have called next() first.
json::object note_json(const storage::Query& q) {
  // The author and editor columns can be NULL and then appear as JSON null.
  auto opt = [&](const char* c) {
    auto v = q.opt_i64(c);
    return v ? json::value(*v) : json::value(nullptr);
  };
  return json::object{{"id", q.i64("id")},
                      {"notes", q.str("notes")},
                      {"createdById", opt("created_by")},
                      {"updatedById", opt("updated_by")},
                      {"created_at", iso8601(q.i64("created_at"))},
                      {"updated_at", iso8601(q.i64("updated_at"))}};
}

// Shared by adding and editing a note. The length limit applies to the text as sent, the
// surrounding blanks are cut afterwards, and a note of blanks only is refused as missing.
std::string note_text(Request& req) {
  Body b(req, {"notes"});
  const auto raw = raw_object(req);
  auto text = multiline(raw, b, "notes", kMaxNoteChars);
  if (!text || trim(*text).empty()) b.fail("notes", "required");
  b.done();
  return trim(*text);
}

// The teaching team of the class (its professor and assistants) and of the academy.
ClassRecord load_for_notes(soci::session& s, std::int64_t class_id, const Caller& caller) {
  // Asks load for membership only, because an assistant of this class need not be in the academy's
  // teaching team; teaching_viewer then decides. Outsiders still get 404, members who don't teach
  // get 403.
  ClassRecord c = load(s, class_id, caller, Need::member);
  if (!teaching_viewer(s, c, caller)) throw ApiError(403, "forbidden");
  return c;
}

// A note is changed by its author, or by the academy's owners and professors.
void require_note_editor(soci::session& s, const ClassRecord& c, std::int64_t note_id,
                         const Caller& caller) {
  // Matching the class as well as the note makes a note of another class a 404. Callers rely on
  // this when they later update or delete by note id alone.
  storage::Query q(s, "SELECT created_by FROM class_notes WHERE id = :id AND class_id = :c");
  q.bind("id", note_id).bind("c", c.id);
  if (!q.next()) throw ApiError(404, "note_not_found");
  auto author = q.opt_i64("created_by");
  // A note without a recorded author falls through to the teaching team check.
  if (author && *author == caller.user_id) return;
  if (!tenancy::is_teaching_team(s, c.academy_id, caller)) throw ApiError(403, "forbidden");
}

// Stops at the first user who isn't a member of the academy. Called inside a write, so the throw
// abandons the rows already inserted for earlier ids. `field` is the body member the error is
// reported under.
void add_assistants(soci::session& s, const ClassRecord& c, const std::vector<std::int64_t>& ids,
                    const char* field) {
  for (auto u : ids) {
    if (!member_of(s, c.academy_id, u)) {
      ApiError e(400, "validation_failed");
      e.fields[field].push_back({"not_academy_member", {}});
      throw e;
    }
    // Naming someone who already assists, or the same id twice in a list, changes nothing and is
    // no error.
    storage::Query q(s,
                     "INSERT INTO class_assistants (class_id, user_id) VALUES (:c, :u) ON "
                     "CONFLICT (class_id, user_id) DO NOTHING");
    q.bind("c", c.id).bind("u", u).run();
  }
}

// Classes of a list query, each as its reader may see it.
json::array class_list(soci::session& s, storage::Query& q, const Caller& caller) {
  // The rows are collected before any are turned into JSON, since viewer_of and class_json use the
  // same session while the list query would still be open.
  std::vector<ClassRecord> list;
  while (q.next()) list.push_back(ClassRecord::read(q));
  json::array out;
  for (const auto& c : list) out.push_back(class_json(s, c, viewer_of(s, c, caller)));
  return out;
}

}  // namespace

// Handlers read the path and body first, then check the caller against the particular class inside
// the transaction, because most of these paths carry a class id and not its academy. The lambdas
// hold `ctx` by reference, so it must outlive the table.
RouteTable class_routes(AppContext& ctx) {
  RouteTable t;
  // getAllClasses: every class for administrators; anyone else gets the classes he is enrolled
  // in, teaches or assists, never another academy's timetable.
  t.push_back({"GET", "/api/classes", Policy::signed_in, [&ctx](Request& req) {
                 const Caller caller = req.user();
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   // A moved class sorts by its new date, and the id settles equal dates so the
                   // order is stable. The cap of 1000 rows applies to both queries below.
                   const std::string order =
                       " ORDER BY COALESCE(actual_date, original_date), id LIMIT 1000";
                   if (caller.is_admin) {
                     storage::Query q(s, std::string("SELECT ") + ClassRecord::kColumns +
                                             " FROM classes" + order);
                     return class_list(s, q, caller);
                   }
                   // The academy condition applies on top of the three ways of taking part.
                   // Someone still enrolled in a class whose role there is no longer validated or
                   // owner_managed doesn't get it listed.
                   storage::Query q(
                       s, std::string("SELECT ") + ClassRecord::kColumns +
                              " FROM classes WHERE (id IN (SELECT class_id FROM class_enrolments "
                              "WHERE user_id = :u) OR id IN (SELECT class_id FROM "
                              "class_assistants WHERE user_id = :u2) OR professor_id = :u3) AND "
                              "academy_id IN (SELECT academy_id FROM user_roles WHERE user_id = "
                              ":u4 AND status IN ('validated', 'owner_managed'))" +
                              order);
                   // The same user id is bound once for each of the four placeholders.
                   q.bind("u", caller.user_id)
                       .bind("u2", caller.user_id)
                       .bind("u3", caller.user_id)
                       .bind("u4", caller.user_id);
                   return class_list(s, q, caller);
                 }));
               }});
  // getClassesByAcademy: a window of the timetable, by the class's date (moved date first).
  t.push_back({"GET", "/api/academies/{a}/classes", Policy::academy_member, [&ctx](Request& req) {
                 const auto academy_id = path_id(req, "a", "academy_not_found");
                 // Query errors are collected here and thrown together further down, so the client
                 // learns of them in one answer.
                 ApiError err(400, "invalid_query");
                 auto bad = [&](const char* name) {
                   err.fields[name].push_back({"invalid_value", {}});
                 };
                 std::optional<std::int64_t> from, to;
                 for (auto [name, into] : {std::pair{"start_date", &from}, {"end_date", &to}}) {
                   // An empty parameter counts as not given and leaves that side of the window
                   // open.
                   if (auto v = req.q(name); v && !v->empty()) {
                     *into = parse_instant(*v);
                     if (!*into) bad(name);
                   }
                 }
                 std::int64_t page = 1, per_page = 1000;
                 // The last number is the largest value accepted: page up to 100000, per_page up
                 // to 1000.
                 for (auto [name, into, max] :
                      {std::tuple{"page", &page, 100000}, {"per_page", &per_page, 1000}}) {
                   if (auto v = req.q(name)) {
                     try {
                       std::size_t used = 0;
                       long long n = std::stoll(*v, &used);
                       // stoll stops at the first character that isn't a digit, so "12abc" yields
                       // 12 with used = 2 against a size of 5 and is refused. The throw lands in
                       // the same catch as stoll's own errors.
                       if (used != v->size() || n < 1 || n > max) throw std::out_of_range(name);
                       *into = n;
                     } catch (const std::exception&) {
                       bad(name);
                     }
                   }
                 }
                 if (auto v = req.q("rated_filter");
                     v && !v->empty() && *v != "all" && *v != "rated" && *v != "unrated")
                   bad("rated_filter");
                 // The schedule asks for a day, a week or a month with a week either side;
                 // anything wider is a client asking for the whole timetable at once.
                 if (from && to && *to < *from) bad("end_date");
                 if (from && to && *to - *from > kMaxWindowDays * 24 * 3600)
                   err.fields["end_date"].push_back({"window_too_long", {}});
                 if (!err.fields.empty()) throw err;
                 const Caller caller = req.user();
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   // Membership is checked in the same read that lists the classes.
                   tenancy::require_academy_member(s, academy_id, caller);
                   std::string sql = std::string("SELECT ") + ClassRecord::kColumns +
                                     " FROM classes WHERE academy_id = :a";
                   // Both bounds include their own instant. The text grows only by fixed pieces
                   // with placeholders, and the binds below must follow the same two conditions.
                   if (from) sql += " AND COALESCE(actual_date, original_date) >= :from";
                   if (to) sql += " AND COALESCE(actual_date, original_date) <= :to";
                   sql +=
                       " ORDER BY COALESCE(actual_date, original_date), id LIMIT :limit OFFSET "
                       ":offset";
                   storage::Query q(s, sql);
                   q.bind("a", academy_id);
                   if (from) q.bind("from", *from);
                   if (to) q.bind("to", *to);
                   // Pages count from 1, so page 3 with 50 per page skips 100 rows.
                   q.bind("limit", per_page).bind("offset", per_page * (page - 1));
                   return class_list(s, q, caller);
                 }));
               }});
  // getClassById
  t.push_back({"GET", "/api/classes/{class}", Policy::academy_member, [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 const Caller caller = req.user();
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   // Called for its access check; the record is dropped because answer reads the
                   // class itself.
                   load(s, class_id, caller, Need::member);
                   return answer(s, class_id, caller);
                 }));
               }});
  // updateClass
  t.push_back({"PUT", "/api/classes/{class}", Policy::teaching_team, [&ctx](Request& req) {
                 // The path names no academy or rule, so those two comparisons are skipped.
                 return update_class(ctx, req, std::nullopt, std::nullopt);
               }});
  // updateClassFromRule
  t.push_back({"PUT", "/api/academies/{a}/recurrence-rules/{rule}/classes/{class}",
               Policy::teaching_team, [&ctx](Request& req) {
                 return update_class(ctx, req, path_id(req, "a", "academy_not_found"),
                                     path_id(req, "rule", "rule_not_found"));
               }});
  // cancelClassFromRule
  t.push_back({"DELETE", "/api/academies/{a}/recurrence-rules/{rule}/classes/{class}",
               Policy::teaching_team, [&ctx](Request& req) {
                 // Despite the DELETE verb the class row stays, marked canceled with its
                 // enrolments intact.
                 return set_canceled(ctx, req, true, path_id(req, "a", "academy_not_found"),
                                     path_id(req, "rule", "rule_not_found"));
               }});
  // deleteClass: its enrolments, assistants and notes go with it.
  t.push_back(
      {"DELETE", "/api/classes/{class}", Policy::teaching_team, [&ctx](Request& req) {
         const auto class_id = path_id(req, "class", "class_not_found");
         // Body is given no member names, as this request takes none.
         Body b(req, {});
         b.done();
         ctx.db->write([&](soci::session& s) {
           // The rights check must come first, since the deletes below go by class id alone.
           load(s, class_id, req.user(), Need::teaching);
           // Dependent rows go before the class, so none is left pointing at a deleted one. Table
           // names can't be bound, hence the fixed list; a new table keyed by class_id needs
           // adding here.
           for (const char* table : {"class_enrolments", "class_assistants", "class_notes"}) {
             storage::Query q(s, std::string("DELETE FROM ") + table + " WHERE class_id = :c");
             q.bind("c", class_id).run();
           }
           storage::Query q(s, "DELETE FROM classes WHERE id = :c");
           q.bind("c", class_id).run();
         });
         return Response::data(nullptr);
       }});
  // cancelClass / reactivateClass
  t.push_back({"POST", "/api/classes/{class}/cancel", Policy::teaching_team, [&ctx](Request& req) {
                 return set_canceled(ctx, req, true, std::nullopt, std::nullopt);
               }});
  t.push_back(
      {"POST", "/api/classes/{class}/reactivate", Policy::teaching_team,
       [&ctx](Request& req) { return set_canceled(ctx, req, false, std::nullopt, std::nullopt); }});
  // joinClass: the capacity is read and taken in one transaction.
  t.push_back({"POST", "/api/classes/{class}/join", Policy::academy_member, [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 Body b(req, {});
                 b.done();
                 const Caller caller = req.user();
                 ctx.db->write([&](soci::session& s) {
                   ClassRecord c = load(s, class_id, caller, Need::member);
                   // load has already asked is_member; member_of is the further condition, tested
                   // on the user id itself.
                   if (!tenancy::is_member(s, c.academy_id, caller) ||
                       !member_of(s, c.academy_id, caller.user_id))
                     throw ApiError(403, "forbidden");
                   // Both refusals come before enrol, so a past class or missing coverage leaves
                   // no enrolment behind.
                   require_not_past(c);
                   require_coverage(s, c, caller);
                   enrol(s, c, caller.user_id);
                 });
                 return Response::data(nullptr);
               }});
  // leaveClass
  t.push_back({"POST", "/api/classes/{class}/leave", Policy::academy_member, [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 Body b(req, {});
                 b.done();
                 const Caller caller = req.user();
                 ctx.db->write([&](soci::session& s) {
                   // The membership check runs inside the same write, before leave gets the
                   // record.
                   leave(s, load(s, class_id, caller, Need::member), caller.user_id);
                 });
                 return Response::data(nullptr);
               }});
  // updateClassNotes: adds a note.
  t.push_back({"PUT", "/api/classes/{class}/notes", Policy::teaching_team, [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 const std::string text = note_text(req);
                 const Caller caller = req.user();
                 return Response::data(ctx.db->write([&](soci::session& s) {
                   load_for_notes(s, class_id, caller);
                   // One timestamp serves both columns, so an unedited note has equal creation and
                   // update times.
                   const std::int64_t now = now_s();
                   storage::Query q(s,
                                    "INSERT INTO class_notes (class_id, notes, created_by, "
                                    "updated_by, created_at, updated_at) VALUES (:c, :n, :u, :u2, "
                                    ":t, :t2)");
                   q.bind("c", class_id)
                       .bind("n", text)
                       .bind("u", caller.user_id)
                       .bind("u2", caller.user_id)
                       .bind("t", now)
                       .bind("t2", now)
                       .run();
                   // Answers with the whole class as the caller sees it, not just the new note.
                   return answer(s, class_id, caller);
                 }));
               }});
  // updateClassNoteById
  t.push_back(
      {"PUT", "/api/classes/{class}/notes/{note}", Policy::teaching_team, [&ctx](Request& req) {
         const auto class_id = path_id(req, "class", "class_not_found");
         const auto note_id = path_id(req, "note", "note_not_found");
         const std::string text = note_text(req);
         const Caller caller = req.user();
         return Response::data(ctx.db->write([&](soci::session& s) {
           auto c = load_for_notes(s, class_id, caller);
           // Being allowed to see the notes isn't enough: this also proves the note belongs to the
           // class, which the UPDATE by id relies on.
           require_note_editor(s, c, note_id, caller);
           storage::Query u(s,
                            "UPDATE class_notes SET notes = :n, updated_by = :u, "
                            "updated_at = :t WHERE id = :id");
           u.bind("n", text).bind("u", caller.user_id).bind("t", now_s()).bind("id", note_id);
           u.run();
           // The note is read back in the same transaction, which brings in the original author
           // and creation time that the request doesn't carry.
           storage::Query q(s,
                            "SELECT id, notes, created_by, updated_by, created_at, "
                            "updated_at FROM class_notes WHERE id = :id");
           q.bind("id", note_id);
           // Moves to the row for note_json. It is there because require_note_editor found it in
           // this transaction.
           q.next();
           return note_json(q);
         }));
       }});
  // deleteClassNote
  t.push_back(
      {"DELETE", "/api/classes/{class}/notes/{note}", Policy::teaching_team, [&ctx](Request& req) {
         const auto class_id = path_id(req, "class", "class_not_found");
         const auto note_id = path_id(req, "note", "note_not_found");
         Body b(req, {});
         b.done();
         const Caller caller = req.user();
         ctx.db->write([&](soci::session& s) {
           auto c = load_for_notes(s, class_id, caller);
           require_note_editor(s, c, note_id, caller);
           // The id alone is enough here, as require_note_editor has tied the note to the class.
           storage::Query q(s, "DELETE FROM class_notes WHERE id = :id");
           q.bind("id", note_id).run();
         });
         return Response::data(nullptr);
       }});
  // getAssistantProfessors
  t.push_back({"GET", "/api/classes/{class}/assistant-professors", Policy::academy_member,
               [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 const Caller caller = req.user();
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   load(s, class_id, caller, Need::member);
                   auto o = answer(s, class_id, caller);
                   // Taken from the class JSON built for this caller, so the entries have the same
                   // form as in getClassById.
                   auto list = o["assistants"].as_array();
                   // Counted before the list is moved into the answer.
                   const auto total = static_cast<std::int64_t>(list.size());
                   return json::object{{"assistants", std::move(list)}, {"total", total}};
                 }));
               }});
  // addAssistantProfessor / addAssistantProfessorsBulk: members of the class's academy.
  t.push_back({"POST", "/api/classes/{class}/assistant-professors", Policy::teaching_team,
               [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 Body b(req, {"userId"});
                 auto user = b.id("userId", true);
                 // Raises if userId is missing or malformed, so `user` holds a value when it is
                 // dereferenced below.
                 b.done();
                 ctx.db->write([&](soci::session& s) {
                   auto c = load(s, class_id, req.user(), Need::teaching);
                   add_assistants(s, c, {*user}, "userId");
                 });
                 return Response::data(nullptr);
               }});
  t.push_back({"POST", "/api/classes/{class}/assistant-professors/bulk", Policy::teaching_team,
               [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 Body b(req, {"userIds"});
                 const auto raw = raw_object(req);
                 auto ids = id_list(raw, b, "userIds");
                 // A missing list is an error, while an empty one passes and adds nobody.
                 if (!ids) b.fail("userIds", "required");
                 b.done();
                 ctx.db->write([&](soci::session& s) {
                   auto c = load(s, class_id, req.user(), Need::teaching);
                   // The list goes through in one write: if one id isn't a member, none of the
                   // others are added.
                   add_assistants(s, c, *ids, "userIds");
                 });
                 return Response::data(nullptr);
               }});
  // removeAssistantProfessor
  t.push_back({"DELETE", "/api/classes/{class}/assistant-professors/{userId}",
               Policy::teaching_team, [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 const auto user = path_id(req, "userId", "member_not_found");
                 Body b(req, {});
                 b.done();
                 ctx.db->write([&](soci::session& s) {
                   load(s, class_id, req.user(), Need::teaching);
                   // The number of deleted rows isn't looked at, so removing someone who doesn't
                   // assist also succeeds.
                   storage::Query q(s,
                                    "DELETE FROM class_assistants WHERE class_id = :c AND user_id "
                                    "= :u");
                   q.bind("c", class_id).bind("u", user).run();
                 });
                 return Response::data(nullptr);
               }});
  return t;
}

}  // namespace dojova::classes
