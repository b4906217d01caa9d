// An academy's timetable against the real service: rules and the classes stored from their
// occurrences, enrolment under concurrency, what students may read, cancel notices, deleting a
// rule, and the refusals of bad input.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

// Mondays, Wednesdays and Fridays at 19:00 in Paris (18:00 UTC in winter), from 4 January 2027.
json::object weekly_rule(json::object extra = {}) {
  // 4 January 2027 is a Monday, so the start is itself an occurrence and the dates the tests use
  // follow from it: the 6th is a Wednesday, the 8th a Friday, the 11th a Monday. No professor and
  // no capacity are set, so a class of the plain rule has a null professor_id.
  json::object body{{"title", "Fundamentals"},
                    {"frequency", "weekly"},
                    {"interval", 1},
                    {"start_date", "2027-01-04T18:00:00.000Z"},
                    {"by_day", json::array{"MO", "WE", "FR"}},
                    {"duration_min", 90},
                    {"difficulty", "all_levels"},
                    {"need_subscription", false}};
  // A member of extra replaces the default of the same name or adds a new one. A null value is
  // stored as JSON null and does not remove the member, so {"by_day", nullptr} sends by_day as
  // null.
  for (auto& [k, v] : extra) body[k] = v;
  return body;
}

std::string rules_path(const World& w) {
  return w.a.base + "/recurrence-rules";
}

// A refusal is recorded with EXPECT because ASSERT macros need a function returning void. The
// caller then gets 0 and goes on, so the first failure in the log is the one to read.
long long make_rule(Service& s, const World& w, json::object extra = {}) {
  auto r = send(s, "POST", rules_path(w), w.main_owner, weekly_rule(std::move(extra)));
  EXPECT_EQ(r.status, 201) << r.body;
  return r.status == 201 ? r.json.at("data").at("id").as_int64() : 0;
}

// The stored class of the rule on that date; its id.
long long class_on(Service& s, const World& w, long long rule, const std::string& date,
                   const Person& who) {
  // The date goes out exactly as given, either an instant or a bare local date. Both 201 (stored
  // now) and 200 (already there) are accepted, so a test may ask for the same date again; one that
  // cares which of the two it was has to send the request itself.
  auto r = send(s, "PUT", rules_path(w) + "/" + std::to_string(rule) + "/classes", who,
                json::object{{"class_date", date}});
  EXPECT_TRUE(r.status == 200 || r.status == 201) << r.body;
  return r.status < 300 ? r.json.at("data").at("id").as_int64() : 0;
}

std::string class_path(long long id) {
  return "/api/classes/" + std::to_string(id);
}

// An answer without a data array makes at() or as_array() throw, which ends the calling test as a
// failure instead of passing for zero rules.
std::size_t rule_count(Service& s, const World& w) {
  return send(s, "GET", rules_path(w), w.main_owner).json.at("data").as_array().size();
}

}  // namespace

