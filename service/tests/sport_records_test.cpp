// A member's sporting record against the real service: who reads and keeps his condition and
// licences (himself, the people of his academies, nobody from elsewhere), the licence number
// rules, one licence per federation with its expiry, and the sport profiles of his academy.
#include <gtest/gtest.h>

#include <ctime>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

// The rest begins with a slash, or is empty to address the user record itself: id 7 with
// "/condition" gives /api/users/7/condition.
std::string user_path(const Person& p, const std::string& rest) {
  return "/api/users/" + std::to_string(p.id) + rest;
}

// Gives the date that many days from now, in UTC. UTC has no clock changes, so steps of 86400
// seconds land on the neighbouring calendar day: -1 is yesterday, 0 is today.
std::string day(int offset_days) {
  std::time_t t = std::time(nullptr) + static_cast<std::time_t>(offset_days) * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[16];
  std::strftime(out, sizeof out, "%Y-%m-%d", &tm);
  return out;
}

// The default nullptr becomes a JSON null, so expiresAt is sent in each body, as null when there
// is no expiry, and is not left out.
json::object licence(const std::string& number, const json::value& expires = nullptr) {
  return json::object{{"primaryIdentifier", number}, {"expiresAt", expires}};
}

// The first field error's code for `field`, "" when none.
std::string field_code(const Res& r, const std::string& field) {
  // A reply that is not JSON is stored as null by Service::request, so this check turns it into ""
  // and the caller's comparison fails with the body printed.
  if (!r.json.is_object()) return "";
  auto errs = r.json.as_object().if_contains("errors");
  if (!errs || !errs->is_object()) return "";
  auto list = errs->as_object().if_contains(field);
  if (!list || !list->is_array() || list->as_array().empty()) return "";
  // Just the first error in the list is compared, so the order of errors on one field matters to
  // the tests below.
  return std::string(list->as_array().at(0).at("code").as_string());
}

// A second validated student of academy A.
Person fellow_of_a(Service& s, const World& w) {
  Person p = person(s, "fellow");
  join(s, w.a, p, w.main_owner, {"validate"});
  return p;
}

// The pointer reaches into the reply's own JSON, so the Res must outlive it; callers keep the
// reply in a named variable. Null means the id is not on the roster.
const json::object* roster_entry(const Res& roster, long long id) {
  for (const auto& u : roster.json.at("data").as_array())
    if (u.at("id").as_int64() == id) return &u.as_object();
  return nullptr;
}

}  // namespace

