// The grades family: what it registers with the service.
#include "app/family.hpp"
#include "grades/routes.hpp"

namespace dojova {

Family family_grades() {
  Family f;
  f.name = "grades";
  f.routes = [](AppContext& ctx) {
    RouteTable t;
    for (auto& r : grades::routes(ctx)) t.push_back(std::move(r));
    for (auto& r : grades::graduation_routes(ctx)) t.push_back(std::move(r));
    return t;
  };
  return f;
}

}  // namespace dojova
