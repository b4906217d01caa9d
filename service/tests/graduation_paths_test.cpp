// Graduation paths against the real service: progress figures computed from a small academy's
// attendance rows and belt history, the federation template's rule updates (applied keeping the
// academy's own criteria, or dismissed), who may keep paths and belt histories, and bad input
// leaving everything as it was.
#include <gtest/gtest.h>

#include <ctime>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

// Dates are taken in UTC throughout these helpers, so days_ago and months_ago agree on what today
// is.
std::tm today_utc() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

std::string text_of(const std::tm& tm) {
  char out[16];
  std::strftime(out, sizeof out, "%Y-%m-%d", &tm);
  return out;
}

// Today moved back `months` calendar months (same day of the month) and then `days` days
// forward; nullopt when that day does not exist in the month it lands in.
std::optional<std::string> months_ago(int months, int days = 0) {
  std::tm tm = today_utc();
  const int day = tm.tm_mday;
  // The month may go below 0 or above 11; timegm carries it into the neighbouring year. In
  // February (1), seven months back gives -6, July of the year before, and months_ago(-2) lands
  // two months ahead.
  tm.tm_mon -= months;
  tm.tm_hour = 12;
  std::time_t t = timegm(&tm);
  std::tm back{};
  gmtime_r(&t, &back);
  // timegm turns a day that does not exist into one of the next month: six months before 31 August
  // is 31 February, which comes out as 2 or 3 March, so the day no longer matches.
  if (back.tm_mday != day) return std::nullopt;
  // Added after the check, since moving by days is meant to change the day of the month.
  t += static_cast<std::time_t>(days) * 86400;
  gmtime_r(&t, &back);
  return text_of(back);
}

// Unix time gives a UTC day 86400 seconds, so this steps back whole calendar days; taken on the
// same day, 430 and 30 are 400 days apart.
std::string days_ago(int days) {
  std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  return text_of(tm);
}

json::object belt(const std::string& code, const std::string& date) {
  return json::object{{"sportId", 1}, {"beltColor", code}, {"stripes", 0}, {"dateAwarded", date}};
}

long long grade_id(Service& s, const std::string& code) {
  auto r = s.get("/api/sports/jjb/grades");
  // The plain rung of the colour is wanted, so a striped one is passed over. If none fits, the
  // test is marked as failed but carries on with id 0, as ADD_FAILURE does not stop it.
  for (const auto& g : r.json.at("data").as_array())
    if (g.at("code").as_string() == code && g.at("stripes").as_int64() == 0)
      return g.at("id").as_int64();
  ADD_FAILURE() << "no grade " << code;
  return 0;
}

json::object criterion(const std::string& type, long long threshold, long long months = 0) {
  json::object c{{"type", type}, {"threshold", threshold}};
  // Zero months leaves the field out altogether, which is how the bad-input test builds a time
  // criterion without months.
  if (months) c["minMonths"] = months;
  return c;
}

// Grade ids are looked up by belt code on each call, so the tests do not depend on the numbers the
// service gives them; the default path leads from blue to purple.
json::object path_body(Service& s, const std::string& name, const json::array& criteria,
                       const std::string& from = "Blue", const std::string& to = "Purple") {
  return json::object{{"sportId", 1},
                      {"gradeId", grade_id(s, to)},
                      {"sourceGradeIds", json::array{grade_id(s, from)}},
                      {"name", name},
                      {"active", true},
                      {"criteria", criteria}};
}

// Creates a path as `owner` and answers it.
json::object create_path(Service& s, const Academy& a, const Person& owner, const json::object& b) {
  auto r = send(s, "POST", a.base + "/graduation-paths", owner, b);
  EXPECT_EQ(r.status, 201) << r.body;
  return r.json.at("data").at("path").as_object();
}

