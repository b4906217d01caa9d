#pragma once
// Running an academy's members beyond the roster: the members an academy manages (no login of
// their own) and their hand-over, the inactive members and the member figures of the owner
// area's summary; and a user's own profile: its fields and the verified e-mail change.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <string>

#include "server/router.hpp"
#include "server/validate.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::members {

RouteTable managed_routes(AppContext& ctx);
RouteTable summary_routes(AppContext& ctx);
RouteTable account_routes(AppContext& ctx);

// The personal fields a profile form edits. A member left out stays as it is; `clear_*` says an
// optional member was sent empty or null, which removes the stored value.
struct PersonFields {
  std::optional<std::string> first_name, last_name, birthday, gender, belt_color, weight_category,
      phone_number, country;
  bool clear_birthday = false, clear_gender = false, clear_belt = false, clear_weight = false,
       clear_phone = false, clear_country = false;
};

// Reads those fields from `b` (`raw`: the same body, to tell null from absent) (names as the client
// sends them: firstName, lastName or lastname, birthday, gender, beltColor, weightCategory,
// phoneNumber, country). `names_required`: both names must be there (creation). Problems are
// collected on `b`.
PersonFields read_person(Body& b, const json::object& raw, bool names_required);
// Writes the fields that were sent onto the user `id`.
void apply_person(soci::session& s, std::int64_t id, const PersonFields& f);

}  // namespace dojova::members
