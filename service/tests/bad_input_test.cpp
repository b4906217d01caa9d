// One table-driven bad-input test over every route of this issue: malformed JSON, wrong
// types, missing fields, unknown fields, oversized bodies, SQL and path metacharacters,
// invalid UTF-8, NUL. Always 400/422 with `errors`, never a 5xx, nothing half-written.
#include <gtest/gtest.h>

#include "support.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

enum class Auth { none, user, admin };

struct RouteCase {
  std::string method;
  std::string path;
  Auth auth;
  std::vector<std::string> fields;  // accepted body members (empty for GET)
};

const std::vector<RouteCase>& routes() {
  static const std::vector<RouteCase> r = {
      {"POST",
       "/api/auth/signup",
       Auth::none,
       {"firstName", "lastname", "password", "email", "birthday", "beltColor", "gender",
        "weightCategory", "phoneNumber", "category"}},
      {"POST", "/api/auth/login", Auth::none, {"login", "password"}},
      {"POST", "/api/auth/refresh", Auth::none, {"refresh_token"}},
      {"POST", "/api/auth/logout", Auth::user, {}},
      {"POST", "/api/auth/forgot-password", Auth::none, {"email"}},
      {"POST", "/api/auth/send-verification", Auth::none, {"email"}},
      {"POST", "/api/auth/reset-password", Auth::none, {"email", "token", "password"}},
      {"POST",
       "/api/auth/transfer-managed-account/complete?id=1",
       Auth::none,
       {"token", "password"}},
      {"POST", "/api/auth/mfa/setup", Auth::user, {}},
      {"POST", "/api/auth/mfa/verify-setup", Auth::user, {"code"}},
      {"POST", "/api/auth/mfa/disable", Auth::user, {"code"}},
      {"POST", "/api/auth/login/verify-mfa", Auth::none, {"challenge_token", "mfa_code"}},
      {"PUT",
       "/api/admin/config",
       Auth::admin,
       {"maintenance", "maintenanceMessage", "androidAppLastVersion",
        "androidAppLastMandatoryVersion"}},
      {"DELETE", "/api/users/me", Auth::user, {}},
      {"GET", "/api/auth/verify-email", Auth::none, {}},
      {"GET", "/auth/confirm-email-update", Auth::none, {}},
      {"GET", "/api/auth/mfa/status", Auth::user, {}},
      {"GET", "/api/users/me", Auth::user, {}},
      {"GET", "/api/config", Auth::none, {}},
      {"GET", "/api/health", Auth::none, {}},
      // pictures (academy 1 does not exist: only what is checked before access is covered)
      {"POST", "/api/users/me/photo/presign", Auth::user, {}},
      {"POST", "/api/users/me/photo", Auth::user, {"photoId"}},
      {"DELETE", "/api/users/me/photo", Auth::user, {}},
      {"POST", "/api/academies/1/photo/presign", Auth::user, {}},
      {"POST", "/api/academies/1/photo", Auth::user, {"academyId"}},
      {"DELETE", "/api/academies/1/photo", Auth::user, {}},
      {"POST", "/api/academies/1/cover/presign", Auth::user, {}},
      {"POST", "/api/academies/1/cover", Auth::user, {}},
      {"DELETE", "/api/academies/1/cover", Auth::user, {}},
      // academies, memberships, invitations, places
      {"GET", "/api/academies", Auth::user, {}},
      {"GET", "/api/academies/1", Auth::user, {}},
      {"POST",
       "/api/academies",
       Auth::admin,
       {"name", "description", "phone", "email", "website", "instagram_url", "facebook_url",
        "sportIds"}},
      {"POST",
       "/api/academies/draft",
       Auth::user,
       {"name", "description", "size", "website", "instagram_url", "facebook_url", "phone", "email",
        "sportIds", "addresses"}},
      {"POST", "/api/academies/draft/1/validate", Auth::admin, {}},
      {"POST", "/api/academies/join", Auth::user, {"code"}},
      {"PUT",
       "/api/academies/1",
       Auth::user,
       {"name", "description", "website", "sportIds", "has_landing_page", "show_team",
        "onboarding_completed", "enableCompetitionFiltering"}},
      {"DELETE", "/api/academies/1", Auth::admin, {}},
      {"GET", "/api/academies/1/users", Auth::user, {}},
      {"PUT", "/api/academies/1/users/2/promote-to-professor", Auth::user, {}},
      {"PUT", "/api/academies/1/users/2/demote-to-student", Auth::user, {}},
      {"PUT", "/api/academies/1/users/2/validate", Auth::user, {}},
      {"PUT", "/api/academies/1/users/2/block", Auth::user, {}},
      {"DELETE", "/api/academies/1/users/2", Auth::user, {}},
      {"POST", "/api/academies/1/owners", Auth::user, {}},
      {"POST", "/api/academies/1/owners/remove", Auth::user, {}},
      {"PUT", "/api/academies/1/owners/switch-main", Auth::user, {}},
      {"GET", "/api/users/1", Auth::user, {}},
      {"POST", "/api/academies/1/invitations", Auth::user, {"email", "role"}},
      {"GET", "/api/academies/1/invitations", Auth::user, {}},
      {"GET", "/api/academies/1/invitations/1", Auth::user, {}},
      {"PUT", "/api/academies/1/invitations/1", Auth::user, {"role", "status"}},
      {"DELETE", "/api/academies/1/invitations/1", Auth::user, {}},
      {"GET", "/api/academies/1/addresses", Auth::user, {}},
      {"GET", "/api/academies/1/addresses/1", Auth::user, {}},
      {"POST",
       "/api/academies/1/addresses",
       Auth::user,
       {"name", "place_id", "description", "is_primary", "latitude", "longitude", "city"}},
      {"PUT", "/api/academies/1/addresses/1", Auth::user, {"name", "is_primary", "latitude"}},
      {"DELETE", "/api/academies/1/addresses/1", Auth::user, {}},
  };
  return r;
}