// A class of the academy held `days` days ago, and the member's row in it.
void attend(Service& s, const Academy& a, const Person& p, int days, const std::string& status) {
  // Rows go straight into the tables, because the service refuses to let anyone join a class that
  // is over. original_date is in seconds since the epoch, 86400 to a day.
  const long long at = static_cast<long long>(std::time(nullptr)) - days * 86400LL;
  s.exec_sql(
      "INSERT INTO classes (academy_id, title, original_date, created_at, updated_at) "
      "VALUES (" +
      std::to_string(a.id) + ", 'Fundamentals', " + std::to_string(at) + ", 0, 0)");
  // MAX(id) is the class inserted just above; that holds as long as nothing else adds a class in
  // between.
  s.exec_sql(
      "INSERT INTO class_enrolments (class_id, user_id, status, created_at, updated_at) "
      "SELECT MAX(id), " +
      std::to_string(p.id) + ", '" + status + "', 0, 0 FROM classes");
}

// Addressed by sport slug or by entry id, as `ref` says: a slug to list or add, an id to edit or
// delete.
std::string graduations(const Person& p, const std::string& ref) {
  return "/api/users/" + std::to_string(p.id) + "/graduations/" + ref;
}

Person student_of(Service& s, const World& w, const std::string& tag) {
  Person p = person(s, tag);
  join(s, w.a, p, w.main_owner, {"validate"});
  return p;
}

Res progress(Service& s, const World& w, long long path, const Person& p) {
  return send(
      s, "GET",
      w.a.base + "/graduation-paths/" + std::to_string(path) + "/progress/" + std::to_string(p.id),
      w.main_owner);
}

// Keeps the order of the answer, so comparing it with a list checks the sorting too.
std::vector<long long> listed(const Res& r) {
  std::vector<long long> ids;
  for (const auto& row : r.json.at("data").at("students").as_array())
    ids.push_back(row.at("userId").as_int64());
  return ids;
}

}  // namespace

