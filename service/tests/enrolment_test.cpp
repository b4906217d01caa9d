// Joining, leaving and being enrolled in a class against the real service: retried and
// concurrent joins, the refusals that leave everything as it was, and the timetable windows of
// local days around a daylight-saving change.
#include <gtest/gtest.h>

#include <thread>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

// Roots the rule calls at academy A, so a rule made here and the classes stored under it belong to
// A; callers append the rule's id and the rest of the address.
std::string rules_path(const World& w) {
  return w.a.base + "/recurrence-rules";
}

// A weekly Monday rule at 19:00 Paris from `start` (an instant), with `extra` fields.
long long make_rule(Service& s, const World& w, const std::string& start, json::object extra = {}) {
  // In winter Paris is one hour ahead of UTC, so the 19:00 class needs a `start` at 18:00Z.
  json::object body{
      {"title", "Randori"},         {"frequency", "weekly"},       {"interval", 1},
      {"start_date", start},        {"by_day", json::array{"MO"}}, {"duration_min", 60},
      {"difficulty", "all_levels"}, {"need_subscription", false}};
  // Assigned by key after the defaults, so a caller can replace a field as well as add one: a
  // "title" in `extra` overrides "Randori", while "max_capacity" is new.
  for (auto& [k, v] : extra) body[k] = v;
  auto r = send(s, "POST", rules_path(w), w.main_owner, body);
  // A function that returns a value cannot use gtest's ASSERT macros, so a refusal is recorded
  // here and 0 returned in place of an id.
  EXPECT_EQ(r.status, 201) << r.body;
  return r.status == 201 ? r.json.at("data").at("id").as_int64() : 0;
}

// Stores the rule's class of one day and answers its id, or 0 after recording a failure. The
// callers pass dates the rule falls on, such as Monday 2027-02-08, a week after a start on
// 2027-02-01.
long long store_class(Service& s, const World& w, long long rule, const std::string& date) {
  auto r = send(s, "PUT", rules_path(w) + "/" + std::to_string(rule) + "/classes", w.main_owner,
                json::object{{"class_date", date}});
  EXPECT_LT(r.status, 300) << r.body;
  return r.status < 300 ? r.json.at("data").at("id").as_int64() : 0;
}

std::string class_path(long long id) {
  return "/api/classes/" + std::to_string(id);
}

// What a refused request must leave untouched: who is in the class and how.
std::string roll(Service& s, const World& w, long long id) {
  // Read as the main owner whoever sent the refused request, so the reader's own view cannot make
  // two rolls differ. The parts are compared as text, so a changed order counts as a change too.
  auto c = send(s, "GET", class_path(id), w.main_owner);
  EXPECT_EQ(c.status, 200) << c.body;
  return json::serialize(c.json.at("data").at("students")) + " " +
         json::serialize(c.json.at("data").at("student_classes")) + " " +
         json::serialize(c.json.at("data").at("status"));
}

}  // namespace

