#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "util/result.hpp"

namespace dojova::updater {

/// Puts the verified new build in place of the installed executable in one rename: a crash or
/// a full disk leaves the old program or the new one, never half of either.
Result<void> replace_executable(const std::string& installed, std::span<const std::uint8_t> build);

}  // namespace dojova::updater