// The member stores one condition and one licence, then ten viewers read both. "injured",
// "Sprained" and 778899 serve as markers that are searched for in whole reply bodies, so a leak
// shows up wherever it sits, even inside an error text.
TEST(SportRecords, ConditionAndLicencesReachOnlyTheMemberAndHisAcademysPeople) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const Person fellow = fellow_of_a(s, w);

  auto set = send(s, "PUT", user_path(w.student, "/condition"), w.student,
                  json::object{{"condition", "injured"}, {"description", "Sprained ankle"}});
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(set.json.at("data").at("condition").as_string(), "injured");
  auto added = send(s, "PUT", user_path(w.student, "/federation-licenses/cfjjb"), w.student,
                    licence("778899"));
  ASSERT_EQ(added.status, 200) << added.body;

  // The two rights are separate columns because a professor reads the condition but not the
  // licences. The pointers refer to w and fellow, which must live as long as the table.
  struct Viewer {
    const char* name;
    const Person* who;
    bool condition, licences;
  };
  const Viewer viewers[] = {
      {"the member himself", &w.student, true, true},
      {"the main owner of his academy", &w.main_owner, true, true},
      {"a co-owner of his academy", &w.co_owner, true, true},
      {"a professor of his academy", &w.professor, true, false},
      {"a platform administrator", &w.admin, true, true},
      {"a fellow student", &fellow, false, false},
      {"the owner of another academy", &w.owner_b, false, false},
      {"a student of another academy", &w.student_b, false, false},
      {"a member still pending in his academy", &w.pending, false, false},
      {"someone with no academy", &w.loner, false, false},
  };
  for (const auto& v : viewers) {
    // Names the viewer in each failure, since the checks in the loop do not stop at the first
    // wrong one.
    SCOPED_TRACE(v.name);
    auto c = send(s, "GET", user_path(w.student, "/condition"), *v.who);
    EXPECT_EQ(c.status, v.condition ? 200 : 403) << c.body;
    if (v.condition) {
      EXPECT_EQ(c.json.at("data").at("description").as_string(), "Sprained ankle");
    } else {
      // The raw text is searched because a refusal has no data field to look at, yet its message
      // could still repeat the value.
      EXPECT_EQ(c.body.find("injured"), std::string::npos);
      EXPECT_EQ(c.body.find("Sprained"), std::string::npos);
    }
    auto l = send(s, "GET", user_path(w.student, "/federation-licenses"), *v.who);
    EXPECT_EQ(l.status, v.licences ? 200 : 403) << l.body;
    // Compared in both directions: the number must be present for those who may read it and absent
    // for the others.
    EXPECT_EQ(l.body.find("778899") != std::string::npos, v.licences);
  }

  // The records other members receive of him do not carry it either.
  const std::string roster = "/api/academies/" + std::to_string(w.a.id) + "/users?limit=1000";
  // The limit of 1000 is there to get the student onto the one page that is asked for.
  auto seen_by_fellow = send(s, "GET", roster, fellow);
  ASSERT_EQ(seen_by_fellow.status, 200) << seen_by_fellow.body;
  const auto* entry = roster_entry(seen_by_fellow, w.student.id);
  ASSERT_NE(entry, nullptr);
  // Here at() throws on a missing key, so the roster must carry both fields with null, not drop
  // them.
  EXPECT_TRUE(entry->at("condition").is_null());
  EXPECT_TRUE(entry->at("condition_description").is_null());
  // An empty rest asks for the user record. The status is left open: a refusal passes as well as a
  // record without the text.
  auto profile_seen_by_fellow = send(s, "GET", user_path(w.student, ""), fellow);
  EXPECT_EQ(profile_seen_by_fellow.body.find("Sprained"), std::string::npos);
  // The same roster read by the owner shows the value. This proves that the null above depends on
  // the viewer and not on a roster that never carries the condition.
  auto seen_by_owner = send(s, "GET", roster, w.main_owner);
  entry = roster_entry(seen_by_owner, w.student.id);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->at("condition").as_string(), "injured");
}

// Refused writers try each kind of write, then the member reads his record back to show that
// nothing changed. After that the owners write, and lose access once he has left the academy.
TEST(SportRecords, OnlyTheMemberAndHisAcademysOwnersKeepHisRecord) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const Person fellow = fellow_of_a(s, w);
  // The refused writers send 999, so a write that slipped through would show against this 111.
  ASSERT_EQ(
      send(s, "PUT", user_path(w.student, "/federation-licenses/cfjjb"), w.student, licence("111"))
          .status,
      200);

  // One status covers all four writes of a person: 403 for someone signed in without the right,
  // 401 for someone not signed in.
  struct Writer {
    const char* name;
    const Person* who;
    int status;
  };
  const Writer writers[] = {
      {"the owner of another academy", &w.owner_b, 403},
      {"a professor of his academy", &w.professor, 403},
      {"a fellow student", &fellow, 403},
      {"someone with no academy", &w.loner, 403},
      {"anonymous", &w.anonymous, 401},
  };
  for (const auto& v : writers) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(
        send(s, "PUT", user_path(w.student, "/federation-licenses/cfjjb"), *v.who, licence("999"))
            .status,
        v.status);
    // Aimed at the same licence as the write before it, so the single check after the loop catches
    // both an overwrite and a removal.
    EXPECT_EQ(send(s, "DELETE", user_path(w.student, "/federation-licenses/cfjjb"), *v.who).status,
              v.status);
    EXPECT_EQ(send(s, "PUT", user_path(w.student, "/condition"), *v.who,
                   json::object{{"condition", "sick"}})
                  .status,
              v.status);
    // The sport is one that academy A teaches, so the refusal comes from who is writing and not
    // from the sport.
    EXPECT_EQ(send(s, "PUT", user_path(w.student, "/sport-profiles/jjb"), *v.who,
                   json::object{{"gameStyle", "Passer"}})
                  .status,
              v.status);
  }
  // Nothing the refused writers sent stuck.
  auto licences = send(s, "GET", user_path(w.student, "/federation-licenses"), w.student);
  // One entry rules out a deletion as well as an added licence; the number in the next check rules
  // out an overwrite.
  ASSERT_EQ(licences.json.at("data").as_array().size(), 1u);
  EXPECT_EQ(licences.json.at("data").at(0).at("primaryIdentifier").as_string(), "111");
  // A condition that was never set reads as a null data, not as a 404.
  EXPECT_TRUE(
      send(s, "GET", user_path(w.student, "/condition"), w.student).json.at("data").is_null());
  EXPECT_TRUE(send(s, "GET", user_path(w.student, "/sport-profiles"), w.student)
                  .json.at("data")
                  .as_array()
                  .empty());

  // His academy's owner keeps them for him.
  auto by_owner = send(s, "PUT", user_path(w.student, "/condition"), w.co_owner,
                       json::object{{"condition", "tired"}});
  EXPECT_EQ(by_owner.status, 200) << by_owner.body;
  // The condition above was written by the co-owner and this licence by the main owner, so both
  // kinds of owner are covered.
  by_owner = send(s, "PUT", user_path(w.student, "/federation-licenses/ibjjf"), w.main_owner,
                  licence("IB-42"));
  EXPECT_EQ(by_owner.status, 200) << by_owner.body;
  // ...until he leaves it.
  ASSERT_EQ(
      send(s, "DELETE",
           "/api/academies/" + std::to_string(w.a.id) + "/users/" + std::to_string(w.student.id),
           w.main_owner)
          .status,
      200);
  // Rights follow present membership: the main owner can no longer read even the licence he
  // entered himself a moment ago.
  EXPECT_EQ(send(s, "GET", user_path(w.student, "/federation-licenses"), w.main_owner).status, 403);
  EXPECT_EQ(send(s, "GET", user_path(w.student, "/condition"), w.main_owner).status, 403);
}

