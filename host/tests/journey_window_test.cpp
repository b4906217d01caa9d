// Users' journeys in the desktop window itself: the real host with the real UI bundle, against
// the real academy service on a fresh store with the demo data. The platform web view is not the
// browser the end-to-end journeys run in; what only it does wrong shows here, and every page
// error it reports reaches the host's log, which this test reads.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "spawned.hpp"
#include "x11_window.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Shared by the seeding, the page's login and the read-back login. It is pasted into single-quoted
// shell text and into JSON without escaping, so it must hold no quote or backslash.
constexpr const char* kPassword = "Journey-owner-7A!";

// Goes through the shell, so redirections and pipes work; true only when the command exits with 0.
bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// Gives a test its own store, service and home directory, then runs the harness program against
// them. A test calls walk() first, since the log checks read the lines it collected.
class JourneyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but TearDown still runs, with service_ null
    // and home_ empty.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test runs Xvfb)";
    ASSERT_TRUE(display_);
    // The process id and test name keep runs side by side apart; a leftover directory of the same
    // name is removed next.
    home_ = fs::temp_directory_path() /
            ("dojova-journey-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_ / "store");
    const std::string store = (home_ / "store").string();
    // The store is migrated, then seeded, and only then served, so the service starts on complete
    // data.
    ASSERT_TRUE(
        run(std::string(DOJOVA_SERVICE_BIN) + " migrate --data-dir '" + store + "' >/dev/null"));
    ASSERT_TRUE(run(std::string("DOJOVA_DEMO_PASSWORD='") + kPassword + "' " + DOJOVA_SERVICE_BIN +
                    " seed --demo --data-dir '" + store + "' >/dev/null"));
    port_ = spawntest::free_port();
    service_ = std::make_unique<spawntest::Spawned>(
        std::vector<std::string>{DOJOVA_SERVICE_BIN, "serve", "--listen",
                                 "127.0.0.1:" + std::to_string(port_), "--data-dir", store});
    ASSERT_TRUE(service_->started());
    bool up = false;
    // Polls the health address up to 100 times, 100 ms apart, because a started process may not be
    // listening yet.
    for (int i = 0; i < 100 && !up; ++i) {
      up = run("curl -fsS http://127.0.0.1:" + std::to_string(port_) +
               "/api/health >/dev/null 2>&1");
      if (!up) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(up) << "the academy service did not start";
  }
  void TearDown() override {
    // The host's log is printed only for a failed test, where it shows how far the journey got.
    if (HasFailure()) {
      for (const auto& l : lines_) std::printf("  | %s\n", l.c_str());
    }
    // The service is let go before the directory holding its store is deleted.
    service_.reset();
    std::error_code ignored;
    // The error code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(home_, ignored);
  }

  /// Walks the driver `script` as `email`; keeps every line of the host's log.
  std::optional<std::string> walk(const std::string& script, const std::string& email) {
    // The home, data and cache directories lie under home_, so a run does not touch the user's
    // own. The harness joins the scripts in list order, so driver.js runs ahead of the journey's
    // script.
    proctest::Child app(
        DOJOVA_JOURNEY_HARNESS_BIN,
        {{"HOME", home_.string()},
         {"XDG_DATA_HOME", (home_ / "data").string()},
         {"XDG_CACHE_HOME", (home_ / "cache").string()},
         {"GDK_BACKEND", "x11"},
         {"NO_AT_BRIDGE", "1"},
         {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
         {"TZ", "Europe/Paris"},
         {"DOJOVA_SERVICE_URL", "http://127.0.0.1:" + std::to_string(port_)},
         {"DOJOVA_JOURNEY_SCRIPT", (fs::path(DOJOVA_JOURNEY_FIXTURES) / "driver.js").string() +
                                       ":" + (fs::path(DOJOVA_JOURNEY_FIXTURES) / script).string()},
         {"DOJOVA_JOURNEY_VARS",
          "{\"email\":\"" + email + "\",\"password\":\"" + kPassword + "\"}"}});
    if (!app.started()) return std::nullopt;
    std::optional<std::string> end;
    // One limit of 150 seconds covers the whole journey, however many lines it prints.
    const auto until = std::chrono::steady_clock::now() + 150s;
    while (!end && std::chrono::steady_clock::now() < until) {
      // Reads in slices of one second so that the overall limit is still checked while the host is
      // silent.
      auto line = app.read_line(1s);
      if (!line) continue;
      lines_.push_back(*line);
      // Success and failure both end the loop, and the line itself is returned so that a failed
      // comparison shows the driver's reason.
      if (*line == "journey: done" || line->starts_with("journey: failed")) end = *line;
    }
    // Asks the window to close as a user would, so the host can end by itself; if it is still
    // running after the 15 seconds below, Child's destructor kills it.
    if (auto window = display_.wait_for_title("Dojova", 5s)) display_.request_close(*window);
    app.wait(15s);
    return end;
  }

  bool saw_part(const std::string& text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  /// Page errors the host forwarded, but for the driver's own probe.
  std::vector<std::string> page_errors() const {
    // Returns the lines themselves rather than a count, so comparing with an empty list prints the
    // unexpected errors.
    std::vector<std::string> out;
    for (const auto& l : lines_)
      if (l.starts_with("page of window") && l.find("journey-probe") == std::string::npos)
        out.push_back(l);
    return out;
  }

  x11test::Display display_;
  fs::path home_;
  int port_ = 0;
  std::unique_ptr<spawntest::Spawned> service_;
  std::vector<std::string> lines_;
};

TEST_F(JourneyWindowTest, AnOwnerBuildsMovesAndCancelsClassesOfAWeeklyRule) {
  const auto end = walk("owner_classes.js", "owner@demo.dojova.app");
  // An empty result means that no closing line came in time or that the process could not be
  // started; a reported failure does hold a value and is caught by the next line.
  ASSERT_TRUE(end.has_value()) << "the journey never finished";
  EXPECT_EQ(*end, "journey: done");
  for (const char* step : {"journey: signed in", "journey: rule created", "journey: class moved",
                           "journey: class canceled", "journey: moved class shows once"})
    EXPECT_TRUE(saw_part(step)) << step;
  // The host forwards what the page reports of itself: the probe arrived, nothing else did.
  EXPECT_TRUE(saw_part("console.error: journey-probe"));
  // The probe checked above shows that forwarding works, which gives this empty list its meaning.
  EXPECT_EQ(page_errors(), std::vector<std::string>{});
}

TEST_F(JourneyWindowTest, AnOwnerEditsHisAcademyAndPublishesWhatVisitorsSee) {
  const auto end = walk("owner_academy.js", "owner@demo.dojova.app");
  ASSERT_TRUE(end.has_value()) << "the journey never finished";
  EXPECT_EQ(*end, "journey: done");
  for (const char* step : {"journey: places listed", "journey: member opened"})
    EXPECT_TRUE(saw_part(step)) << step;
  EXPECT_EQ(page_errors(), std::vector<std::string>{});

  // The public page a visitor gets holds the new description and not the section turned off.
  std::string description, address;
  for (const auto& l : lines_) {
    // 24 is the length of the prefix "journey: academy saved: ", and 19 below that of "journey:
    // published ". If a line is reported twice, the later one wins.
    if (l.starts_with("journey: academy saved: ")) description = l.substr(24);
    if (l.starts_with("journey: published ")) address = l.substr(19);
  }
  // Needed because searching for an empty string always succeeds, which would make the description
  // check below pass for nothing.
  ASSERT_FALSE(description.empty());
  // Takes what follows the last slash: an address ending in /academies/dojo gives dojo. Without a
  // slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole text is kept.
  const auto slug = address.substr(address.find_last_of('/') + 1);
  ASSERT_FALSE(slug.empty()) << address;
  const fs::path page = home_ / "public.html";
  // Fetched with curl and no login, so the page is seen as a visitor gets it; -f turns an HTTP
  // error into a failed command.
  ASSERT_TRUE(run("curl -fsS -o '" + page.string() + "' http://127.0.0.1:" + std::to_string(port_) +
                  "/academies/" + slug));
  std::ifstream in(page);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find(description), std::string::npos);
  EXPECT_NE(html.find("id=\"description\""), std::string::npos);
  EXPECT_EQ(html.find("id=\"info\""), std::string::npos)
      << "the information section is still shown";
}

TEST_F(JourneyWindowTest, AStudentJoinsAClassFromHisWeekAndLeavesItFromItsDetail) {
  const auto end = walk("student_schedule.js", "student1@demo.dojova.app");
  ASSERT_TRUE(end.has_value()) << "the journey never finished";
  EXPECT_EQ(*end, "journey: done");
  // The steps are searched for anywhere in the log, so their presence is checked but not their
  // order.
  for (const char* step : {"journey: joined a class on", "journey: listed among enrolments",
                           "journey: left the class"})
    EXPECT_TRUE(saw_part(step)) << step;
  EXPECT_EQ(page_errors(), std::vector<std::string>{});
}

TEST_F(JourneyWindowTest, AttendanceIsTakenByQrCodeWithALiveCountThenByHand) {
  const auto end = walk("owner_attendance.js", "owner@demo.dojova.app");
  ASSERT_TRUE(end.has_value()) << "the journey never finished";
  EXPECT_EQ(*end, "journey: done");
  // Count 1 and count 2 are separate reports, so the count must have been seen at both values.
  for (const char* step : {"journey: code shown, channel connected", "journey: count 1",
                           "journey: count 2", "journey: sheet saved: late and present"})
    EXPECT_TRUE(saw_part(step)) << step;
  EXPECT_EQ(page_errors(), std::vector<std::string>{});
}

TEST_F(JourneyWindowTest, AnOwnerReadsHisGraduationPathsAndAStudentsProgress) {
  const auto end = walk("owner_graduation.js", "owner@demo.dojova.app");
  ASSERT_TRUE(end.has_value()) << "the journey never finished";
  EXPECT_EQ(*end, "journey: done");
  // Only the fixed start of the report is matched; the progress that follows it is free to vary.
  EXPECT_TRUE(saw_part("journey: progress shown: "));
  EXPECT_EQ(page_errors(), std::vector<std::string>{});
}

TEST_F(JourneyWindowTest, AStudentEditsHisProfileAndTheServiceKeepsIt) {
  const auto end = walk("student_profile.js", "student1@demo.dojova.app");
  ASSERT_TRUE(end.has_value()) << "the journey never finished";
  EXPECT_EQ(*end, "journey: done");
  EXPECT_TRUE(saw_part("journey: account shows "));
  EXPECT_EQ(page_errors(), std::vector<std::string>{});

  // What the service stored, read back with a session of its own.
  std::string last_name;
  for (const auto& l : lines_)
    if (l.starts_with("journey: saved ")) last_name = l.substr(15);
  // An empty name would be found in any record, so the check on the stored record would prove
  // nothing.
  ASSERT_FALSE(last_name.empty());
  const std::string base = "http://127.0.0.1:" + std::to_string(port_);
  const fs::path me = home_ / "me.json";
  // Logs in, cuts the access token out of the JSON reply with sed, and sends it as a bearer token
  // to fetch the user's own record into a file.
  ASSERT_TRUE(
      run("token=$(curl -fsS -H 'Content-Type: application/json' -d "
          "'{\"login\":\"student1@demo.dojova.app\",\"password\":\"" +
          std::string(kPassword) + "\"}' " + base +
          "/api/auth/login | sed -n 's/.*\"access_token\":\"\\([^\"]*\\)\".*/\\1/p') && "
          "curl -fsS -H \"Authorization: Bearer $token\" -o '" +
          me.string() + "' " + base + "/api/users/me"));
  std::ifstream in(me);
  const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The record is searched as raw text, so the name must appear in the JSON exactly as the driver
  // logged it.
  EXPECT_NE(record.find(last_name), std::string::npos) << record;
  EXPECT_NE(record.find("+33 6 12 34 56 78"), std::string::npos) << record;
}

}  // namespace
