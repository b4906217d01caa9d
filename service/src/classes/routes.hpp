#pragma once
// classesApi: recurrence rules, the classes stored from them, enrolment, assistants, notes and
// the auto-enrolment list of a rule.
#include <iosfwd>

#include "server/router.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::classes {

// /api/academies/{a}/recurrence-rules/… and /api/academies/{a}/users/{userId}/classes….
RouteTable rule_routes(AppContext& ctx);
// /api/classes/… and /api/academies/{a}/classes.
RouteTable class_routes(AppContext& ctx);

// The demo academy's weekly timetable.
void seed_demo(AppContext& ctx, std::ostream& out);

}  // namespace dojova::classes
