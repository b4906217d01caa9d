// Marks taken by hand: one member, or the whole sheet at once, and the sheet as it stands.
#include <map>

#include "app/context.hpp"
#include "attendance/attendance.hpp"
#include "classes/service.hpp"
#include "server/fields.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::attendance {

namespace {

using tenancy::path_id;

// The bulk route compares this with the raw array length, before repeated members are merged, so
// 501 entries naming one member are refused as well.
constexpr std::size_t kMaxSheet = 500;

// The sheet also uses this to tell a marked enrolment from an unmarked one, so a change to
// kStatuses alters both what may be written and what counts as marked.
bool known_status(const std::string& s) {
  for (const char* k : kStatuses)
    if (s == k) return true;
  return false;
}

// Refuses a member who is not a validated (or owner-managed) member of the class's academy: a
// sheet may not put strangers into another academy's classes.
void require_member(soci::session& s, const classes::ClassRecord& c, std::int64_t user,
                    const std::string& field) {
  if (classes::member_of(s, c.academy_id, user)) return;
  // The error is filed under the field name the calling route passes in, so the single mark
  // reports "studentId" and the bulk one "attendance".
  ApiError e(400, "attendance_not_member");
  e.fields[field].push_back({"not_member", {}});
  throw e;
}

// Both marking routes call this last, inside their write transaction, so the class is looked up
// again after the statuses were set and the answer comes from that same transaction.
json::object class_answer(soci::session& s, std::int64_t class_id, const Caller& caller) {
  auto c = classes::find_class(s, class_id);
  if (!c) throw ApiError(404, "class_not_found");
  return classes::class_json(s, *c, classes::viewer_of(s, *c, caller));
}

// The sheet: every enrolled or marked member with his status, and the counts.
json::object sheet(soci::session& s, const classes::ClassRecord& c) {
  std::map<std::string, std::int64_t> counts;
  json::array students;
  // Canceled enrolments are left out here, so they appear neither in the list nor in the counts.
  // The user id at the end of the ordering keeps members with the same name in a fixed order
  // between calls.
  storage::Query q(s,
                   "SELECT u.id, u.first_name, u.last_name, u.profile_picture_url, e.status, "
                   "e.updated_at FROM class_enrolments e JOIN users u ON u.id = e.user_id WHERE "
                   "e.class_id = :c AND e.status <> 'canceled' ORDER BY LOWER(u.first_name), "
                   "LOWER(u.last_name), u.id");
  q.bind("c", c.id);
  while (q.next()) {
    const std::string status = q.str("status");
    const bool marked = known_status(status);
    // Two rows at "attended" and one whose status is not in kStatuses give present 2 and
    // not_marked 1.
    ++counts[marked ? status : "not_marked"];
    // An unmarked member gets a null "status", while "enrollment_status" still carries the stored
    // text. The time is the row's updated_at, so it is given only when the row holds a mark;
    // otherwise it would date some other change.
    students.push_back(json::object{
        {"student",
         json::object{{"id", q.i64("id")},
                      {"first_name", q.str("first_name")},
                      {"last_name", q.str("last_name")},
                      {"profilePictureUrl", q.opt_str("profile_picture_url")
                                                ? json::value(*q.opt_str("profile_picture_url"))
                                                : json::value(nullptr)}}},
        {"status", marked ? json::value(status) : json::value(nullptr)},
        {"enrollment_status", status},
        {"marked_at", marked ? json::value(iso8601(q.i64("updated_at"))) : json::value(nullptr)}});
  }
  // Late members are counted apart from "present" here. Reading a status nobody has through
  // counts[] gives 0, so the five figures are present even for an empty class.
  return json::object{{"class_id", c.id},
                      {"students", std::move(students)},
                      {"stats", json::object{{"present", counts["attended"]},
                                             {"late", counts["late"]},
                                             {"absent", counts["absent"]},
                                             {"excused", counts["excused"]},
                                             {"not_marked", counts["not_marked"]}}}};
}

}  // namespace

