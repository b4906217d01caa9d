// The updater against a local release storage over real TLS: the check's headers, statuses and
// fallbacks, certificate and host name checks, and the verified download.
#include <gtest/gtest.h>

#include <regex>

#include "bridge/bridge.hpp"
#include "commands/command_family.hpp"
#include "commands/core_commands.hpp"
#include "fake_shell.hpp"
#include "https_fixture.hpp"
#include "signing_fixture.hpp"
#include "updater/updater.hpp"

namespace {

using namespace dojova;
namespace fs = std::filesystem;
namespace json = boost::json;

// Calls the updater directly, without a window. SetUp leaves `config_` ready for a successful
// update from 1.0.940 to 1.0.941, and each test then changes the one thing it is about.
class UpdaterHttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ready()) << "the local release storage did not start";
    ASSERT_TRUE(release_.ok() && other_.ok());
    package_ = server_.www() / "dojova-1.0.941";
    // The literal is split because a hex escape takes in as many hex digits as follow: joined, the
    // `E` of `ELF` would be read as part of `\x7f`.
    std::string body =
        "\x7f"
        "ELF";
    // Brings the package to 308,894 bytes, so the download is far larger than the description.
    for (int i = 0; i < 20000; ++i) body += "new build " + std::to_string(i) + "\n";
    signing::write(package_, body);
    good_signature_ = release_.sign(package_);
    // Both signatures cover the same bytes and differ only in the key, so a refusal of this one
    // comes down to the key.
    other_signature_ = other_.sign(package_);
    publish("latest.json", "1.0.941", good_signature_);
    config_.public_key = release_.configured_key();
    config_.running = {"1.0.940", "linux", "x86_64", "bin"};
    // Must equal the platform name that `publish` writes, or the check finds no entry for this
    // machine.
    config_.targets = {"linux-x86_64"};
    config_.https.ca_file = server_.ca_file();
    config_.https.user_agent = "Dojova/1.0.940 (updater)";
    config_.endpoints = {server_.url("latest.json")};
  }

  // Writes a description under a chosen name, so one test can offer several side by side. The
  // version is free, while the package address defaults to the one file made in SetUp.
  void publish(const std::string& name, const std::string& version, const std::string& signature,
               const std::string& package_path = "dojova-1.0.941") {
    // Boost.JSON turns a braced list of pairs that each start with a string into an object, which
    // is why the nested entries need the extra braces.
    const json::object manifest{
        {"version", version},
        {"notes", "Corrections"},
        {"pub_date", "2026-12-15T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", server_.url(package_path)}, {"signature", signature}}}}}};
    signing::write(server_.www() / name, json::serialize(manifest));
  }

  // The log holds one JSON object per line in the order of arrival, so `back()` is the latest
  // request. The file is read anew on each call.
  std::vector<json::object> requests() const {
    std::vector<json::object> out;
    std::istringstream in(signing::read(server_.www() / "requests.log"));
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line).as_object());
    return out;
  }

  fs::path root_ = fs::temp_directory_path() / ("dojova-https-" + std::to_string(::getpid()));
  // The comma expression runs the removal and then yields true. It has to stand before the server
  // and the signers, which fill the directory.
  bool cleared_ = (fs::remove_all(root_), true);
  httpstest::ReleaseServer server_{root_, DOJOVA_UPDATER_FIXTURES "/https_server.py"};
  signing::Signer release_{root_, "release"};
  signing::Signer other_{root_, "other"};
  fs::path package_;
  std::string good_signature_, other_signature_;
  updater::UpdaterConfig config_;

 public:
  // A destructor body runs before the members are destroyed, so the files are removed while
  // `server_` still exists.
  ~UpdaterHttpsTest() override { fs::remove_all(root_); }
};

TEST_F(UpdaterHttpsTest, CheckFindsTheNewerReleaseAndIdentifiesItself) {
  updater::CheckOptions options;
  options.headers = {{"X-Test", "from-the-page"}};
  auto found = updater::check(config_, options);
  ASSERT_TRUE(found) << found.error().message;
  // The first check rules out an error, this one an empty answer, which would mean that no update
  // is available.
  ASSERT_TRUE(found.value());
  EXPECT_EQ(found.value()->manifest.version_text, "1.0.941");
  EXPECT_EQ(found.value()->entry.url, server_.url("dojova-1.0.941"));
  const auto log = requests();
  // A single request: checking reads the description and does not touch the package.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].at("accept"), "application/json");
  EXPECT_EQ(log[0].at("agent"), "Dojova/1.0.940 (updater)");
  EXPECT_EQ(log[0].at("extra"), "from-the-page");
}

