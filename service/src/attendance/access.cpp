/*
 * Decides who may take a class's attendance, stores the marks and names the live scan topic. A
 * mark lives in the enrolment row of the member and class: a row already there is updated,
 * otherwise one is inserted.
 */
#include "attendance/attendance.hpp"
#include "classes/service.hpp"
#include "storage/query.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::attendance {

classes::ClassRecord class_for_teacher(soci::session& s, std::int64_t class_id,
                                       const Caller& caller) {
  auto c = classes::find_class(s, class_id);
  // Membership is checked before the teaching role, so an outsider gets the same 404 as for a
  // missing class and never the 403 below.
  if (!c || !tenancy::is_member(s, c->academy_id, caller)) throw ApiError(404, "class_not_found");
  if (!classes::teaching_viewer(s, *c, caller)) throw ApiError(403, "forbidden");
  return *c;
}

void set_status(soci::session& s, std::int64_t class_id, std::int64_t user,
                const std::string& status, std::int64_t now) {
  storage::Query find(s, "SELECT id FROM class_enrolments WHERE class_id = :c AND user_id = :u");
  find.bind("c", class_id).bind("u", user);
  if (find.next()) {
    const std::int64_t id = find.i64("id");
    storage::Query up(s,
                      "UPDATE class_enrolments SET status = :st, updated_at = :t WHERE id = :id");
    // created_at is left alone, so a changed mark keeps the date of the enrolment.
    up.bind("st", status).bind("t", now).bind("id", id).run();
    return;
  }
  storage::Query ins(s,
                     "INSERT INTO class_enrolments (class_id, user_id, status, created_at, "
                     "updated_at) VALUES (:c, :u, :st, :t, :t2)");
  ins.bind("c", class_id).bind("u", user).bind("st", status).bind("t", now).bind("t2", now).run();
}

std::string scan_topic(std::int64_t class_id) {
  return "attendance:" + std::to_string(class_id);
}

}  // namespace dojova::attendance
