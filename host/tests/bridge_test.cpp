/*
 * Tests the command bridge from the permission list up to the scripts it sends back to the page.
 * The PermissionGrant tests query the Acl directly. BridgeTest attaches a real bridge to a
 * FakeShell, reads the per-page key out of the startup script, posts JSON requests carrying that
 * key and parses the settle script that answers each one. The Channel and Reply tests skip the
 * bridge and write straight to a FakeShell, so exact script text can be compared.
 */
#include <gtest/gtest.h>

#include <regex>

#include "bridge/acl.hpp"
#include "bridge/bridge.hpp"
#include "commands/core_commands.hpp"
#include "fake_shell.hpp"

namespace {

using namespace dojova;
using bridge::Verdict;
namespace json = boost::json;

bridge::Acl product_acl() {
  return bridge::Acl(bridge::product_catalogue(), bridge::product_grants(), "dojova://localhost");
}

// Counts and names are both pinned, so widening or narrowing the grant by a single command fails
// here and has to be a deliberate change.
TEST(PermissionGrant, MainWindowHoldsExactlyTheProductGrant) {
  const auto acl = product_acl();
  EXPECT_TRUE(acl.problems().empty());
  const auto granted = acl.granted_to("main");
  std::vector<std::string> shell_grant, own;
  // Splits the grant in two: the conditional picks which vector receives the name. The
  // secure-storage commands are then compared by name, the rest by count plus a few samples.
  for (const auto& name : granted)
    (name.starts_with("plugin:secure-storage|") ? own : shell_grant).push_back(name);
  EXPECT_EQ(shell_grant.size(), 98u);
  EXPECT_EQ(own,
            (std::vector<std::string>{"plugin:secure-storage|get", "plugin:secure-storage|remove",
                                      "plugin:secure-storage|set"}));
  auto has = [&](const char* n) {
    return std::find(granted.begin(), granted.end(), n) != granted.end();
  };
  EXPECT_TRUE(has("plugin:process|restart"));
  EXPECT_TRUE(has("plugin:updater|download_and_install"));
  EXPECT_TRUE(has("plugin:window|is_minimizable"));
  // These commands exist in the catalogue but are withheld from the page; the authorisation table
  // below expects not_allowed for exit and log, not not_found.
  EXPECT_FALSE(has("plugin:process|exit"));
  EXPECT_FALSE(has("plugin:log|log"));
  EXPECT_FALSE(has("plugin:window|set_title"));
  EXPECT_FALSE(has("plugin:window|close"));
  EXPECT_TRUE(acl.granted_to("settings").empty());
}

// The "allow-" or "deny-" prefix is dropped and the remaining hyphens become underscores. A name
// without such a prefix, or with nothing after it, names no command and gives an empty string.
TEST(PermissionGrant, PermissionNamesMapHyphensToUnderscores) {
  EXPECT_EQ(bridge::command_of_permission("allow-download-and-install"), "download_and_install");
  EXPECT_EQ(bridge::command_of_permission("deny-set-as-app-menu"), "set_as_app_menu");
  EXPECT_EQ(bridge::command_of_permission("default"), "");
  EXPECT_EQ(bridge::command_of_permission("allow-"), "");
}

// "dialog:default" brings in both ask and confirm, then "dialog:deny-ask" takes ask away again.
// "dialog:allow-fly" matches nothing in the catalogue, so it becomes the single reported problem
// without spoiling the other entries.
TEST(PermissionGrant, DenyOverridesAllowAndUnknownEntriesAreReported) {
  bridge::Acl acl(bridge::product_catalogue(),
                  {{"x", {"main"}, {"dialog:default", "dialog:deny-ask", "dialog:allow-fly"}}},
                  "dojova://localhost");
  // The fields are the window label, the page address and whether the sending frame was verified.
  // All three must be right for a command to be allowed.
  const bridge::Caller main{"main", "dojova://localhost/", true};
  EXPECT_EQ(acl.authorise("plugin:dialog|ask", main), Verdict::not_allowed);
  EXPECT_EQ(acl.authorise("plugin:dialog|confirm", main), Verdict::allowed);
  ASSERT_EQ(acl.problems().size(), 1u);
  EXPECT_NE(acl.problems()[0].find("dialog:allow-fly"), std::string::npos);
}

TEST(PermissionGrant, AuthorisesByCommandWindowAndPage) {
  const auto acl = product_acl();
  struct Case {
    const char* command;
    const char* label;
    const char* uri;
    bool verified;
    Verdict expected;
  };
  const Case cases[] = {
      {"plugin:process|restart", "main", "dojova://localhost/index.html", true, Verdict::allowed},
      {"plugin:process|exit", "main", "dojova://localhost/", true, Verdict::not_allowed},
      {"plugin:dialog|ask", "main", "dojova://localhost/schedule?x=1", true, Verdict::allowed},
      {"plugin:dialog|ask", "settings", "dojova://localhost/", true, Verdict::not_allowed},
      {"plugin:dialog|ask", "", "dojova://localhost/", true, Verdict::not_allowed},
      {"plugin:dialog|ask", "main", "https://evil.example/", true, Verdict::not_allowed},
      {"plugin:dialog|ask", "main", "dojova://localhost.evil.example/", true, Verdict::not_allowed},
      {"plugin:dialog|ask", "main", "about:blank", true, Verdict::not_allowed},
      {"plugin:dialog|ask", "main", "dojova://localhost/", false, Verdict::not_allowed},
      {"plugin:log|log", "main", "dojova://localhost/", true, Verdict::not_allowed},
      {"plugin:window|set_size", "main", "dojova://localhost/", true, Verdict::not_allowed},
      {"plugin:dialog|fly", "main", "dojova://localhost/", true, Verdict::not_found},
      {"plugin:nothing|ask", "main", "dojova://localhost/", true, Verdict::not_found},
      {"dialog|ask", "main", "dojova://localhost/", true, Verdict::not_found},
      {"plugin:dialog|", "main", "dojova://localhost/", true, Verdict::not_found},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acl.authorise(c.command, {c.label, c.uri, c.verified}), c.expected)
        << c.command << " from " << c.label << " at " << c.uri;
  }
}