// Sets up three blue belts that differ in classes and in time, then reads the same facts back
// through the path's counts, single progress, statistics, filtered lists and analytics. The parts
// share their data and later ones add to it: the purple student's earlier blue belt is recorded
// just before the analytics that need it.
TEST(GraduationPaths, ProgressFollowsAttendanceAndBeltHistory) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // Three blue belts at different points, one purple belt already past the path.
  const Person ahead = student_of(s, w, "ahead"), due = student_of(s, w, "due"),
               short_day = student_of(s, w, "shortday"), purple = student_of(s, w, "purple");
  // The table below hangs on a belt given exactly six months ago, so on a day without such a date
  // (31 August, say) the test is skipped.
  auto six = months_ago(6);
  if (!six) GTEST_SKIP() << "today's day of the month does not exist six months ago";
  // One day later than six months ago, which makes five full months and not six. It has a value
  // whenever `six` has one, as the same day is checked.
  auto six_less_a_day = months_ago(6, 1);
  ASSERT_EQ(
      send(s, "POST", graduations(ahead, "jjb"), w.main_owner, belt("Blue", *months_ago(7))).status,
      201);
  ASSERT_EQ(send(s, "POST", graduations(due, "jjb"), w.main_owner, belt("Blue", *six)).status, 201);
  ASSERT_EQ(
      send(s, "POST", graduations(short_day, "jjb"), w.main_owner, belt("Blue", *six_less_a_day))
          .status,
      201);
  ASSERT_EQ(
      send(s, "POST", graduations(purple, "jjb"), purple, belt("Purple", days_ago(30))).status,
      201);
  // ahead: 11 present + 1 late since his blue belt; absences and classes before it do not count.
  for (int i = 0; i < 11; ++i) attend(s, w.a, ahead, 1 + i, "attended");
  attend(s, w.a, ahead, 20, "late");
  attend(s, w.a, ahead, 21, "absent");
  attend(s, w.a, ahead, 22, "booked");
  // Seven calendar months are at most 215 days, so classes 240 to 242 days ago lie before his blue
  // belt.
  for (int i = 0; i < 3; ++i) attend(s, w.a, ahead, 240 + i, "attended");
  for (int i = 0; i < 5; ++i) attend(s, w.a, due, 1 + i, "attended");
  for (int i = 0; i < 10; ++i) attend(s, w.a, short_day, 1 + i, "attended");

  const auto path = create_path(s, w.a, w.main_owner,
                                path_body(s, "Blue to Purple",
                                          json::array{criterion("classes_attended", 10),
                                                      criterion("time_since_last_belt", 1, 6)}));
  const long long id = path.at("id").as_int64();
  EXPECT_EQ(path.at("origin").as_string(), "custom");
  // The purple student is already at the path's target and is not counted, which leaves three; of
  // them `ahead` alone meets both criteria.
  EXPECT_EQ(path.at("totalStudentCount").as_int64(), 3);
  EXPECT_EQ(path.at("qualifiedStudentCount").as_int64(), 1);

  struct Case {
    const char* who;
    const Person* p;
    long long classes;
    double classes_pct;
    long long months;
    double months_pct;
    double global;
    bool completed;
  };
  // An item's percentage is value over threshold, to two decimals: 12/10 is 120, 7/6 is 116.67,
  // 5/6 is 83.33. The overall figure is the mean of the capped items, to one decimal: (50 + 100) /
  // 2 is 75 and (100 + 83.33) / 2 is 91.7. Completed asks for both items in full, so 91.7 is not
  // enough.
  const Case cases[] = {
      // 120 % of the classes is met; the overall figure caps each criterion at 100.
      {"ahead", &ahead, 12, 120, 7, 116.67, 100, true},
      {"due on the day", &due, 5, 50, 6, 100, 75, false},
      {"one day short", &short_day, 10, 100, 5, 83.33, 91.7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    auto r = progress(s, w, id, *c.p);
    ASSERT_EQ(r.status, 200) << r.body;
    const auto& d = r.json.at("data");
    const auto& items = d.at("items").as_array();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].at("value").as_int64(), c.classes);
    EXPECT_EQ(items[0].at("threshold").as_int64(), 10);
    EXPECT_DOUBLE_EQ(items[0].at("percentage").to_number<double>(), c.classes_pct);
    EXPECT_EQ(items[1].at("months").as_int64(), c.months);
    EXPECT_EQ(items[1].at("minMonths").as_int64(), 6);
    EXPECT_DOUBLE_EQ(items[1].at("percentage").to_number<double>(), c.months_pct);
    EXPECT_DOUBLE_EQ(d.at("globalPercent").to_number<double>(), c.global);
    EXPECT_EQ(d.at("completed").as_bool(), c.completed);
  }
  // The progress answer carries when the student joined this academy, not when he signed up.
  s.exec_sql("UPDATE user_roles SET created_at = 1700000000 WHERE user_id = " +
             std::to_string(due.id) + " AND academy_id = " + std::to_string(w.a.id));
  auto joined = progress(s, w, id, due);
  ASSERT_EQ(joined.status, 200) << joined.body;
  // This is 1700000000 seconds after the epoch, the value just written to his membership row.
  EXPECT_EQ(joined.json.at("data").at("memberSince").as_string(), "2023-11-14T22:13:20Z");

  const std::string base = w.a.base + "/graduation-paths/" + std::to_string(id);
  auto stats = send(s, "GET", base + "/stats", w.professor);
  ASSERT_EQ(stats.status, 200) << stats.body;
  EXPECT_EQ(stats.json.at("data").at("totalStudents").as_int64(), 3);
  EXPECT_EQ(stats.json.at("data").at("qualifiedStudents").as_int64(), 1);
  EXPECT_DOUBLE_EQ(stats.json.at("data").at("percentage").to_number<double>(), 33.3);

  struct Filter {
    std::string query;
    std::vector<long long> ids;
    long long total;
  };
  // Students are listed from the highest overall figure down: 100, 91.7, 75. At least 80 drops
  // `due`, and at most 95 then drops `ahead`. The total counts the matches before paging, so page
  // 2 of two per page holds one row and still says 3.
  const Filter filters[] = {
      {"", {ahead.id, short_day.id, due.id}, 3},
      {"?completed=true", {ahead.id}, 1},
      {"?completed=false", {short_day.id, due.id}, 2},
      {"?minPercent=80", {ahead.id, short_day.id}, 2},
      {"?maxPercent=95&minPercent=80", {short_day.id}, 1},
      {"?page=2&per_page=2", {due.id}, 3},
  };
  for (const auto& f : filters) {
    SCOPED_TRACE(f.query);
    auto r = send(s, "GET", base + "/students" + f.query, w.main_owner);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(listed(r), f.ids);
    EXPECT_EQ(r.json.at("data").at("meta").at("total").as_int64(), f.total);
  }
  EXPECT_EQ(send(s, "GET", base + "/students?completed=maybe", w.main_owner).status, 400);

  // A path without criteria qualifies nobody.
  const auto empty = create_path(s, w.a, w.main_owner, path_body(s, "Open mat", json::array{}));
  // The same three blue belts are on it, though with nothing to meet none may qualify; a plain
  // test that all criteria hold would let an empty list through.
  EXPECT_EQ(empty.at("totalStudentCount").as_int64(), 3);
  EXPECT_EQ(empty.at("qualifiedStudentCount").as_int64(), 0);
  auto none = progress(s, w, empty.at("id").as_int64(), ahead);
  ASSERT_EQ(none.status, 200) << none.body;
  EXPECT_FALSE(none.json.at("data").at("completed").as_bool());
  EXPECT_FALSE(none.json.at("data").at("hasCriteria").as_bool());
  EXPECT_TRUE(none.json.at("data").at("items").as_array().empty());

  // Ages are counted by birth year, as federations set their age categories: born on the last
  // day of the year sixteen years ago is sixteen all this year.
  const int year = today_utc().tm_year + 1900;
  // Counted by the calendar he would be fifteen until 31 December, so this birthday tells the two
  // ways of counting apart.
  s.exec_sql("UPDATE users SET birthday = '" + std::to_string(year - 16) +
             "-12-31' WHERE id = " + std::to_string(ahead.id));
  // Sixteen meets the first criterion and breaks the second, so one reading covers both kinds.
  const auto aged = create_path(
      s, w.a, w.main_owner,
      path_body(s, "Adults", json::array{criterion("min_age", 16), criterion("max_age", 15)}));
  auto age = progress(s, w, aged.at("id").as_int64(), ahead);
  ASSERT_EQ(age.status, 200) << age.body;
  EXPECT_EQ(age.json.at("data").at("items").as_array()[0].at("value").as_int64(), 16);
  EXPECT_DOUBLE_EQ(
      age.json.at("data").at("items").as_array()[0].at("percentage").to_number<double>(), 100);
  EXPECT_LT(age.json.at("data").at("items").as_array()[1].at("percentage").to_number<double>(),
            100);
  // Without a birthday an age criterion is not met.
  auto unknown = progress(s, w, aged.at("id").as_int64(), due);
  EXPECT_DOUBLE_EQ(
      unknown.json.at("data").at("items").as_array()[0].at("percentage").to_number<double>(), 0);

  // Time per belt: the purple belt's blue stay, once he earned blue before it.
  ASSERT_EQ(send(s, "POST", graduations(purple, "jjb"), purple, belt("Blue", days_ago(430))).status,
            201);
  auto analytics = send(s, "GET", w.a.base + "/graduation-paths/analytics?sportId=1", w.professor);
  ASSERT_EQ(analytics.status, 200) << analytics.body;
  // Without this flag an answer that left blue out would pass, as the loop would check nothing.
  bool seen_blue = false;
  for (const auto& b : analytics.json.at("data").at("belts").as_array()) {
    if (b.at("grade").at("code").as_string() != "Blue") continue;
    seen_blue = true;
    // The three who hold blue now are counted and the purple student is not. The one finished stay
    // is the purple student's, from 430 to 30 days ago, so shortest, longest and median all come
    // to 400 days.
    EXPECT_EQ(b.at("studentCount").as_int64(), 3);
    EXPECT_EQ(b.at("minDays").as_int64(), 400);
    EXPECT_EQ(b.at("maxDays").as_int64(), 400);
    EXPECT_DOUBLE_EQ(b.at("medianDays").to_number<double>(), 400);
  }
  EXPECT_TRUE(seen_blue) << analytics.body;
}

