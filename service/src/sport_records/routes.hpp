#pragma once
// A member's sporting record: sportProfilesApi, userConditionApi, federationsApi and
// federationLicensesApi.
#include <iosfwd>

#include "server/router.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::sport_records {

// GET /api/users/{userId}/sport-profiles; PUT .../sport-profiles/{sportSlug}
RouteTable profile_routes(AppContext& ctx);
// GET, PUT /api/users/{userId}/condition
RouteTable condition_routes(AppContext& ctx);
// GET /api/federations; GET /api/users/{userId}/federation-licenses;
// PUT, DELETE .../federation-licenses/{federationSlug}
RouteTable license_routes(AppContext& ctx);

// `seed --demo`: a profile, a condition and a licence for the demo members.
void seed_demo(AppContext& ctx, std::ostream& out);

}  // namespace dojova::sport_records
