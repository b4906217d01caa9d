// Self-update end to end: the real host under Xvfb checks a local release storage over TLS.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.hpp"
#include "https_fixture.hpp"
#include "signing_fixture.hpp"
#include "x11_window.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Window titles with accents are only exact in the UTF-8 name the toolkit publishes.
std::optional<Window> find_by_utf8_title(Display* d, const std::string& title,
                                         std::chrono::seconds limit) {
  // The property and its type are both named, because the title is compared byte for byte as
  // UTF-8.
  const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    // A window can vanish between being listed and being queried. Xlib's default handler would end
    // the test process on the resulting error.
    x11test::ErrorTrap trap(d);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    // Looks at the direct children of the root window, which is where top-level windows sit when
    // no window manager puts them in frames.
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1024 allows 4096 bytes. Xlib adds a zero byte after
        // the data, which lets it be compared as a C string; a window without the property leaves
        // `data` null.
        if (XGetWindowProperty(d, children[i], net_name, 0, 1024, False, utf8, &type, &format, &n,
                               &after, &data) == Success &&
            data) {
          XWindowAttributes attrs;
          // A title can be set before the window is shown, so the window must also be viewable
          // before a test acts on it.
          if (title == reinterpret_cast<char*>(data) &&
              XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable)
            found = children[i];
          // Freed whether or not the title matched; the caller owns the buffer Xlib returns.
          XFree(data);
        }
      }
      if (children) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