// Moves a single blue belt through several dates and reads the months each time, so the criterion
// is seen on both sides of the turning day.
TEST(GraduationPaths, MonthsSinceTheLastBeltTurnOnTheDayOfTheMonth) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const auto path =
      create_path(s, w.a, w.main_owner,
                  path_body(s, "Time", json::array{criterion("time_since_last_belt", 1, 6)}));
  const long long id = path.at("id").as_int64();
  // One entry serves the whole test: later dates replace this one, so there is no second belt to
  // confuse which is the last.
  auto first = send(s, "POST", graduations(w.student, "jjb"), w.student, belt("Blue", days_ago(1)));
  ASSERT_EQ(first.status, 201) << first.body;
  const std::string entry = std::to_string(first.json.at("data").at("id").as_int64());
  struct Case {
    int months_back, days_forward;
    long long months;
  };
  // On 15 July, {6, 0} dates the belt 15 January, six months; {6, 1} makes it 16 January, still
  // five; {6, -1} 14 January, six; {1, 1} 16 June, none yet.
  const Case cases[] = {{6, 0, 6}, {6, 1, 5}, {6, -1, 6}, {12, 0, 12}, {1, 1, 0}, {1, 0, 1}};
  for (const auto& c : cases) {
    auto date = months_ago(c.months_back, c.days_forward);
    if (!date) continue;  // that day does not exist in that month
    SCOPED_TRACE(*date);
    // The belt's date is edited in place; progress follows the edit.
    auto put = send(s, "PUT", graduations(w.student, entry), w.student, belt("Blue", *date));
    ASSERT_EQ(put.status, 200) << put.body;
    auto r = progress(s, w, id, w.student);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json.at("data").at("items").as_array()[0].at("months").as_int64(), c.months);
    // The path asks for 6 months, so the rows with 6 and 12 complete it.
    EXPECT_EQ(r.json.at("data").at("completed").as_bool(), c.months >= 6);
  }
}

