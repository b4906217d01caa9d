#pragma once
// Grade ladders per sport (gradesApi) and each member's belt history (graduationsApi).
#include "server/router.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::grades {

// GET /api/sports/{slug}/grades
RouteTable routes(AppContext& ctx);
// GET, POST /api/users/{userId}/graduations/{sportSlug}; PUT, DELETE .../{graduationId}
RouteTable graduation_routes(AppContext& ctx);

}  // namespace dojova::grades