std::vector<std::pair<std::string, std::string>> bad_bodies(const RouteCase& rc,
                                                            std::size_t max_body) {
  std::vector<std::pair<std::string, std::string>> out = {
      {"malformed", R"({"a":)"},
      {"array", "[1,2,3]"},
      {"string", R"("text")"},
      {"number", "42"},
      {"trailing", R"({} {})"},
      {"unknown field", R"({"is_admin": true})"},
      {"invalid utf8", std::string("{\"x\":\"\xff\xfe\"}")},
      {"deep", std::string(5000, '[') + std::string(5000, ']')},
      {"oversized", R"({"email":")" + std::string(max_body + 10, 'a') + "\"}"},
  };
  for (const auto& f : rc.fields) {
    out.push_back({f + " number", "{\"" + f + "\": 12345}"});
    out.push_back({f + " object", "{\"" + f + "\": {\"$ne\": null}}"});
    out.push_back({f + " array", "{\"" + f + "\": [\"a\"]}"});
    out.push_back({f + " sql", "{\"" + f + "\": \"x'); DROP TABLE users; --\", \"zz\": 1}"});
    out.push_back({f + " path", "{\"" + f + "\": \"../../../etc/passwd\", \"zz\": 1}"});
    out.push_back({f + " nul", "{\"" + f + "\": \"a\\u0000b\"}"});
    out.push_back({f + " bad utf8", "{\"" + f + "\": \"\xc3\x28\"}"});
    out.push_back({f + " huge", "{\"" + f + "\": \"" + std::string(5000, 'x') + "\"}"});
  }
  return out;
}

}  // namespace

