#pragma once
// The sports the service knows (GET /api/sports), read by the graduation screens and the
// academy forms. Names come in the request's language.
#include <optional>
#include <string>

#include "server/router.hpp"

namespace soci {
class session;
}

namespace dojova {
struct AppContext;
}

namespace dojova::sports {

struct Sport {
  std::int64_t id = 0;
  std::string slug;
  bool can_graduate = false;
};

RouteTable routes(AppContext& ctx);
// The sport with this slug (case-insensitive), or nullopt.
std::optional<Sport> by_slug(soci::session& s, const std::string& slug);

}  // namespace dojova::sports
