// Running an academy's members against the real service: what a fellow member reads of the
// roster, the life of a managed member (creation, edits, hand-over, deletion), a user's own
// profile and the verified change of his e-mail address with its limits.
#include <gtest/gtest.h>

#include <ctime>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

// Prefix of the academy-scoped routes. It ends without a slash, so callers append "/users" and the
// like with the slash included.
std::string base(const Academy& a) {
  return "/api/academies/" + std::to_string(a.id);
}
std::string user_path(const Person& p) {
  return "/api/users/" + std::to_string(p.id);
}

// Reads the roster as `who` and keeps the ids, so two readings compare equal whatever order the
// rows came in. `query` is glued on after "limit=1000" and must therefore start with "&". A
// refused request fails the test here and then yields an empty set.
std::set<long long> roster_ids(Service& s, const Academy& a, const Person& who,
                               const std::string& query = "") {
  auto r = send(s, "GET", base(a) + "/users?limit=1000" + query, who);
  EXPECT_EQ(r.status, 200) << r.body;
  std::set<long long> ids;
  // An error body may carry no "data", and at() would throw on it; the status check keeps the
  // failure to the one expectation above.
  if (r.status == 200)
    for (const auto& u : r.json.at("data").as_array()) ids.insert(u.at("id").as_int64());
  return ids;
}

// A date `months` months before today, as "YYYY-MM-DD".
std::string months_ago(int months) {
  // UTC is used rather than local time, so the result does not depend on the time zone of the
  // machine running the tests.
  std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  // Counts months since January 1900, which makes the subtraction cross year ends by itself. For
  // March 2024, 124 * 12 + 2 = 1490; less 23 that is 1467, so 1467 / 12 = 122 gives 2022 and 1467
  // % 12 = 3 gives month 04.
  int total = t.tm_year * 12 + t.tm_mon - months;
  char out[48];
  // The day is capped at 28 so that the date exists in every month, February included. The cap
  // moves the date back by three days at most, so months_ago(23) still describes someone younger
  // than two.
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", total / 12 + 1900, total % 12 + 1,
                std::min(t.tm_mday, 28));
  return out;
}

// A complete form that the service accepts as it stands; tests change or remove one field to get a
// faulty one. The roster filter test relies on the 2016 birthday and the White belt, and the life
// cycle test on the last name and the birthday.
json::object child(const std::string& first) {
  return json::object{{"firstName", first}, {"lastName", "Kid"},    {"birthday", "2016-04-03"},
                      {"gender", "female"}, {"beltColor", "White"}, {"role", "Student"}};
}

}  // namespace