TEST(Classes, TheClassOfAnOccurrenceIsStoredOnceWhateverTheCallsAndOnlyOnItsDays) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long rule = make_rule(s, w);

  // The occurrence start, the bare local date, a student and the owner: one class.
  const long long first = class_on(s, w, rule, "2027-01-06T18:00:00.000Z", w.student);
  // The bare date has to resolve to the occurrence that starts at 19:00 in Paris that day, 18:00
  // UTC, and so to the id already handed out.
  EXPECT_EQ(class_on(s, w, rule, "2027-01-06", w.main_owner), first);
  auto again = send(s, "PUT", rules_path(w) + "/" + std::to_string(rule) + "/classes", w.student,
                    json::object{{"class_date", "2027-01-06T18:00:00.000Z"}});
  // Sent without class_on, which would accept 201 as well: a repeated call must say that nothing
  // new was stored.
  EXPECT_EQ(again.status, 200) << again.body;

  // The vector has its full size before any thread starts and each thread writes its own slot, so
  // no lock is needed.
  std::vector<long long> ids(10);
  std::vector<std::thread> callers;
  for (int i = 0; i < 10; ++i)
    callers.emplace_back([&, i] {
      // Odd callers are the student and even ones the professor, all asking for a date not stored
      // yet. The index is captured by value because the loop variable moves on while the threads
      // run.
      ids[i] = class_on(s, w, rule, "2027-01-08T18:00:00.000Z", i % 2 ? w.student : w.professor);
    });
  for (auto& t : callers) t.join();
  // Ten equal ids collapse to one element. Ten failed calls would too, since each returns 0, but
  // then the check inside class_on has already failed the test.
  EXPECT_EQ(std::set<long long>(ids.begin(), ids.end()).size(), 1u);
  EXPECT_NE(ids[0], first);

  auto stored = send(s, "GET", rules_path(w) + "/" + std::to_string(rule) + "/classes", w.student);
  ASSERT_EQ(stored.status, 200) << stored.body;
  // Twelve successful calls so far have left two classes, those of 6 and 8 January, and the
  // earlier one is expected first.
  ASSERT_EQ(stored.json.at("data").as_array().size(), 2u);
  const auto& c = stored.json.at("data").as_array().at(0);
  EXPECT_EQ(c.at("original_date"), json::value("2027-01-06T18:00:00Z"));
  EXPECT_EQ(c.at("status"), json::value("normal"));
  EXPECT_EQ(c.at("recurrence_rule_id").as_int64(), rule);

  // A Tuesday, and a Monday before the rule starts, are no occurrences of it.
  for (const char* day : {"2027-01-05T18:00:00.000Z", "2027-01-05", "2026-12-28"}) {
    // 5 January 2027 is the Tuesday, given in both forms, and 28 December 2026 is the Monday one
    // week before the start.
    auto r = send(s, "PUT", rules_path(w) + "/" + std::to_string(rule) + "/classes", w.student,
                  json::object{{"class_date", day}});
    EXPECT_EQ(r.status, 400) << day << " " << r.body;
    EXPECT_EQ(r.code(), "not_an_occurrence") << day;
  }
  // The refused dates must not have left a class behind, so the count is still the two from
  // before.
  EXPECT_EQ(send(s, "GET", rules_path(w) + "/" + std::to_string(rule) + "/classes", w.student)
                .json.at("data")
                .as_array()
                .size(),
            2u);
}

TEST(Classes, ConcurrentJoinsNeverFillAClassBeyondItsCapacity) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long rule = make_rule(s, w, {{"max_capacity", 2}});
  const long long id = class_on(s, w, rule, "2027-01-11", w.main_owner);

  // Four callers compete for two places, so whatever the order, two must be turned away. The
  // pointers refer to members of w, which outlives the threads.
  const std::vector<const Person*> joiners = {&w.main_owner, &w.co_owner, &w.professor, &w.student};
  std::vector<Res> answers(joiners.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < joiners.size(); ++i)
    threads.emplace_back(
        [&, i] { answers[i] = send(s, "POST", class_path(id) + "/join", *joiners[i]); });
  for (auto& t : threads) t.join();
  int joined = 0;
  // Which two get in depends on timing, so only the shape of the result is checked: a loser must
  // get 409 with class_full, not some other error caused by the race.
  for (const auto& a : answers) {
    if (a.status == 200) {
      ++joined;
    } else {
      EXPECT_EQ(a.status, 409) << a.body;
      EXPECT_EQ(a.code(), "class_full");
    }
  }
  // Exactly two, so the race may neither overfill the class nor leave a place empty. The stored
  // count and the list of students are then compared with the same number.
  EXPECT_EQ(joined, 2);
  auto c = send(s, "GET", class_path(id), w.main_owner);
  EXPECT_EQ(c.json.at("data").at("participants_count").as_int64(), 2);
  EXPECT_EQ(c.json.at("data").at("students").as_array().size(), 2u);

  // A place freed by leaving is taken again; the same member twice stays one place.
  const Person* in = nullptr;
  // Picks the last caller who got in, since it is not known beforehand who that will be.
  for (std::size_t i = 0; i < joiners.size(); ++i)
    if (answers[i].status == 200) in = joiners[i];
  ASSERT_NE(in, nullptr);
  // The class is full at this moment, yet someone already enrolled gets 200 and not class_full,
  // and the count below stays at 2.
  EXPECT_EQ(send(s, "POST", class_path(id) + "/join", *in).status, 200);
  EXPECT_EQ(send(s, "GET", class_path(id), w.main_owner)
                .json.at("data")
                .at("participants_count")
                .as_int64(),
            2);
  // Leaving brings the class from two to one, which is why the join at the end succeeds again. In
  // between, someone who never joined gets 404 for leaving.
  EXPECT_EQ(send(s, "POST", class_path(id) + "/leave", *in).status, 200);
  EXPECT_EQ(send(s, "POST", class_path(id) + "/leave", w.loner).status, 404);
  EXPECT_EQ(send(s, "POST", class_path(id) + "/join", *in).status, 200);
}

