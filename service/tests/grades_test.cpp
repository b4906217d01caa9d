// Sports, grade ladders and members' belt histories: reference data in both languages, the
// seeded belts, and who may record which graduation.
#include <gtest/gtest.h>

#include <set>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

// `ref` is a sport's slug to list or record, such as jjb, and an entry's id to delete.
std::string graduations(long long user, const std::string& ref) {
  return "/api/users/" + std::to_string(user) + "/graduations/" + ref;
}

}  // namespace

// Without a lang parameter the names come in French; lang=en switches them.
TEST(Grades, SportsAndLaddersInTheRequestLanguage) {
  Service s;
  auto fr = s.get("/api/sports");
  ASSERT_EQ(fr.status, 200);
  // Compared as a list further down, so the order of the sports is fixed too.
  std::vector<std::string> slugs;
  for (const auto& sport : fr.json.at("data").as_array()) {
    slugs.emplace_back(sport.at("slug").as_string());
    EXPECT_TRUE(sport.at("canGraduate").as_bool());
  }
  EXPECT_EQ(slugs, (std::vector<std::string>{"jjb", "judo", "mma", "grappling"}));
  EXPECT_EQ(fr.json.at("data").at(0).at("name").as_string(), "Jiu-Jitsu brésilien");
  EXPECT_EQ(s.get("/api/sports?lang=en").json.at("data").at(0).at("name").as_string(),
            "Brazilian Jiu-Jitsu");

  // The slug is found in capitals as well, while boxing, which is not a sport here, gives 404
  // below.
  auto jjb = s.get("/api/sports/JJB/grades?lang=en");
  ASSERT_EQ(jjb.status, 200);
  const auto& rungs = jjb.json.at("data").as_array();
  // Starting at 0 with a strict comparison, the first rung must be 1 or higher and two rungs may
  // not share a place.
  long long previous = 0;
  for (const auto& rung : rungs) {
    EXPECT_GT(rung.at("sortOrder").as_int64(), previous);  // ascending from the lowest rung
    previous = rung.at("sortOrder").as_int64();
  }
  // A belt may fill several rungs that differ in stripes, so the code alone would not single out
  // the plain blue.
  const auto& blue = *std::find_if(rungs.begin(), rungs.end(), [](const json::value& g) {
    return g.at("code").as_string() == "Blue" && g.at("stripes").as_int64() == 0;
  });
  EXPECT_EQ(blue.at("name").as_string(), "Blue");
  EXPECT_EQ(blue.at("primaryColor").as_string(), "#3B82F6");
  EXPECT_TRUE(blue.at("isAdultGrade").as_bool());
  EXPECT_FALSE(blue.at("isChildGrade").as_bool());

  EXPECT_EQ(s.get("/api/sports/boxing/grades").status, 404);
}

TEST(Grades, EveryBeltCodeIsOnSomeLadder) {
  Service s;
  // A set, because a code found on several ladders or with several stripe counts should count once
  // towards the 33.
  std::set<std::string> codes;
  for (const char* slug : {"jjb", "judo", "mma", "grappling"}) {
    auto ladder = s.get(std::string("/api/sports/") + slug + "/grades");
    for (const auto& g : ladder.json.at("data").as_array()) codes.emplace(g.at("code").as_string());
  }
  EXPECT_EQ(codes.size(), 33u);
  for (const char* code :
       {"WhiteYellow", "GrayBlack", "BlueBrown", "Black6", "Coral6", "Coral8", "Red10"})
    EXPECT_TRUE(codes.count(code)) << code;
}

TEST(Grades, MemberRecordsAndReadsHisOwnGraduations) {
  Service s;
  auto me = person(s, "grad");
  // Sport 1 is jjb, the slug in the address; the two must agree, or the request is refused under
  // sportId.
  json::object body{{"sportId", 1},
                    {"beltColor", "Blue"},
                    {"stripes", 2},
                    {"dateAwarded", "2024-03-01T00:00:00.000Z"},
                    {"awardedBy", "Prof. Silva"}};
  auto created = s.post(graduations(me.id, "jjb"), body, me.token);
  ASSERT_EQ(created.status, 201) << created.body;
  EXPECT_EQ(created.json.at("data").at("beltColor").as_string(), "Blue");
  // No notes were sent, and the field comes back as null rather than left out.
  EXPECT_TRUE(created.json.at("data").at("notes").is_null());

  auto list = s.get(graduations(me.id, "jjb"), me.token);
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.json.at("data").as_array().size(), 1u);
  EXPECT_EQ(list.json.at("data").at(0).at("awardedBy").as_string(), "Prof. Silva");
  // The jjb entry must not show under another sport.
  EXPECT_TRUE(s.get(graduations(me.id, "judo"), me.token).json.at("data").as_array().empty());

  auto id = std::to_string(created.json.at("data").at("id").as_int64());
  EXPECT_EQ(s.del(graduations(me.id, id), me.token).status, 200);
  EXPECT_TRUE(s.get(graduations(me.id, "jjb"), me.token).json.at("data").as_array().empty());
}

