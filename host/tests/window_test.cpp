#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "x11_window.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test runs Xvfb)";
    ASSERT_TRUE(display_) << "cannot open the X display";
    home_ = fs::temp_directory_path() /
            ("dojova-window-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override {
    // The web view's helper processes may still be letting go of their files.
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  std::vector<std::pair<std::string, std::string>> env() const {
    return {{"HOME", home_.string()},
            {"XDG_DATA_HOME", (home_ / "data").string()},
            {"XDG_CACHE_HOME", (home_ / "cache").string()},
            {"GDK_BACKEND", "x11"},
            {"NO_AT_BRIDGE", "1"},
            {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};
  }

  x11test::Display display_;
  fs::path home_;
};

TEST_F(WindowTest, OpensTheMainWindowAsConfiguredAndExitsCleanlyOnClose) {
  proctest::Child app(DOJOVA_HOST_BIN, env());
  ASSERT_TRUE(app.started());
  const auto window = display_.wait_for_title("Dojova", 30s);
  ASSERT_TRUE(window.has_value()) << "no window titled Dojova appeared";

  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(display_.get(), *window, &attrs));
  EXPECT_EQ(attrs.width, 1024);
  EXPECT_EQ(attrs.height, 768);

  // A window manager enforces the minimum through the size hints the window publishes.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(display_.get(), *window, &hints, &supplied));
  ASSERT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 375);
  EXPECT_EQ(hints.min_height, 667);
  EXPECT_FALSE((hints.flags & PMaxSize) && hints.max_width > 0 && hints.max_width < 100000)
      << "the window must not have a maximum size";

  // The start screen paints from the bundle served out of the executable.
  bool painted = false;
  for (int i = 0; i < 300 && !painted; ++i) {
    painted = display_.has_painted(*window);
    if (!painted) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(painted) << "the page never painted";

  // The profile lives per user under the application identifier.
  EXPECT_TRUE(fs::exists(home_ / "data" / "com.dojova.academy.desktop"));

  display_.request_close(*window);
  const auto status = app.wait(15s);
  ASSERT_TRUE(status.has_value()) << "the process did not end after its window closed";
  EXPECT_EQ(*status, 0);
}

TEST_F(WindowTest, LocalStorageSurvivesARestart) {
  for (const char* expected : {"stored=null", "stored=kept"}) {
    proctest::Child app(DOJOVA_WINDOW_HARNESS_BIN, env());
    ASSERT_TRUE(app.started());
    std::vector<std::string> lines;
    while (lines.size() < 4) {
      auto line = app.read_line(30s);
      ASSERT_TRUE(line.has_value()) << "the probe page did not report";
      if (line->find('=') != std::string::npos || *line == "written") lines.push_back(*line);
      if (*line == "written") break;
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "origin=dojova://localhost");
    EXPECT_EQ(lines[1], expected);
    // Give the storage process a moment to write the value through before closing.
    std::this_thread::sleep_for(1500ms);
    const auto window = display_.wait_for_title("Dojova", 10s);
    ASSERT_TRUE(window.has_value());
    display_.request_close(*window);
    ASSERT_EQ(app.wait(15s), std::optional<int>(0));
  }
}

// A small uncompressed picture, written byte by byte so the test needs no image tools.
void write_bmp(const fs::path& path, int width, int height) {
  const int row = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = static_cast<std::uint32_t>(row * height);
  std::vector<std::uint8_t> out;
  auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  out.push_back('B');
  out.push_back('M');
  put(54 + pixels, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(pixels, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < row; ++x)
      out.push_back(x < width * 3 ? static_cast<std::uint8_t>(40 * y) : 0);
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// The picture screens pick files through the web view's own file input: the toolkit's chooser
// opens, and the chosen file must be showable and re-encodable from a local blob: address on
// the bundle's origin, as it is in a browser.
TEST_F(WindowTest, APictureChosenInTheFileChooserCanBeShownAndReencoded) {
  if (!run("command -v xdotool >/dev/null 2>&1")) GTEST_SKIP() << "needs xdotool";
  const fs::path picture = home_ / "pick.bmp";
  write_bmp(picture, 6, 4);

  proctest::Child app(DOJOVA_WINDOW_HARNESS_BIN, env());
  ASSERT_TRUE(app.started());
  for (;;) {
    auto line = app.read_line(30s);
    ASSERT_TRUE(line.has_value()) << "the probe page did not report";
    if (*line == "written") break;
  }
  const auto window = display_.wait_for_title("Dojova", 10s);
  ASSERT_TRUE(window.has_value());

  const std::string id = std::to_string(*window);
  ASSERT_TRUE(run("xdotool mousemove --window " + id + " 200 200 click 1"));
  const auto chooser = display_.wait_for_title("Select File", 15s);
  ASSERT_TRUE(chooser.has_value()) << "the file chooser did not open";
  // The location entry takes a typed path; typing slowly keeps keys from being dropped.
  ASSERT_TRUE(run("xdotool windowfocus --sync " + std::to_string(*chooser) + " key ctrl+l"));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(run("xdotool type --delay 60 '" + picture.string() + "'"));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(run("xdotool key Return"));

  std::optional<std::string> picked;
  while (!picked) {
    auto line = app.read_line(30s);
    ASSERT_TRUE(line.has_value()) << "the page never reported the chosen picture";
    if (line->starts_with("picked=")) picked = line->substr(7);
  }
  EXPECT_EQ(*picked, "6x4 image/jpeg");

  display_.request_close(*window);
  EXPECT_EQ(app.wait(15s), std::optional<int>(0));
}

}  // namespace