TEST(Classes, DeletingARuleRemovesOnlyItsClassesFromNowOnAndTellsTheirMembers) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // The rule starts a year earlier than the default, on Monday 5 January 2026, so that it has
  // occurrences on both sides of the present. The split into past and future below needs the
  // service's current time to lie between 7 January 2026 and 8 January 2027.
  const long long rule = make_rule(s, w, {{"start_date", "2026-01-05T18:00:00.000Z"}});
  const long long past = class_on(s, w, rule, "2026-01-07", w.main_owner);
  const long long future = class_on(s, w, rule, "2027-01-08", w.main_owner);
  const long long later = class_on(s, w, rule, "2027-01-11", w.main_owner);
  const long long called_off = class_on(s, w, rule, "2027-01-13", w.main_owner);
  // The professor enrols the student in the past class, which gives that class an enrolment whose
  // survival can be checked after the rule is gone.
  ASSERT_EQ(send(s, "POST",
                 w.a.base + "/users/" + std::to_string(w.student.id) + "/classes/" +
                     std::to_string(past) + "/join",
                 w.professor)
                .status,
            200);
  for (long long id : {future, later, called_off})
    ASSERT_EQ(send(s, "POST", class_path(id) + "/join", w.student).status, 200);
  ASSERT_EQ(send(s, "POST", class_path(later) + "/join", w.main_owner).status, 200);
  // The student stays enrolled in this called-off class, so it shows that deleting the rule sends
  // no second notice for a class that was already cancelled.
  ASSERT_EQ(send(s, "POST", class_path(called_off) + "/cancel", w.professor).status, 200);
  // One who left is no longer expected there.
  ASSERT_EQ(send(s, "POST", class_path(future) + "/join", w.co_owner).status, 200);
  ASSERT_EQ(send(s, "POST", class_path(future) + "/leave", w.co_owner).status, 200);

  struct Expect {
    const Person* who;
    int notices;  // one per future class still held that the member is enrolled in
  };
  // The counts are taken after the cancellation above, so its mail is part of the baseline and
  // only mail caused by the deletion is measured.
  std::vector<std::pair<Expect, int>> before;
  // The student is enrolled in three future classes, but one is called off, which leaves 2. The
  // main owner joined only the later one. The co-owner has left, and the professor, who deletes
  // the rule, was never enrolled.
  for (const auto& e : {Expect{&w.student, 2}, Expect{&w.main_owner, 1}, Expect{&w.co_owner, 0},
                        Expect{&w.professor, 0}})
    before.emplace_back(e, s.outbox_count(e.who->email));

  auto del = send(s, "DELETE", rules_path(w) + "/" + std::to_string(rule), w.professor);
  ASSERT_EQ(del.status, 200) << del.body;
  for (const auto& [e, n] : before)
    EXPECT_EQ(s.outbox_count(e.who->email), n + e.notices) << e.who->email;
  // The called-off class is removed with the others, although nobody was told about it again.
  for (long long id : {future, later, called_off})
    EXPECT_EQ(send(s, "GET", class_path(id), w.main_owner).status, 404);
  // The past class outlives its rule: its link becomes null, while the student's enrolment remains
  // as booked.
  auto kept = send(s, "GET", class_path(past), w.student);
  ASSERT_EQ(kept.status, 200) << kept.body;
  EXPECT_TRUE(kept.json.at("data").at("recurrence_rule_id").is_null());
  EXPECT_TRUE(kept.json.at("data").at("is_enrolled").as_bool());
  EXPECT_EQ(kept.json.at("data").at("enrollment_status"), json::value("booked"));
  EXPECT_EQ(rule_count(s, w), 0u);
}

