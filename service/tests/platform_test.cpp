// Foundation: health, configuration, CORS, routing answers, UI bundle serving, WebSocket
// upgrade, command line (migrate, seed, admin create, config), graceful shutdown.
#include <gtest/gtest.h>

#include <fstream>

#include "storage/migrations.hpp"
#include "support.hpp"

using namespace dojova::test;
namespace json = boost::json;
namespace fs = std::filesystem;

// One service answers all the steps, which go from a healthy route to an unknown path (404), a
// known path with an unsupported method (405) and a known path without a usable token (401).
TEST(Platform, HealthAndEnvelope) {
  Service s;
  auto r = s.get("/api/health");
  // ASSERT rather than EXPECT: the next line reads into the JSON body and would throw if the
  // answer were not the expected one.
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json.at("data").at("status").as_string(), "ok");
  EXPECT_EQ(r.header("content-type"), "application/json");
  r = s.get("/api/nothing-here");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.code(), "not_found");
  EXPECT_TRUE(r.json.as_object().contains("message"));
  EXPECT_TRUE(r.json.as_object().contains("errors"));
  r = s.request("PATCH", "/api/users/me", "{}");
  EXPECT_EQ(r.status, 405);
  EXPECT_NE(r.header("allow").find("GET"), std::string::npos);
  r = s.get("/api/users/me");
  EXPECT_EQ(r.status, 401);
  // A token that was never issued gets the same status as no token.
  r = s.get("/api/users/me", "made-up-token");
  EXPECT_EQ(r.status, 401);
  // Keep-alive: two requests on one connection.
  std::string answer;
  // HTTP/1.1 keeps a connection open by default, so the first request needs no header for it. The
  // second one asks for close, which lets the exchange end.
  std::string two =
      "GET /api/health HTTP/1.1\r\nHost: x\r\n\r\nGET /api/config HTTP/1.1\r\nHost: "
      "x\r\nConnection: close\r\n\r\n";
  s.raw(two, &answer);
  EXPECT_NE(answer.find("\"status\":\"ok\""), std::string::npos);
}

TEST(Platform, ConfigReadableByAllSettableByAdminAndCommandLine) {
  Service s({"--maintenance", "off", "--android-last-version", "1.2.0"});
  auto r = s.get("/api/config");
  ASSERT_EQ(r.status, 200);
  // This reference points into the JSON held by r, so it is good only until r is assigned again
  // further down.
  const auto& d = r.json.at("data").as_object();
  EXPECT_FALSE(d.at("maintenance").as_bool());
  EXPECT_EQ(d.at("androidAppLastVersion").as_string(), "1.2.0");
  EXPECT_TRUE(d.contains("androidAppLastMandatoryVersion"));
  EXPECT_TRUE(d.contains("maintenanceMessage"));

  const std::string user = unique_email("cfguser"), admin = unique_email("cfgadmin");
  s.signup(user, kPassword);
  // The account is created by a separate process on the running service's data directory, so the
  // admin login below also shows that the service sees it without a restart.
  ASSERT_EQ(run_cli({"admin", "create", "--data-dir", s.data_dir().string(), "--email", admin,
                     "--password", kPassword}),
            0);
  std::string ut = s.login(user, kPassword).str("access_token");
  std::string at = s.login(admin, kPassword).str("access_token");
  std::string body =
      R"({"maintenance":true,"maintenanceMessage":"Back at 14:00","androidAppLastMandatoryVersion":"1.0.5"})";
  // The same valid body is sent three times, so only the caller decides the status: 403 for a
  // signed-in user who is not an admin, 401 without a token, 200 for the admin.
  EXPECT_EQ(s.request("PUT", "/api/admin/config", body, {{"Authorization", "Bearer " + ut}}).status,
            403);
  EXPECT_EQ(s.request("PUT", "/api/admin/config", body).status, 401);
  r = s.request("PUT", "/api/admin/config", body, {{"Authorization", "Bearer " + at}});
  ASSERT_EQ(r.status, 200) << r.body;
  r = s.get("/api/config");
  EXPECT_TRUE(r.json.at("data").at("maintenance").as_bool());
  EXPECT_EQ(r.json.at("data").at("maintenanceMessage").as_string(), "Back at 14:00");
  EXPECT_EQ(r.json.at("data").at("androidAppLastMandatoryVersion").as_string(), "1.0.5");
  // Version parts must be numbers: 1.0.5 was accepted above, 1.x is refused.
  r = s.request("PUT", "/api/admin/config", R"({"androidAppLastVersion":"1.x"})",
                {{"Authorization", "Bearer " + at}});
  EXPECT_EQ(r.status, 400);
  // The command line changes the same values.
  std::string out;
  ASSERT_EQ(run_cli({"config", "--data-dir", s.data_dir().string(), "--maintenance", "off"}, &out),
            0)
      << out;
  // The admin's PUT had switched maintenance on, so false here means the command's write reached
  // the service while it was running, not that the starting value was still in place.
  EXPECT_FALSE(s.get("/api/config").json.at("data").at("maintenance").as_bool());
}