TEST(BadInput, EveryRouteRefusesBadInputCleanly) {
  const std::size_t max_body = 16384;
  Service s({"--max-body", std::to_string(max_body), "--rate-limit",
             "login=100000/60,login_ip=100000/60,signup=100000/60,mfa=100000/60,email=100000/"
             "60,email_ip=100000/60"});
  const std::string email = unique_email("bad");
  s.signup(email, kPassword);
  std::string user_token = s.login(email, kPassword).str("access_token");
  const std::string admin = unique_email("badadmin");
  ASSERT_EQ(run_cli({"admin", "create", "--data-dir", s.data_dir().string(), "--email", admin,
                     "--password", kPassword}),
            0);
  std::string admin_token = s.login(admin, kPassword).str("access_token");
  ASSERT_FALSE(user_token.empty());
  ASSERT_FALSE(admin_token.empty());
  const int mails_before = s.outbox_count(email);

  int checked = 0;
  for (const auto& rc : routes()) {
    std::map<std::string, std::string> h;
    if (rc.auth == Auth::user) h["Authorization"] = "Bearer " + user_token;
    if (rc.auth == Auth::admin) h["Authorization"] = "Bearer " + admin_token;
    if (rc.method != "GET") {
      for (const auto& [name, body] : bad_bodies(rc, max_body)) {
        auto r = s.request(rc.method, rc.path, body, h);
        SCOPED_TRACE(rc.method + " " + rc.path + " / " + name + " -> " + std::to_string(r.status) +
                     " " + r.body.substr(0, 300));
        EXPECT_TRUE(r.status == 400 || r.status == 422);
        ASSERT_TRUE(r.json.is_object());
        EXPECT_TRUE(r.json.as_object().contains("errors"));
        EXPECT_FALSE(r.code().empty());
        ++checked;
      }
      // Missing required members.
      if (!rc.fields.empty()) {
        auto r = s.request(rc.method, rc.path, "{}", h);
        SCOPED_TRACE(rc.method + " " + rc.path + " / empty -> " + r.body.substr(0, 300));
        if (rc.method != "PUT" && rc.path != "/api/auth/refresh") {
          EXPECT_TRUE(r.status == 400 || r.status == 422);
          EXPECT_FALSE(r.json.at("errors").as_object().empty());
        } else {
          EXPECT_LT(r.status, 500);
        }
      }
    }
    // Query and path metacharacters.
    const std::vector<std::string> queries = {
        "?id=1'%20OR%20'1'='1&token=x",
        "?id=..%2F..%2Fetc&token=%2e%2e%2f",
        "?id=%00&token=%00",
        "?id=%FF%FE&token=a",
        "?id=99999999999999999999999&token=" + std::string(600, 'z'),
        "?lang=%27%3B--&id=1&token=1",
        "?id=%zz"};
    for (const auto& q : queries) {
      auto r = s.request(rc.method, rc.path.substr(0, rc.path.find('?')) + q,
                         rc.method == "GET" ? "" : R"({"zz":1})", h);
      SCOPED_TRACE(rc.method + " " + rc.path + q + " -> " + std::to_string(r.status) + " " +
                   r.body.substr(0, 200));
      EXPECT_LT(r.status, 500);
      EXPECT_GT(r.status, 0);
      ++checked;
    }
  }
  EXPECT_GT(checked, 300);

  // Unsafe paths are refused before any route sees them.
  for (const std::string target :
       {"/api/users/..%2Fme", "/api/users/me%00", "/api/%2e%2e/users/me", "/api/../etc/passwd",
        "/api/users/%FF", "/api/users/me\\..\\x"}) {
    std::string answer;
    int status =
        s.raw("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", &answer);
    EXPECT_EQ(status, 400) << target << "\n" << answer.substr(0, 200);
  }

  // Nothing was half-written: the account and its session are as they were.
  auto me = s.get("/api/users/me", user_token);
  ASSERT_EQ(me.status, 200) << me.body;
  EXPECT_EQ(me.json.at("data").at("email").as_string(), email);
  EXPECT_FALSE(me.json.at("data").at("mfa_enabled").as_bool());
  EXPECT_EQ(s.outbox_count(email), mails_before);
  auto cfg = s.get("/api/config");
  EXPECT_FALSE(cfg.json.at("data").at("maintenance").as_bool());
  EXPECT_EQ(s.login(email, kPassword).status, 200);
  EXPECT_EQ(s.get("/api/health").status, 200);
}