TEST(Classes, ARuleUpdateReachesOnlyItsClassesAheadAndDropsNobody) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // The capacity of 3 lets three members fill one class before the update lowers it to 1.
  const long long rule =
      make_rule(s, w, {{"start_date", "2026-01-05T18:00:00.000Z"}, {"max_capacity", 3}});
  const long long past = class_on(s, w, rule, "2026-01-07", w.main_owner);
  const long long ahead = class_on(s, w, rule, "2027-01-08", w.main_owner);
  const long long edited = class_on(s, w, rule, "2027-01-11", w.main_owner);
  const long long moved = class_on(s, w, rule, "2027-01-13", w.main_owner);
  const long long called_off = class_on(s, w, rule, "2027-01-15", w.main_owner);
  const long long full = class_on(s, w, rule, "2027-01-18", w.main_owner);
  // Only the title is changed by hand here; the expectations below show that the other fields of
  // this class still follow the rule.
  ASSERT_EQ(
      send(s, "PUT", class_path(edited), w.main_owner, json::object{{"title", "Open mat"}}).status,
      200);
  // Moved from Wednesday the 13th to Thursday the 14th, still ahead of now, so it is the moved
  // status and not the date that sets it apart.
  ASSERT_EQ(send(s, "PUT", class_path(moved), w.main_owner,
                 json::object{{"actual_date", "2027-01-14T17:00:00.000Z"}, {"status", "moved"}})
                .status,
            200);
  ASSERT_EQ(send(s, "POST", class_path(called_off) + "/cancel", w.professor).status, 200);
  for (const Person* p : {&w.student, &w.main_owner, &w.co_owner})
    ASSERT_EQ(send(s, "POST", class_path(full) + "/join", *p).status, 200);

  // A new template and a new schedule (Tuesdays only) at once.
  auto update = send(s, "PUT", rules_path(w) + "/" + std::to_string(rule), w.main_owner,
                     json::object{{"title", "Fundamentals II"},
                                  {"duration_min", 60},
                                  {"max_capacity", 1},
                                  {"difficulty", "beginner"},
                                  {"need_subscription", true},
                                  {"professor_id", w.professor.id},
                                  {"by_day", json::array{"TU"}}});
  ASSERT_EQ(update.status, 200) << update.body;

  struct Expect {
    long long id;
    const char* title;
    int duration;
    int capacity;
    bool carried;  // professor, difficulty and subscription from the new template
  };
  // The past, moved and called-off classes keep the old values entirely. The edited class shows
  // that the update works field by field: its own title "Open mat" stays, while its duration goes
  // from 90 to 60 and its capacity from 3 to 1. The full class takes the new capacity even though
  // three are enrolled.
  for (const auto& e :
       {Expect{past, "Fundamentals", 90, 3, false}, Expect{ahead, "Fundamentals II", 60, 1, true},
        Expect{edited, "Open mat", 60, 1, true}, Expect{moved, "Fundamentals", 90, 3, false},
        Expect{called_off, "Fundamentals", 90, 3, false},
        Expect{full, "Fundamentals II", 60, 1, true}}) {
    auto r = send(s, "GET", class_path(e.id), w.main_owner);
    ASSERT_EQ(r.status, 200) << e.id << " " << r.body;  // the old days' classes stay stored
    const auto& c = r.json.at("data");
    EXPECT_EQ(c.at("title"), json::value(e.title)) << e.id;
    EXPECT_EQ(c.at("duration_min").as_int64(), e.duration) << e.id;
    EXPECT_EQ(c.at("max_capacity").as_int64(), e.capacity) << e.id;
    // One flag covers three fields: when it is false the class still has what weekly_rule sent,
    // all_levels, no subscription needed and no professor.
    EXPECT_EQ(c.at("difficulty"), json::value(e.carried ? "beginner" : "all_levels")) << e.id;
    EXPECT_EQ(c.at("need_subscription").as_bool(), e.carried) << e.id;
    EXPECT_EQ(c.at("professor_id").is_null(), !e.carried) << e.id;
    // Classes the update passes over stay linked to the rule, the past one included.
    EXPECT_EQ(c.at("recurrence_rule_id").as_int64(), rule) << e.id;
  }

  // Three enrolled, one place: all three stay, and nobody else gets in.
  auto crowded = send(s, "GET", class_path(full), w.main_owner);
  // The class now has max_capacity 1 with three enrolled, so the participant count may exceed the
  // capacity after an update.
  EXPECT_EQ(crowded.json.at("data").at("participants_count").as_int64(), 3);
  EXPECT_EQ(crowded.json.at("data").at("students").as_array().size(), 3u);
  EXPECT_EQ(send(s, "POST", class_path(full) + "/join", w.professor).code(), "class_full");
}

