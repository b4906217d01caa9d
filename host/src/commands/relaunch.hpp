#pragma once

#include <string>

#include "shell/window_shell.hpp"
#include "util/result.hpp"

namespace dojova::commands {

/// The path of the running executable, resolved now (once replaced on disk, /proc only names
/// the old, deleted file).
std::string current_executable();

/// Closes the window, then relaunches. Call on the event loop.
Error close_and_relaunch(shell::WindowShell& shell, const std::string& executable);

/// Replaces the process image with `executable`, started with the arguments this process got.
/// Returns only on failure.
Error relaunch(const std::string& executable);

}  // namespace dojova::commands
