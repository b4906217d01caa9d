#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "util/result.hpp"

namespace dojova::shell::windows {

/// Writes the verified installer into a fresh temporary directory, starts it through the shell's
/// "open" verb and ends the process with status 0. Returns only when something failed before
/// the installer started. `clean_up` runs just before the installer starts.
Result<void> install_and_exit(std::span<const std::uint8_t> verified, std::string_view product,
                              std::string_view install_mode, const std::function<void()>& clean_up);

}  // namespace dojova::shell::windows
