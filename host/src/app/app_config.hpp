#pragma once

#include <array>
#include <string_view>

#include "shell/window_shell.hpp"

namespace dojova::app {

/// The updater's settings, handed unchanged to the updater family.
struct UpdaterConfig {
  std::array<std::string_view, 1> endpoints;
  std::string_view public_key;  // minisign public key (Base64), empty until releases are signed
  std::string_view windows_install_mode;
};

/// The application's fixed configuration: immutable data of the executable.
struct AppConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
  std::string_view
      scheme;  // private scheme of the bundle; never change it, or stored state is lost
  UpdaterConfig updater;
};

const AppConfig& app_config();

/// The main window exactly as the product defines it.
shell::WindowConfig main_window_config();

}  // namespace dojova::app
