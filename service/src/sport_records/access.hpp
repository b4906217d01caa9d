#pragma once
// Who may read and keep a member's sporting record. The record is the member's own; his
// academies' people reach it only while he belongs to one of their academies, so a manager of
// another academy sees nothing of him.
#include <soci/soci.h>

#include <cstdint>

#include "server/http.hpp"

namespace dojova::sport_records {

// The member a path's {userId} names; 404 user_not_found when there is none.
std::int64_t target_user(soci::session& s, const Request& req);

// Whether the caller is the member himself or a platform administrator.
bool is_self(const Caller& caller, std::int64_t member);
// Whether the caller holds a validated membership with `roles` (an SQL list such as
// "'owner'") in an academy the member belongs to (validated or managed by its owners).
bool shares_academy_as(soci::session& s, const Caller& caller, std::int64_t member,
                       const char* roles);

// The member, administrators and the owners of an academy he belongs to: they keep his
// licences, condition and sport profiles.
bool may_edit(soci::session& s, const Caller& caller, std::int64_t member);
// Those who may edit, plus the professors of his academies: his condition is health data,
// for the people who train him and nobody else.
bool may_see_condition(soci::session& s, const Caller& caller, std::int64_t member);
// Those who may edit, plus every fellow member of his academies.
bool may_see_profiles(soci::session& s, const Caller& caller, std::int64_t member);

// Throws 403 forbidden unless `allowed`.
void require(bool allowed);

}  // namespace dojova::sport_records