// Follows two adopted paths through a rule change: blue to purple, which the owner extends and
// then updates, and purple to brown, which he loosens and then keeps as it is. The steps build on
// one another, since the templates have to change after the adoption for an update to be pending.
TEST(GraduationPaths, TemplateUpdatesAreAppliedKeepingCustomCriteriaOrDismissed) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // Before adopting, the owner sees what adopting a taught sport's template would add.
  s.exec_sql("INSERT INTO academy_sports (academy_id, sport_id) SELECT " + std::to_string(w.a.id) +
             ", 1 WHERE NOT EXISTS (SELECT 1 FROM academy_sports WHERE academy_id = " +
             std::to_string(w.a.id) + " AND sport_id = 1)");
  const std::string adoptable = w.a.base + "/graduation-paths/adoptable-templates";
  auto offered = send(s, "GET", adoptable, w.main_owner);
  ASSERT_EQ(offered.status, 200) << offered.body;
  ASSERT_FALSE(offered.json.at("data").as_array().empty());
  for (const auto& t : offered.json.at("data").as_array()) EXPECT_EQ(t.at("sportId").as_int64(), 1);
  auto adopted = send(s, "POST", w.a.base + "/graduation-paths/adopt-template", w.main_owner,
                      json::object{{"sportId", 1}});
  ASSERT_EQ(adopted.status, 201) << adopted.body;
  EXPECT_EQ(adopted.json.at("data").as_array().size(), offered.json.at("data").as_array().size());
  auto after = send(s, "GET", adoptable, w.main_owner);
  ASSERT_EQ(after.status, 200);
  EXPECT_TRUE(after.json.at("data").as_array().empty());
  // Adopting twice adds nothing.
  auto again = send(s, "POST", w.a.base + "/graduation-paths/adopt-template", w.main_owner,
                    json::object{{"sportId", 1}});
  // 200 and not 201, as nothing was created.
  EXPECT_EQ(again.status, 200);
  EXPECT_TRUE(again.json.at("data").as_array().empty());

  auto list = send(s, "GET", w.a.base + "/graduation-paths?sportId=1", w.main_owner);
  ASSERT_EQ(list.status, 200);
  json::object blue, purple;
  for (const auto& p : list.json.at("data").as_array()) {
    // A fresh adoption starts out default, compliant and unmodified, so the changes of these marks
    // further down come from the edits.
    EXPECT_EQ(p.at("origin").as_string(), "default");
    EXPECT_EQ(p.at("complianceStatus").as_string(), "compliant");
    EXPECT_FALSE(p.at("isModified").as_bool());
    if (p.at("name").as_string() == "Blue to Purple") blue = p.as_object();
    if (p.at("name").as_string() == "Purple to Brown") purple = p.as_object();
  }
  ASSERT_FALSE(blue.empty());
  ASSERT_FALSE(purple.empty());
  const std::string blue_base =
      w.a.base + "/graduation-paths/" + std::to_string(blue.at("id").as_int64());
  const std::string purple_base =
      w.a.base + "/graduation-paths/" + std::to_string(purple.at("id").as_int64());

  // The owner adds a criterion of his own: still compliant, now marked as changed.
  auto edited =
      send(s, "PUT", blue_base, w.main_owner,
           path_body(s, "Blue to Purple",
                     json::array{criterion("time_since_last_belt", 1, 24), criterion("min_age", 16),
                                 criterion("classes_attended", 150)}));
  ASSERT_EQ(edited.status, 200) << edited.body;
  EXPECT_TRUE(edited.json.at("data").at("path").at("isModified").as_bool());
  // The time of 24 months and the age of 16 stay as the template has them, and a criterion on top
  // breaks no rule, so there is nothing to warn about.
  EXPECT_TRUE(edited.json.at("data").at("warnings").as_array().empty());
  // Lowering the federation's time is allowed, with a warning, and leaves the path non-compliant.
  auto lax = send(
      s, "PUT", purple_base, w.main_owner,
      path_body(s, "Purple to Brown",
                json::array{criterion("time_since_last_belt", 1, 12), criterion("min_age", 18)},
                "Purple", "Brown"));
  ASSERT_EQ(lax.status, 200) << lax.body;
  EXPECT_EQ(lax.json.at("data").at("path").at("complianceStatus").as_string(), "non_compliant");
  EXPECT_EQ(lax.json.at("data").at("warnings").as_array().size(), 1u);

  // The federation raises its time at blue and at purple.
  auto templates = send(s, "GET", "/api/graduation-path-templates?sportId=1", w.admin);
  ASSERT_EQ(templates.status, 200);
  for (const auto& t : templates.json.at("data").as_array()) {
    const std::string name(t.at("name").as_string());
    if (name != "Blue to Purple" && name != "Purple to Brown") continue;
    // Blue goes from 24 to 30 months and purple is set to 20, while the ages are sent unchanged,
    // so the time is the one difference an academy should be shown.
    const long long months = name == "Blue to Purple" ? 30 : 20;
    const long long age = name == "Blue to Purple" ? 16 : 18;
    auto r =
        send(s, "PUT", "/api/graduation-path-templates/" + std::to_string(t.at("id").as_int64()),
             w.admin,
             json::object{{"criteria", json::array{criterion("time_since_last_belt", 1, months),
                                                   criterion("min_age", age)}}});
    ASSERT_EQ(r.status, 200) << r.body;
  }
  auto pending = send(s, "GET", w.a.base + "/pending-rule-updates", w.main_owner);
  ASSERT_EQ(pending.status, 200);
  EXPECT_EQ(pending.json.at("data").at("totalPendingUpdates").as_int64(), 2);

  auto diff = send(s, "GET", blue_base + "/pending-update?lang=en", w.main_owner);
  ASSERT_EQ(diff.status, 200) << diff.body;
  const auto& changes = diff.json.at("data").at("diff").at("changes").as_array();
  // The academy's own 150 classes and the unchanged age must not appear as changes.
  ASSERT_EQ(changes.size(), 1u) << diff.body;
  EXPECT_EQ(changes[0].at("label").as_string(), "Months since the last belt");
  EXPECT_EQ(changes[0].at("oldValue").as_string(), "24 months");
  EXPECT_EQ(changes[0].at("newValue").as_string(), "30 months");

  // A professor sees the update but neither applies nor dismisses it.
  EXPECT_EQ(send(s, "POST", blue_base + "/apply-update", w.professor).status, 403);
  EXPECT_EQ(send(s, "POST", purple_base + "/dismiss-update", w.professor).status, 403);

  auto applied = send(s, "POST", blue_base + "/apply-update", w.main_owner);
  ASSERT_EQ(applied.status, 200) << applied.body;
  const auto& path = applied.json.at("data");
  // What merging should give: the rule's new 30 months, the same age, and the owner's own
  // criterion kept after them.
  const json::array expected{criterion("time_since_last_belt", 1, 30), criterion("min_age", 16),
                             criterion("classes_attended", 150)};
  ASSERT_EQ(path.at("criteria").as_array().size(), expected.size()) << applied.body;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(path.at("criteria").as_array()[i].at("type"), expected[i].at("type"));
    EXPECT_EQ(path.at("criteria").as_array()[i].at("threshold"), expected[i].at("threshold"));
  }
  // Checked apart, because the threshold of a time criterion is 1 before and after; the raise
  // shows in minMonths alone.
  EXPECT_EQ(path.at("criteria").as_array()[0].at("minMonths").as_int64(), 30);
  EXPECT_FALSE(path.at("hasPendingRuleUpdate").as_bool());
  EXPECT_EQ(path.at("complianceStatus").as_string(), "compliant");
  // His extra criterion survived, so the path still differs from the template.
  EXPECT_TRUE(path.at("isModified").as_bool());
  // The first call used up the update; a second finds none.
  EXPECT_EQ(send(s, "POST", blue_base + "/apply-update", w.main_owner).status, 404);

  auto dismissed = send(s, "POST", purple_base + "/dismiss-update", w.main_owner);
  ASSERT_EQ(dismissed.status, 200) << dismissed.body;
  auto kept = send(s, "GET", purple_base, w.main_owner);
  EXPECT_FALSE(kept.json.at("data").at("hasPendingRuleUpdate").as_bool());
  // Dismissing clears the mark but leaves his 12 months in place, not the new 20.
  EXPECT_EQ(kept.json.at("data").at("criteria").as_array()[0].at("minMonths").as_int64(), 12);
  EXPECT_EQ(send(s, "GET", purple_base + "/pending-update", w.main_owner).status, 404);
  pending = send(s, "GET", w.a.base + "/pending-rule-updates", w.main_owner);
  EXPECT_EQ(pending.json.at("data").at("totalPendingUpdates").as_int64(), 0);
}

