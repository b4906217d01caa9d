// The config family: what it registers with the service.
#include "app/family.hpp"
#include "config/config.hpp"

namespace dojova {

Family family_config() {
  Family f;
  f.name = "config";
  f.routes = [](AppContext& ctx) { return config::routes(ctx); };
  f.messages = {
      {"config_updated", {"Configuration mise à jour.", "Configuration updated."}},
  };
  return f;
}

}  // namespace dojova