// The handlers keep a reference to ctx, so it must outlive the returned table.
RouteTable mark_routes(AppContext& ctx) {
  RouteTable t;
  // markSingleAttendance: {status}.
  t.push_back({"POST", "/api/classes/{class}/students/{studentId}/attendance",
               Policy::teaching_team, [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 const auto student = path_id(req, "studentId", "user_not_found");
                 Body b(req, {"status"});
                 auto status = b.choice("status", true, kStatuses);
                 // This has to come before *status is used below: the dereference relies on a
                 // missing or unknown status having ended the request here.
                 b.done();
                 const Caller caller = req.user();
                 return Response::data(ctx.db->write([&](soci::session& s) {
                   // The caller's right to the class is checked in the same transaction as the
                   // write, and the checked record supplies the academy for require_member.
                   auto c = class_for_teacher(s, class_id, caller);
                   require_member(s, c, student, "studentId");
                   set_status(s, c.id, student, *status, now_s());
                   return class_answer(s, c.id, caller);
                 }));
               }});
  // bulkMarkAttendance: {attendance: [{studentId, status}]}; all or nothing.
  t.push_back(
      {"POST", "/api/classes/{class}/attendance/bulk", Policy::teaching_team, [&ctx](Request& req) {
         const auto class_id = path_id(req, "class", "class_not_found");
         Body b(req, {"attendance"});
         // The list holds objects that are checked by hand below, so it is read from the raw body;
         // failures are still recorded on b and reported together by b.done().
         const json::object raw = raw_object(req);
         std::vector<std::pair<std::int64_t, std::string>> marks;
         const auto* list = raw.if_contains("attendance");
         if (!list || !list->is_array()) {
           b.fail("attendance", list ? "invalid_type" : "required");
         } else if (list->as_array().empty() || list->as_array().size() > kMaxSheet) {
           b.fail("attendance", "invalid_value");
         } else {
           // Maps a member to his position in marks, so a repeat overwrites in place. With 7 late,
           // 9 absent, 7 attended, marks ends as 7 attended, 9 absent.
           std::map<std::int64_t, std::size_t> seen;
           for (const auto& item : list->as_array()) {
             const auto* o = item.if_object();
             const auto* id = o ? o->if_contains("studentId") : nullptr;
             const auto* st = o ? o->if_contains("status") : nullptr;
             // Zero stands for "no usable id" and fails the user <= 0 test below. The parser may
             // hold a number as signed or unsigned; the bound on the unsigned form keeps the cast
             // from turning negative.
             std::int64_t user = 0;
             if (id && id->is_int64()) user = id->as_int64();
             if (id && id->is_uint64() && id->as_uint64() < (1ull << 62))
               user = static_cast<std::int64_t>(id->as_uint64());
             // The null test on o must come first, as the size is read through it. Exactly two
             // keys, with both names found, means an entry with an extra key is refused.
             if (!o || o->size() != 2 || user <= 0 || !st || !st->is_string() ||
                 !known_status(std::string(st->as_string()))) {
               b.fail("attendance", "invalid_value");
               // One bad entry condemns the whole list, so the rest is not examined; the partly
               // filled marks go no further than b.done().
               break;
             }
             // A member named twice keeps the last status given.
             auto [it, fresh] = seen.emplace(user, marks.size());
             if (fresh)
               marks.emplace_back(user, std::string(st->as_string()));
             else
               marks[it->second].second = std::string(st->as_string());
           }
         }
         b.done();
         const Caller caller = req.user();
         return Response::data(ctx.db->write([&](soci::session& s) {
           auto c = class_for_teacher(s, class_id, caller);
           // Every member is checked before the first status is written, so a stranger late in the
           // list is refused before any mark is made.
           for (const auto& [user, status] : marks) require_member(s, c, user, "attendance");
           // Read once, so all marks of one sheet are given the same time.
           const std::int64_t now = now_s();
           for (const auto& [user, status] : marks) set_status(s, c.id, user, status, now);
           return class_answer(s, c.id, caller);
         }));
       }});
  // getClassAttendance
  t.push_back(
      {"GET", "/api/classes/{class}/attendance", Policy::teaching_team, [&ctx](Request& req) {
         const auto class_id = path_id(req, "class", "class_not_found");
         const Caller caller = req.user();
         return Response::data(ctx.db->read(
             [&](soci::session& s) { return sheet(s, class_for_teacher(s, class_id, caller)); }));
       }});
  return t;
}

}  // namespace dojova::attendance
