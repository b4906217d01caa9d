#pragma once
// Attendance of members in stored classes: marks by the teaching team, QR codes members scan to
// mark themselves, the live scan count channel and the statistics built from the marks. A
// member's attendance in a class is the status of his enrolment row (class_enrolments).
#include <soci/soci.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classes/records.hpp"
#include "server/router.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::attendance {

// The four statuses a mark records; "classes attended" counts the first two.
inline constexpr std::initializer_list<const char*> kStatuses = {"attended", "late", "absent",
                                                                 "excused"};

// The class of the path for a caller who takes its attendance: the academy's managers and
// teaching team, the class's professor and assistants, administrators. Members of the academy
// outside that circle get 403; anyone else 404, so the class's existence is not revealed.
classes::ClassRecord class_for_teacher(soci::session& s, std::int64_t class_id,
                                       const Caller& caller);

// Sets the member's enrolment in the class to `status`, enrolling him when he had no row.
void set_status(soci::session& s, std::int64_t class_id, std::int64_t user,
                const std::string& status, std::int64_t now);

// The topic of a class's live scan count.
std::string scan_topic(std::int64_t class_id);

RouteTable mark_routes(AppContext& ctx);
RouteTable qr_routes(AppContext& ctx);
RouteTable stats_routes(AppContext& ctx);
std::vector<WsRoute> channels(AppContext& ctx);

}  // namespace dojova::attendance