TEST(Platform, CorsForConfiguredOriginsOnly) {
  Service s({"--cors-origin", "dojova://localhost", "--cors-origin", "https://app.dojova.test"});
  auto pre = s.request(
      "OPTIONS", "/api/auth/login", "",
      {{"Origin", "dojova://localhost"},
       {"Access-Control-Request-Method", "POST"},
       {"Access-Control-Request-Headers", "authorization, content-type, idempotency-key"}});
  EXPECT_EQ(pre.status, 204);
  // The answer names the one origin that asked. Browsers refuse a wildcard when credentials are
  // allowed, as the next line requires.
  EXPECT_EQ(pre.header("access-control-allow-origin"), "dojova://localhost");
  EXPECT_EQ(pre.header("access-control-allow-credentials"), "true");
  // The search is case-sensitive and the request spelled the name in lower case, so merely echoing
  // the requested list back would fail here.
  EXPECT_NE(pre.header("access-control-allow-headers").find("Idempotency-Key"), std::string::npos);
  auto r = s.request("GET", "/api/config", "", {{"Origin", "https://app.dojova.test"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("access-control-allow-origin"), "https://app.dojova.test");
  // A plain GET from an origin not on the list is refused too, although the same path answers a
  // request that carries no Origin.
  r = s.request("GET", "/api/config", "", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(r.status, 403);
  EXPECT_TRUE(r.header("access-control-allow-origin").empty());
  pre = s.request("OPTIONS", "/api/auth/login", "",
                  {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(pre.status, 403);
  // Same origin as the service itself.
  r = s.request("GET", "/api/config", "",
                {{"Origin", "http://127.0.0.1:" + std::to_string(s.port())}});
  // This origin is in neither --cors-origin option; the service has to accept its own address,
  // including the port of this run.
  EXPECT_EQ(r.status, 200);
}

TEST(Platform, ServesTheUiBundleWithSinglePageFallback) {
  auto ui = temp_dir("dojova-ui");
  fs::create_directories(ui / "assets");
  // Each temporary stream is destroyed at the end of its statement, so the files are flushed and
  // closed before the service starts.
  std::ofstream(ui / "index.html") << "<!doctype html><title>Dojova</title>";
  std::ofstream(ui / "assets" / "app.js") << "console.log('dojova')";
  // The bait lies beside the UI directory, not in it: for a directory named X it is X-secret.txt,
  // one level up, where a path that climbs out would find it.
  std::ofstream(ui.parent_path() / (ui.filename().string() + "-secret.txt")) << "secret";
  Service s({"--ui-dir", ui.string()});
  auto r = s.get("/");
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("<title>Dojova</title>"), std::string::npos);
  EXPECT_EQ(r.header("content-type"), "text/html; charset=utf-8");
  r = s.get("/assets/app.js");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("content-type"), "text/javascript; charset=utf-8");
  // The bundle has no such file. Paths like this belong to the page's own router, so they get
  // index.html with 200, query string or not.
  r = s.get("/owner/dashboard?from=dashboard");
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("<title>Dojova</title>"), std::string::npos);
  r = s.get("/verify-email?id=1&token=abc");
  EXPECT_NE(r.body.find("<title>Dojova</title>"), std::string::npos);
  // /api stays the service's.
  r = s.get("/api/unknown");
  // The fallback must stop at /api: a client calling a missing route needs the JSON error, not a
  // page with status 200.
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.code(), "not_found");
  // Never anything outside the directory.
  for (const std::string& target :
       std::vector<std::string>{"/../" + ui.filename().string() + "-secret.txt",
                                "/%2e%2e/" + ui.filename().string() + "-secret.txt",
                                "/assets/..%2F..%2F" + ui.filename().string() + "-secret.txt",
                                "/assets%00/app.js", "/..%5c..%5cetc%5cpasswd"}) {
    std::string answer;
    // The request line is written by hand to put the dots, encoded slashes, NUL and backslashes in
    // the target. Expecting 400 also rules out the index.html fallback, which would hide the bad
    // path behind a 200.
    int status =
        s.raw("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", &answer);
    EXPECT_EQ(status, 400) << target;
    // The word is in the bait's name as well as its content, so an answer that repeats the target
    // fails too.
    EXPECT_EQ(answer.find("secret"), std::string::npos) << target;
  }
  fs::remove_all(ui);
  // Removing the directory does not remove the bait beside it. The path can still be built because
  // ui is only a name by now.
  fs::remove(ui.parent_path() / (ui.filename().string() + "-secret.txt"));
}

TEST(Platform, WebSocketUpgradeOfUnknownChannelIs404) {
  Service s;
  std::string answer;
  int status = s.raw(
      "GET /api/nothing/1/ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: "
      "Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Protocol: Bearer-abc\r\n\r\n",
      &answer);
  // The request carries the upgrade headers, a key and version 13, so the 404 is about the path
  // and must come instead of a 101 switch.
  EXPECT_EQ(status, 404) << answer;
}

TEST(Platform, CommandLine) {
  // The steps share this directory and build on each other: a fresh store is migrated, migrated
  // again, seeded, then seeded again.
  auto dir = temp_dir("dojova-cli-data");
  std::string out;
  ASSERT_EQ(run_cli({"migrate", "--data-dir", dir.string()}, &out), 0);
  // The expected count comes from the embedded list, so adding a migration needs no change here.
  const auto all = std::to_string(dojova::storage::embedded_migrations().size());
  EXPECT_NE(out.find("migrations applied: " + all), std::string::npos) << out;
  ASSERT_EQ(run_cli({"migrate", "--data-dir", dir.string()}, &out), 0);
  EXPECT_NE(out.find("migrations applied: 0"), std::string::npos) << out;
  ASSERT_EQ(run_cli({"seed", "--demo", "--data-dir", dir.string()}, &out), 0);
  EXPECT_NE(out.find("demo users: 5 created"), std::string::npos) << out;
  EXPECT_NE(out.find("password: "), std::string::npos);
  // The five demo users are already there, so none is created. The password check below needs out
  // to hold this run's text alone.
  ASSERT_EQ(run_cli({"seed", "--demo", "--data-dir", dir.string()}, &out), 0);
  EXPECT_NE(out.find("demo users: 0 created"), std::string::npos) << out;
  EXPECT_EQ(out.find("password: "), std::string::npos);  // printed once only
  EXPECT_NE(run_cli({"admin", "create", "--data-dir", dir.string(), "--email", "a@b.co",
                     "--password", "weak"}),
            0);
  EXPECT_NE(run_cli({"seed", "--data-dir", dir.string()}), 0);  // --demo is required
  // A bad address must end the command with an error instead of falling back to some default.
  EXPECT_NE(run_cli({"serve", "--data-dir", dir.string(), "--listen", "nonsense"}), 0);
  fs::remove_all(dir);
}

TEST(Platform, SeededDemoUsersLogIn) {
  Service s;
  std::string out;
  ASSERT_EQ(run_cli({"seed", "--demo", "--data-dir", s.data_dir().string()}, &out), 0);
  // The text must match the seed output exactly, including the two spaces after the address.
  const std::string marker = "admin@demo.dojova.app  password: ";
  auto pos = out.find(marker);
  ASSERT_NE(pos, std::string::npos) << out;
  // The password runs from the end of the marker to the end of its line. With pos 40, a marker of
  // 33 characters and the newline at 89, it starts at 73 and has 89 - 40 - 33 = 16 characters.
  std::string pw = out.substr(pos + marker.size(), out.find('\n', pos) - pos - marker.size());
  auto r = s.login("admin@demo.dojova.app", pw);
  ASSERT_EQ(r.status, 200) << r.body;
  // A successful login does not show the role, so it is read back with the new token.
  EXPECT_TRUE(
      s.get("/api/users/me", r.str("access_token")).json.at("data").at("is_admin").as_bool());
}

TEST(Platform, GracefulShutdownExitsCleanly) {
  Service s;
  // An answered request first shows that the service was really up, so the exit status below
  // belongs to a stop and not to a failed start.
  EXPECT_EQ(s.get("/api/health").status, 200);
  s.stop();
  EXPECT_EQ(s.exit_status(), 0);
}
