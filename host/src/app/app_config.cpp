/*
 * Holds the product's fixed settings: app_config() returns one shared constant, while
 * main_window_config() builds a new window description on each call.
 */
#include "app/app_config.hpp"

#include "app/build_settings.hpp"
#include "app/window_icon.hpp"

namespace dojova::app {

const AppConfig& app_config() {
  // Built at compile time and kept until the process ends, so callers may hold the reference or
  // its address, as build_context() does.
  static constexpr AppConfig config{
      .product_name = "Dojova",
      .version = "1.0.940",
      .identifier = "com.dojova.academy.desktop",
      .description = "Dojova - BJJ Academy Management Desktop App",
      .scheme = "dojova",
      .updater =
          {
              .endpoints = {build_settings::kUpdateEndpoint},
              .public_key = build_settings::kUpdatePublicKey,
              .windows_install_mode = "passive",
          },
  };
  return config;
}

shell::WindowConfig main_window_config() {
  return shell::WindowConfig{
      .label = "main",
      .title = "Dojova",
      .inner_size = {1024, 768},
      .min_inner_size = {375, 667},
      .resizable = true,
      .decorated = true,
      .scripting = true,
      .file_drop = true,
      .start_page = "index.html",
      .icon_rgba = window_icon_rgba(),
      .icon_size = kWindowIconSize,
  };
}

}  // namespace dojova::app
