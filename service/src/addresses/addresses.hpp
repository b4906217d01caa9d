#pragma once
// addressesApi: the places of an academy under /api/academies/{a}/addresses.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <string>

#include "server/router.hpp"
#include "server/validate.hpp"
#include "storage/query.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::addresses {

// One stored place of an academy. Coordinates stay unknown (null) for a place typed by hand:
// 0,0 is a real point in the Gulf of Guinea, not "nowhere".
struct Address {
  // The columns `read` needs, for "SELECT <kColumns> FROM academy_addresses".
  static const char* const kColumns;
  std::int64_t id = 0;
  std::string name, place_id;
  std::optional<std::string> description, formatted_address, street_number, street_name, city,
      postal_code, country, country_code;
  std::optional<double> latitude, longitude;
  bool is_primary = false;

  static Address read(const storage::Query& q);
  // The `AcademyAddress` record the client reads.
  json::object to_json() const;
};

// The academy's places as `AcademyAddress` records, primary first.
json::array list_json(soci::session& s, std::int64_t academy_id);

// One place as sent by the forms; unset members were absent from the body.
struct AddressInput {
  std::optional<std::string> name, place_id, description, formatted_address, street_number,
      street_name, city, postal_code, country, country_code;
  std::optional<double> latitude, longitude;
  std::optional<bool> is_primary;
};

// Reads one place from `o`. `full`: name and place_id are required (a creation); otherwise
// only the members present are read (a partial update). Failures go to `b`.
AddressInput read(const json::object& o, Body& b, bool full);
// Reads the place at `value` (an element of a list) with failures reported on `outer` under
// "<prefix>.<member>".
AddressInput read_nested(const json::value& value, Body& outer, const std::string& prefix);
// Inserts a place; returns its id. The caller keeps the one-primary rule.
std::int64_t insert(soci::session& s, std::int64_t academy_id, const AddressInput& a, bool primary);

RouteTable routes(AppContext& ctx);

}  // namespace dojova::addresses
