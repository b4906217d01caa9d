// Session renewal: rotation, reuse detection, concurrent renewals, cookie, expiry.
#include <gtest/gtest.h>

#include <thread>

#include "support.hpp"

using namespace dojova::test;
namespace json = boost::json;
using namespace std::chrono_literals;

TEST(Refresh, RotationAndReuseDetection) {
  // A grace of one second keeps the test short: within it a rotated token may still be presented,
  // after it the same token counts as reused.
  Service s({"--refresh-reuse-grace", "1"});
  const std::string email = unique_email("rotate");
  s.signup(email, kPassword);
  auto login = s.login(email, kPassword);
  std::string r0 = login.str("refresh_token");
  auto a = s.post("/api/auth/refresh", json::object{}, r0);
  ASSERT_EQ(a.status, 200) << a.body;
  std::string r1 = a.str("refresh_token");
  EXPECT_NE(r1, r0);
  // The new pair works; the old access token also stays valid until it expires.
  EXPECT_EQ(s.get("/api/users/me", a.str("access_token")).status, 200);
  EXPECT_EQ(s.get("/api/users/me", login.str("access_token")).status, 200);
  // Longer than the one-second grace by more than a second, so the result holds even if ages are
  // counted in whole seconds.
  std::this_thread::sleep_for(2200ms);
  // r0 again, well after its rotation: reuse -> the whole session is revoked.
  auto reuse = s.post("/api/auth/refresh", json::object{}, r0);
  EXPECT_EQ(reuse.status, 401);
  EXPECT_EQ(reuse.code(), "refresh_token_reused");
  // r1 was never used twice itself, but it belongs to the revoked session and falls with it. So
  // does the access token checked next, which shows that a token's own expiry is not all the
  // service looks at.
  EXPECT_EQ(s.post("/api/auth/refresh", json::object{}, r1).status, 401);
  EXPECT_EQ(s.get("/api/users/me", a.str("access_token")).status, 401);
  // Unknown token.
  auto unknown = s.post("/api/auth/refresh", json::object{}, "not-a-token");
  EXPECT_EQ(unknown.status, 401);
  // A token that was never issued gets a different code from a reused one. Sending none at all is
  // also a 401.
  EXPECT_EQ(unknown.code(), "refresh_token_invalid");
  EXPECT_EQ(s.post("/api/auth/refresh", json::object{}).status, 401);
}

// Mimics several tabs renewing at the same moment. All eight requests present the same r0, and
// those that arrive after its rotation must get a working pair instead of being taken for reuse.
TEST(Refresh, ConcurrentRenewalsOfOneSessionKeepItAlive) {
  Service s;
  const std::string email = unique_email("concurrent");
  s.signup(email, kPassword);
  auto login = s.login(email, kPassword);
  std::string r0 = login.str("refresh_token");
  // Sized up front so that each thread writes its own element; no lock is needed, and the results
  // are read only after every thread is joined.
  std::vector<Res> results(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { results[i] = s.post("/api/auth/refresh", json::object{}, r0); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) {
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(s.get("/api/users/me", r.str("access_token")).status, 200);
  }
  // Each of the new refresh tokens renews again.
  EXPECT_EQ(s.post("/api/auth/refresh", json::object{}, results[3].str("refresh_token")).status,
            200);
  EXPECT_EQ(s.post("/api/auth/refresh", json::object{}, results[5].str("refresh_token")).status,
            200);
}

TEST(Refresh, BrowserCookieRenewalAndLogout) {
  Service s;
  const std::string email = unique_email("cookie");
  s.signup(email, kPassword);
  auto login = s.login(email, kPassword);
  std::string cookie = login.header("set-cookie");
  // rfind with position 0 looks only at the start of the string, so a result of 0 means "begins
  // with".
  ASSERT_EQ(cookie.rfind("dojova_refresh=", 0), 0u);
  EXPECT_NE(cookie.find("Path=/api/auth"), std::string::npos);
  EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // http public URL
  // Everything before the first semicolon is the name=value pair, the only part a browser sends
  // back; the attributes after it are for the browser alone.
  std::string pair = cookie.substr(0, cookie.find(';'));
  // The body carries no token, so the cookie is the sole credential. It is placed behind another
  // cookie to check that the service picks out its own.
  auto r = s.request("POST", "/api/auth/refresh", "{}", {{"Cookie", "other=1; " + pair}});
  ASSERT_EQ(r.status, 200) << r.body;
  std::string next = r.header("set-cookie");
  EXPECT_NE(next.substr(0, next.find(';')), pair);
  // Logout with the cookie only revokes that session and clears the cookie.
  auto out =
      s.request("POST", "/api/auth/logout", "", {{"Cookie", next.substr(0, next.find(';'))}});
  EXPECT_EQ(out.status, 200);
  // Max-Age=0 tells the browser to delete the cookie at once.
  EXPECT_NE(out.header("set-cookie").find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(s.get("/api/users/me", r.str("access_token")).status, 401);
}

// Browsers accept SameSite=None only together with Secure, so both must appear once the public URL
// is https. The same URL also has to lead the links sent by e-mail, as the last check shows.
TEST(Refresh, SecureCookieOverHttpsPublicUrl) {
  Service s({"--public-url", "https://app.dojova.test"});
  const std::string email = unique_email("secure");
  s.signup(email, kPassword, false);
  auto login = s.login(email, kPassword);
  std::string cookie = login.header("set-cookie");
  EXPECT_NE(cookie.find("Secure"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=None"), std::string::npos);
  EXPECT_EQ(s.link(email, "/verify-email?").rfind("https://app.dojova.test/verify-email?", 0), 0u);
}

TEST(Refresh, AccessTokenExpires) {
  // With a lifetime of one second the first request must follow the login quickly, and the pauses
  // of 2.1 seconds are sure to outlast the token.
  Service s({"--access-token-ttl", "1"});
  const std::string email = unique_email("expiry");
  s.signup(email, kPassword);
  auto login = s.login(email, kPassword);
  std::string access = login.str("access_token");
  EXPECT_EQ(s.get("/api/users/me", access).status, 200);
  std::this_thread::sleep_for(2100ms);
  auto r = s.get("/api/users/me", access);
  EXPECT_EQ(r.status, 401);
  // Expiry ends only the access token; the session behind it lives on and can still be renewed.
  auto renewed = s.post("/api/auth/refresh", json::object{}, login.str("refresh_token"));
  ASSERT_EQ(renewed.status, 200);
  EXPECT_EQ(s.get("/api/users/me", renewed.str("access_token")).status, 200);
  // Logging out with an access token that has expired still ends its session.
  std::this_thread::sleep_for(2100ms);
  EXPECT_EQ(s.post("/api/auth/logout", json::object{}, renewed.str("access_token")).status, 200);
  // The 200 from the logout alone would not prove much. That the refresh token of the same session
  // is now refused shows that the expired access token was still matched to its session.
  auto after = s.post("/api/auth/refresh", json::object{}, renewed.str("refresh_token"));
  EXPECT_EQ(after.status, 401);
}
