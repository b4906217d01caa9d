#pragma once

#include <memory>
#include <string_view>

#include "shell/window_shell.hpp"

namespace dojova::bridge {
class Bridge;
}
namespace dojova::secure_storage {
class SecretStore;
}

namespace dojova::commands {

/// A family of native commands the page may call ("plugin:<family>|<command>").
class CommandFamily {
 public:
  virtual ~CommandFamily() = default;
  virtual std::string_view name() const = 0;
  /// Called once the shell exists and before the window is created: page scripts, handlers.
  virtual void install(shell::WindowShell& /*shell*/) {}
};

/// The updater's settings as the executable carries them.
struct UpdaterSettings {
  std::string_view endpoint;
  std::string_view public_key;  // minisign public key, Base64
  std::string_view windows_install_mode;
  std::string_view current_version;
  std::string_view ca_file;  // extra trusted certificates (tests); empty: the system's store
};

std::unique_ptr<CommandFamily> make_updater_family(std::shared_ptr<bridge::Bridge> bridge,
                                                   const UpdaterSettings& settings);
std::unique_ptr<CommandFamily> make_dialog_family(std::shared_ptr<bridge::Bridge> bridge);
std::unique_ptr<CommandFamily> make_process_family(std::shared_ptr<bridge::Bridge> bridge);
/// Forwards the page's uncaught errors and console errors to the host's log.
std::unique_ptr<CommandFamily> make_page_console_family();
std::unique_ptr<CommandFamily> make_secure_storage_family(
    std::shared_ptr<bridge::Bridge> bridge, std::shared_ptr<secure_storage::SecretStore> store);

}  // namespace dojova::commands
