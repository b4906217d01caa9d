// The live scan count of a class: its teaching team's displays listen while a code is shown.
#include "app/context.hpp"
#include "attendance/attendance.hpp"
#include "realtime/channels.hpp"
#include "storage/db.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::attendance {

std::vector<WsRoute> channels(AppContext& ctx) {
  WsRoute r;
  r.pattern = "/api/classes/{class}/attendance/ws";
  // Refused before the upgrade: only the people who take the class's attendance listen.
  r.authorize = [&ctx](const Request& req, const Caller& caller) {
    const auto class_id = tenancy::path_id(req, "class", "class_not_found");
    ctx.db->read([&](soci::session& s) { class_for_teacher(s, class_id, caller); });
  };
  r.on_open = [&ctx](std::shared_ptr<WsConnection> c, const Request& req) {
    const std::int64_t class_id = std::stoll(req.params.at("class"));
    ctx.hub.subscribe(scan_topic(class_id), c);
    c->send(json::serialize(
        json::object{{"event", "connected"}, {"data", json::object{{"classId", class_id}}}}));
  };
  return {std::move(r)};
}

}  // namespace dojova::attendance