// Each row sends one number to one federation, checks the status and the error code, and then
// reads the list to see whether the stored number changed.
TEST(SportRecords, LicenceNumbersFollowTheirFederationsRules) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // The number is a std::string so that rows can build long values. The code is compared just for
  // rows that expect 400.
  struct Case {
    const char* federation;
    std::string number;
    int status;
    const char* code;  // the field error on primaryIdentifier
  };
  // The rows at 128 and 129 characters sit on both sides of the length limit. The cfjjb numbers
  // take ASCII digits alone, while ibjjf also takes letters, spaces, dashes and slashes but no
  // line break. Three blanks must answer "required" and not "digits_only", so the blank check has
  // to win over the digit check.
  const Case cases[] = {
      {"cfjjb", "0123456789", 200, ""},
      {"cfjjb", std::string(128, '7'), 200, ""},
      {"cfjjb", std::string(129, '7'), 400, "too_long"},
      {"cfjjb", "12A45", 400, "digits_only"},
      {"cfjjb", "123 45", 400, "digits_only"},
      {"cfjjb", "-12345", 400, "digits_only"},
      {"cfjjb", "١٢٣", 400, "digits_only"},  // digits of another script
      {"cfjjb", "", 400, "required"},
      {"cfjjb", "   ", 400, "required"},
      {"ibjjf", "BR-2024 / 17a", 200, ""},
      {"ibjjf", std::string(128, 'x'), 200, ""},
      {"ibjjf", std::string(129, 'x'), 400, "too_long"},
      {"ibjjf", "line\nbreak", 400, "invalid_characters"},
      {"nowhere", "123", 404, ""},
  };
  for (const auto& c : cases) {
    // The number is cut to 20 characters to keep the trace readable for the rows with 128 or 129.
    SCOPED_TRACE(std::string(c.federation) + " \"" + c.number.substr(0, 20) + "\"");
    // Each case starts from a licence the refused write must leave as it was.
    send(s, "PUT", user_path(w.student, "/federation-licenses/cfjjb"), w.student, licence("1"));
    // Both federations are reset, because an accepted row before this one may have left its own
    // number in either.
    send(s, "PUT", user_path(w.student, "/federation-licenses/ibjjf"), w.student, licence("1"));
    auto r =
        send(s, "PUT", user_path(w.student, std::string("/federation-licenses/") + c.federation),
             w.student, licence(c.number));
    EXPECT_EQ(r.status, c.status) << r.body;
    if (c.status == 400) {
      EXPECT_EQ(field_code(r, "primaryIdentifier"), c.code) << r.body;
    }
    auto list = send(s, "GET", user_path(w.student, "/federation-licenses"), w.student);
    // For the unknown federation no entry should match. If the refused write had created one, its
    // 123 would fail against the expected "1".
    for (const auto& l : list.json.at("data").as_array()) {
      if (l.at("federationSlug").as_string() == c.federation) {
        EXPECT_EQ(l.at("primaryIdentifier").as_string(), c.status == 200 ? c.number : "1");
      }
    }
  }
}

