// The health family: GET /api/health, what load balancers and the benchmark's baseline call.
#include "app/family.hpp"

namespace dojova {

Family family_health() {
  Family f;
  f.name = "health";
  f.routes = [](AppContext&) {
    RouteTable t;
    t.push_back(
        {"GET", "/api/health", Policy::public_, [](Request&) {
           return Response::data(json::object{{"status", "ok"}, {"version", DOJOVA_VERSION}});
         }});
    return t;
  };
  return f;
}

}  // namespace dojova