// Drives the real bridge with the product's core commands through a shell without a window.
class BridgeTest : public ::testing::Test {
 protected:
  // A fatal assertion in here makes googletest skip the test body, so no test runs with an empty
  // key.
  void SetUp() override {
    bridge_ = commands::make_bridge({"Dojova", "1.0.940", "com.dojova.academy.desktop", "bin"},
                                    "dojova://localhost");
    // Attaching is what registers the startup script, so the key can be read only after this call.
    bridge_->attach(shell_);
    std::smatch m;
    ASSERT_FALSE(shell_.scripts.empty());
    ASSERT_TRUE(
        std::regex_search(shell_.scripts[0], m, std::regex("const KEY = \"([0-9a-f]{32})\"")));
    // The match refers into shell_.scripts[0]; assigning it to key_ makes an independent copy.
    key_ = m[1];
  }
  // Builds a request as the page would send it, with the key that vouches for its sender. Tests
  // that need a missing or wrong key write their JSON by hand instead.
  std::string envelope(std::uint64_t id, std::string_view cmd, json::value args = json::object{}) {
    return json::serialize(json::object{{"id", id}, {"cmd", cmd}, {"args", args}, {"key", key_}});
  }
  /// Sends one request and returns (ok, value) from the settle script the host ran.
  std::pair<bool, json::value> call(std::string_view cmd, json::value args = json::object{},
                                    std::string label = "main",
                                    std::string uri = "dojova://localhost/index.html") {
    // Taken before posting, so the search starts at the first script this request can cause and
    // earlier answers are left out.
    const auto before = shell_.script_count();
    shell_.post(envelope(++id_, cmd, std::move(args)), label, uri);
    // The comma after the id matters: without it, the prefix for request 1 would also match the
    // answer to request 12.
    const std::string head = "window.__DOJOVA_INTERNALS__.__settle(" + std::to_string(id_) + ",";
    // Other scripts may come before the answer, such as listener callbacks during an emit, so
    // non-matching ones are stepped over. Running out of scripts is reported as a failed call with
    // "no answer".
    for (auto n = before;; ++n) {
      auto script = shell_.script(n);
      if (!script) return {false, "no answer"};
      if (script->second.starts_with(head)) return parse_settle(script->second, id_);
    }
  }
  // Takes a settle script apart. For "__settle(2,true,true)" the text after the head is
  // "true,true)"; dropping the five characters of "true," and the closing parenthesis leaves
  // "true", which is parsed as JSON. "false," is one character longer, hence the 6.
  static std::pair<bool, json::value> parse_settle(const std::string& script, std::uint64_t id) {
    const std::string head = "window.__DOJOVA_INTERNALS__.__settle(" + std::to_string(id) + ",";
    EXPECT_EQ(script.rfind(head, 0), 0u) << script;
    auto rest = script.substr(head.size());
    const bool ok = rest.starts_with("true,");
    rest = rest.substr(ok ? 5 : 6);
    rest.pop_back();
    return {ok, json::parse(rest)};
  }