// Compares the same roster through several pairs of eyes. The owner's view comes first, because it
// proves that the pending, blocked and managed members exist; their absence from the other views
// is then the effect of the rule and not of missing data.
TEST(Members, FellowMembersSeeOnlyMembersInGoodStandingAndNoContactDetails) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // The managed member is created here because the test needs his id for the list checks and for
  // the single-record checks further down.
  auto made = send(s, "POST", base(w.a) + "/users/owner-managed", w.main_owner, child("Lina"));
  ASSERT_EQ(made.status, 201) << made.body;
  const long long managed = made.json.at("data").at("id").as_int64();

  const auto owners_view = roster_ids(s, w.a, w.main_owner);
  for (long long id : {w.pending.id, w.blocked.id, managed, w.student.id})
    EXPECT_TRUE(owners_view.count(id)) << id;

  // Pointers let the loop run over the world's own persons without copying them.
  for (const Person* viewer : {&w.student, &w.professor}) {
    const auto seen = roster_ids(s, w.a, *viewer);
    EXPECT_TRUE(seen.count(w.student.id));
    EXPECT_TRUE(seen.count(w.main_owner.id));
    for (long long hidden : {w.pending.id, w.blocked.id, managed}) EXPECT_FALSE(seen.count(hidden));
    // Asking for them by status changes nothing.
    EXPECT_TRUE(roster_ids(s, w.a, *viewer, "&status=blocked,owner_managed").empty());
    // The total must be zero as well: an empty page with a total of 1 would still tell a member
    // that someone is blocked.
    auto total = send(s, "GET", base(w.a) + "/users?status=blocked", *viewer);
    EXPECT_EQ(total.json.at("meta").at("total").as_int64(), 0);
  }
  // Contact details, age and health stay with the teaching team.
  auto as_student = send(s, "GET", base(w.a) + "/users?limit=1000", w.student);
  // at() throws when the key is absent, so this also requires the fields to stay in the record as
  // null rather than be dropped.
  for (const auto& u : as_student.json.at("data").as_array())
    for (const char* field : {"email", "phoneNumber", "birthday", "condition"})
      EXPECT_TRUE(u.at(field).is_null()) << field << " " << u;
  auto as_professor = send(s, "GET", base(w.a) + "/users?limit=1000", w.professor);
  // One address is enough to show that the professor's view is not masked. Requiring one in each
  // row would be wrong if a listed member had none.
  bool emails = false;
  for (const auto& u : as_professor.json.at("data").as_array())
    emails = emails || u.at("email").is_string();
  EXPECT_TRUE(emails);

  // One record at a time: the same rule.
  for (long long hidden : {w.pending.id, w.blocked.id, managed})
    EXPECT_EQ(send(s, "GET", "/api/users/" + std::to_string(hidden), w.student).status, 404);
  // The owner gets the record that the student was just refused with 404, so that 404 hides an
  // existing user.
  auto managed_seen = send(s, "GET", "/api/users/" + std::to_string(managed), w.main_owner);
  ASSERT_EQ(managed_seen.status, 200);
  // Null even for the owner: a managed member has no address until the account is handed over.
  EXPECT_TRUE(managed_seen.json.at("data").at("email").is_null());
  // Pending and blocked members do not read the roster at all.
  EXPECT_EQ(send(s, "GET", base(w.a) + "/users", w.pending).status, 404);
  // The answer is 404 and not 403, the same as for something that does not exist.
  EXPECT_EQ(send(s, "GET", base(w.a) + "/users", w.blocked).status, 404);
}

TEST(Members, RosterFiltersRefuseUnknownValues) {
  Service s(kFastLimits);
  auto adm = admin(s);
  auto owner = person(s, "filterowner");
  auto a = academy(s, owner, adm, "Filter Dojo");
  auto kid = child("Nora");
  // "other" replaces the "female" of child(), so that the gender filter below has exactly one
  // match in this academy.
  kid["gender"] = "other";
  ASSERT_EQ(send(s, "POST", base(a) + "/users/owner-managed", owner, kid).status, 201);
  auto others = send(s, "GET", base(a) + "/users?gender=other", owner);
  ASSERT_EQ(others.status, 200);
  EXPECT_EQ(others.json.at("meta").at("total").as_int64(), 1);
  // Both filters must hold together: the birthday 2016-04-03 lies within 2015-2017, and "white"
  // has to match the stored "White" despite the case.
  auto born = send(s, "GET", base(a) + "/users?birthYearRange=2015-2017&grades=white", owner);
  EXPECT_EQ(born.json.at("meta").at("total").as_int64(), 1);
  // Bad values are refused, not ignored. One unknown status spoils a list that also holds a valid
  // one, a range must not run backwards, and 5000 is over the limit although 1000 is accepted
  // elsewhere in these tests.
  for (const std::string q : {"gender=robot", "status=validated,gone", "birthYearRange=2017-2015",
                              "limit=5000", "orderDir=sideways"}) {
    auto r = send(s, "GET", base(a) + "/users?" + q, owner);
    EXPECT_EQ(r.status, 400) << q << " " << r.body;
  }
}

