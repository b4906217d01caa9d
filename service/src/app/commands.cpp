#include "app/commands.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <iostream>

#include "academies/routes.hpp"
#include "addresses/addresses.hpp"
#include "app/context.hpp"
#include "auth/routes.hpp"
#include "config/config.hpp"
#include "grades/routes.hpp"
#include "pictures/pictures.hpp"
#include "server/router.hpp"
#include "server/server.hpp"
#include "sports/routes.hpp"
#include "users/users.hpp"

namespace dojova {

void setup_logging(const std::string& level) {
  auto logger = spdlog::stderr_logger_mt("dojova");
  logger->set_pattern(R"({"ts":"%Y-%m-%dT%H:%M:%S.%eZ","level":"%l","log":%v})",
                      spdlog::pattern_time_type::utc);
  logger->set_level(spdlog::level::from_str(level));
  spdlog::set_default_logger(logger);
}

static RouteTable health_routes() {
  RouteTable t;
  t.push_back({"GET", "/api/health",
               [](Request&) {
                 return Response::data(json::object{{"status", "ok"}, {"version", DOJOVA_VERSION}});
               },
               RouteOptions{Access::open, true}});
  return t;
}

void build_router(AppContext& ctx, Router& router) {
  router.mount("health", health_routes());
  router.mount("authApi", auth::routes(ctx));
  router.mount("mfaApi", auth::mfa_routes(ctx));
  router.mount("usersApi", users::routes(ctx));
  router.mount("configApi", config::routes(ctx));
  router.mount("graduationsApi", sports::routes(ctx));
  router.mount("gradesApi", grades::routes(ctx));
  router.mount("graduationsApi", grades::graduation_routes(ctx));
  router.mount("academiesApi", academies::routes(ctx));
  router.mount("usersApi", academies::member_routes(ctx));
  router.mount("invitationsApi", academies::invitation_routes(ctx));
  router.mount("addressesApi", addresses::routes(ctx));
  router.mount("pictures", pictures::routes(ctx));
  router.mount("usersApi", pictures::user_photo_routes(ctx));
  router.mount("academiesApi", pictures::academy_picture_routes(ctx));
}

int cmd_serve(const Settings& s) {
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

int cmd_seed_demo(const Settings& s) {
  AppContext ctx(s, true);
  users::seed_demo(ctx, std::cout);
  academies::seed_demo(ctx, std::cout);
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
