// The addresses family: what it registers with the service.
#include "addresses/addresses.hpp"
#include "app/family.hpp"

namespace dojova {

Family family_addresses() {
  Family f;
  f.name = "addresses";
  f.routes = [](AppContext& ctx) { return addresses::routes(ctx); };
  return f;
}

}  // namespace dojova
