#pragma once

#include <cstdint>
#include <span>

namespace dojova::app {

inline constexpr int kWindowIconSize = 32;

/// The default window icon: 32 × 32 straight RGBA pixels compiled into the program
/// (generated from host/icons/32x32.rgba).
std::span<const std::uint8_t> window_icon_rgba();

}  // namespace dojova::app
