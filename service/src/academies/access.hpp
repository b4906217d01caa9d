#pragma once
// The `Academy` record as the client reads it. The academy role checks live in tenancy/.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <string>

#include "server/http.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::academies {

using tenancy::exists;
using tenancy::main_owner;
using tenancy::Membership;
using tenancy::membership;
using tenancy::path_id;
using tenancy::require_academy_manager;
using tenancy::require_academy_member;
using tenancy::require_academy_staff;

// The `Academy` record. join_code only for validated members and administrators.
// Throws 404 academy_not_found when it does not exist.
json::object academy_json(soci::session& s, std::int64_t academy_id, const Caller& caller,
                          Lang lang = Lang::fr);

}  // namespace dojova::academies
