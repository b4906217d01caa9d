#pragma once
// A resource family is one folder under service/src/ with a module.cpp that defines
// `Family family_<folder>()`. The build finds every such folder (no central list): its routes,
// each with its access policy, its real-time channels, its demo seed step and its messages are
// registered here, and its migrations/NNNN_name.sql are embedded by the build.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "server/i18n.hpp"
#include "server/router.hpp"

namespace dojova {

struct AppContext;

struct Family {
  std::string name;  // the folder
  // Route tables; several when the family serves several of the client's service tables.
  std::function<RouteTable(AppContext&)> routes;
  std::function<std::vector<WsRoute>(AppContext&)> channels;
  // `seed --demo`: idempotent (looks records up by natural key before creating them). Steps run
  // by ascending `seed_rank`, so a family seeds after the families whose records it uses.
  std::function<void(AppContext&, std::ostream&)> seed;
  int seed_rank = 100;
  // The family's service messages by stable code, French (default) and English.
  std::vector<Message> messages;
};

// Every family of the build, by folder name.
const std::vector<Family>& families();

// Mounts every family's routes and channels.
void mount_families(AppContext& ctx, Router& router);
// Runs every family's demo seed step.
void seed_families(AppContext& ctx, std::ostream& out);

}  // namespace dojova