// Follows one managed member through to an ordinary account, and a second one to deletion. The
// order matters: the hand-over is refused in several ways before it succeeds, and after it the
// owner's rights over the member are gone.
TEST(Members, ManagedMemberLifeCycleFromCreationToHandOverAndDeletion) {
  Service s(kFastLimits);
  auto adm = admin(s);
  auto owner = person(s, "managedowner");
  auto a = academy(s, owner, adm, "Managed Dojo");
  auto prof = person(s, "managedprof");
  // The professor joins by code, is validated, then promoted. He has to be a real member of the
  // teaching team, so that the 403 answers below show that teaching alone does not give an owner's
  // rights.
  ASSERT_EQ(send(s, "POST", "/api/academies/join", prof, json::object{{"code", a.code}}).status,
            201);
  ASSERT_EQ(
      send(s, "PUT", base(a) + "/users/" + std::to_string(prof.id) + "/validate", owner).status,
      200);
  ASSERT_EQ(
      send(s, "PUT", base(a) + "/users/" + std::to_string(prof.id) + "/promote-to-professor", owner)
          .status,
      200);
  // Taken after the professor is in, so that any later difference could only come from the refused
  // forms.
  const auto before = roster_ids(s, a, owner);

  // Refused forms create nothing.
  struct Bad {
    const char* what;
    json::object body;
    // The key expected in the "errors" object of the answer.
    const char* field;
  };
  // The form is taken by value, so each row changes its own copy. Assigning through [] replaces a
  // field that is there and adds one that is not, as "email" and "academy_id" need.
  auto with = [](json::object b, const char* k, json::value v) {
    b[k] = std::move(v);
    return b;
  };
  auto without = [](json::object b, const char* k) {
    b.erase(k);
    return b;
  };
  // Each row has a single fault in an otherwise valid form, so the reported field can only come
  // from that fault. The 23 months fall one short of the two-year minimum.
  const std::vector<Bad> bad = {
      {"no first name", without(child("x"), "firstName"), "firstName"},
      {"blank last name", with(child("x"), "lastName", "  "), "lastName"},
      {"younger than two", with(child("x"), "birthday", json::string(months_ago(23))), "birthday"},
      {"a day that does not exist", with(child("x"), "birthday", "2015-02-30"), "birthday"},
      {"born in the future", with(child("x"), "birthday", "2999-01-01"), "birthday"},
      {"an unknown role", with(child("x"), "role", "Owner"), "role"},
      {"an address", with(child("x"), "email", "kid@example.test"), "email"},
      {"another academy", with(child("x"), "academy_id", a.id + 1), "academy_id"},
  };
  for (const auto& c : bad) {
    auto r = send(s, "POST", base(a) + "/users/owner-managed", owner, c.body);
    EXPECT_EQ(r.status, 400) << c.what << " " << r.body;
    EXPECT_TRUE(r.json.at("errors").as_object().contains(c.field)) << c.what << " " << r.body;
  }
  EXPECT_EQ(roster_ids(s, a, owner), before);
  // Only owners create them.
  EXPECT_EQ(send(s, "POST", base(a) + "/users/owner-managed", prof, child("x")).status, 403);

  auto made = send(s, "POST", base(a) + "/users/owner-managed", owner, child("Emma"));
  ASSERT_EQ(made.status, 201) << made.body;
  // A reference into the body held by `made`, which has to stay alive and unchanged while `m` is
  // in use.
  const auto& m = made.json.at("data");
  const long long kid = m.at("id").as_int64();
  const std::string kid_path = base(a) + "/users/" + std::to_string(kid);
  EXPECT_TRUE(m.at("email").is_null());
  EXPECT_EQ(m.at("user_roles").at(0).at("status").as_string(), "owner_managed");
  EXPECT_EQ(m.at("birthday").as_string(), "2016-04-03");

  // The edit is partial: a field left out keeps its value, as "lastName" does, while an explicit
  // null clears it, as "gender" shows.
  auto edited =
      send(s, "PUT", kid_path + "/owner-managed", owner,
           json::object{{"firstName", "Emmy"}, {"weightCategory", "light"}, {"gender", nullptr}});
  ASSERT_EQ(edited.status, 200) << edited.body;
  EXPECT_EQ(edited.json.at("data").at("firstName").as_string(), "Emmy");
  EXPECT_EQ(edited.json.at("data").at("lastName").as_string(), "Kid");
  EXPECT_TRUE(edited.json.at("data").at("gender").is_null());
  // Ordinary members are not the academy's to edit, delete or hand over.
  const std::string prof_path = base(a) + "/users/" + std::to_string(prof.id);
  // The caller is a rightful owner, so the refusal is a 400 about the target's state, not a 403
  // about the caller.
  EXPECT_EQ(
      send(s, "PUT", prof_path + "/owner-managed", owner, json::object{{"firstName", "X"}}).status,
      400);
  EXPECT_EQ(send(s, "DELETE", prof_path + "/owner-managed", owner).status, 400);
  // The address is a fresh one, which leaves the target's not being managed as the reason for the
  // refusal.
  auto not_managed = send(s, "POST", prof_path + "/transfer-managed-account", owner,
                          json::object{{"email", unique_email("nm")}});
  EXPECT_EQ(not_managed.status, 400);
  EXPECT_EQ(not_managed.code(), "not_managed_user");

  // Hand-over: a taken address is refused, a free one gets the link, a second mail must wait.
  auto taken = send(s, "POST", kid_path + "/transfer-managed-account", owner,
                    json::object{{"email", prof.email}});
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(send(s, "POST", kid_path + "/transfer-managed-account", prof,
                 json::object{{"email", unique_email("p")}})
                .status,
            403);
  const std::string holder = unique_email("holder");
  auto sent = send(s, "POST", kid_path + "/transfer-managed-account", owner,
                   json::object{{"email", holder}});
  ASSERT_EQ(sent.status, 200) << sent.body;
  auto again = send(s, "POST", kid_path + "/transfer-managed-account", owner,
                    json::object{{"email", holder}});
  EXPECT_EQ(again.status, 429);
  // Until the holder acts, nothing changed.
  EXPECT_EQ(s.login(holder, kPassword).status, 401);
  // The link exists only in the mail to the new holder. The assertion after it stops the test
  // before an empty link is taken apart for its id and token.
  const std::string link = s.link(holder, "/transfer-managed-account?");
  ASSERT_FALSE(link.empty());
  // Sent without an access token, since the holder cannot sign in yet; the id and token from the
  // link stand for him, and the password he will use is set in the same step.
  auto done = s.post("/api/auth/transfer-managed-account/complete?id=" + query_param(link, "id"),
                     json::object{{"token", query_param(link, "token")}, {"password", kPassword}});
  ASSERT_EQ(done.status, 200) << done.body;
  auto signed_in = s.login(holder, kPassword);
  ASSERT_EQ(signed_in.status, 200) << signed_in.body;
  auto me = s.get("/api/users/me", signed_in.str("access_token"));
  // The same id as before: the managed record becomes the holder's account, so what refers to that
  // id stays attached to him.
  EXPECT_EQ(me.json.at("data").at("id").as_int64(), kid);
  EXPECT_EQ(me.json.at("data").at("email").as_string(), holder);
  EXPECT_EQ(me.json.at("data").at("user_roles").at(0).at("status").as_string(), "validated");
  // He is an ordinary member now: no longer the academy's to delete.
  EXPECT_EQ(send(s, "DELETE", kid_path + "/owner-managed", owner).status, 400);

  // Deleting a managed member takes his account and memberships with him.
  auto second = send(s, "POST", base(a) + "/users/owner-managed", owner, child("Leo"));
  ASSERT_EQ(second.status, 201);
  const long long leo = second.json.at("data").at("id").as_int64();
  const std::string leo_path = base(a) + "/users/" + std::to_string(leo);
  // Tried while Leo still exists, so the professor is refused for his role and not because there
  // is nothing to delete.
  EXPECT_EQ(send(s, "DELETE", leo_path + "/owner-managed", prof).status, 403);
  ASSERT_EQ(send(s, "DELETE", leo_path + "/owner-managed", owner).status, 200);
  EXPECT_FALSE(roster_ids(s, a, owner).count(leo));
  // The administrator gets 404 too, which tells a real deletion from a member merely hidden from
  // the roster. Deleting again below gives 404, unlike the 400 for an existing ordinary member.
  EXPECT_EQ(send(s, "GET", "/api/users/" + std::to_string(leo), adm).status, 404);
  EXPECT_EQ(send(s, "DELETE", leo_path + "/owner-managed", owner).status, 404);
}

