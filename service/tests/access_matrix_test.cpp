// Every route as every actor of one world, against academy A's resources: nobody outside a
// route's declared policy gets a 2xx, nobody outside A sees A's name, nobody but A's validated
// members and administrators sees A's join code, nobody gets a 5xx, and what the refused calls
// tried left nothing behind. Routes come from Router::routes(), so a family's routes are covered
// by declaring their policy.
#include <gtest/gtest.h>

#include <set>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
using dojova::Policy;
namespace json = boost::json;

namespace {

// Whether `who` falls inside `policy` for academy A's resources. `target_user` is the user a
// {userId} in the path names (0 when none).
bool allowed(const World& w, Policy policy, const Person& who, long long target_user) {
  const Person* p = &who;
  const bool admin = p == &w.admin;
  const bool owner = p == &w.main_owner || p == &w.co_owner;
  const bool team = owner || p == &w.professor;
  const bool member = team || p == &w.student;
  switch (policy) {
    case Policy::public_:
      return true;
    case Policy::signed_in:
      return !who.token.empty();
    case Policy::self:
      return !who.token.empty() && (target_user == 0 || who.id == target_user || admin);
    case Policy::membership:
      return admin || member || p == &w.pending || p == &w.blocked;
    case Policy::academy_member:
      return admin || member;
    case Policy::teaching_team:
      return admin || team;
    case Policy::manager:
    case Policy::owner:
      return admin || owner;
    case Policy::main_owner:
      return admin || p == &w.main_owner;
    case Policy::platform_admin:
      return admin;
  }
  return false;
}

bool mutating(const std::string& method) {
  return method != "GET" && method != "HEAD";
}

}  // namespace

TEST(AccessMatrix, NoActorOutsideARoutesPolicyGetsInOrSeesAnotherAcademy) {
  Service s(kFastLimits);
  const World w = World::build(s);
  ASSERT_GT(w.a_invitation, 0);
  ASSERT_GT(w.a_address, 0);

  auto sports = s.get("/api/sports");
  ASSERT_EQ(sports.status, 200);
  const std::string slug(sports.json.at("data").as_array().at(0).at("slug").as_string());
  const std::string a = std::to_string(w.a.id), student = std::to_string(w.student.id);
  // Academy A's timetable: a rule, the class of one of its days, a note on it.
  auto rule = send(s, "POST", "/api/academies/" + a + "/recurrence-rules", w.main_owner,
                   json::object{{"title", "Matrix"},
                                {"frequency", "weekly"},
                                {"start_date", "2027-01-04T18:00:00.000Z"},
                                {"by_day", json::array{"MO"}}});
  ASSERT_EQ(rule.status, 201) << rule.body;
  const std::string rule_id = std::to_string(rule.json.at("data").at("id").as_int64());
  auto klass = send(s, "PUT", "/api/academies/" + a + "/recurrence-rules/" + rule_id + "/classes",
                    w.main_owner, json::object{{"class_date", "2027-01-04"}});
  ASSERT_EQ(klass.status, 201) << klass.body;
  const std::string class_id = std::to_string(klass.json.at("data").at("id").as_int64());
  auto note = send(s, "PUT", "/api/classes/" + class_id + "/notes", w.main_owner,
                   json::object{{"notes", "Matrix note"}});
  ASSERT_EQ(note.status, 200) << note.body;
  const std::string note_id =
      std::to_string(note.json.at("data").at("notes").as_array().at(0).at("id").as_int64());

  const std::map<std::string, std::string> params = {{"rule", rule_id},
                                                     {"class", class_id},
                                                     {"note", note_id},
                                                     {"a", a},
                                                     {"u", student},
                                                     {"userId", student},
                                                     {"i", std::to_string(w.a_invitation)},
                                                     {"id", std::to_string(w.a_address)},
                                                     {"slug", slug},
                                                     {"ref", slug}};

  const std::string members_path = "/api/academies/" + a + "/users?limit=1000";
  const auto members_before = send(s, "GET", members_path, w.main_owner).body;
  const auto academy_before = send(s, "GET", "/api/academies/" + a, w.main_owner).body;

  const std::set<const Person*> outside_a = {&w.student_b, &w.loner, &w.anonymous};
  const std::set<const Person*> sees_code = {&w.admin, &w.main_owner, &w.co_owner, &w.professor,
                                             &w.student};
  int calls = 0;
  for (const auto& route : service_routes()) {
    const std::string path = fill(route.pattern, params);
    const long long target = route.pattern.find("{userId}") != std::string::npos ? w.student.id : 0;
    for (const auto& [name, who] : w.actors()) {
      const bool ok = allowed(w, route.policy, *who, target);
      // Allowed mutations would change the world under the other calls; their own suites
      // cover them. Refused ones must change nothing, which the end of this test checks.
      if (ok && mutating(route.method)) continue;
      auto r = send(s, route.method, path, *who,
                    mutating(route.method) ? json::value(json::object{}) : json::value(nullptr));
      ++calls;
      SCOPED_TRACE(route.method + " " + path + " (" + dojova::policy_name(route.policy) + ") as " +
                   name + " -> " + std::to_string(r.status) + " " + r.body.substr(0, 300));
      EXPECT_GT(r.status, 0);
      EXPECT_LT(r.status, 500);
      if (!ok) {
        EXPECT_FALSE(r.status >= 200 && r.status < 300);
      }
      if (outside_a.count(who)) {
        EXPECT_EQ(r.body.find(w.a.name), std::string::npos);
      }
      if (!sees_code.count(who)) {
        EXPECT_EQ(r.body.find(w.a.code), std::string::npos);
      }
    }
  }
  EXPECT_GT(calls, 200);

  // The refused calls left A as it was.
  EXPECT_EQ(send(s, "GET", members_path, w.main_owner).body, members_before);
  EXPECT_EQ(send(s, "GET", "/api/academies/" + a, w.main_owner).body, academy_before);
}
