// The sports family: what it registers with the service.
#include "app/family.hpp"
#include "sports/routes.hpp"

namespace dojova {

Family family_sports() {
  Family f;
  f.name = "sports";
  f.routes = [](AppContext& ctx) { return sports::routes(ctx); };
  return f;
}

}  // namespace dojova
