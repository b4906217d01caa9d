// How the web view draws: decided by the render nodes a machine offers, or by the operator.
#include "shell/gtk/rendering.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dojova::shell::gtk::Rendering;

// Builds a made-up device directory for each row, so the result does not depend on the machine's
// own graphics hardware.
TEST(Rendering, ARenderNodeMeansTheGpu) {
  struct Case {
    const char* name;
    std::vector<const char*> nodes;
    bool available;
  };
  const Case cases[] = {
      {"no device nodes (a server, a virtual machine)", {}, false},
      {"a card node only (display rights, no rendering)", {"card0"}, false},
      {"a render node", {"card0", "renderD128"}, true},
      {"a second GPU's render node", {"card1", "renderD129"}, true},
  };
  for (const auto& c : cases) {
    const fs::path dri = fs::temp_directory_path() / ("dojova-dri-" + std::to_string(::getpid()));
    // The rows share one path, so it is emptied first; a leftover renderD128 would turn a false
    // row true.
    fs::remove_all(dri);
    fs::create_directories(dri);
    // Creates empty ordinary files, so the check has to succeed on names without opening a real
    // device.
    for (const char* node : c.nodes) std::ofstream(dri / node) << "";
    EXPECT_EQ(dojova::shell::gtk::gpu_render_node_available(dri), c.available) << c.name;
    fs::remove_all(dri);
  }
  // A missing directory means no GPU, not an error.
  EXPECT_FALSE(dojova::shell::gtk::gpu_render_node_available("/nonexistent/dri"));
}

TEST(Rendering, TheOperatorsChoiceWinsOverTheMachine) {
  using dojova::shell::gtk::choose_rendering;
  using dojova::shell::gtk::parse_rendering;
  EXPECT_EQ(parse_rendering("gpu"), Rendering::Gpu);
  EXPECT_EQ(parse_rendering("software"), Rendering::Software);
  // Matching is case-sensitive, and unknown or empty text gives no choice instead of a default.
  EXPECT_EQ(parse_rendering("GPU"), std::nullopt);
  EXPECT_EQ(parse_rendering(""), std::nullopt);
  // Without an operator's choice the machine decides; the last two lines set choice and machine
  // against each other, and the choice holds both ways.
  EXPECT_EQ(choose_rendering(std::nullopt, true), Rendering::Gpu);
  EXPECT_EQ(choose_rendering(std::nullopt, false), Rendering::Software);
  EXPECT_EQ(choose_rendering(Rendering::Gpu, false), Rendering::Gpu);
  EXPECT_EQ(choose_rendering(Rendering::Software, true), Rendering::Software);
}

}  // namespace