TEST(Members, ProfileEditsAreValidatedAndLimitedToTheUserAndAdministrators) {
  Service s(kFastLimits);
  auto adm = admin(s);
  auto me = person(s, "editor");
  auto other = person(s, "other");
  auto fine = send(s, "PATCH", user_path(me), me,
                   json::object{{"firstName", "Maya"},
                                {"lastName", "Stone"},
                                {"phoneNumber", "+33 6 12 34 56 78"},
                                {"birthday", "1990-05-17"},
                                {"country", "France"},
                                {"gender", "female"},
                                {"weightCategory", "medium"}});
  ASSERT_EQ(fine.status, 200) << fine.body;
  EXPECT_EQ(fine.json.at("data").at("firstName").as_string(), "Maya");
  EXPECT_EQ(fine.json.at("data").at("birthday").as_string(), "1990-05-17");

  // The address is refused here even when well formed, because it changes through the mailed code
  // instead. As above, each body has one fault, matched with the field that must be named.
  const std::vector<std::pair<json::object, const char*>> bad = {
      {json::object{{"firstName", " "}}, "firstName"},
      {json::object{{"lastName", ""}}, "lastName"},
      {json::object{{"birthday", months_ago(23)}}, "birthday"},
      {json::object{{"birthday", "1990-13-01"}}, "birthday"},
      {json::object{{"gender", "robot"}}, "gender"},
      {json::object{{"phoneNumber", "call me"}}, "phoneNumber"},
      {json::object{{"email", "x@example.test"}}, "email"},
  };
  for (const auto& [body, field] : bad) {
    auto r = send(s, "PATCH", user_path(me), me, body);
    EXPECT_EQ(r.status, 400) << field << " " << r.body;
    EXPECT_TRUE(r.json.at("errors").as_object().contains(field)) << r.body;
  }
  // Both fields read here were among the refused edits, so they would show it if a rejected value
  // had been stored.
  auto unchanged = send(s, "GET", "/api/users/me", me);
  EXPECT_EQ(unchanged.json.at("data").at("firstName").as_string(), "Maya");
  EXPECT_EQ(unchanged.json.at("data").at("phoneNumber").as_string(), "+33 6 12 34 56 78");

  EXPECT_EQ(send(s, "PATCH", user_path(other), me, json::object{{"firstName", "Hacked"}}).status,
            403);
  auto by_admin = send(s, "PATCH", user_path(other), adm, json::object{{"firstName", "Fixed"}});
  EXPECT_EQ(by_admin.status, 200);
  EXPECT_EQ(by_admin.json.at("data").at("firstName").as_string(), "Fixed");
}