TEST(Classes, NotesAndContactDetailsStayWithinTheTeachingTeam) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long id = class_on(s, w, make_rule(s, w), "2027-01-04", w.main_owner);
  ASSERT_EQ(send(s, "POST", class_path(id) + "/join", w.student).status, 200);
  auto note = send(s, "PUT", class_path(id) + "/notes", w.professor,
                   json::object{{"notes", "Knee injury: no takedowns for Sam"}});
  ASSERT_EQ(note.status, 200) << note.body;
  EXPECT_EQ(
      send(s, "PUT", class_path(id) + "/notes", w.student, json::object{{"notes", "hi"}}).status,
      403);
  // Each note names who wrote it.
  {
    // The reference below points into this answer, so it must be kept in a named variable for as
    // long as notes is used.
    auto read = send(s, "GET", class_path(id), w.main_owner);
    const auto& notes = read.json.at("data").at("notes").as_array();
    ASSERT_EQ(notes.size(), 1u) << read.body;
    EXPECT_EQ(notes[0].at("author").at("id").as_int64(), w.professor.id);
  }

  struct Reader {
    const Person* who;
    // Compared for equality with whether a text was found, so each check works both ways: true
    // demands that the text is there, false that it is not.
    bool sees;
  };
  for (const auto& [who, sees] : {Reader{&w.main_owner, true}, Reader{&w.professor, true},
                                  Reader{&w.admin, true}, Reader{&w.student, false}}) {
    // The same details could leak through a list as well as through the class itself, so the
    // single class, the academy's list and the reader's own list are all searched.
    for (const std::string& path :
         {class_path(id), w.a.base + "/classes", std::string("/api/classes")}) {
      auto r = send(s, "GET", path, *who);
      // Only the administrator and the enrolled student count it among "their" classes.
      if (path == "/api/classes" && who != &w.admin && who != &w.student) continue;
      ASSERT_EQ(r.status, 200) << path << " " << r.body;
      // The search covers the whole raw body, so a leak counts under whatever member it appears.
      // For the student this includes their own email address, which must be absent too.
      EXPECT_EQ(r.body.find("Knee injury") != std::string::npos, sees) << path;
      EXPECT_EQ(r.body.find(w.student.email) != std::string::npos, sees) << path;
      EXPECT_EQ(r.body.find("\"condition\"") != std::string::npos, sees) << path;
    }
  }
  // The class's own assistant joins the team that reads them.
  ASSERT_EQ(send(s, "POST", class_path(id) + "/assistant-professors", w.main_owner,
                 json::object{{"userId", w.co_owner.id}})
                .status,
            200);
  // The student may read who assists, although the notes stay hidden from them.
  auto assistants = send(s, "GET", class_path(id) + "/assistant-professors", w.student);
  ASSERT_EQ(assistants.status, 200) << assistants.body;
  EXPECT_EQ(assistants.json.at("data").at("total").as_int64(), 1);
  // student_b does not belong to this academy, so naming them as an assistant is refused with 400.
  EXPECT_EQ(send(s, "POST", class_path(id) + "/assistant-professors", w.main_owner,
                 json::object{{"userId", w.student_b.id}})
                .status,
            400);
}

TEST(Classes, CancelAndReactivateTellEveryEnrolledMember) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long rule = make_rule(s, w);
  const long long id = class_on(s, w, rule, "2027-01-13", w.main_owner);
  ASSERT_EQ(send(s, "POST", class_path(id) + "/join", w.student).status, 200);
  // Both baselines are taken after the student has joined, so only mail from the steps below is
  // counted. The professor is not enrolled and serves as the one who must receive nothing.
  const int before = s.outbox_count(w.student.email);
  const int bystander = s.outbox_count(w.professor.email);

  auto cancel = send(s, "POST", class_path(id) + "/cancel", w.professor,
                     json::object{{"reason", "Mats being replaced"}});
  ASSERT_EQ(cancel.status, 200) << cancel.body;
  EXPECT_EQ(s.outbox_count(w.student.email), before + 1);
  EXPECT_EQ(send(s, "GET", class_path(id), w.student).json.at("data").at("status"),
            json::value("canceled"));
  // The class has no capacity limit, so it is the cancellation that keeps the co-owner out.
  EXPECT_EQ(send(s, "POST", class_path(id) + "/join", w.co_owner).code(), "class_canceled");

  ASSERT_EQ(send(s, "POST", class_path(id) + "/reactivate", w.main_owner).status, 200);
  // Reactivating sends a notice of its own. That it reaches the student without a new join shows
  // that cancelling kept the enrolment.
  EXPECT_EQ(s.outbox_count(w.student.email), before + 2);
  EXPECT_EQ(s.outbox_count(w.professor.email), bystander);
  EXPECT_EQ(send(s, "GET", class_path(id), w.student).json.at("data").at("status"),
            json::value("normal"));
  EXPECT_EQ(send(s, "POST", class_path(id) + "/cancel", w.student).status, 403);

  // Cancel through the rule's path, with no body.
  auto by_rule = send(s, "DELETE",
                      rules_path(w) + "/" + std::to_string(rule) + "/classes/" + std::to_string(id),
                      w.main_owner);
  EXPECT_EQ(by_rule.status, 200) << by_rule.body;
  // The third notice for the same enrolment: one for the first cancellation, one for the
  // reactivation and one for this cancellation.
  EXPECT_EQ(s.outbox_count(w.student.email), before + 3);
}

