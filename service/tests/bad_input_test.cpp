// One table-driven bad-input test over every route the router lists (Router::routes(), so a new
// route is covered the day it exists): malformed JSON, wrong types, missing fields, unknown
// fields, oversized bodies, SQL and path metacharacters, invalid UTF-8, NUL. Always 400/422 with
// `errors`, never a 5xx, nothing half-written.
#include <gtest/gtest.h>

#include <algorithm>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

// Body members worth probing one by one, beyond the required ones the route names itself when
// it refuses an empty body. Optional hints: a route missing here is still covered by every
// generic case.
const std::map<std::string, std::vector<std::string>>& field_hints() {
  static const std::map<std::string, std::vector<std::string>> hints = {
      {"POST /api/auth/signup",
       {"firstName", "lastname", "password", "email", "birthday", "beltColor", "gender",
        "weightCategory", "phoneNumber", "category"}},
      {"POST /api/auth/login", {"login", "password"}},
      {"POST /api/auth/refresh", {"refresh_token"}},
      {"POST /api/auth/forgot-password", {"email"}},
      {"POST /api/auth/send-verification", {"email"}},
      {"POST /api/auth/reset-password", {"email", "token", "password"}},
      {"POST /api/auth/transfer-managed-account/complete", {"token", "password"}},
      {"POST /api/auth/mfa/verify-setup", {"code"}},
      {"POST /api/auth/mfa/disable", {"code"}},
      {"POST /api/auth/login/verify-mfa", {"challenge_token", "mfa_code"}},
      {"PUT /api/admin/config",
       {"maintenance", "maintenanceMessage", "androidAppLastVersion",
        "androidAppLastMandatoryVersion"}},
      {"POST /api/users/me/photo", {"photoId"}},
      {"POST /api/academies/{a}/photo", {"academyId"}},
      {"POST /api/academies",
       {"name", "description", "phone", "email", "website", "instagram_url", "facebook_url",
        "sportIds"}},
      {"POST /api/academies/draft",
       {"name", "description", "size", "website", "instagram_url", "facebook_url", "phone", "email",
        "sportIds", "addresses"}},
      {"POST /api/academies/join", {"code"}},
      {"PUT /api/academies/{a}",
       {"name", "description", "website", "sportIds", "has_landing_page", "show_team",
        "onboarding_completed", "enableCompetitionFiltering", "time_zone"}},
      {"POST /api/academies/{a}/invitations", {"email", "role"}},
      {"PUT /api/academies/{a}/invitations/{i}", {"role", "status"}},
      {"POST /api/academies/{a}/addresses",
       {"name", "place_id", "description", "is_primary", "latitude", "longitude", "city"}},
      {"PUT /api/academies/{a}/addresses/{id}", {"name", "is_primary", "latitude"}},
      {"POST /api/academies/{a}/recurrence-rules",
       {"title", "frequency", "interval", "start_date", "by_day", "until", "count", "max_capacity",
        "professor_id", "required_materials", "assistant_ids"}},
  };
  return hints;
}

// Routes whose body is not JSON (picture bytes): their refusals are checked for "no 5xx" only.
bool raw_body(const dojova::RouteInfo& r) {
  return r.method == "PUT" && r.pattern.find("/pictures/uploads/") != std::string::npos;
}

std::vector<std::pair<std::string, std::string>> bad_bodies(const std::vector<std::string>& fields,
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
  for (const auto& f : fields) {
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

  const auto routes = service_routes(max_body);
  ASSERT_FALSE(routes.empty());
  for (const auto& [route, fields] : field_hints()) {
    const bool exists = std::any_of(routes.begin(), routes.end(), [&](const auto& r) {
      return r.method + " " + r.pattern == route;
    });
    EXPECT_TRUE(exists) << "field hints for a route that does not exist: " << route;
  }

  int checked = 0;
  for (const auto& route : routes) {
    // Academy 1 and the other identifiers do not exist: what is checked before access is covered
    // for everyone, and the access matrix covers the rest.
    const std::string path = fill(route.pattern, {});
    std::map<std::string, std::string> h;
    if (route.policy == dojova::Policy::platform_admin)
      h["Authorization"] = "Bearer " + admin_token;
    else if (route.policy != dojova::Policy::public_)
      h["Authorization"] = "Bearer " + user_token;
    std::vector<std::string> fields;
    if (auto it = field_hints().find(route.method + " " + route.pattern); it != field_hints().end())
      fields = it->second;
    if (route.method != "GET") {
      // The members the route asks for are probed one by one too: a body with only an unknown
      // member is refused with every failure at once, the required members among them.
      auto probe = s.request(route.method, path, R"({"zz":1})", h);
      SCOPED_TRACE(route.method + " " + path + " / probe -> " + probe.body.substr(0, 300));
      EXPECT_LT(probe.status, 500);
      if (probe.status == 400 && probe.json.is_object())
        if (auto e = probe.json.as_object().if_contains("errors"); e && e->is_object())
          for (const auto& [name, v] : e->as_object())
            if (std::find(fields.begin(), fields.end(), name) == fields.end() && name != "body" &&
                name != "zz")
              fields.emplace_back(name);
      // Missing required members (routes known to take a body).
      if (!fields.empty() && field_hints().count(route.method + " " + route.pattern)) {
        auto r = s.request(route.method, path, "{}", h);
        SCOPED_TRACE(route.method + " " + path + " / empty -> " + r.body.substr(0, 300));
        if (route.method != "PUT" && route.pattern != "/api/auth/refresh") {
          EXPECT_TRUE(r.status == 400 || r.status == 422);
          EXPECT_FALSE(r.json.at("errors").as_object().empty());
        } else {
          EXPECT_LT(r.status, 500);
        }
      }
      const bool has_ids = route.pattern.find('{') != std::string::npos;
      for (const auto& [name, body] : bad_bodies(fields, max_body)) {
        auto r = s.request(route.method, path, body, h);
        SCOPED_TRACE(route.method + " " + path + " / " + name + " -> " + std::to_string(r.status) +
                     " " + r.body.substr(0, 300));
        ++checked;
        if (raw_body(route)) {
          EXPECT_GE(r.status, 400);
          EXPECT_LT(r.status, 500);
          continue;
        }
        // A well-formed body naming a member may pass validation and then meet the absent
        // academy or record "1" (404); malformed bodies never get that far.
        const bool well_formed = name.find(' ') != std::string::npos && name != "invalid utf8" &&
                                 name != "unknown field";
        if (has_ids && well_formed)
          EXPECT_TRUE(r.status == 400 || r.status == 422 || r.status == 404);
        else
          EXPECT_TRUE(r.status == 400 || r.status == 422);
        ASSERT_TRUE(r.json.is_object());
        EXPECT_TRUE(r.json.as_object().contains("errors"));
        EXPECT_FALSE(r.code().empty());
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
      auto r = s.request(route.method, path + q, route.method == "GET" ? "" : R"({"zz":1})", h);
      SCOPED_TRACE(route.method + " " + path + q + " -> " + std::to_string(r.status) + " " +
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