// Goes from requests refused outright, to one that mails a code, to the use of that code. The
// refused requests must not count towards the pause between requests, since the first valid one
// follows at once and has to succeed.
TEST(Members, EmailChangeTakesTheMailedCodeWithinItsLimits) {
  Service s(kFastLimits);
  auto me = person(s, "mover");
  auto other = person(s, "neighbour");
  const std::string request = user_path(me) + "/email/update-request";
  const std::string confirm = user_path(me) + "/email/confirm-update";
  // The user's own address in capitals must be recognised as unchanged, so the comparison has to
  // ignore case.
  auto upper = me.email;
  // toupper is undefined for negative values, which a plain char can hold; hence the cast to
  // unsigned char first.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<std::tuple<json::value, int, const char*>> refused = {
      {"", 400, "email_required"},
      {"not-an-address", 400, "invalid_email_format"},
      {json::value(upper), 400, "email_unchanged"},
      {json::value(other.email), 409, "email_already_in_use"},
  };
  for (const auto& [address, status, code] : refused) {
    auto r = send(s, "POST", request, me, json::object{{"new_email", address}});
    EXPECT_EQ(r.status, status) << r.body;
    EXPECT_EQ(r.code(), code);
  }
  EXPECT_EQ(send(s, "POST", user_path(other) + "/email/update-request", me,
                 json::object{{"new_email", unique_email("x")}})
                .status,
            403);

  const std::string target = unique_email("moved");
  auto asked = send(s, "POST", request, me, json::object{{"new_email", target}});
  ASSERT_EQ(asked.status, 200) << asked.body;
  EXPECT_TRUE(asked.json.at("data").as_object().contains("expires_at"));
  EXPECT_FALSE(asked.json.at("data").as_object().contains("code"));  // only in the mail
  const std::string code = s.code(target);
  // Checked before the guesses, because the wrong code chosen below is six digits long and should
  // differ from the right one in value, not in form.
  ASSERT_EQ(code.size(), 6u);
  // The next request must wait.
  auto soon = send(s, "POST", request, me, json::object{{"new_email", target}});
  EXPECT_EQ(soon.status, 429);
  EXPECT_EQ(soon.code(), "rate_limited");

  // Five wrong guesses spend the code, even the right one afterwards.
  const std::string wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < 5; ++i) {
    auto r = send(s, "POST", confirm, me, json::object{{"code", wrong}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.code(), "invalid_code");
  }
  // The fifth wrong guess still gets 400; it is the sixth attempt, with the right code, that meets
  // 429. Checking the right code proves that the limit is tested before the code is compared.
  auto spent = send(s, "POST", confirm, me, json::object{{"code", code}});
  EXPECT_EQ(spent.status, 429);
  EXPECT_EQ(spent.code(), "too_many_attempts");
  EXPECT_EQ(send(s, "GET", "/api/users/me", me).json.at("data").at("email").as_string(), me.email);
}

