/*
 * Builds the cast that access tests share by driving a running service over HTTP, with the command
 * line used only to create the administrator. People sign up and log in first, then academies are
 * drafted and approved, which yields the join codes that memberships need. Tokens, ids and codes
 * taken from one answer feed the next request, so the order of the steps matters. Two helpers
 * stand apart from the service process: one lists the routes from a router built in this process,
 * the other turns route patterns into concrete paths.
 */
#include "world.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/commands.hpp"
#include "app/context.hpp"

namespace dojova::test {

// Signing up gives the id and logging in gives the token, so the login has to come second. A
// generated address lets many people share one service without clashing.
Person person(Service& s, const std::string& tag, const SignUp& how) {
  Person p;
  p.email = how.email.empty() ? unique_email(tag) : how.email;
  p.id = s.signup(p.email, kPassword, how.verified);
  p.token = s.login(p.email, kPassword).str("access_token");
  return p;
}

// The account is written by a separate run of the binary on the service's data directory. That
// run's output is not read, so the id is fetched through the new token; it stays 0 if the answer
// is not a JSON object.
Person admin(Service& s) {
  Person p;
  p.email = unique_email("admin");
  EXPECT_EQ(run_cli({"admin", "create", "--data-dir", s.data_dir().string(), "--email", p.email,
                     "--password", kPassword}),
            0);
  p.token = s.login(p.email, kPassword).str("access_token");
  auto me = s.get("/api/users/me", p.token);
  if (me.json.is_object()) p.id = me.json.at("data").at("id").as_int64();
  return p;
}

// A null body is sent as an empty one, not as the JSON text "null".
Res send(Service& s, const std::string& method, const std::string& target, const Person& who,
         const json::value& body) {
  std::map<std::string, std::string> h;
  if (!who.token.empty()) h["Authorization"] = "Bearer " + who.token;
  return s.request(method, target, body.is_null() ? "" : json::serialize(body), h);
}

json::object place(const std::string& name, bool primary) {
  return json::object{
      {"name", name},          {"place_id", "MANUAL_" + name},
      {"is_primary", primary}, {"formatted_address", "1 Rue de Rivoli, 75001 Paris"},
      {"latitude", 48.86},     {"longitude", 2.35},
      {"city", "Paris"},       {"country_code", "FR"}};
}

// Exactly one of the two addresses is marked primary.
json::object draft_body(const std::string& name) {
  return json::object{{"name", name},
                      {"size", "10-50"},
                      {"website", "https://dojo.example"},
                      {"email", "contact@dojo.example"},
                      {"sportIds", json::array{1}},
                      {"addresses", json::array{place("Main", true), place("Annex", false)}}};
}

// Takes two callers: the owner files the draft, and the administrator's approval returns the join
// code. The id given to the draft is also the one used in the academy's own paths.
Academy academy(Service& s, const Person& owner, const Person& admin, const std::string& name) {
  auto d = send(s, "POST", "/api/academies/draft", owner, draft_body(name));
  EXPECT_EQ(d.status, 201) << d.body;
  Academy a;
  a.name = name;
  a.id = d.json.at("data").at("id").as_int64();
  a.base = "/api/academies/" + std::to_string(a.id);
  auto v = send(s, "POST", "/api/academies/draft/" + std::to_string(a.id) + "/validate", admin);
  EXPECT_EQ(v.status, 200) << v.body;
  a.code = std::string(v.json.at("data").at("join_code").as_string());
  return a;
}

namespace {

// For academy 3, person 12 and "block" this gives "/api/academies/3/users/12/block".
std::string member_op(const Academy& a, const Person& p, const std::string& op) {
  return "/api/academies/" + std::to_string(a.id) + "/users/" + std::to_string(p.id) + "/" + op;
}

}  // namespace

// The person joins with their own token; the manager's token then applies each transition in the
// order listed. An empty list leaves the membership as joining made it.
void join(Service& s, const Academy& a, const Person& p, const Person& manager,
          const std::vector<std::string>& then) {
  auto j = send(s, "POST", "/api/academies/join", p, json::object{{"code", a.code}});
  EXPECT_LT(j.status, 300) << j.body;
  for (const auto& op : then) {
    auto r = send(s, "PUT", member_op(a, p, op), manager);
    EXPECT_EQ(r.status, 200) << op << " " << r.body;
  }
}

World World::build(Service& s) {
  World w;
  // The administrator comes first because both academies need an approval.
  w.admin = test::admin(s);
  w.main_owner = person(s, "mainowner");
  w.co_owner = person(s, "coowner");
  w.professor = person(s, "professor");
  w.student = person(s, "student");
  w.pending = person(s, "pending");
  w.blocked = person(s, "blocked");
  w.owner_b = person(s, "ownerb");
  w.student_b = person(s, "studentb");
  w.loner = person(s, "loner");
  w.a = academy(s, w.main_owner, w.admin, "Academie Alpha " + unique_email("a").substr(0, 12));
  w.b = academy(s, w.owner_b, w.admin, "Academie Beta " + unique_email("b").substr(0, 12));

  // The co-owner is made a validated member before being added to the owners.
  join(s, w.a, w.co_owner, w.main_owner, {"validate"});
  auto owners = send(s, "POST", "/api/academies/" + std::to_string(w.a.id) + "/owners",
                     w.main_owner, json::object{{"userId", w.co_owner.id}});
  EXPECT_EQ(owners.status, 200) << owners.body;
  join(s, w.a, w.professor, w.main_owner, {"validate", "promote-to-professor"});
  join(s, w.a, w.student, w.main_owner, {"validate"});
  // No transition follows, which is what keeps this person pending. `loner` joins nothing, and
  // `anonymous` is left with its empty token.
  join(s, w.a, w.pending, w.main_owner, {});
  join(s, w.a, w.blocked, w.main_owner, {"validate", "block"});
  join(s, w.b, w.student_b, w.owner_b, {"validate"});

  const std::string base = "/api/academies/" + std::to_string(w.a.id);
  auto inv = send(s, "POST", base + "/invitations", w.main_owner,
                  json::object{{"email", unique_email("invited")}, {"role", "Student"}});
  EXPECT_LT(inv.status, 300) << inv.body;
  if (inv.json.is_object()) w.a_invitation = inv.json.at("data").at("id").as_int64();
  auto places = send(s, "GET", base + "/addresses", w.main_owner);
  EXPECT_EQ(places.status, 200) << places.body;
  // The first listed address is kept; the field stays 0 when the list is empty.
  if (places.json.is_object() && !places.json.at("data").as_array().empty())
    w.a_address = places.json.at("data").as_array().at(0).at("id").as_int64();
  return w;
}

// The pointers lead into this World, so it must outlive the list and not be moved or copied away
// from under it.
std::vector<std::pair<std::string, const Person*>> World::actors() const {
  return {{"platform administrator", &admin},
          {"main owner", &main_owner},
          {"co-owner", &co_owner},
          {"professor", &professor},
          {"validated student", &student},
          {"pending student", &pending},
          {"blocked student", &blocked},
          {"student of B", &student_b},
          {"user without academy", &loner},
          {"anonymous", &anonymous}};
}

// The inner block destroys the router and the context before their directory is removed, so the
// routes are copied to `out` outside it. The error code keeps a failed removal from throwing.
std::vector<RouteInfo> service_routes(std::size_t max_body) {
  Settings settings;
  settings.data_dir = temp_dir("dojova-routes");
  settings.max_body_bytes = max_body;
  std::vector<RouteInfo> out;
  {
    AppContext ctx(settings, false);
    Router router(ctx);
    build_router(ctx, router);
    out = router.routes();
  }
  std::error_code ec;
  std::filesystem::remove_all(settings.data_dir, ec);
  return out;
}

// Copies the text before each placeholder, then the value or the fallback. With no values,
// "/api/users/{id}/block" becomes "/api/users/1/block".
std::string fill(const std::string& pattern, const std::map<std::string, std::string>& values,
                 const std::string& fallback) {
  std::string out;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    auto open = pattern.find('{', pos);
    if (open == std::string::npos) break;
    auto close = pattern.find('}', open);
    out += pattern.substr(pos, open - pos);
    auto it = values.find(pattern.substr(open + 1, close - open - 1));
    out += it == values.end() ? fallback : it->second;
    pos = close + 1;
  }
  // Adds what follows the last placeholder, which is the whole pattern when it has none and
  // nothing when it ends with one.
  return out + pattern.substr(std::min(pos, pattern.size()));
}

}  // namespace dojova::test
