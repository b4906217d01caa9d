/*
 * Runs the service's commands, one function each. A command builds its own AppContext, works
 * through it and returns 0; errors that stop it travel out as exceptions. The context's second
 * argument decides who migrates: true lets the constructor bring the schema up to date, while the
 * two migration commands pass false and call migrate themselves because they print its count.
 */
#include "app/commands.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <iostream>

#include "app/context.hpp"
#include "app/family.hpp"
#include "config/config.hpp"
#include "server/router.hpp"
#include "server/server.hpp"
#include "server/static_files.hpp"
#include "storage/transfer.hpp"
#include "users/users.hpp"

namespace dojova {

void setup_logging(const std::string& level) {
  auto logger = spdlog::stderr_logger_mt("dojova");
  // The message goes in unquoted as the value of "log", so each logged text must itself be valid
  // JSON; plain words would break the line for a JSON reader.
  logger->set_pattern(R"({"ts":"%Y-%m-%dT%H:%M:%S.%eZ","level":"%l","log":%v})",
                      spdlog::pattern_time_type::utc);
  logger->set_level(spdlog::level::from_str(level));
  spdlog::set_default_logger(logger);
}

void build_router(AppContext& ctx, Router& router) {
  mount_families(ctx, router);
}

int cmd_serve(const Settings& s) {
  // Read (and compressed where no copy was built) before the first visitor comes.
  if (s.ui_dir && !ui_bundle(*s.ui_dir))
    spdlog::warn(R"({{"event":"ui_dir_unreadable","path":{}}})",
                 boost::json::serialize(boost::json::value(s.ui_dir->string())));
  AppContext ctx(s, true);
  config::apply_settings(ctx);
  Router router(ctx);
  build_router(ctx, router);
  Server server(ctx, router);
  server.run();
  return 0;
}

int cmd_migrate(const Settings& s) {
  AppContext ctx(s, false);
  int n = ctx.db->migrate();
  std::cout << "migrations applied: " << n << "\n";
  return 0;
}

int cmd_migrate_from(const Settings& s, const std::string& from) {
  // Without a URL the context below would open the SQLite store in the data directory as the
  // target.
  if (s.database_url.empty())
    throw std::invalid_argument("--from moves a store into PostgreSQL: give --database-url");
  storage::Db source(storage::Db::SqliteFile{from}, 1);
  // The source is migrated too, which changes that file, so both stores have this build's schema
  // before rows are copied.
  const int brought = source.migrate();
  if (brought > 0) std::cout << "migrations applied to " << from << ": " << brought << "\n";
  AppContext ctx(s, false);
  std::cout << "migrations applied: " << ctx.db->migrate() << "\n";
  std::int64_t total = 0;
  for (const auto& [table, rows] : storage::copy_store(source, *ctx.db)) {
    std::cout << table << ": " << rows << "\n";
    total += rows;
  }
  std::cout << "rows copied: " << total << "\n";
  return 0;
}

int cmd_seed_demo(const Settings& s) {
  AppContext ctx(s, true);
  seed_families(ctx, std::cout);
  return 0;
}

int cmd_admin_create(const Settings& s, const std::string& email, const std::string& password) {
  AppContext ctx(s, true);
  bool created = users::create_admin(ctx, email, password);
  std::cout << (created ? "administrator created: " : "administrator updated: ") << email << "\n";
  return 0;
}

int cmd_config(const Settings& s) {
  AppContext ctx(s, true);
  config::apply_settings(ctx);
  std::cout << json::serialize(config::current(*ctx.db)) << "\n";
  return 0;
}

}  // namespace dojova