// Twenty threads race for six places, then the same twenty ask again. Who wins is left to the
// race, so the answers are kept by member index and the second round is compared with the first
// rather than with a fixed list.
TEST(Enrolment, TwentyConcurrentJoinsFillExactlyTheCapacityAndRetriesAnswerTheSame) {
  Service s(kFastLimits);
  const World w = World::build(s);
  constexpr int kCapacity = 6;
  const long long rule = make_rule(s, w, "2027-02-01T18:00:00.000Z", {{"max_capacity", kCapacity}});
  const long long id = store_class(s, w, rule, "2027-02-08");

  std::vector<Person> members;
  for (int i = 0; i < 20; ++i) {
    members.push_back(person(s, "joiner" + std::to_string(i)));
    // Membership of the academy is arranged one person at a time before the race, so the threads
    // below compete for the class alone.
    join(s, w.a, members.back(), w.main_owner, {"validate"});
  }
  auto join_all = [&] {
    // Sized up front so that each thread writes its own element and nothing is reallocated; that
    // is why no lock is needed. The index is captured by value because the loop moves on while the
    // threads run.
    std::vector<Res> answers(members.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < members.size(); ++i)
      threads.emplace_back(
          [&, i] { answers[i] = send(s, "POST", class_path(id) + "/join", members[i]); });
    for (auto& t : threads) t.join();
    return answers;
  };
  const auto first = join_all();
  int joined = 0;
  for (const auto& a : first) {
    if (a.status == 200) {
      ++joined;
    } else {
      EXPECT_EQ(a.status, 409) << a.body;
      EXPECT_EQ(a.code(), "class_full");
    }
  }
  EXPECT_EQ(joined, kCapacity);

  const std::string before = roll(s, w, id);
  const auto again = join_all();
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Those who got in must hear 200 again, not a conflict, and those turned away must hear
    // class_full again.
    EXPECT_EQ(again[i].status, first[i].status) << i << " " << again[i].body;
    EXPECT_EQ(again[i].code(), first[i].code()) << i;
  }
  EXPECT_EQ(roll(s, w, id), before);
  auto c = send(s, "GET", class_path(id), w.main_owner);
  // Six repeated 200s must not have taken six more places.
  EXPECT_EQ(c.json.at("data").at("participants_count").as_int64(), kCapacity);

  // Leaving twice answers twice the same and frees one place, which the next joiner takes.
  std::size_t in = 0, out = 0;
  // Leaves the last member who got in and the last who did not: if members 0 to 5 won, `in` is 5
  // and `out` is 19.
  for (std::size_t i = 0; i < first.size(); ++i) (first[i].status == 200 ? in : out) = i;
  // The second leave is still a 200 because he once was in; the next test wants 404 for a student
  // who had not joined.
  for (int n = 0; n < 2; ++n)
    EXPECT_EQ(send(s, "POST", class_path(id) + "/leave", members[in]).status, 200);
  auto left = send(s, "GET", class_path(id), members[in]);
  EXPECT_FALSE(left.json.at("data").at("is_enrolled").as_bool());
  EXPECT_EQ(left.json.at("data").at("enrollment_status"), json::value("canceled"));
  for (const auto& st : left.json.at("data").at("students").as_array())
    EXPECT_NE(st.at("id").as_int64(), members[in].id) << "who left is no student of the class";
  // His history keeps the class, as canceled, whoever reads it.
  auto history = send(
      s, "GET", w.a.base + "/users/" + std::to_string(members[in].id) + "/classes?status=canceled",
      w.main_owner);
  ASSERT_EQ(history.status, 200) << history.body;
  // Two leaves make one entry: the second must not add to his history.
  EXPECT_EQ(history.json.at("meta").at("total").as_int64(), 1);
  EXPECT_EQ(history.json.at("data").as_array().at(0).at("enrollment_status"),
            json::value("canceled"));
  // The freed place goes to `out`, which keeps `in` out until `out` leaves; coming back must then
  // turn his canceled entry into a booked one.
  EXPECT_EQ(send(s, "POST", class_path(id) + "/join", members[out]).status, 200);
  EXPECT_EQ(send(s, "POST", class_path(id) + "/join", members[in]).code(), "class_full");
  EXPECT_EQ(send(s, "POST", class_path(id) + "/leave", members[out]).status, 200);
  EXPECT_EQ(send(s, "POST", class_path(id) + "/join", members[in]).status, 200);
  EXPECT_EQ(send(s, "GET", class_path(id), members[in]).json.at("data").at("enrollment_status"),
            json::value("booked"));
}

