#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace dojova::shell::gtk {

// How the web view draws: with the GPU (the toolkit's default), or in software without
// compositing layers.
enum class Rendering { Gpu, Software };

// Whether this user can open a GPU render node in `dri` (/dev/dri on Linux). Without one, OpenGL
// is emulated on the CPU (llvmpipe: virtual machines, remote desktops, servers), where drawing
// through it costs several times what plain software drawing does.
bool gpu_render_node_available(const std::filesystem::path& dri);

// The operator's DOJOVA_RENDERING ("gpu" or "software") wins; anything else is decided by the
// machine. Returns nullopt for an unknown value, which the caller reports and then ignores.
std::optional<Rendering> parse_rendering(std::string_view wanted);
Rendering choose_rendering(std::optional<Rendering> wanted, bool render_node);

}  // namespace dojova::shell::gtk
