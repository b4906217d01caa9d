// The bridge inside the real window: the bundle's page reaches granted commands, refused and
// unknown ones get their texts, channel messages reach the page in order, a native dialog
// answers, nothing posted around the bridge runs, the window never leaves the bundle, and a
// relaunch starts the program over.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "child_process.hpp"
#include "spawned.hpp"
#include "x11_window.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class BridgeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test runs Xvfb)";
    ASSERT_TRUE(display_);
    home_ = fs::temp_directory_path() / ("dojova-bridge-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override {
    if (HasFailure()) {
      for (const auto& l : lines_) std::printf("  | %s\n", l.c_str());
    }
    fs::remove_all(home_);
  }

  x11test::Display display_;
  fs::path home_;
  std::vector<std::string> lines_;

  bool saw(const std::string& text) const {
    return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
  }
  bool saw_part(const std::string& text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  /// Reads log lines until one holds `text`.
  bool read_until(proctest::Child& app, const std::string& text, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      auto line = app.read_line(1s);
      if (!line) continue;
      lines_.push_back(*line);
      if (lines_.back().find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(BridgeWindowTest, TheBundlePageUsesTheBridgeUnderTheGrant) {
  // A plain web server holding a page that would like to use the bridge.
  const int port = spawntest::free_port();
  spawntest::Spawned web({"/usr/bin/python3", "-m", "http.server", std::to_string(port), "--bind",
                          "127.0.0.1", "--directory",
                          (fs::path(DOJOVA_BRIDGE_FIXTURES) / "remote").string()});
  ASSERT_TRUE(web.started());
  std::this_thread::sleep_for(500ms);

  proctest::Child app(
      DOJOVA_BRIDGE_HARNESS_BIN,
      {{"HOME", home_.string()},
       {"XDG_DATA_HOME", (home_ / "data").string()},
       {"XDG_CACHE_HOME", (home_ / "cache").string()},
       {"GDK_BACKEND", "x11"},
       {"NO_AT_BRIDGE", "1"},
       {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
       {"DOJOVA_PROBE_REMOTE", "http://127.0.0.1:" + std::to_string(port) + "/remote.html"}});
  ASSERT_TRUE(app.started());
  ASSERT_TRUE(read_until(app, "page: channel=", 40s))
      << "the probe page did not get through its first commands";

  // The native question box: closing it without choosing answers "no".
  const auto dialog = display_.wait_for_title("Probe question", 20s);
  ASSERT_TRUE(dialog.has_value()) << "no native dialog appeared";
  display_.request_close(*dialog);
  ASSERT_TRUE(read_until(app, "page: ask=", 20s) || saw_part("page: ask="));

  // After the refused navigation the page is still ours; then it asks for a relaunch.
  EXPECT_TRUE(read_until(app, "page: after-restart", 60s)) << "the program did not start over";
  // What the page stored just before asking for the relaunch is still there afterwards.
  EXPECT_TRUE(saw("page: after-restart stored=kept"));

  EXPECT_TRUE(saw("page: globals=function,function"));
  EXPECT_TRUE(saw("page: version=ok:\"1.0.940\""));
  EXPECT_TRUE(saw("page: exit=error:Command plugin:process|exit not allowed by ACL"));
  EXPECT_TRUE(saw("page: unknown=error:Command plugin:nothing|here not found"));
  EXPECT_TRUE(saw("page: size=ok:{\"width\":1024,\"height\":768}"));
  EXPECT_TRUE(saw_part("page: channel=first,second;{\"c\":\"__CHANNEL__:"));
  EXPECT_TRUE(saw("page: ask=ok:false"));
  EXPECT_TRUE(saw("page: secret-set=ok:null"));
  EXPECT_TRUE(saw("page: secret-get=ok:\"s3cret\""));
  const auto sealed =
      home_ / "data" / "com.dojova.academy.desktop" / "protected-storage" / "secrets.bin";
  ASSERT_TRUE(fs::exists(sealed));
  std::ifstream in(sealed, std::ios::binary);
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(stored.find("s3cret"), std::string::npos) << "the token was stored in the clear";
  EXPECT_TRUE(saw("page: still-here"));
  EXPECT_FALSE(saw_part("remote-loaded"));
  EXPECT_FALSE(saw_part("remote-got"));
  // Posted around the bridge, from the page and from a frame of another origin: refused,
  // unanswered.
  EXPECT_TRUE(saw_part("Command plugin:app|identifier not allowed by ACL"));
  EXPECT_TRUE(saw_part("Command plugin:app|bundle_type not allowed by ACL"));
  EXPECT_FALSE(saw_part("probe-failed"));

  const auto window = display_.wait_for_title("Dojova", 10s);
  ASSERT_TRUE(window.has_value());
  display_.request_close(*window);
  EXPECT_EQ(app.wait(15s), std::optional<int>(0));
}

}  // namespace