TEST(Enrolment, RefusedJoinsLeavesAndAssignmentsChangeNothing) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long weekly = make_rule(s, w, "2026-11-02T18:00:00.000Z");
  // The service has to see 2026-11-09 as over and 2027-03-01 as still to come; both are Mondays of
  // this rule.
  const long long past = store_class(s, w, weekly, "2026-11-09");
  const long long open = store_class(s, w, weekly, "2027-03-01");
  const long long canceled = store_class(s, w, weekly, "2027-03-08");
  ASSERT_EQ(send(s, "POST", class_path(canceled) + "/cancel", w.main_owner,
                 json::object{{"reason", "Holidays"}})
                .status,
            200);
  const long long small = make_rule(s, w, "2027-01-04T18:00:00.000Z", {{"max_capacity", 1}});
  const long long full = store_class(s, w, small, "2027-03-01");
  // The one place is taken by the co-owner, so the student meets a full class.
  ASSERT_EQ(send(s, "POST", class_path(full) + "/join", w.co_owner).status, 200);
  const long long paid = make_rule(s, w, "2027-01-04T18:00:00.000Z",
                                   {{"need_subscription", true}, {"title", "Competition team"}});
  const long long covered = store_class(s, w, paid, "2027-03-01");

  // The address names who is enrolled and the sender is who enrols him, so the rows below can vary
  // the two separately.
  auto assign = [&](const Person& p, long long class_id) {
    return w.a.base + "/users/" + std::to_string(p.id) + "/classes/" + std::to_string(class_id) +
           "/join";
  };
  struct Case {
    const char* what;
    // The class whose roll is compared. The last row's path names a rule instead of a class, so it
    // could not be read off the path.
    long long class_id;
    std::string method, path;
    const Person* who;
    int status;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"join a canceled class", canceled, "POST", class_path(canceled) + "/join", &w.student, 409,
       "class_canceled"},
      {"join a past class", past, "POST", class_path(past) + "/join", &w.student, 409,
       "class_past"},
      {"join a full class", full, "POST", class_path(full) + "/join", &w.student, 409,
       "class_full"},
      {"leave a class one is not in", open, "POST", class_path(open) + "/leave", &w.student, 404,
       "not_enrolled"},
      {"assign a member of another academy", open, "POST", assign(w.student_b, open), &w.main_owner,
       404, "member_not_found"},
      {"assign a pending member", open, "POST", assign(w.pending, open), &w.professor, 404,
       "member_not_found"},
      {"assign a blocked member", open, "POST", assign(w.blocked, open), &w.main_owner, 409,
       "member_blocked"},
      {"assign into a full class", full, "POST", assign(w.student, full), &w.main_owner, 409,
       "class_full"},
      {"a student joins a class that needs a subscription", covered, "POST",
       class_path(covered) + "/join", &w.student, 403, "subscription_required"},
      {"a student joins the occurrence of such a rule", covered, "POST",
       rules_path(w) + "/" + std::to_string(paid) + "/classes/join", &w.student, 403,
       "subscription_required"},
  };
  for (const auto& c : cases) {
    const std::string before = roll(s, w, c.class_id);
    json::value body = nullptr;
    // This address names the rule, not a class, so the day goes in the body; 2027-03-01 is the day
    // of `covered`, whose roll is watched.
    if (c.path.ends_with("/classes/join")) body = json::object{{"class_date", "2027-03-01"}};
    auto r = send(s, c.method, c.path, *c.who, body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(r.code(), c.code) << c.what;
    EXPECT_EQ(roll(s, w, c.class_id), before) << c.what;
  }
  // A refused join of an occurrence does not store its class either.
  auto stored = send(s, "GET", rules_path(w) + "/" + std::to_string(paid) + "/classes", w.student);
  // The one class is `covered`, stored during the set-up.
  EXPECT_EQ(stored.json.at("data").as_array().size(), 1u) << stored.body;

  // The teaching team and the academy's managers join it all the same; so does anyone the
  // teaching team enrols.
  for (const Person* p : {&w.professor, &w.co_owner})
    EXPECT_EQ(send(s, "POST", class_path(covered) + "/join", *p).status, 200);
  EXPECT_EQ(send(s, "POST", assign(w.student, covered), w.main_owner).status, 200);
  EXPECT_EQ(send(s, "POST", assign(w.student, covered), w.main_owner).status, 200);
  // Professor, co-owner and student make 3; if the repeated enrolment counted again, it would show
  // as a fourth.
  EXPECT_EQ(send(s, "GET", class_path(covered), w.main_owner)
                .json.at("data")
                .at("participants_count")
                .as_int64(),
            3);
}

TEST(Enrolment, TimetableWindowsAreBoundedAndWellOrdered) {
  Service s(kFastLimits);
  const World w = World::build(s);
  struct Case {
    const char* from;
    const char* to;
    int status;
  };
  // The limit lies at 45 days: 1 January to 15 February passes and one second more does not. The
  // month grid's row spans 42 days, 25 January to 7 March.
  const std::vector<Case> cases = {
      {"2027-01-01T00:00:00.000Z", "2027-01-31T23:59:59.999Z", 200},
      // A month with a week either side, as the month grid asks for it.
      {"2027-01-25T00:00:00.000Z", "2027-03-07T23:59:59.999Z", 200},
      {"2027-01-01T00:00:00.000Z", "2027-02-15T00:00:00.000Z", 200},
      {"2027-01-01T00:00:00.000Z", "2027-02-15T00:00:01.000Z", 400},
      {"2027-01-01T00:00:00.000Z", "2027-12-31T00:00:00.000Z", 400},
      {"2027-01-02T00:00:00.000Z", "2027-01-01T00:00:00.000Z", 400},
  };
  for (const auto& c : cases) {
    auto r =
        send(s, "GET", w.a.base + "/classes?start_date=" + c.from + "&end_date=" + c.to, w.student);
    EXPECT_EQ(r.status, c.status) << c.from << " " << c.to << " " << r.body;
    // A window that is too long and one that ends before it starts are both reported under
    // end_date.
    if (c.status == 400) {
      EXPECT_TRUE(r.json.at("errors").as_object().contains("end_date")) << r.body;
    }
  }
}