// Each test publishes a release description, starts the host as a child process and follows it
// through its output lines and its X windows. Everything on disk lives under `root_`: the server's
// files, both key pairs, the installed copy and the child's home.
class UpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also skips the test body. It comes before the display check so that a machine
    // without X reports a skip, not a failure.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test runs Xvfb)";
    ASSERT_TRUE(display_);
    ASSERT_TRUE(server_.ready()) << "the local release storage did not start";
    ASSERT_TRUE(release_.ok() && other_.ok());
    // The program under update: a copy of the harness that the install may replace.
    fs::create_directories(root_ / "install");
    installed_ = root_ / "install" / "dojova";
    // Installing overwrites the program that is running, so a copy is used and the built harness
    // stays intact for the next test.
    fs::copy_file(DOJOVA_UPDATE_HARNESS_BIN, installed_);
    // The "new build": any program will do; this one ends at once with status 0.
    package_ = server_.www() / "dojova-1.0.941";
    fs::copy_file("/bin/true", package_);
  }
  void TearDown() override {
    // The child's output is printed only for a failed test. It holds just the lines the test has
    // read.
    if (HasFailure()) {
      for (const auto& l : lines_) std::printf("  | %s\n", l.c_str());
    }
    fs::remove_all(root_);
  }

  // The JSON is joined by hand without escaping, so version and signature must hold no quotes or
  // backslashes; Base64 fits that. The package address stays the same whichever version is
  // announced.
  void publish(const std::string& version, const std::string& signature) {
    signing::write(server_.www() / "latest.json",
                   "{\"version\":\"" + version +
                       "\",\"notes\":\"Corrections\","
                       "\"pub_date\":\"2026-12-15T10:00:00Z\",\"platforms\":{\"linux-x86_64\":"
                       "{\"url\":\"" +
                       server_.url("dojova-1.0.941") + "\",\"signature\":\"" + signature + "\"}}}");
  }

  std::unique_ptr<proctest::Child> start(const std::string& mode) {
    return start_program(installed_.string(), mode);
  }
  std::unique_ptr<proctest::Child> start_program(const std::string& program,
                                                 const std::string& mode) {
    // Home, data and cache point below `root_`, so each test starts from an empty profile. The
    // last four variables are the settings the harness reads.
    return std::make_unique<proctest::Child>(
        program, std::vector<std::pair<std::string, std::string>>{
                     {"HOME", (root_ / "home").string()},
                     {"XDG_DATA_HOME", (root_ / "home" / "data").string()},
                     {"XDG_CACHE_HOME", (root_ / "home" / "cache").string()},
                     {"GDK_BACKEND", "x11"},
                     {"NO_AT_BRIDGE", "1"},
                     {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                     {"DOJOVA_TEST_UPDATE_ENDPOINT", server_.url("latest.json")},
                     {"DOJOVA_TEST_UPDATE_KEY", release_.configured_key()},
                     {"DOJOVA_TEST_UPDATE_CA", server_.ca_file()},
                     {"DOJOVA_TEST_UPDATE_MODE", mode}});
  }

  // Keeps each line it reads, including the match, and looks for `text` anywhere in the line.
  // Lines read by an earlier call are not searched again, so wait for texts in the order the
  // program prints them.
  bool read_until(proctest::Child& app, const std::string& text, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      auto line = app.read_line(1s);
      if (!line) continue;
      lines_.push_back(*line);
      if (line->find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Compares whole lines, and only those already read; call it after `read_until` has passed the
  // point of interest.
  bool saw(const std::string& text) const {
    return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
  }

  /// The release storage's requests for the release description so far.
  int description_requests() const {
    // Opened afresh on each call to see requests logged since the last one. A log that does not
    // exist yet counts as zero.
    std::ifstream log(server_.www() / "requests.log");
    int count = 0;
    for (std::string line; std::getline(log, line);) {
      if (line.find("\"path\": \"/latest.json\"") != std::string::npos) ++count;
    }
    return count;
  }

  // Asks the window to close instead of killing the process, so the normal way out is tested too:
  // status 0 within 15 seconds.
  void close_main_window(proctest::Child& app) {
    const auto window = display_.wait_for_title("Dojova", 10s);
    ASSERT_TRUE(window.has_value());
    display_.request_close(*window);
    EXPECT_EQ(app.wait(15s), std::optional<int>(0));
  }

  x11test::Display display_;
  fs::path root_ = fs::temp_directory_path() / ("dojova-update-" + std::to_string(::getpid()));
  // Members are initialised in the order they are declared. This one empties the directory before
  // the server and the signers below put files in it, so it must stay between them and `root_`.
  bool cleared_ = (fs::remove_all(root_), true);
  httpstest::ReleaseServer server_{root_, DOJOVA_UPDATER_FIXTURES "/https_server.py"};
  signing::Signer release_{root_, "release"};
  // A second valid key pair that the program is not configured with, for signatures that are well
  // formed but come from the wrong key.
  signing::Signer other_{root_, "other"};
  fs::path installed_, package_;
  std::vector<std::string> lines_;
};

TEST_F(UpdateWindowTest, AHigherVersionPromptsInFrenchAndDecliningKeepsRunning) {
  publish("1.0.941", release_.sign(package_));
  const auto before = signing::read(installed_);
  auto app = start("ui");
  ASSERT_TRUE(read_until(*app, "page: ask-message=", 40s)) << "no prompt was asked for";
  // The page prints the message as a quoted JSON string, so its line breaks appear as a backslash
  // and an `n`, and the whole prompt fits on one output line.
  EXPECT_TRUE(
      saw("page: ask-message=\"Une nouvelle version (1.0.941) est disponible.\\n\\n"
          "Corrections\""));
  const auto prompt = find_by_utf8_title(display_.get(), "Mise à jour disponible", 20s);
  ASSERT_TRUE(prompt.has_value()) << "no native prompt appeared";
  display_.request_close(*prompt);  // declined
  ASSERT_TRUE(read_until(*app, "page: done", 20s));
  EXPECT_TRUE(saw("page: declined"));
  EXPECT_EQ(signing::read(installed_), before);
  // Gives a late exit time to happen; after that, an empty answer from a wait of zero means the
  // process still runs.
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(app->wait(0ms).has_value()) << "the application stopped after the user declined";
  close_main_window(*app);
}

TEST_F(UpdateWindowTest, TheSameVersionAsksNothing) {
  // The signature is good, so the equal version number alone must stop the update.
  publish("1.0.940", release_.sign(package_));
  auto app = start("ui");
  ASSERT_TRUE(read_until(*app, "page: done", 40s));
  EXPECT_TRUE(saw("page: no-update"));
  close_main_window(*app);
}

TEST_F(UpdateWindowTest, ABadSignatureNeverInstalls) {
  publish("1.0.941", other_.sign(package_));
  const auto before = signing::read(installed_);
  auto app = start("accept");
  ASSERT_TRUE(read_until(*app, "page: failed=", 40s));
  EXPECT_TRUE(saw("page: failed=The signature verification failed"));
  // The events show that the download ran to its end: the signature is refused afterwards, and the
  // program file must still hold its old bytes.
  EXPECT_TRUE(saw("page: events=Started,Progress,Finished"));
  EXPECT_EQ(signing::read(installed_), before);
  close_main_window(*app);
}

TEST_F(UpdateWindowTest, AVerifiedBuildReplacesTheProgramAndStarts) {
  publish("1.0.941", release_.sign(package_));
  auto app = start("accept");
  // The new build (here a program that ends at once) takes the old one's place and runs.
  const auto status = [&] {
    // Up to 60 waits of one second. Reading the output between them keeps the child from blocking
    // on a full pipe.
    for (int i = 0; i < 60; ++i) {
      if (auto s = app->wait(1s)) return s;
      while (auto line = app->read_line(10ms)) lines_.push_back(*line);
    }
    return std::optional<int>{};
  }();
  // The status is that of the new build, a copy of `/bin/true`, and the installed file must now
  // match the package byte for byte.
  EXPECT_EQ(status, std::optional<int>(0));
  EXPECT_EQ(signing::read(installed_), signing::read(package_));
  EXPECT_FALSE(saw("page: installed")) << "the old build went on running after installing";
}

TEST_F(UpdateWindowTest, ASignedOutStartOfTheApplicationAsksTheReleaseStorageOnce) {
  publish("1.0.940", release_.sign(package_));
  // The product's own pages on a fresh profile: nobody is signed in.
  auto app = start_program(DOJOVA_START_UPDATE_HARNESS_BIN, "");
  const auto window = display_.wait_for_title("Dojova", 30s);
  ASSERT_TRUE(window.has_value()) << "no window titled Dojova appeared";
  // Polls for at most about 40 seconds (400 times 100 ms) and stops at the first request.
  for (int i = 0; i < 400 && description_requests() == 0; ++i) std::this_thread::sleep_for(100ms);
  ASSERT_EQ(description_requests(), 1) << "the signed-out start never asked for an update";
  // The start goes on past the first screen (redirects, catalogs, the screen's own code); none of
  // it may ask again.
  for (int i = 0; i < 50; ++i) {
    while (auto line = app->read_line(10ms)) lines_.push_back(*line);
    // With 50 rounds of 100 ms, the start is watched for at least five seconds before the requests
    // are counted again.
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(display_.has_painted(*window));
  EXPECT_EQ(description_requests(), 1);
  EXPECT_FALSE(app->wait(0ms).has_value()) << "the application stopped";
  close_main_window(*app);
}

}  // namespace