TEST(Classes, MovingAClassAndBackAndTheMembersOwnList) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long rule = make_rule(s, w);
  const long long id = class_on(s, w, rule, "2027-01-18", w.main_owner);
  // The class goes from Monday the 18th at 18:00 UTC to Tuesday the 19th at 17:00 UTC. Tuesday is
  // no day of the rule, so a moved class is not held to the weekdays.
  auto moved = send(s, "PUT", class_path(id), w.main_owner,
                    json::object{{"actual_date", "2027-01-19T17:00:00.000Z"},
                                 {"status", "moved"},
                                 {"title", "Fundamentals (moved)"},
                                 {"materials", json::array{}}});
  ASSERT_EQ(moved.status, 200) << moved.body;
  EXPECT_EQ(moved.json.at("data").at("status"), json::value("moved"));
  EXPECT_EQ(moved.json.at("data").at("start_time"), json::value("2027-01-19T17:00:00Z"));
  ASSERT_EQ(send(s, "POST", class_path(id) + "/join", w.student).status, 200);

  // The window finds the class at its new date, not at the old one.
  auto window = [&](const char* from, const char* to) {
    // The window is read as the student and returns only a count, which is enough because this
    // academy has just the one stored class.
    return send(s, "GET", w.a.base + "/classes?start_date=" + std::string(from) + "&end_date=" + to,
                w.student)
        .json.at("data")
        .as_array()
        .size();
  };
  EXPECT_EQ(window("2027-01-19T00:00:00.000Z", "2027-01-19T23:59:59.000Z"), 1u);
  EXPECT_EQ(window("2027-01-18T00:00:00.000Z", "2027-01-18T23:59:59.000Z"), 0u);

  auto mine =
      send(s, "GET", w.a.base + "/users/" + std::to_string(w.student.id) + "/classes", w.student);
  ASSERT_EQ(mine.status, 200) << mine.body;
  // The student joined only after the move, and the moved class is listed as an ordinary booking.
  EXPECT_EQ(mine.json.at("meta").at("total").as_int64(), 1);
  EXPECT_EQ(mine.json.at("data").as_array().at(0).at("enrollment_status"), json::value("booked"));
  EXPECT_EQ(
      send(s, "GET", w.a.base + "/users/" + std::to_string(w.professor.id) + "/classes", w.student)
          .status,
      403);

  // Sending only the status is enough to undo the move: actual_date becomes null and start_time
  // falls back to the original occurrence, 18 January at 18:00 UTC.
  auto back = send(s, "PUT", class_path(id), w.professor, json::object{{"status", "normal"}});
  ASSERT_EQ(back.status, 200) << back.body;
  EXPECT_TRUE(back.json.at("data").at("actual_date").is_null());
  EXPECT_EQ(back.json.at("data").at("start_time"), json::value("2027-01-18T18:00:00Z"));
}

TEST(Classes, AutoEnrolledMembersJoinEachNewClassOfTheirRule) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // With one place per class the list itself can hold only one member, so the professor's request
  // below is refused as auto_enroll_full.
  const long long rule = make_rule(s, w, {{"max_capacity", 1}});
  const std::string list = rules_path(w) + "/" + std::to_string(rule) + "/auto-enroll-students";
  ASSERT_EQ(
      send(s, "POST", list, w.main_owner, json::object{{"UserIDs", json::array{w.student.id}}})
          .status,
      200);
  EXPECT_EQ(
      send(s, "POST", list, w.main_owner, json::object{{"UserIDs", json::array{w.professor.id}}})
          .code(),
      "auto_enroll_full");
  EXPECT_EQ(send(s, "POST", list, w.main_owner, json::object{{"UserIDs", json::array{w.loner.id}}})
                .status,
            400);
  auto listed = send(s, "GET", list, w.professor);
  ASSERT_EQ(listed.status, 200) << listed.body;
  // The two refused requests have added nobody, so the list still holds the student alone.
  ASSERT_EQ(listed.json.at("data").as_array().size(), 1u);

  // Nobody calls join here: storing the class is what enrols the listed student, even though it is
  // the professor who asks for it.
  const long long id = class_on(s, w, rule, "2027-01-25", w.professor);
  auto c = send(s, "GET", class_path(id), w.student);
  EXPECT_TRUE(c.json.at("data").at("is_enrolled").as_bool()) << c.body;

  ASSERT_EQ(send(s, "DELETE", list + "/" + std::to_string(w.student.id), w.main_owner).status, 200);
  // This class is stored after the student has been taken off the list, so it must start without
  // them.
  const long long next = class_on(s, w, rule, "2027-01-27", w.professor);
  EXPECT_FALSE(
      send(s, "GET", class_path(next), w.student).json.at("data").at("is_enrolled").as_bool());
}

