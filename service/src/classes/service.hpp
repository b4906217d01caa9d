#pragma once
// What several classes routes share: storing the class of an occurrence, enrolling a member,
// telling enrolled members about a change.
#include <soci/soci.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "academies/timetable.hpp"
#include "classes/records.hpp"
#include "server/http.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::classes {

// The class of `rule` on the local day of `class_date` (an instant, or "yyyy-mm-dd" read on the
// academy's calendar), stored now unless it already is; `second` tells whether it was created.
// 400 not_an_occurrence when the rule schedules nothing that day. A new class takes the rule's
// assistants and enrols its auto-enrolment list (validated members, up to the capacity).
std::pair<ClassRecord, bool> class_of_occurrence(soci::session& s, const Rule& rule,
                                                 const std::string& class_date);
// The rule's next class from now on (for joining a rule without a date).
std::string next_occurrence(soci::session& s, const Rule& rule);

// Enrols `user` as booked: 409 class_canceled or class_full (the capacity is
// checked inside the caller's transaction, so concurrent joins never overfill a class). A member
// already booked is left as he is, so a retried join answers as the first one did; a canceled
// enrolment is booked again while places remain.
void enrol(soci::session& s, const ClassRecord& c, std::int64_t user);

// Takes `user` out of the class by marking his enrolment canceled, which keeps his history and
// lets a retried leave answer as the first one did. 404 not_enrolled when he never was in it,
// 409 attendance_recorded once his presence has been marked.
void leave(soci::session& s, const ClassRecord& c, std::int64_t user);

// Members join a class until it ends (409 class_past); the teaching team may still enrol
// someone afterwards to keep the record of who came.
void require_not_past(const ClassRecord& c);

// A class that needs a subscription admits only its teaching team and the academy's managers
// until subscriptions exist: 403 subscription_required for anyone else.
void require_coverage(soci::session& s, const ClassRecord& c, const Caller& caller);

// The member's standing in the academy for being enrolled by the teaching team: 404
// member_not_found for strangers and pending requests, 409 member_blocked for blocked members.
void require_enrollable(soci::session& s, std::int64_t academy_id, std::int64_t user);

// Whether `user` is a validated (or owner-managed) member of the academy.
bool member_of(soci::session& s, std::int64_t academy_id, std::int64_t user);

// E-mails every enrolled member that the class was canceled (`reason` may be empty) or
// reactivated: `kind` "canceled" or "reactivated".
void notify_enrolled(AppContext& ctx, soci::session& s, const ClassRecord& c,
                     const std::string& kind, const std::string& reason, Lang lang);

// The academy's rules expanded over the coming `days` days in its zone, canceled classes left
// out and moved ones at their new time (the public page's week).
std::vector<academies::TimetableEntry> week_timetable(soci::session& s, std::int64_t academy_id,
                                                      int days);

}  // namespace dojova::classes