TEST(Grades, NobodyWritesAnotherMembersHistory) {
  Service s;
  auto owner = person(s, "gradowner");
  auto other = person(s, "gradother");
  json::object body{
      {"sportId", 1}, {"beltColor", "White"}, {"stripes", 0}, {"dateAwarded", "2024-03-01"}};
  // The same body is refused without a token (401) and with someone else's (403), then accepted
  // from the owner, so the body is not what was wrong.
  EXPECT_EQ(s.post(graduations(owner.id, "jjb"), body, "").status, 401);
  EXPECT_EQ(s.post(graduations(owner.id, "jjb"), body, other.token).status, 403);
  EXPECT_EQ(s.get(graduations(owner.id, "jjb"), other.token).status, 403);
  auto mine = s.post(graduations(owner.id, "jjb"), body, owner.token);
  ASSERT_EQ(mine.status, 201);
  auto id = std::to_string(mine.json.at("data").at("id").as_int64());
  // Another member cannot delete it, not even through his own address.
  EXPECT_EQ(s.del(graduations(owner.id, id), other.token).status, 403);
  // Under his own address the other member is allowed in, but the entry is not among his, hence
  // 404 and not 403.
  EXPECT_EQ(s.del(graduations(other.id, id), other.token).status, 404);
}

TEST(Grades, RefusesGraduationsOffTheLadder) {
  Service s;
  auto me = person(s, "gradbad");
  struct Case {
    const char* name;
    const char* slug;
    json::object body;
    int status;
    // Null where the refusal has no field errors to look at, as for the unknown sport's 404.
    const char* field;
  };
  // Starts from a body that would pass and replaces fields, so a row is refused for the field it
  // names. The missing date is written out in full because this can replace a key but not drop
  // one.
  auto base = [](json::object extra) {
    json::object b{
        {"sportId", 1}, {"beltColor", "Blue"}, {"stripes", 0}, {"dateAwarded", "2024-03-01"}};
    for (auto& [k, v] : extra) b[k] = v;
    return b;
  };
  std::vector<Case> cases = {
      {"belt of another sport", "jjb", base({{"beltColor", "WhiteYellow"}}), 400, "beltColor"},
      {"unknown belt", "jjb", base({{"beltColor", "Pink"}}), 400, "beltColor"},
      {"too many stripes", "jjb", base({{"stripes", 5}}), 400, "stripes"},
      {"stripes on a plain judo belt", "judo",
       base({{"sportId", 2}, {"beltColor", "Yellow"}, {"stripes", 1}}), 400, "stripes"},
      {"negative stripes", "jjb", base({{"stripes", -1}}), 400, "stripes"},
      {"stripes as text", "jjb", base({{"stripes", "2"}}), 400, "stripes"},
      {"sport id not matching the address", "jjb", base({{"sportId", 2}}), 400, "sportId"},
      {"missing date", "jjb", json::object{{"sportId", 1}, {"beltColor", "Blue"}, {"stripes", 0}},
       400, "dateAwarded"},
      {"unreadable date", "jjb", base({{"dateAwarded", "yesterday"}}), 400, "dateAwarded"},
      {"unknown sport", "boxing", base({}), 404, nullptr},
  };
  for (const auto& c : cases) {
    auto r = s.post(graduations(me.id, c.slug), c.body, me.token);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
    if (c.field) {
      EXPECT_TRUE(r.json.at("errors").as_object().contains(c.field)) << c.name << ": " << r.body;
    }
  }
  // A row that was refused but stored under jjb all the same would show in this list.
  EXPECT_TRUE(s.get(graduations(me.id, "jjb"), me.token).json.at("data").as_array().empty());
}