TEST(Classes, BadRulesAreRefusedWithTheirFieldAndNothingIsStored) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // The address exists but belongs to the other academy, so the unknown_address refusal below
  // comes from whose address it is and not from a missing record.
  auto b_places = send(s, "GET", w.b.base + "/addresses", w.owner_b);
  ASSERT_EQ(b_places.status, 200) << b_places.body;
  const long long b_place = b_places.json.at("data").as_array().at(0).at("id").as_int64();

  struct Case {
    const char* name;
    // Laid over the valid weekly rule, so what is wrong in a case comes from these members alone.
    // In "until before start", for example, 1 December 2026 meets the default start of 4 January
    // 2027.
    json::object change;
    const char* field;
    const char* code;
  };
  const Case cases[] = {
      {"unknown frequency", {{"frequency", "hourly"}}, "frequency", "unknown_frequency"},
      {"weekday outside MO-SU", {{"by_day", json::array{"MO", "XX"}}}, "by_day", "invalid_weekday"},
      {"weekday list as text", {{"by_day", "[\"MO\",\"funday\"]"}}, "by_day", "invalid_weekday"},
      {"negative interval", {{"interval", -1}}, "interval", "negative_interval"},
      {"zero interval", {{"interval", 0}}, "interval", "invalid_interval"},
      {"until before start",
       {{"until", "2026-12-01T00:00:00.000Z"}},
       "until",
       "until_before_start"},
      {"both ends",
       {{"until", "2027-06-01T00:00:00.000Z"}, {"count", 5}},
       "count",
       "until_and_count"},
      {"zero capacity", {{"max_capacity", 0}}, "max_capacity", "invalid_capacity"},
      {"negative capacity", {{"max_capacity", -4}}, "max_capacity", "invalid_capacity"},
      {"student as professor",
       {{"professor_id", w.student.id}},
       "professor_id",
       "professor_not_in_team"},
      {"another academy's place", {{"address_id", b_place}}, "address_id", "unknown_address"},
      {"unknown sport", {{"sport_id", 999999}}, "sport_id", "unknown_sport"},
      {"outsider assistant",
       {{"assistant_ids", json::array{w.student_b.id}}},
       "assistant_ids",
       "not_academy_member"},
      {"start not a date", {{"start_date", "next monday"}}, "start_date", "invalid_date"},
  };
  for (const auto& c : cases) {
    auto r = send(s, "POST", rules_path(w), w.main_owner, weekly_rule(c.change));
    EXPECT_EQ(r.status, 400) << c.name << " " << r.body;
    // Null when the answer is not a JSON object or has no errors member, so the check that follows
    // can fail with the body printed instead of throwing.
    const auto* errors = r.json.is_object() ? r.json.as_object().if_contains("errors") : nullptr;
    ASSERT_TRUE(errors && errors->is_object()) << c.name << " " << r.body;
    // The code is looked for anywhere in the body, while the field must be a member of errors;
    // together they tie the refusal to the intended rule and not to some other fault in the body.
    EXPECT_NE(r.body.find(c.code), std::string::npos) << c.name << " " << r.body;
    EXPECT_TRUE(errors->as_object().contains(c.field)) << c.name << " " << r.body;
  }
  // Every refused case was a real POST, so an empty list shows that none of them stored a rule
  // before failing.
  EXPECT_EQ(rule_count(s, w), 0u);

  // An update is checked the same way and leaves the rule as it was.
  const long long rule = make_rule(s, w, {{"professor_id", w.professor.id}});
  // The new title would be valid by itself. Sending it along with a bad professor shows that the
  // update is applied as a whole or not at all.
  auto bad = send(s, "PUT", rules_path(w) + "/" + std::to_string(rule), w.main_owner,
                  json::object{{"professor_id", w.student.id}, {"title", "Renamed"}});
  EXPECT_EQ(bad.status, 400) << bad.body;
  // Copies the first rule out of the answer, because the answer is a temporary that is gone at the
  // end of this statement.
  auto stored = send(s, "GET", rules_path(w), w.student).json.at("data").as_array().at(0);
  EXPECT_EQ(stored.at("title"), json::value("Fundamentals"));
  EXPECT_EQ(stored.at("professor").at("id").as_int64(), w.professor.id);

  // A count past the cap is lowered, not refused; the weekdays come back in week order.
  auto capped = send(s, "POST", rules_path(w), w.main_owner,
                     weekly_rule({{"count", 20000}, {"by_day", "[\"FR\",\"MO\"]"}}));
  ASSERT_EQ(capped.status, 201) << capped.body;
  EXPECT_EQ(capped.json.at("data").at("count").as_int64(), 10000);
  // by_day was sent as text holding a JSON list, Friday first, and comes back as an array with
  // Monday first. The outer parentheses keep the comma in the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(capped.json.at("data").at("by_day"), (json::array{"MO", "FR"}));

  // Students read the timetable but do not write it.
  EXPECT_EQ(send(s, "POST", rules_path(w), w.student, weekly_rule()).status, 403);
  // Someone from outside the academy gets 404, where its own student got 403 for writing.
  EXPECT_EQ(send(s, "GET", rules_path(w), w.student_b).status, 404);
}

