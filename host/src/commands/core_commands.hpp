#pragma once

#include <memory>
#include <string>

#include "bridge/bridge.hpp"

namespace dojova::commands {

/// What the app family answers about the running program.
struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
  std::string bundle_type;
};

/// The bridge with the product's catalogue and grant, and the core families' commands that
/// this host answers for real (app, path, event, window and webview queries). Granted core
/// commands it has no use for (menus, tray, images, listeners of the app) stay unregistered and
/// answer "not found".
std::shared_ptr<bridge::Bridge> make_bridge(const AppInfo& app, std::string origin);

}  // namespace dojova::commands
