#pragma once
// configApi: GET /api/config (public, bare) and its platform settings, settable by a
// platform administrator (PUT /api/admin/config) and by the command line.
#include <string>

#include "server/router.hpp"
#include "storage/db.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::config {

RouteTable routes(AppContext& ctx);
json::object current(storage::Db& db);
void set(storage::Db& db, const std::string& name, const std::string& value);
// Persists the values given by flags (--maintenance, ...).
void apply_settings(AppContext& ctx);
bool valid_version(const std::string& v);

}  // namespace dojova::config