TEST(Enrolment, ALocalDaysWindowHoldsItsOwnClassesAcrossMidnightAndADaylightSavingChange) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // For Paris on 2027-03-28, midnight is 23:00Z the day before (UTC+1) and 23:59:59 is 21:59:59Z
  // (UTC+2), so the window is an hour short of a day.
  struct Day {
    const char* date;
    const char* from;   // local 00:00:00 as an instant
    const char* to;     // local 23:59:59
    const char* start;  // the 00:30 class of that day
  };
  struct Zone {
    const char* name;
    // 00:30 local on the day before the first one listed. With a count of 5 the rule also covers
    // the day after the last: 26 to 30 March for Paris, around the listed 27 to 29.
    const char* rule_start;
    std::vector<Day> days;
  };
  const std::vector<Zone> zones = {
      {"Europe/Paris",
       "2027-03-25T23:30:00.000Z",
       {{"2027-03-27", "2027-03-26T23:00:00.000Z", "2027-03-27T22:59:59.000Z",
         "2027-03-26T23:30:00Z"},
        // 23 hours long: clocks go forward at 02:00.
        {"2027-03-28", "2027-03-27T23:00:00.000Z", "2027-03-28T21:59:59.000Z",
         "2027-03-27T23:30:00Z"},
        {"2027-03-29", "2027-03-28T22:00:00.000Z", "2027-03-29T21:59:59.000Z",
         "2027-03-28T22:30:00Z"}}},
      {"America/New_York",
       "2027-03-12T05:30:00.000Z",
       {{"2027-03-13", "2027-03-13T05:00:00.000Z", "2027-03-14T04:59:59.000Z",
         "2027-03-13T05:30:00Z"},
        {"2027-03-14", "2027-03-14T05:00:00.000Z", "2027-03-15T03:59:59.000Z",
         "2027-03-14T05:30:00Z"},
        {"2027-03-15", "2027-03-15T04:00:00.000Z", "2027-03-16T03:59:59.000Z",
         "2027-03-15T04:30:00Z"}}},
  };
  for (const auto& z : zones) {
    // Set before the rule is made. The academy moves from Paris to New York between rounds and
    // keeps the Paris rule, which is why the windows below are filtered by rule.
    ASSERT_EQ(send(s, "PUT", w.a.base, w.main_owner, json::object{{"time_zone", z.name}}).status,
              200);
    auto r = send(s, "POST", rules_path(w), w.main_owner,
                  json::object{{"title", std::string("Early ") + z.name},
                               {"frequency", "daily"},
                               {"interval", 1},
                               {"start_date", z.rule_start},
                               {"count", 5},
                               {"duration_min", 60},
                               {"difficulty", "all_levels"},
                               {"need_subscription", false}});
    ASSERT_EQ(r.status, 201) << r.body;
    const long long rule = r.json.at("data").at("id").as_int64();
    std::vector<long long> stored;
    // The three days are stored before a window is read, so a neighbour's class is there to slip
    // in if a boundary is off.
    for (const auto& d : z.days) stored.push_back(store_class(s, w, rule, d.date));
    for (std::size_t i = 0; i < z.days.size(); ++i) {
      const Day& d = z.days[i];
      auto window = send(s, "GET", w.a.base + "/classes?start_date=" + d.from + "&end_date=" + d.to,
                         w.student);
      ASSERT_EQ(window.status, 200) << window.body;
      std::vector<long long> ids;
      for (const auto& c : window.json.at("data").as_array())
        if (c.at("recurrence_rule_id") == json::value(rule)) {
          ids.push_back(c.at("id").as_int64());
          EXPECT_EQ(c.at("start_time"), json::value(d.start)) << z.name << " " << d.date;
        }
      // Comparing the whole list catches a missing class, a neighbour's and a duplicate alike.
      EXPECT_EQ(ids, std::vector<long long>{stored[i]}) << z.name << " " << d.date;
    }
  }
}