TEST(Classes, AnAcademysTimeZoneIsAKnownOneAndPlacesItsClasses) {
  Service s(kFastLimits);
  const World w = World::build(s);
  EXPECT_EQ(send(s, "GET", w.a.base, w.main_owner).json.at("data").at("time_zone"),
            json::value("Europe/Paris"));
  auto bad = send(s, "PUT", w.a.base, w.main_owner, json::object{{"time_zone", "Mars/Olympus"}});
  EXPECT_EQ(bad.status, 400) << bad.body;
  auto ok = send(s, "PUT", w.a.base, w.main_owner, json::object{{"time_zone", "America/New_York"}});
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.json.at("data").at("time_zone"), json::value("America/New_York"));

  // 23:30 in New York on Monday 4 January is already Tuesday in UTC: the class is Monday's.
  const long long rule =
      make_rule(s, w, {{"start_date", "2027-01-05T04:30:00.000Z"}, {"by_day", json::array{"MO"}}});
  // Sent directly and not through class_on because the stored date in the answer is what matters
  // here.
  auto c = send(s, "PUT", rules_path(w) + "/" + std::to_string(rule) + "/classes", w.student,
                json::object{{"class_date", "2027-01-11"}});
  ASSERT_EQ(c.status, 201) << c.body;
  // The local date 11 January plus 23:30 in New York, five hours behind UTC in winter, gives 04:30
  // UTC on the 12th. Matching the weekday in UTC would see a Tuesday and refuse the date.
  EXPECT_EQ(c.json.at("data").at("original_date"), json::value("2027-01-12T04:30:00Z"));
}

TEST(Classes, ThePublicPageShowsTheComingWeekEscapedWhenTheScheduleIsOn) {
  Service s(kFastLimits);
  const World w = World::build(s);
  ASSERT_EQ(send(s, "PUT", w.a.base, w.main_owner, json::object{{"has_landing_page", true}}).status,
            200);
  // The slug is copied into a string of its own because the answer it comes from does not outlive
  // the statement.
  const std::string slug(
      send(s, "GET", w.a.base, w.main_owner).json.at("data").at("slug").as_string());
  // A daily rule has no weekday list, so the default by_day is overwritten with null. The start
  // lies in the past so that each of the coming seven days has an occurrence, and the title
  // carries markup to test the escaping.
  make_rule(s, w,
            {{"title", "<script>alert(1)</script> Kids"},
             {"frequency", "daily"},
             {"by_day", nullptr},
             {"start_date", "2026-01-01T18:00:00.000Z"}});

  // Fetched without a token, as a visitor who is not logged in would see it.
  auto page = s.get("/academies/" + slug + "?lang=en");
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_NE(page.body.find("id=\"schedule\""), std::string::npos);
  EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt; Kids"), std::string::npos);
  // Searches the whole page, so the page itself may not contain a bare script tag either without
  // breaking this check.
  EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  // Daily at 19:00 in Paris: seven classes in the coming seven days.
  std::size_t classes = 0;
  // Each search starts one character after the last hit, so it moves on to the next class and ends
  // at npos. This test stores no class itself, so the entries must come from the rule's
  // occurrences.
  for (auto at = page.body.find("class=\"class\""); at != std::string::npos;
       at = page.body.find("class=\"class\"", at + 1))
    ++classes;
  EXPECT_EQ(classes, 7u);

  ASSERT_EQ(send(s, "PUT", w.a.base, w.main_owner, json::object{{"show_schedule", false}}).status,
            200);
  // Hiding the schedule takes effect on the next request, while the rule itself is still there.
  EXPECT_EQ(s.get("/academies/" + slug + "?lang=en").body.find("id=\"schedule\""),
            std::string::npos);
}