TEST(GraduationPaths, OnlyTheAcademysOwnersKeepPathsAndTheirMembersBelts) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // Used for the creation below, which succeeds, and for the refused writes, so those are refused
  // over who sends them and not over what they send.
  const auto body = path_body(s, "Blue to Purple", json::array{criterion("classes_attended", 10)});
  const std::string paths = w.a.base + "/graduation-paths";
  // Created by the co-owner, so his right to make paths is covered before the table starts.
  const auto made = create_path(s, w.a, w.co_owner, body);
  const std::string one = paths + "/" + std::to_string(made.at("id").as_int64());
  struct Call {
    const char* what;
    const Person* who;
    std::string method, target;
    int status;
  };
  const Call calls[] = {
      {"owner of B lists A's paths", &w.owner_b, "GET", paths, 403},
      {"owner of B creates in A", &w.owner_b, "POST", paths, 403},
      {"owner of B edits A's path", &w.owner_b, "PUT", one, 403},
      {"owner of B deletes A's path", &w.owner_b, "DELETE", one, 403},
      {"professor creates", &w.professor, "POST", paths, 403},
      {"professor edits", &w.professor, "PUT", one, 403},
      {"student lists", &w.student, "GET", paths, 403},
      {"professor lists", &w.professor, "GET", paths, 200},
      {"co-owner reads", &w.co_owner, "GET", one, 200},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    auto r =
        send(s, c.method, c.target, *c.who,
             c.method == "GET" || c.method == "DELETE" ? json::value(nullptr) : json::value(body));
    EXPECT_EQ(r.status, c.status) << r.body;
  }
  auto after = send(s, "GET", paths, w.main_owner);
  // Still the one path: a refused delete that went through would leave none, a refused create two.
  ASSERT_EQ(after.json.at("data").as_array().size(), 1u);

  // Belt histories: the member, and the owners of his own academy; nobody else writes them.
  const auto blue = belt("Blue", days_ago(10));
  struct Write {
    const char* what;
    const Person* who;
    const Person* member;
    int status;
  };
  // An owner succeeds within his own academy and fails across the line, and a professor is refused
  // even for a student of his own academy.
  const Write writes[] = {
      {"owner of B on A's student", &w.owner_b, &w.student, 403},
      {"owner of A on B's student", &w.main_owner, &w.student_b, 403},
      {"professor of A on A's student", &w.professor, &w.student, 403},
      {"fellow student", &w.professor, &w.student, 403},
      {"co-owner of A on A's student", &w.co_owner, &w.student, 201},
      {"owner of B on B's student", &w.owner_b, &w.student_b, 201},
  };
  for (const auto& c : writes) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(send(s, "POST", graduations(*c.member, "jjb"), *c.who, blue).status, c.status);
  }
  auto history = send(s, "GET", graduations(w.student, "jjb"), w.student);
  // Of the writes above on this student, the co-owner's is the one that succeeded.
  ASSERT_EQ(history.json.at("data").as_array().size(), 1u);
  const std::string entry =
      std::to_string(history.json.at("data").as_array()[0].at("id").as_int64());
  EXPECT_EQ(
      send(s, "PUT", graduations(w.student, entry), w.owner_b, belt("Purple", days_ago(1))).status,
      403);
  EXPECT_EQ(send(s, "DELETE", graduations(w.student, entry), w.owner_b).status, 403);
  // His teaching team and fellow members read it; other academies do not.
  EXPECT_EQ(send(s, "GET", graduations(w.student, "jjb"), w.professor).status, 200);
  EXPECT_EQ(send(s, "GET", graduations(w.student, "jjb"), w.student_b).status, 403);
  // Equal to the history read before the refused edit and delete, so neither left a trace.
  EXPECT_EQ(send(s, "GET", graduations(w.student, "jjb"), w.student).json.at("data"),
            history.json.at("data"));
}