TEST_F(UpdaterHttpsTest, EndpointsAreTriedInOrderUntilOneGivesAManifest) {
  // A second description that offers the running version, for the case where the fetch works but
  // nothing is newer.
  publish("same.json", "1.0.940", good_signature_);
  struct Case {
    const char* what;
    std::vector<std::string> endpoints;
    const char* outcome;  // "update", "none" or the error text
  };
  // Statuses 500 and 404 move on to the next endpoint, but 204 ends the search: were it skipped,
  // `latest.json` would turn that outcome into `update`. The wrong host name ends in the general
  // fetch error, while plain http gets a message of its own.
  const Case cases[] = {
      {"failing first, then the manifest",
       {server_.url("status/500"), server_.url("latest.json")},
       "update"},
      {"missing first, then the manifest",
       {server_.url("nothing.json"), server_.url("latest.json")},
       "update"},
      {"no content means no update",
       {server_.url("status/204"), server_.url("latest.json")},
       "none"},
      {"the same version", {server_.url("same.json")}, "none"},
      {"nothing anywhere",
       {server_.url("status/500"), server_.url("status/404")},
       "Could not fetch a valid release JSON from the remote"},
      {"a name the certificate was not made for",
       {"https://127.0.0.1:" + std::to_string(server_.port()) + "/latest.json"},
       "Could not fetch a valid release JSON from the remote"},
      {"plain http",
       {"http://localhost:" + std::to_string(server_.port()) + "/latest.json"},
       "The configured updater endpoint must use a secure protocol like `https`."},
  };
  for (const auto& c : cases) {
    config_.endpoints = c.endpoints;
    const auto found = updater::check(config_, {});
    // Folds the three possible results into one text: the error message, `update` for a found
    // release, or `none` for a successful check without one.
    const std::string outcome =
        !found ? found.error().message : (found.value() ? "update" : "none");
    EXPECT_EQ(outcome, c.outcome) << c.what;
  }
}

TEST_F(UpdaterHttpsTest, AServerOutsideTheTrustedAuthoritiesIsRefused) {
  config_.https.ca_file.clear();  // the system's authorities do not know the test CA
  const auto found = updater::check(config_, {});
  ASSERT_FALSE(found);
  // The failed certificate check is reported with the same text as an endpoint that gave no
  // description.
  EXPECT_EQ(found.error().message, "Could not fetch a valid release JSON from the remote");
}

TEST_F(UpdaterHttpsTest, DownloadReportsProgressAndYieldsOnlyVerifiedBytes) {
  auto found = updater::check(config_, {});
  ASSERT_TRUE(found && found.value());
  // Optional because a server need not state a length. The comparison below fails if it was left
  // empty.
  std::optional<std::uint64_t> announced;
  std::size_t received = 0, chunks = 0;
  bool finished = false;
  updater::DownloadEvents events{[&](std::optional<std::uint64_t> length) { announced = length; },
                                 [&](std::size_t n) {
                                   // Each call passes the size of one piece, not a running total,
                                   // so the sum must equal the file size. The number of pieces
                                   // depends on the transfer and is only checked to be at least
                                   // one.
                                   received += n;
                                   ++chunks;
                                 },
                                 [&] { finished = true; }};
  auto bytes = updater::download_verified(config_, *found.value(), events);
  ASSERT_TRUE(bytes) << bytes.error().message;
  const auto expected = signing::read(package_);
  EXPECT_EQ(std::string(bytes.value().begin(), bytes.value().end()), expected);
  EXPECT_EQ(announced, expected.size());
  EXPECT_EQ(received, expected.size());
  EXPECT_GE(chunks, 1u);
  EXPECT_TRUE(finished);
  // The last request is the download, which asks for raw bytes where the check asked for JSON.
  EXPECT_EQ(requests().back().at("accept"), "application/octet-stream");
}

TEST_F(UpdaterHttpsTest, BadSignaturesAndBrokenDownloadsAreRefused) {
  auto found = updater::check(config_, {});
  ASSERT_TRUE(found && found.value());
  // A copy of a good result; each case replaces its address and signature and keeps the rest.
  const auto update = *found.value();
  struct Case {
    const char* what;
    std::string url, signature, error;
  };
  // Each case breaks one thing. The shortened download carries the good signature of the full
  // file, and the error must speak of the missing bytes, not of the signature.
  const Case cases[] = {
      {"signed with another key", update.entry.url, other_signature_,
       "The signature verification failed"},
      {"cut short", server_.url("truncated/dojova-1.0.941"), good_signature_, "bytes remaining"},
      {"signature not Base64", update.entry.url, "%%%not-base64%%%",
       "the update signature is not valid Base64"},
      {"not found", server_.url("missing"), good_signature_, "status 404"},
  };
  for (const auto& c : cases) {
    auto u = update;
    u.entry = {c.url, c.signature};
    const auto bytes = updater::download_verified(config_, u, {});
    ASSERT_FALSE(bytes) << c.what;
    // Looks for a part of the message, since the full text can hold details that vary, such as the
    // number of bytes.
    EXPECT_NE(bytes.error().message.find(c.error), std::string::npos)
        << c.what << ": " << bytes.error().message;
  }
}

