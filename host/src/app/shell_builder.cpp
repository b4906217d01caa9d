/*
 * Gathers command families and turns them into a running window. build() connects the private
 * scheme to the asset lookup, installs the families in order and only then creates the window;
 * run() then drives the shell.
 */
#include "app/shell_builder.hpp"

#include <glib.h>

#include <string>

namespace dojova::app {

ShellBuilder::ShellBuilder(std::unique_ptr<shell::WindowShell> shell) : shell_(std::move(shell)) {}

ShellBuilder& ShellBuilder::plugin(std::unique_ptr<commands::CommandFamily> family) {
  families_.push_back(std::move(family));
  return *this;
}

Result<void> ShellBuilder::build(const AppContext& context) {
  const auto* lookup = context.lookup.get();
  shell_->register_scheme(std::string(context.config->scheme), [lookup](std::string_view path) {
    if (auto asset = lookup->resolve(path)) {
      return shell::SchemeResponse{std::move(asset->bytes), std::move(asset->content_type), 200};
    }
    // Reached when no entry, not even /index.html, is found, or when the one found fails to
    // unpack.
    return shell::SchemeResponse{{}, "text/plain", 404};
  });
  for (const auto& family : families_) family->install(*shell_);
  return shell_->create_window(main_window_config(), profile_location(context.config->identifier));
}

Result<int> ShellBuilder::run() {
  return shell_->run();
}

shell::ProfileLocation profile_location(std::string_view identifier) {
  const std::string id(identifier);
  // With GLib's usual Linux default the data goes to ~/.local/share/com.dojova.academy.desktop.
  return shell::ProfileLocation{
      .data_dir = std::string(g_get_user_data_dir()) + "/" + id,
      .cache_dir = std::string(g_get_user_cache_dir()) + "/" + id,
  };
}

}  // namespace dojova::app