  // Declared before bridge_ and therefore destroyed after it, since the bridge is attached to this
  // shell.
  fakeshell::FakeShell shell_;
  std::shared_ptr<bridge::Bridge> bridge_;
  std::string key_;
  // Incremented before use, so the first call() sends id 1 and no two calls in a test share an id.
  std::uint64_t id_ = 0;
};

TEST_F(BridgeTest, AnswersGrantedQueriesAndRefusesTheRest) {
  struct Case {
    const char* cmd;
    json::value args;
    bool ok;
    json::value answer;
  };
  // Refusals are compared word for word, because the page receives these texts. The path rows show
  // the arguments at work: "a", "b", "..", "c" collapses to "a/c", and "y.csv" with the extension
  // "csv" gives "y". The two rows with 77 separate a well-formed id that is not open from an
  // argument of the wrong type.
  const Case cases[] = {
      {"plugin:app|version", json::object{}, true, "1.0.940"},
      {"plugin:app|name", json::object{}, true, "Dojova"},
      {"plugin:app|identifier", json::object{}, true, "com.dojova.academy.desktop"},
      {"plugin:path|join", json::parse(R"({"paths":["a","b","..","c"]})"), true, "a/c"},
      {"plugin:path|basename", json::parse(R"({"path":"/x/y.csv","ext":"csv"})"), true, "y"},
      {"plugin:window|inner_size", json::object{}, true,
       json::parse(R"({"width":1024,"height":768})")},
      {"plugin:window|title", json::object{}, true, "Dojova"},
      {"plugin:process|exit", json::parse(R"({"code":0})"), false,
       "Command plugin:process|exit not allowed by ACL"},
      {"plugin:log|log", json::object{}, false, "Command plugin:log|log not allowed by ACL"},
      {"plugin:window|set_title", json::parse(R"({"value":"x"})"), false,
       "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:nope|x", json::object{}, false, "Command plugin:nope|x not found"},
      // Granted, but this host has no menus: it says so instead of pretending.
      {"plugin:menu|new", json::object{}, false, "Command plugin:menu|new not found"},
      {"plugin:resources|close", json::parse(R"({"rid":77})"), false,
       "The resource id 77 is invalid."},
      {"plugin:resources|close", json::parse(R"({"rid":"77"})"), false,
       "invalid argument `rid`: expected a non-negative integer"},
      {"plugin:path|join", json::parse(R"({"paths":5})"), false,
       "invalid argument `paths`: expected a list of texts"},
      {"plugin:app|version", json::array{1, 2}, false,
       "malformed request: the arguments of plugin:app|version must be an object"},
  };
  for (const auto& c : cases) {
    const auto [ok, answer] = call(c.cmd, c.args);
    EXPECT_EQ(ok, c.ok) << c.cmd;
    EXPECT_EQ(answer, c.answer) << c.cmd;
  }
}