TEST(GraduationPaths, BadInputIsRefusedAndChangesNothing) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const std::string paths = w.a.base + "/graduation-paths";
  const auto ok = path_body(s, "Blue to Purple", json::array{criterion("classes_attended", 10)});
  // Copies the valid body and spoils one key, so the refusal can be put down to that key.
  auto with = [&](const char* key, json::value v) {
    json::object b = ok;
    b[key] = std::move(v);
    return b;
  };
  struct Case {
    const char* what;
    json::object body;
    // Looked for as text in the raw answer; criteria.0.threshold means the threshold of the first
    // criterion.
    const char* field;
  };
  // Brown lies above purple, and purple is the target itself, while a source has to lie below the
  // target.
  const Case cases[] = {
      {"empty name", with("name", ""), "name"},
      {"name of 101 characters", with("name", json::value(std::string(101, 'n'))), "name"},
      {"threshold 0", with("criteria", json::array{criterion("classes_attended", 0)}),
       "criteria.0.threshold"},
      {"unknown criterion", with("criteria", json::array{criterion("belts_owned", 2)}),
       "criteria.0.type"},
      {"time without months", with("criteria", json::array{criterion("time_since_last_belt", 1)}),
       "criteria.0.minMonths"},
      {"source above target", with("sourceGradeIds", json::array{grade_id(s, "Brown")}),
       "sourceGradeIds"},
      {"source equals target", with("sourceGradeIds", json::array{grade_id(s, "Purple")}),
       "sourceGradeIds"},
      {"grade of another sport", with("gradeId", 999999), "gradeId"},
      {"unknown sport", with("sportId", 99), "sportId"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = send(s, "POST", paths, w.main_owner, c.body);
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_NE(r.body.find(c.field), std::string::npos) << r.body;
  }
  EXPECT_TRUE(send(s, "GET", paths, w.main_owner).json.at("data").as_array().empty());

  // A negative count goes forward; if the month two ahead has no such day, the fixed far date
  // below stands in.
  auto future = months_ago(-2);
  const struct {
    const char* what;
    json::object body;
  } belts[] = {
      {"unknown belt", belt("Chartreuse", days_ago(1))},
      {"five stripes",
       [] {
         auto b = belt("Blue", days_ago(1));
         b["stripes"] = 5;
         return b;
       }()},
      {"negative stripes",
       [] {
         auto b = belt("Blue", days_ago(1));
         b["stripes"] = -1;
         return b;
       }()},
      {"a date months ahead", belt("Blue", future.value_or("2099-01-01"))},
  };
  for (const auto& c : belts) {
    SCOPED_TRACE(c.what);
    // Sent by the main owner, who may record belts for A's students, so the 400 comes from the
    // body and not from his role.
    EXPECT_EQ(send(s, "POST", graduations(w.student, "jjb"), w.main_owner, c.body).status, 400);
  }
  EXPECT_TRUE(
      send(s, "GET", graduations(w.student, "jjb"), w.student).json.at("data").as_array().empty());
}
