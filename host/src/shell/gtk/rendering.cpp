#include "shell/gtk/rendering.hpp"

#include <unistd.h>

#include <system_error>

namespace dojova::shell::gtk {

bool gpu_render_node_available(const std::filesystem::path& dri) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dri, error)) {
    // Card nodes need the display's master rights; rendering needs a render node, and one this
    // user may open (not in the "render" group: Mesa falls back to the CPU as well).
    if (!entry.path().filename().string().starts_with("renderD")) continue;
    if (::access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

std::optional<Rendering> parse_rendering(std::string_view wanted) {
  if (wanted == "gpu") return Rendering::Gpu;
  if (wanted == "software") return Rendering::Software;
  return std::nullopt;
}

Rendering choose_rendering(std::optional<Rendering> wanted, bool render_node) {
  if (wanted) return *wanted;
  return render_node ? Rendering::Gpu : Rendering::Software;
}

}  // namespace dojova::shell::gtk