// The raised email_change rate lets requests follow one another directly, so the 429 met here can
// only be the daily limit. With --expose-codes the answer carries the code too, which the test
// compares with the mailed one.
TEST(Members, EmailChangeSucceedsAndKeepsADailyLimit) {
  // The pause between requests lifted, the daily allowance kept.
  Service s({"--rate-limit", "email_change=100/60,login=1000/60,signup=1000/60,email=1000/60",
             "--expose-codes"});
  auto me = person(s, "daily");
  const std::string request = user_path(me) + "/email/update-request";
  std::string last_code, target;
  // `target` and `last_code` are overwritten each round and end up holding the third request's
  // pair, the one confirmed below.
  for (int i = 0; i < 3; ++i) {
    target = unique_email("day" + std::to_string(i));
    auto r = send(s, "POST", request, me, json::object{{"new_email", target}});
    ASSERT_EQ(r.status, 200) << r.body;
    // Copied into a string of its own, because the view returned by as_string() points into `r`,
    // which ends with this round.
    last_code = std::string(r.json.at("data").at("code").as_string());
    EXPECT_EQ(last_code, s.code(target));
  }
  // The error code tells this refusal from the "rate_limited" of requests sent too soon; both have
  // status 429.
  auto fourth = send(s, "POST", request, me, json::object{{"new_email", unique_email("day4")}});
  EXPECT_EQ(fourth.status, 429);
  EXPECT_EQ(fourth.code(), "daily_limit_exceeded");

  // The third request is still open after the fourth was refused, so its code works and brings its
  // own address with it.
  auto ok = send(s, "POST", user_path(me) + "/email/confirm-update", me,
                 json::object{{"code", last_code}});
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.json.at("data").at("email").as_string(), target);
  EXPECT_EQ(s.login(target, kPassword).status, 200);
  // A used code leaves no open request behind, hence 404 rather than the 400 for a wrong code.
  auto reused = send(s, "POST", user_path(me) + "/email/confirm-update", me,
                     json::object{{"code", last_code}});
  EXPECT_EQ(reused.status, 404);
}