// Five writes go to the same federation, each replacing the one before, and the expiry is checked
// in the answer and in the list. A second federation then shows that licences at different
// federations stand side by side and are deleted separately.
TEST(SportRecords, OneLicencePerFederationWithItsExpiry) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const std::string cfjjb = user_path(w.student, "/federation-licenses/cfjjb");

  struct Case {
    const char* name;
    json::value expires;
    bool expired;
  };
  // The expiry day itself still counts as valid: yesterday is expired, today is not. The last row
  // shows that a full date-time is accepted too.
  const Case cases[] = {
      {"no expiry", nullptr, false},
      {"expired yesterday", json::value(day(-1)), true},
      {"expires today", json::value(day(0)), false},
      {"expires tomorrow", json::value(day(1)), false},
      {"given as a date-time", json::value(day(-400) + "T00:00:00.000Z"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = send(s, "PUT", cfjjb, w.student, licence("424242", c.expires));
    ASSERT_EQ(r.status, 200) << r.body;
    // The flag is checked in the answer to the write and again in the list below, so the two must
    // agree.
    EXPECT_EQ(r.json.at("data").at("expired").as_bool(), c.expired);
    auto list = send(s, "GET", user_path(w.student, "/federation-licenses"), w.student);
    ASSERT_EQ(list.json.at("data").as_array().size(), 1u) << "a second licence at one federation";
    const auto& l = list.json.at("data").at(0);
    EXPECT_EQ(l.at("federationSlug").as_string(), "cfjjb");
    EXPECT_EQ(l.at("federationName").as_string(), "CFJJB");
    EXPECT_EQ(l.at("expired").as_bool(), c.expired);
    if (c.expires.is_null()) {
      EXPECT_TRUE(l.at("expiresAt").is_null());
    } else {
      // Only the day is kept. A date-time such as 2024-01-05T00:00:00.000Z must come back as its
      // first ten characters, 2024-01-05; a plain date is already ten long and stays whole.
      EXPECT_EQ(l.at("expiresAt").as_string(), c.expires.as_string().subview().substr(0, 10));
    }
  }
  // A date written day first is refused, not reinterpreted.
  EXPECT_EQ(send(s, "PUT", cfjjb, w.student, licence("1", "31/12/2027")).status, 400);

  ASSERT_EQ(
      send(s, "PUT", user_path(w.student, "/federation-licenses/ffjda"), w.student, licence("J-77"))
          .status,
      200);
  EXPECT_EQ(send(s, "GET", user_path(w.student, "/federation-licenses"), w.student)
                .json.at("data")
                .as_array()
                .size(),
            2u);
  EXPECT_EQ(send(s, "DELETE", cfjjb, w.student).status, 200);
  // Deleting a licence that is already gone answers 404, so the call reports whether there was
  // something to remove.
  EXPECT_EQ(send(s, "DELETE", cfjjb, w.student).status, 404);
  auto left = send(s, "GET", user_path(w.student, "/federation-licenses"), w.student);
  ASSERT_EQ(left.json.at("data").as_array().size(), 1u);
  EXPECT_EQ(left.json.at("data").at(0).at("federationSlug").as_string(), "ffjda");

  // Asked without a token: the list of federations is open to anyone.
  auto federations = s.get("/api/federations");
  ASSERT_EQ(federations.status, 200);
  EXPECT_EQ(federations.json.at("data").at(0).at("slug").as_string(), "cfjjb");
}

// Starts from a known condition, then sends each body and reads the condition back. The accepted
// rows and the opening "healthy" together use all six values.
TEST(SportRecords, ConditionTakesOneOfSixValuesAndAShortDescription) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const std::string path = user_path(w.student, "/condition");
  ASSERT_EQ(send(s, "PUT", path, w.student,
                 json::object{{"condition", "healthy"}, {"description", "Fresh"}})
                .status,
            200);
  // The last two fields are what must be stored after the request, whether it was accepted or
  // refused.
  struct Case {
    const char* name;
    json::object body;
    int status;
    const char* condition;
    json::value description;
  };
  // The order matters: the refused rows come first and expect the opening "healthy" and "Fresh",
  // so one moved below an accepted row would need that row's values. A line break is allowed here,
  // unlike in a licence number. A blank text clears the description left by the row before it, and
  // outer spaces are trimmed, so " Long week " is stored as "Long week".
  const Case cases[] = {
      {"unknown value", {{"condition", "exhausted"}}, 400, "healthy", "Fresh"},
      {"no value", {{"description", "x"}}, 400, "healthy", "Fresh"},
      {"description over 500",
       {{"condition", "sick"}, {"description", std::string(501, 'a')}},
       400,
       "healthy",
       "Fresh"},
      {"description of 500",
       {{"condition", "sick"}, {"description", std::string(500, 'a')}},
       200,
       "sick",
       json::value(std::string(500, 'a'))},
      {"description on two lines",
       {{"condition", "injured"}, {"description", "Knee\nrest"}},
       200,
       "injured",
       "Knee\nrest"},
      {"blank description",
       {{"condition", "top_condition"}, {"description", "   "}},
       200,
       "top_condition",
       nullptr},
      {"no description", {{"condition", "very_tired"}}, 200, "very_tired", nullptr},
      {"tired",
       {{"condition", "tired"}, {"description", " Long week "}},
       200,
       "tired",
       "Long week"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = send(s, "PUT", path, w.student, c.body);
    EXPECT_EQ(r.status, c.status) << r.body;
    // Read back with a new request, so that a refused write is also shown to have left the stored
    // values alone.
    auto now = send(s, "GET", path, w.student);
    EXPECT_EQ(now.json.at("data").at("condition").as_string(), c.condition);
    // Compared as JSON values, so one line handles both a text and a null.
    EXPECT_EQ(now.json.at("data").at("description"), c.description);
  }
  // The user record carries the same values.
  auto me = send(s, "GET", "/api/users/me", w.student);
  // "tired" comes from the last row of the table; a row added after it changes what is expected
  // here.
  EXPECT_EQ(me.json.at("data").at("condition").as_string(), "tired");
}

// The member saves a full profile, two other sports are refused, and the owner then saves a
// shorter one that three readers must see.
TEST(SportRecords, SportProfilesAreKeptForTheSportsOfTheMembersAcademy) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const Person fellow = fellow_of_a(s, w);
  // All three texts are filled in, so that the second save can show what happens to a text that is
  // blank and to one that is left out.
  auto r = send(s, "PUT", user_path(w.student, "/sport-profiles/jjb"), w.student,
                json::object{{"description", "Competes at blue belt"},
                             {"gameplan", "Pull guard\nthen sweep"},
                             {"gameStyle", "Guard player"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json.at("data").at("sport_slug").as_string(), "jjb");

  // Academy A teaches jiu-jitsu only; an unknown sport is not there at all.
  EXPECT_EQ(send(s, "PUT", user_path(w.student, "/sport-profiles/judo"), w.student,
                 json::object{{"gameStyle", "Thrower"}})
                .status,
            400);
  EXPECT_EQ(send(s, "PUT", user_path(w.student, "/sport-profiles/curling"), w.student,
                 json::object{{"gameStyle", "Sweeper"}})
                .status,
            404);
  // Saving again replaces the one profile; a blank text clears it.
  r = send(s, "PUT", user_path(w.student, "/sport-profiles/jjb"), w.main_owner,
           json::object{{"gameStyle", "Passer"}, {"description", " "}});
  ASSERT_EQ(r.status, 200) << r.body;

  // Profiles are open to more people than the condition or the licences: a fellow student and a
  // professor read them too.
  for (const Person* who : {&w.student, &fellow, &w.professor}) {
    auto list = send(s, "GET", user_path(w.student, "/sport-profiles"), *who);
    ASSERT_EQ(list.status, 200) << list.body;
    ASSERT_EQ(list.json.at("data").as_array().size(), 1u);
    const auto& p = list.json.at("data").at(0);
    EXPECT_EQ(p.at("gameStyle").as_string(), "Passer");
    EXPECT_TRUE(p.at("description").is_null());
    EXPECT_TRUE(p.at("gameplan").is_null());
  }
  // The limit is the academy: a student of another one is refused.
  EXPECT_EQ(send(s, "GET", user_path(w.student, "/sport-profiles"), w.student_b).status, 403);
}