TEST_F(UpdaterHttpsTest, TheFamilyAnswersTheRecordAndStreamsEventsOverTheChannel) {
  fakeshell::FakeShell shell;
  auto bridge = commands::make_bridge({"Dojova", "1.0.940", "id", "bin"}, "dojova://localhost");
  const std::string endpoint = server_.url("latest.json");
  const std::string key = release_.configured_key();
  const std::string ca = server_.ca_file();
  auto family = commands::make_updater_family(bridge, {.endpoint = endpoint,
                                                       .public_key = key,
                                                       .windows_install_mode = "passive",
                                                       .current_version = "1.0.940",
                                                       .ca_file = ca});
  family->install(shell);
  std::smatch m;
  // The key comes from the first startup script and goes into each message that `call` posts.
  ASSERT_TRUE(std::regex_search(shell.scripts[0], m, std::regex("const KEY = \"([0-9a-f]+)\"")));
  const std::string frame_key = m[1];
  std::uint64_t id = 0;
  // Posts one command and returns whether it succeeded, together with the parsed answer. Ids count
  // up, so each answer can be told from earlier ones.
  auto call = [&](std::string_view cmd, json::object args) -> std::pair<bool, json::value> {
    shell.post(json::serialize(
        json::object{{"id", ++id}, {"cmd", cmd}, {"args", std::move(args)}, {"key", frame_key}}));
    // The comma after the id matters: without it, a search for id 1 would also match id 12.
    const std::string head = "window.__DOJOVA_INTERNALS__.__settle(" + std::to_string(id) + ",";
    // Starts from the first script each time and passes over those that are not this answer, such
    // as channel events. The first index without a script ends the search.
    for (std::size_t n = 0;; ++n) {
      auto s = shell.script(n);
      if (!s) return {false, "no answer"};
      if (!s->second.starts_with(head)) continue;
      auto rest = s->second.substr(head.size());
      const bool ok = rest.starts_with("true,");
      // Cuts `true,` (5 characters) or `false,` (6), and then the closing parenthesis:
      // `true,null)` becomes `null`, which parses as JSON.
      rest = rest.substr(ok ? 5 : 6);
      rest.pop_back();
      return {ok, json::parse(rest)};
    }
  };

  const auto [found, record] = call("plugin:updater|check", {});
  ASSERT_TRUE(found) << json::serialize(record);
  const auto& r = record.as_object();
  EXPECT_EQ(r.at("currentVersion"), "1.0.940");
  EXPECT_EQ(r.at("version"), "1.0.941");
  EXPECT_EQ(r.at("body"), "Corrections");
  EXPECT_EQ(r.at("date"), "2026-12-15T10:00:00Z");
  EXPECT_EQ(r.at("rawJson").at("notes"), "Corrections");

  // The page names its channel by number: with `__CHANNEL__:7`, the events arrive as calls to
  // `__callback(7,...)`. The answer itself is only the id of the downloaded bytes.
  const auto [downloaded, bytes_rid] =
      call("plugin:updater|download", {{"rid", r.at("rid")}, {"onEvent", "__CHANNEL__:7"}});
  ASSERT_TRUE(downloaded) << json::serialize(bytes_rid);
  EXPECT_TRUE(bytes_rid.is_number());
  std::vector<std::string> events;
  for (const auto& [label, script] : shell.evaluated) {
    if (!script.starts_with("window.__DOJOVA_INTERNALS__.__callback(7,")) continue;
    // The prefix is 41 characters long and one closing parenthesis follows the JSON, hence 41 and
    // 42. This holds for a channel number of one digit.
    const auto payload = json::parse(script.substr(41, script.size() - 42)).as_object();
    // The closing message has an `end` field and no `message`, so it must be recognised before the
    // event name is read.
    if (payload.contains("end"))
      events.push_back("end");
    else
      events.push_back(std::string(payload.at("message").at("event").as_string()));
  }
  // The least possible is Started, one Progress, Finished and end. More Progress events may come
  // in between, so Finished is looked up from the back.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front(), "Started");
  EXPECT_EQ(events[1], "Progress");
  EXPECT_EQ(events[events.size() - 2], "Finished");
  EXPECT_EQ(events.back(), "end");

  // Closing the record makes it unusable; the ids answer the invalid-id text.
  ASSERT_TRUE(call("plugin:resources|close", {{"rid", r.at("rid")}}).first);
  // The same id that worked before must now fail, and the message repeats the number.
  const auto [again, text] = call("plugin:updater|download", {{"rid", r.at("rid")}});
  EXPECT_FALSE(again);
  EXPECT_EQ(text, json::value("The resource id " + std::to_string(r.at("rid").to_number<int>()) +
                              " is invalid."));
}

}  // namespace
