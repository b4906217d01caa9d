#pragma once

#include <memory>
#include <string_view>

#include "shell/window_shell.hpp"

namespace dojova::commands {

/// A family of native commands the page may call ("plugin:<family>|<command>").
class CommandFamily {
 public:
  virtual ~CommandFamily() = default;
  virtual std::string_view name() const = 0;
  /// Called once the shell exists and before the window is created: page scripts, handlers.
  virtual void install(shell::WindowShell& /*shell*/) {}
};

std::unique_ptr<CommandFamily> make_updater_family(std::string_view endpoint,
                                                   std::string_view public_key,
                                                   std::string_view windows_install_mode);
std::unique_ptr<CommandFamily> make_dialog_family();
std::unique_ptr<CommandFamily> make_process_family();

}  // namespace dojova::commands
