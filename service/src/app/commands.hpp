#pragma once
// The command-line commands of dojova-service, and the assembly of the route tables.
#include <string>

#include "app/settings.hpp"

namespace dojova {

struct AppContext;
class Router;

// Mounts every resource family found in the build (app/family.hpp).
void build_router(AppContext& ctx, Router& router);

int cmd_serve(const Settings& s);
int cmd_migrate(const Settings& s);
// Applies the migrations to the PostgreSQL store of `s`, then copies every row of the SQLite
// store `from` into it.
int cmd_migrate_from(const Settings& s, const std::string& from);
int cmd_seed_demo(const Settings& s);
int cmd_admin_create(const Settings& s, const std::string& email, const std::string& password);
int cmd_config(const Settings& s);

// JSON-lines logging on stderr (UTC).
void setup_logging(const std::string& level);

}  // namespace dojova
