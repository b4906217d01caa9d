#pragma once
// academiesApi (the academy records, drafts, joining by code), the membership operations of
// usersApi, and invitationsApi.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <ostream>

#include "server/router.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::academies {

RouteTable routes(AppContext& ctx);
// The membership operations of usersApi under /api/academies/{a}/users and /owners, plus
// GET /api/users/{id}.
RouteTable member_routes(AppContext& ctx);
RouteTable invitation_routes(AppContext& ctx);
// Academy logo and cover, and the photos of the members the academy manages.
RouteTable picture_routes(AppContext& ctx);
// The public page of a published academy (HTML, for visitors without an account).
RouteTable public_page_routes(AppContext& ctx);

// Turns the caller's pending memberships into the roles his pending e-mail invitations offer,
// once his address is verified (all academies, or only `academy_id`). Inside a write.
void claim_invitations(soci::session& s, std::int64_t user_id,
                       std::optional<std::int64_t> academy_id = std::nullopt);

// The demo academy with its members (idempotent); prints its join code.
void seed_demo(AppContext& ctx, std::ostream& out);

}  // namespace dojova::academies