TEST(Members, InactiveMembersAndTheOwnerSummary) {
  Service s(kFastLimits);
  const World w = World::build(s);
  auto summary = send(s, "GET", base(w.a) + "/dashboard/summary", w.main_owner);
  ASSERT_EQ(summary.status, 200) << summary.body;
  const auto& users = summary.json.at("data").at("users");
  EXPECT_EQ(users.at("pendingCount").as_int64(), 1);
  EXPECT_EQ(users.at("inactiveCount").as_int64(), 0);  // everyone joined today
  // A lower bound, so that the check holds when the shared world gains members.
  EXPECT_GE(users.at("newThisMonth").as_int64(), 4);

  // Read as a professor, which shows that the list is open to the teaching team and not just to
  // owners.
  auto inactive =
      send(s, "GET", base(w.a) + "/users/inactive?days=7&page=1&per_page=2", w.professor);
  ASSERT_EQ(inactive.status, 200) << inactive.body;
  EXPECT_EQ(inactive.json.at("pagination").at("total").as_int64(), 0);
  // Values just outside the range or not numbers at all are refused rather than clamped: zero
  // days, a page size of 101, a negative page.
  for (const std::string q : {"days=0", "days=abc", "per_page=101", "page=-1"})
    EXPECT_EQ(send(s, "GET", base(w.a) + "/users/inactive?" + q, w.main_owner).status, 400) << q;
  EXPECT_EQ(send(s, "GET", base(w.a) + "/dashboard/summary", w.student).status, 403);
}

TEST(Members, OnlyAPlatformAdministratorSignsSomeoneUpIntoAnAcademyWithARole) {
  Service s(kFastLimits);
  const World w = World::build(s);
  // Builds a sign-up form with a fresh address at each call, so no refusal can come from an
  // address already taken. The fields of `extra` are laid over it last and would win over the
  // defaults. Sign-up spells the key "lastname", unlike the "lastName" of profiles.
  auto body = [](const std::string& tag, json::object extra) {
    json::object b{{"email", unique_email(tag)},
                   {"password", kPassword},
                   {"firstName", "Made"},
                   {"lastname", "ByAdmin"}};
    for (const auto& kv : extra) b[kv.key()] = kv.value();
    return b;
  };
  const json::object placed{{"role", "professor"}, {"academyId", w.a.id}};

  // Without a token, or with a token that is not an administrator's, the fields stay refused and
  // nothing is created.
  for (const Person* caller : {&w.anonymous, &w.main_owner, &w.student}) {
    // Kept in a variable because the address is needed again: a 401 at login with the very
    // password that was sent shows that no account was made.
    auto b = body("refused", placed);
    auto r = send(s, "POST", "/api/auth/signup", *caller, b);
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_EQ(s.login(std::string(b.at("email").as_string()), kPassword).status, 401);
  }
  // A plain sign-up still works with or without a token.
  EXPECT_EQ(send(s, "POST", "/api/auth/signup", w.anonymous, body("plain", {})).status, 201);

  auto made = send(s, "POST", "/api/auth/signup", w.admin, body("placed", placed));
  ASSERT_EQ(made.status, 201) << made.body;
  const auto& roles = made.json.at("data").at("user_roles").as_array();
  // Asserted before at(0) is read, and exact: the sign-up must give this one membership and no
  // other.
  ASSERT_EQ(roles.size(), 1u);
  EXPECT_EQ(roles.at(0).at("academy_id").as_int64(), w.a.id);
  EXPECT_EQ(roles.at(0).at("role").as_string(), "professor");
  // Validated at once, without the joining and validation that a member coming in by code goes
  // through.
  EXPECT_EQ(roles.at(0).at("status").as_string(), "validated");

  // The administrator's own mistakes are refused with nothing created.
  struct Case {
    const char* what;
    json::object extra;
    int status;
  };
  // The caller is entitled here, so the status depends on the form: 400 when the role lacks an
  // academy or is not one that may be given, 404 when the form is sound but the academy does not
  // exist.
  const Case cases[] = {
      {"role without academy", {{"role", "professor"}}, 400},
      {"role beyond the two", {{"role", "owner"}, {"academyId", w.a.id}}, 400},
      {"unknown academy", {{"role", "student"}, {"academyId", 999999}}, 404},
  };
  for (const auto& c : cases) {
    auto b = body("adminbad", c.extra);
    auto r = send(s, "POST", "/api/auth/signup", w.admin, b);
    EXPECT_EQ(r.status, c.status) << c.what << " " << r.body;
    EXPECT_EQ(s.login(std::string(b.at("email").as_string()), kPassword).status, 401) << c.what;
  }
}