// The command is granted to the main window on the product's page, so changing just the label or
// just the address must be enough to have it refused.
TEST_F(BridgeTest, RefusesOtherWindowsAndForeignPagesEvenForGrantedCommands) {
  EXPECT_EQ(call("plugin:app|version", json::object{}, "settings").second,
            "Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(call("plugin:app|version", json::object{}, "main", "https://evil.example/").second,
            "Command plugin:app|version not allowed by ACL");
}

// Three ways to fail the vouching: no key, a wrong key, and the right key from a frame the shell
// marks as unverified. Unlike an ACL refusal, none of them gets even an error back.
TEST_F(BridgeTest, RequestsNotFromTheVouchedFrameGetNoAnswerAndRunNothing) {
  const std::string no_key = R"({"id":5,"cmd":"plugin:app|version","args":{}})";
  const std::string forged = R"({"id":6,"cmd":"plugin:app|version","args":{},"key":"00"})";
  shell_.post(no_key);
  shell_.post(forged);
  shell_.post(envelope(7, "plugin:app|version"), "main", "dojova://localhost/", false);
  // Garbage of every kind: the bridge stays up and silent.
  for (const std::string bad : {"", "{", "null", "[1,2]", R"({"cmd":"plugin:app|version"})",
                                R"({"id":-3,"cmd":"x"})", "plain text from the page"})
    shell_.post(bad);
  // One byte over the limit, the smallest request that is too large.
  shell_.post(std::string(bridge::kMaxRequestBytes + 1, '{'));
  // A well-formed request afterwards is the first thing answered.
  const auto [ok, answer] = call("plugin:app|name");
  EXPECT_TRUE(ok);
  // One script in total is the answer just received, which proves that nothing posted earlier in
  // this test was answered.
  EXPECT_EQ(shell_.script_count(), 1u);
}

// Closing removes the resource from the table, so a second close reports an invalid id. The id
// stays retired as well: a resource added later must get a different one, or a stale id held by
// the page could reach the wrong object.
TEST_F(BridgeTest, ResourcesAreClosedOnceAndIdsAreNotReused) {
  struct Thing : bridge::Resource {};
  const auto rid = bridge_->resources().add(std::make_shared<Thing>());
  EXPECT_TRUE(bridge_->resources().get<Thing>(rid));
  EXPECT_TRUE(call("plugin:resources|close", json::object{{"rid", rid}}).first);
  EXPECT_FALSE(bridge_->resources().get<Thing>(rid));
  EXPECT_EQ(call("plugin:resources|close", json::object{{"rid", rid}}).second,
            json::value("The resource id " + std::to_string(rid) + " is invalid."));
  EXPECT_NE(bridge_->resources().add(std::make_shared<Thing>()), rid);
}

