#pragma once
// graduationPathsApi: an academy's graduation paths, every student's progress along them, the
// time its members spend at each belt, and the federation template's default paths and rule
// updates.
#include <iosfwd>

#include "server/router.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::graduation_paths {

// /api/academies/{a}/graduation-paths[...] and /api/academies/{a}/pending-rule-updates
RouteTable path_routes(AppContext& ctx);
// /api/academies/{a}/graduation-paths/{pathId}/{progress,stats,students} and .../analytics
RouteTable progress_routes(AppContext& ctx);
// pending-update, apply-update, dismiss-update, adopt-template and the template itself
// (/api/graduation-path-templates, kept by platform administrators)
RouteTable federation_routes(AppContext& ctx);

// `seed --demo`: the demo academy adopts the federation's jiu-jitsu paths.
void seed_demo(AppContext& ctx, std::ostream& out);

}  // namespace dojova::graduation_paths