TEST_F(BridgeTest, EventsReachTheirListenersOnly) {
  // The answer to listen is the listener's id, which comes back inside each delivered event. The
  // handler, 41 here, is the number of the page callback to run.
  const auto id = call("plugin:event|listen",
                       json::parse(R"({"event":"sync","target":{"kind":"Any"},"handler":41})"));
  ASSERT_TRUE(id.first);
  call("plugin:event|listen", json::parse(R"({"event":"other","handler":42})"));
  // Counted after both registrations, so their answers stay out of the comparison below.
  const auto before = shell_.script_count();
  ASSERT_TRUE(
      call("plugin:event|emit", json::parse(R"({"event":"sync","payload":{"n":1}})")).first);
  // The listener's callback first, then the emit's own answer.
  const auto delivered = shell_.script(before);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->second,
            "window.__DOJOVA_INTERNALS__.__callback(41,{\"event\":\"sync\",\"id\":" +
                json::serialize(id.second) + ",\"payload\":{\"n\":1}})");
  // Exactly two scripts, the delivery to callback 41 and the answer to emit. A third would mean
  // that the "other" listener had been called too.
  EXPECT_EQ(shell_.script_count(), before + 2);
  // A name with a space and an exclamation mark is rejected instead of being emitted to nobody.
  EXPECT_FALSE(call("plugin:event|emit", json::parse(R"({"event":"bad name!"})")).first);
}

// Indexes start at 0 and rise by one per message, and the end marker takes the next index, 2 after
// two messages. The page can therefore tell where each message belongs and whether all of them
// arrived before the end.
TEST(Channel, SendsIndexedMessagesThenEnd) {
  fakeshell::FakeShell shell;
  bridge::Channel channel(&shell, "main", 9);
  channel.send(json::object{{"event", "Started"}});
  channel.send(json::object{{"event", "Finished"}});
  channel.end();
  ASSERT_EQ(shell.evaluated.size(), 3u);
  EXPECT_EQ(
      shell.evaluated[0].second,
      R"(window.__DOJOVA_INTERNALS__.__callback(9,{"index":0,"message":{"event":"Started"}}))");
  EXPECT_EQ(
      shell.evaluated[1].second,
      R"(window.__DOJOVA_INTERNALS__.__callback(9,{"index":1,"message":{"event":"Finished"}}))");
  EXPECT_EQ(shell.evaluated[2].second,
            R"(window.__DOJOVA_INTERNALS__.__callback(9,{"index":2,"end":true}))");
}

// Only the prefix followed by nothing but decimal digits counts. The 24-digit row exceeds what 64
// bits can hold and must give no id, not a wrapped one. A plain 12, as number or as text, lacks
// the prefix, and a null pointer stands for an absent argument.
TEST(Channel, ArgumentFormIsStrict) {
  const std::pair<json::value, std::optional<std::uint64_t>> cases[] = {
      {"__CHANNEL__:12", 12},
      {"__CHANNEL__:", std::nullopt},
      {"__CHANNEL__:1x", std::nullopt},
      {"__CHANNEL__:-1", std::nullopt},
      {"__CHANNEL__:123456789012345678901234", std::nullopt},
      {12, std::nullopt},
      {"12", std::nullopt},
  };
  for (const auto& [arg, expected] : cases) {
    EXPECT_EQ(bridge::channel_callback_id(&arg), expected) << json::serialize(arg);
  }
  EXPECT_EQ(bridge::channel_callback_id(nullptr), std::nullopt);
}

TEST(Reply, AnUnansweredCallIsRejectedAndOnlyTheFirstAnswerCounts) {
  // Has to outlive the replies, since an unanswered Reply sends its rejection through this pointer
  // when it is destroyed. The inner braces below force that to happen before the second reply is
  // made.
  fakeshell::FakeShell shell;
  { bridge::Reply forgotten(&shell, "main", 1); }
  bridge::Reply twice(&shell, "main", 2);
  twice.resolve(true);
  twice.reject("late");
  ASSERT_EQ(shell.evaluated.size(), 2u);
  // Only the start is compared: the id and the `false` are fixed here, the wording of the error is
  // not.
  EXPECT_EQ(shell.evaluated[0].second.rfind("window.__DOJOVA_INTERNALS__.__settle(1,false,", 0),
            0u);
  // The first `true` is the success flag and the second the resolved value. The later reject()
  // left no script behind, as the count of two above shows.
  EXPECT_EQ(shell.evaluated[1].second, "window.__DOJOVA_INTERNALS__.__settle(2,true,true)");
}

}  // namespace
