// Academies and membership against the real service: creation requests and their approval,
// joining by code, the membership transitions (who may do what, from which state), what one
// academy's members can see of another academy, places and invitations.
#include <gtest/gtest.h>

#include <set>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

std::string base(const Academy& a) {
  return "/api/academies/" + std::to_string(a.id);
}
// Without op this is the member's own path, such as /api/academies/7/users/12, which a DELETE uses
// to exclude him. With op "validate" it becomes /api/academies/7/users/12/validate.
std::string member_path(const Academy& a, const Person& p, const std::string& op = "") {
  return base(a) + "/users/" + std::to_string(p.id) + (op.empty() ? "" : "/" + op);
}

Res join(Service& s, const Person& p, const std::string& code) {
  return send(s, "POST", "/api/academies/join", p, json::object{{"code", code}});
}

// The member's entry in the academy's list, as its main owner sees it.
json::object entry(Service& s, const Academy& a, const Person& main, const Person& p) {
  // 1000 is the largest limit this file sees accepted (1001 is refused further down), so a test
  // academy fits on one page. When the person is not in the list the result is an empty object,
  // which the transition table reads as "gone".
  auto r = send(s, "GET", base(a) + "/users?limit=1000", main);
  EXPECT_EQ(r.status, 200) << r.body;
  for (const auto& u : r.json.at("data").as_array())
    if (u.at("id").as_int64() == p.id) return u.at("user_roles").at(0).as_object();
  return {};
}

}  // namespace

// ---- creation requests and approval ----

TEST(Academies, DraftCreationChecksEveryFieldAndStoresNothingWhenRefused) {
  Service s(kFastLimits);
  auto owner = person(s, "draftowner");
  struct Case {
    const char* what;
    json::object body;
    // The keys that must show up in the answer's errors. Further keys in the answer do not fail
    // the case.
    std::vector<std::string> fields;
  };
  // with and without take the body by value, so each case spoils its own copy and leaves the good
  // body alone.
  auto with = [](json::object b, const char* key, json::value v) {
    b[key] = std::move(v);
    return b;
  };
  auto without = [](json::object b, const char* key) {
    b.erase(key);
    return b;
  };
  // Each case breaks one thing in a body that is otherwise good, so an expected key can only come
  // from that change. Errors inside a list are keyed by path and index: addresses.0.name is the
  // name of the first address.
  const std::vector<Case> cases = {
      {"no name", without(draft_body("x"), "name"), {"name"}},
      {"blank name", with(draft_body("x"), "name", "   "), {"name"}},
      {"no size", without(draft_body("x"), "size"), {"size"}},
      {"unknown size", with(draft_body("x"), "size", "huge"), {"size"}},
      {"no link", without(draft_body("x"), "website"), {"website"}},
      {"link not http", with(draft_body("x"), "website", "ftp://dojo.example"), {"website"}},
      {"instagram not a link", with(draft_body("x"), "instagram_url", "@dojo"), {"instagram_url"}},
      {"facebook with spaces",
       with(draft_body("x"), "facebook_url", "https://face book.com/x"),
       {"facebook_url"}},
      {"bad e-mail", with(draft_body("x"), "email", "not-an-email"), {"email"}},
      {"no addresses", without(draft_body("x"), "addresses"), {"addresses"}},
      {"empty addresses", with(draft_body("x"), "addresses", json::array{}), {"addresses"}},
      {"address without place",
       with(draft_body("x"), "addresses", json::array{json::object{{"name", "Main"}}}),
       {"addresses.0.place_id"}},
      {"address without name",
       with(draft_body("x"), "addresses", json::array{json::object{{"place_id", "p1"}}}),
       {"addresses.0.name"}},
      {"two primaries",
       with(draft_body("x"), "addresses", json::array{place("A", true), place("B", true)}),
       {"addresses"}},
      {"unknown sport", with(draft_body("x"), "sportIds", json::array{1, 999999}), {"sportIds"}},
      {"latitude out of range",
       with(draft_body("x"), "addresses", json::array{with(place("A", true), "latitude", 123.0)}),
       {"addresses.0.latitude"}},
  };
  // Only the first of the 21 places is primary, so the number of places is what gets refused and
  // not a doubled primary mark.
  json::array too_many;
  for (int i = 0; i < 21; ++i) too_many.push_back(place("P" + std::to_string(i), i == 0));
  auto all_cases = cases;
  all_cases.push_back(
      {"21 addresses", with(draft_body("x"), "addresses", too_many), {"addresses"}});
  // The answer must list all the errors together and not stop at the first. Name and website are
  // missing here, size and email are malformed and addresses is present but empty, which makes
  // five keys.
  all_cases.push_back({"everything wrong at once",
                       json::object{{"size", "x"}, {"email", "x"}, {"addresses", json::array{}}},
                       {"name", "size", "email", "website", "addresses"}});
  for (const auto& c : all_cases) {
    auto r = send(s, "POST", "/api/academies/draft", owner, c.body);
    // Set before the assert, so a failure tells which case it was. The body is cut to 400
    // characters to keep the message readable.
    SCOPED_TRACE(std::string(c.what) + " -> " + r.body.substr(0, 400));
    ASSERT_EQ(r.status, 400);
    const auto& errors = r.json.at("errors").as_object();
    for (const auto& f : c.fields) EXPECT_TRUE(errors.contains(f)) << f;
  }
  // Nothing was stored: no academy, no membership.
  auto mine = send(s, "GET", "/api/academies", owner);
  // Seen from both sides: the owner's academy list and his own user record have to be empty after
  // all the refusals.
  ASSERT_EQ(mine.status, 200);
  EXPECT_TRUE(mine.json.at("data").as_array().empty());
  auto me = send(s, "GET", "/api/users/me", owner);
  EXPECT_TRUE(me.json.at("data").at("user_roles").as_array().empty());
  EXPECT_TRUE(me.json.at("data").at("academy").is_null());
}

TEST(Academies, DraftMakesItsCreatorMainOwnerAndWaitsForAnAdministrator) {
  Service s(kFastLimits);
  auto owner = person(s, "creator");
  auto other = person(s, "other");
  auto adm = admin(s);

  // No place marked primary: the first one listed becomes the primary place.
  auto body = draft_body("École Dojo Été");
  // The accents matter later: on approval this name has to give the slug "ecole-dojo-ete".
  body["addresses"] = json::array{place("First", false), place("Second", false)};
  auto d = send(s, "POST", "/api/academies/draft", owner, body);
  ASSERT_EQ(d.status, 201) << d.body;
  const auto& a = d.json.at("data");
  const long long id = a.at("id").as_int64();
  EXPECT_TRUE(a.at("is_draft").as_bool());
  EXPECT_EQ(a.at("owner_id").as_int64(), owner.id);
  // A draft has no slug. It appears with the approval further down.
  EXPECT_TRUE(a.at("slug").is_null());
  ASSERT_EQ(a.at("addresses").as_array().size(), 2u);
  EXPECT_TRUE(a.at("addresses").at(0).at("is_primary").as_bool());
  EXPECT_EQ(a.at("addresses").at(0).at("name").as_string(), "First");
  EXPECT_FALSE(a.at("addresses").at(1).at("is_primary").as_bool());
  EXPECT_EQ(a.at("sports").at(0).at("slug").as_string(), "jjb");
  // The creator already sees the code while the academy is a draft. The test keeps it to try it
  // both before and after the approval.
  const std::string code(a.at("join_code").as_string());
  EXPECT_GE(code.size(), 6u);
  EXPECT_LE(code.size(), 8u);
  // The alphabet leaves out I, L, O, 0 and 1, which are easily mistaken for one another when a
  // code is read aloud or copied by hand.
  for (char c : code)
    EXPECT_TRUE(std::string("ABCDEFGHJKMNPQRSTUVWXYZ23456789").find(c) != std::string::npos)
        << code;

  // Filing the request already creates the membership: the creator is a validated owner and the
  // draft is his current academy, before any administrator has acted.
  auto me = send(s, "GET", "/api/users/me", owner).json.at("data");
  ASSERT_EQ(me.at("user_roles").as_array().size(), 1u);
  EXPECT_EQ(me.at("user_roles").at(0).at("role").as_string(), "owner");
  EXPECT_EQ(me.at("user_roles").at(0).at("status").as_string(), "validated");
  EXPECT_EQ(me.at("academy_id").as_int64(), id);
  EXPECT_TRUE(me.at("academy").at("is_draft").as_bool());

  // A repeated submit does not file a second request.
  EXPECT_EQ(send(s, "POST", "/api/academies/draft", owner, draft_body("Again")).code(),
            "draft_pending");
  // A draft's code cannot be used yet.
  EXPECT_EQ(join(s, other, code).code(), "invalid_code");

  // The creator has no more right to approve his own draft than a stranger: both get 403. The
  // administrator passes that check, so an unknown id gives him 404.
  const std::string validate = "/api/academies/draft/" + std::to_string(id) + "/validate";
  EXPECT_EQ(send(s, "POST", validate, owner).status, 403);
  EXPECT_EQ(send(s, "POST", validate, other).status, 403);
  EXPECT_EQ(send(s, "POST", "/api/academies/draft/999999/validate", adm).status, 404);
  // Counted beforehand because the owner may already have received other mail. The approval has to
  // add exactly one message.
  const int mails = s.outbox_count(owner.email);
  auto v = send(s, "POST", validate, adm);
  ASSERT_EQ(v.status, 200) << v.body;
  EXPECT_FALSE(v.json.at("data").at("is_draft").as_bool());
  EXPECT_EQ(v.json.at("data").at("slug").as_string(), "ecole-dojo-ete");
  EXPECT_EQ(s.outbox_count(owner.email), mails + 1);
  // Approval works once. A second call finds no draft and is refused instead of sending the mail
  // again.
  EXPECT_EQ(send(s, "POST", validate, adm).code(), "not_draft");
  // The very code that was refused above now works, so approval opens the academy without issuing
  // a new code.
  EXPECT_EQ(join(s, other, code).status, 201);
}

// ---- joining by code ----

TEST(Academies, JoinByCode) {
  Service s(kFastLimits);
  auto owner = person(s, "jowner");
  auto adm = admin(s);
  auto a = academy(s, owner, adm, "Join Dojo");
  auto p = person(s, "joiner");

  // A code that is too short is a malformed request, 400. One of proper length that matches no
  // academy is 404, as ZZZZZZZZ shows.
  EXPECT_EQ(join(s, p, "ab").status, 400);
  EXPECT_EQ(join(s, p, "  abc ").status, 400);  // three characters once trimmed
  auto wrong = join(s, p, "ZZZZZZZZ");
  EXPECT_EQ(wrong.status, 404);
  EXPECT_EQ(wrong.code(), "invalid_code");

  // Trimmed and matched without regard to case; the member waits for an owner's approval.
  std::string lower = a.code;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto r = join(s, p, "  " + lower + " ");
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.json.at("data").at("membership").at("status").as_string(), "pending_for_approval");
  EXPECT_EQ(r.json.at("data").at("membership").at("role").as_string(), "student");
  // A pending member sees which academy he waits for, not its code.
  EXPECT_TRUE(r.json.at("data").at("academy").at("join_code").is_null());
  // A membership that still waits for approval counts as a membership, so the same person cannot
  // file a second one.
  auto again = join(s, p, a.code);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.code(), "already_member");
  auto me = send(s, "GET", "/api/users/me", p).json.at("data");
  // The user record counts memberships of any status when it picks the newest academy, so a
  // pending one is enough to set academy_id.
  EXPECT_EQ(me.at("academy_id").as_int64(), a.id);
  EXPECT_EQ(me.at("user_roles").at(0).at("status").as_string(), "pending_for_approval");

  // The code of a deleted academy leads nowhere.
  auto b = academy(s, owner, adm, "Gone Dojo");
  // Even the main owner may not delete his academy. The administrator can, and from then on its
  // record answers 404 to him too.
  ASSERT_EQ(send(s, "DELETE", base(b), owner).status, 403);
  ASSERT_EQ(send(s, "DELETE", base(b), adm).status, 200);
  // The joiner belongs only to the first academy, so the refusal comes from the dead code and not
  // from an existing membership.
  EXPECT_EQ(join(s, p, b.code).code(), "invalid_code");
  EXPECT_EQ(send(s, "GET", base(b), adm).status, 404);
}

TEST(Academies, InvitationLetsTheInviteeInWithTheInvitedRole) {
  Service s(kFastLimits);
  auto owner = person(s, "iowner");
  auto adm = admin(s);
  auto a = academy(s, owner, adm, "Invite Dojo");
  auto prof = person(s, "invited");
  auto student = person(s, "plainstudent");
  // This student is not validated in this test, so the 403 answers below are those given to a
  // pending member.
  ASSERT_EQ(join(s, student, a.code).status, 201);

  std::string upper = prof.email;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The address is sent in capitals with a blank on each side, and the answer must hold it trimmed
  // and in lower case. Otherwise the invitation would not match the account that joins later. The
  // role is accepted with a capital letter.
  auto inv = send(s, "POST", base(a) + "/invitations", owner,
                  json::object{{"email", " " + upper + " "}, {"role", "Professor"}});
  ASSERT_EQ(inv.status, 201) << inv.body;
  EXPECT_EQ(inv.json.at("data").at("email").as_string(), prof.email);
  // The mailed link carries the academy's ordinary code. The professor role he gets below
  // therefore comes from matching his account to the invitation, not from a special code.
  std::string link = s.link(prof.email, "/join-academy?code=");
  EXPECT_EQ(query_param(link, "code"), a.code);
  // One open invitation per address: asking again with another role is refused and does not change
  // the first.
  EXPECT_EQ(send(s, "POST", base(a) + "/invitations", owner,
                 json::object{{"email", prof.email}, {"role", "Student"}})
                .code(),
            "already_invited");
  // Owner is not a role one can be invited to. The request is malformed, so it gets 400 although
  // the address already has an open invitation.
  EXPECT_EQ(send(s, "POST", base(a) + "/invitations", owner,
                 json::object{{"email", prof.email}, {"role", "Owner"}})
                .status,
            400);
  // Students neither invite nor read invitations.
  EXPECT_EQ(send(s, "POST", base(a) + "/invitations", student,
                 json::object{{"email", "x@example.com"}, {"role", "Student"}})
                .status,
            403);
  EXPECT_EQ(send(s, "GET", base(a) + "/invitations", student).status, 403);

  // An ordinary joiner starts as a pending student. The invitation replaces both values, so no
  // owner has to approve him.
  auto r = join(s, prof, a.code);
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.json.at("data").at("membership").at("role").as_string(), "professor");
  EXPECT_EQ(r.json.at("data").at("membership").at("status").as_string(), "validated");
  // Joining marks the invitation as accepted, which the status filter shows. A status the filter
  // does not know is refused with 400 instead of giving an empty list.
  auto list = send(s, "GET", base(a) + "/invitations?status=accepted", owner);
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.json.at("data").as_array().size(), 1u);
  EXPECT_EQ(send(s, "GET", base(a) + "/invitations?status=bogus", owner).status, 400);
}

// ---- membership transitions ----

namespace {

// The part an account plays in each academy of the table below. The last two are not members of
// it.
enum class Who { main, coowner, professor, student, pending, blocked, outsider, admin };

// One row of the table: who calls what on whom, and what must come of it. Rows that expect a
// refusal leave out the last two texts, which then stay empty and are not read.
struct Transition {
  Who actor;
  std::string method, op;  // op: path tail, or "owners", "owners/remove", "owners/switch-main"
  Who target;
  int status;
  std::string role_after, status_after;  // checked when the answer is 200 (empty: gone)
};

// These texts name the case in failure messages, and also serve as the names the accounts are
// created under. The switch has no default, so a compiler can warn when a new enumerator is
// forgotten. The final return covers values outside the enum.
const char* name(Who w) {
  switch (w) {
    case Who::main:
      return "main owner";
    case Who::coowner:
      return "co-owner";
    case Who::professor:
      return "professor";
    case Who::student:
      return "student";
    case Who::pending:
      return "pending";
    case Who::blocked:
      return "blocked";
    case Who::outsider:
      return "outsider";
    case Who::admin:
      return "administrator";
  }
  return "?";
}

}  // namespace

TEST(Academies, MembershipTransitionTable) {
  Service s(kFastLimits);
  // The accounts are made once and reused. Only the academy is new for each row, so a person
  // gathers many memberships, but each row looks at its own academy alone.
  std::map<Who, Person> people;
  people[Who::main] = person(s, "main");
  // name returns a plain pointer, so the comparison goes through std::string to compare the text
  // and not the address.
  for (Who w :
       {Who::coowner, Who::professor, Who::student, Who::pending, Who::blocked, Who::outsider})
    people[w] = person(s, name(w) == std::string("co-owner") ? "coowner" : name(w));
  people[Who::admin] = admin(s);
  // A std::map keeps references to its elements valid when others are added, so this one can be
  // used throughout the test.
  const Person& main = people[Who::main];

  // How to read the statuses: 404 is for an outsider, who must not learn about the members. 403 is
  // for someone without the right, and also shields the main owner, whom not even an administrator
  // may block. 409 means that the actor may do such things but the target is in the wrong state,
  // such as promoting a pending member.
  const std::vector<Transition> table = {
      // promote
      {Who::main, "PUT", "promote-to-professor", Who::student, 200, "professor", "validated"},
      {Who::coowner, "PUT", "promote-to-professor", Who::student, 200, "professor", "validated"},
      {Who::admin, "PUT", "promote-to-professor", Who::student, 200, "professor", "validated"},
      {Who::professor, "PUT", "promote-to-professor", Who::student, 403},
      {Who::student, "PUT", "promote-to-professor", Who::pending, 403},
      {Who::outsider, "PUT", "promote-to-professor", Who::student, 404},
      {Who::main, "PUT", "promote-to-professor", Who::pending, 409},
      {Who::main, "PUT", "promote-to-professor", Who::professor, 409},
      {Who::main, "PUT", "promote-to-professor", Who::coowner, 409},
      {Who::coowner, "PUT", "promote-to-professor", Who::main, 403},
      // demote
      {Who::main, "PUT", "demote-to-student", Who::professor, 200, "student", "validated"},
      {Who::coowner, "PUT", "demote-to-student", Who::professor, 200, "student", "validated"},
      {Who::main, "PUT", "demote-to-student", Who::student, 409},
      {Who::main, "PUT", "demote-to-student", Who::coowner, 409},
      {Who::coowner, "PUT", "demote-to-student", Who::main, 403},
      {Who::professor, "PUT", "demote-to-student", Who::professor, 403},
      // validate
      {Who::main, "PUT", "validate", Who::pending, 200, "student", "validated"},
      {Who::coowner, "PUT", "validate", Who::blocked, 200, "student", "validated"},
      {Who::admin, "PUT", "validate", Who::pending, 200, "student", "validated"},
      {Who::main, "PUT", "validate", Who::student, 409},
      {Who::professor, "PUT", "validate", Who::pending, 403},
      {Who::student, "PUT", "validate", Who::pending, 403},
      {Who::pending, "PUT", "validate", Who::pending, 403},
      // block
      {Who::main, "PUT", "block", Who::student, 200, "student", "blocked"},
      {Who::coowner, "PUT", "block", Who::pending, 200, "student", "blocked"},
      {Who::main, "PUT", "block", Who::coowner, 200, "owner", "blocked"},
      {Who::coowner, "PUT", "block", Who::coowner, 409},  // himself
      {Who::main, "PUT", "block", Who::blocked, 409},
      {Who::coowner, "PUT", "block", Who::main, 403},
      {Who::admin, "PUT", "block", Who::main, 403},
      {Who::professor, "PUT", "block", Who::student, 403},
      // exclude
      {Who::main, "DELETE", "", Who::student, 200},
      {Who::coowner, "DELETE", "", Who::blocked, 200},
      {Who::admin, "DELETE", "", Who::pending, 200},
      {Who::main, "DELETE", "", Who::coowner, 403},
      {Who::admin, "DELETE", "", Who::main, 403},
      {Who::student, "DELETE", "", Who::pending, 403},
      {Who::outsider, "DELETE", "", Who::student, 404},
      // owners: the main owner alone changes them
      {Who::main, "POST", "owners", Who::professor, 200, "owner", "validated"},
      {Who::main, "POST", "owners", Who::student, 200, "owner", "validated"},
      {Who::main, "POST", "owners", Who::pending, 409},
      {Who::coowner, "POST", "owners", Who::student, 403},
      {Who::admin, "POST", "owners", Who::student, 403},
      {Who::main, "POST", "owners/remove", Who::coowner, 200, "student", "validated"},
      {Who::main, "POST", "owners/remove", Who::professor, 409},
      {Who::coowner, "POST", "owners/remove", Who::coowner, 403},
      {Who::main, "PUT", "owners/switch-main", Who::coowner, 200, "owner", "validated"},
      {Who::admin, "PUT", "owners/switch-main", Who::coowner, 200, "owner", "validated"},
      {Who::main, "PUT", "owners/switch-main", Who::student, 409},
      {Who::coowner, "PUT", "owners/switch-main", Who::coowner, 403},
      {Who::professor, "PUT", "owners/switch-main", Who::coowner, 403},
  };

  // Numbers the academies, so each row works on one with its own name: "Table 0", "Table 1" and so
  // on.
  int n = 0;
  for (const auto& t : table) {
    // A fresh academy per case: main owner, a co-owner, a professor, a student, a pending and
    // a blocked member; the outsider and the administrator belong to none.
    Academy a = academy(s, main, people[Who::admin], "Table " + std::to_string(n++));
    // Everyone starts as a pending student, and the following calls lead each to his state. The
    // order counts, because promoting a pending member or making him an owner is answered with
    // 409.
    for (Who w : {Who::coowner, Who::professor, Who::student, Who::pending, Who::blocked})
      ASSERT_EQ(join(s, people[w], a.code).status, 201);
    // The pending member is left out on purpose. The blocked one is validated first and blocked at
    // the end of the preparation.
    for (Who w : {Who::coowner, Who::professor, Who::student, Who::blocked})
      ASSERT_EQ(send(s, "PUT", member_path(a, people[w], "validate"), main).status, 200);
    ASSERT_EQ(
        send(s, "PUT", member_path(a, people[Who::professor], "promote-to-professor"), main).status,
        200);
    // A validated student can become an owner directly, without being a professor in between.
    ASSERT_EQ(send(s, "POST", base(a) + "/owners", main,
                   json::object{{"userId", people[Who::coowner].id}})
                  .status,
              200);
    ASSERT_EQ(send(s, "PUT", member_path(a, people[Who::blocked], "block"), main).status, 200);

    const Person& actor = people[t.actor];
    const Person& target = people[t.target];
    Res r;
    // rfind with position 0 tests whether op starts with "owners". Those calls name the target in
    // the body, while the others name him in the path.
    if (t.op.rfind("owners", 0) == 0) {
      const char* field = t.op == "owners/switch-main" ? "newOwnerId" : "userId";
      r = send(s, t.method, base(a) + "/" + t.op, actor, json::object{{field, target.id}});
    } else {
      r = send(s, t.method, member_path(a, target, t.op), actor);
    }
    // The trace holds the whole row and the answer, because the loop itself gives no hint which of
    // the many rows failed.
    SCOPED_TRACE(std::string(name(t.actor)) + " " + t.method + " " + t.op + " on " +
                 name(t.target) + " -> " + std::to_string(r.status) + " " + r.body.substr(0, 300));
    // A wrong status ends the whole test here, so later rows are not run until this one holds.
    ASSERT_EQ(r.status, t.status);
    if (t.status != 200) continue;
    // The || binds tighter than the ?:, so the target reads the list only when somebody other than
    // main switched the ownership, which is the administrator's row. In the other rows main reads
    // it. That still works after he has handed the academy over himself, because he stays an
    // owner.
    auto e =
        entry(s, a, main.id == actor.id || t.op != "owners/switch-main" ? main : target, target);
    // Exclusion removes the membership outright, so entry finds nobody and there is no role or
    // status left to compare.
    if (t.method == "DELETE") {
      EXPECT_TRUE(e.empty());
      continue;
    }
    EXPECT_EQ(e["role"].as_string(), t.role_after);
    EXPECT_EQ(e["status"].as_string(), t.status_after);
    if (t.op == "owners/switch-main") {
      // Both the old and the new main owner have role "owner" in the member list. Only owner_id on
      // the academy tells them apart, so it is checked separately.
      auto academy_now = send(s, "GET", base(a), people[Who::admin]).json.at("data");
      EXPECT_EQ(academy_now.at("owner_id").as_int64(), target.id);
      // The previous main owner stays on as a co-owner, and now acts like one.
      auto old_entry = entry(s, a, target, main);
      EXPECT_EQ(old_entry["role"].as_string(), "owner");
      // The student is validated, and main could make such a member an owner in an earlier row.
      // The refusal can therefore only come from main no longer being the main owner.
      EXPECT_EQ(send(s, "POST", base(a) + "/owners", main,
                     json::object{{"userId", people[Who::student].id}})
                    .code(),
                "main_owner_only");
    }
  }
}

// ---- what one academy's members see of another ----

TEST(Academies, MembersOfOneAcademySeeNothingOfAnother) {
  Service s(kFastLimits);
  auto adm = admin(s);
  auto owner_a = person(s, "ownera");
  auto owner_b = person(s, "ownerb");
  auto a = academy(s, owner_a, adm, "Academy A");
  auto b = academy(s, owner_b, adm, "Academy B");
  auto student = person(s, "studenta");
  ASSERT_EQ(join(s, student, a.code).status, 201);
  ASSERT_EQ(send(s, "PUT", member_path(a, student, "validate"), owner_a).status, 200);
  // Stays pending, to show below how much of an academy somebody who is still waiting can read.
  auto pending_b = person(s, "pendingb");
  ASSERT_EQ(join(s, pending_b, b.code).status, 201);

  // Academy B is invisible to A's student: record, members, places, its owner's profile.
  EXPECT_EQ(send(s, "GET", base(b), student).status, 404);
  // Any status from 403 upwards passes, so this line does not settle whether the list is forbidden
  // or hidden.
  EXPECT_GE(send(s, "GET", base(b) + "/users", student).status, 403);
  EXPECT_EQ(send(s, "GET", base(b) + "/addresses", student).status, 404);
  EXPECT_EQ(send(s, "GET", base(b) + "/invitations", student).status, 403);
  // A person who shares no academy with the reader gets the same 404 as an id that does not exist,
  // as the last line of this test shows for 999999. The answer does not give away that the account
  // is there.
  EXPECT_EQ(send(s, "GET", "/api/users/" + std::to_string(owner_b.id), student).status, 404);
  EXPECT_EQ(send(s, "GET", "/api/users/" + std::to_string(pending_b.id), student).status, 404);
  EXPECT_EQ(send(s, "PUT", base(b), student, json::object{{"name", "Mine"}}).status, 403);
  // The general list is cut down to the reader's own academies: one entry, though two exist.
  auto list = send(s, "GET", "/api/academies", student).json.at("data").as_array();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.at(0).at("id").as_int64(), a.id);
  // Nor does B's owner learn A's code, even while B's pending member reads B.
  EXPECT_EQ(send(s, "GET", base(a), owner_b).status, 404);
  // Waiting for approval is enough to read the academy's record, but its code is left null.
  auto seen = send(s, "GET", base(b), pending_b);
  ASSERT_EQ(seen.status, 200);
  EXPECT_TRUE(seen.json.at("data").at("join_code").is_null());

  // Within A: a student reads the academy with its code, fellow members' public profile and
  // the member list reduced to what a fellow member may see.
  auto own = send(s, "GET", base(a), student);
  EXPECT_EQ(own.json.at("data").at("join_code").as_string(), a.code);
  auto roster = send(s, "GET", base(a) + "/users", student);
  ASSERT_EQ(roster.status, 200) << roster.body;
  // Fellow members appear in the list with the e-mail set to null. The key itself is still there.
  for (const auto& u : roster.json.at("data").as_array()) EXPECT_TRUE(u.at("email").is_null()) << u;
  auto owner_seen = send(s, "GET", "/api/users/" + std::to_string(owner_a.id), student);
  ASSERT_EQ(owner_seen.status, 200);
  EXPECT_TRUE(owner_seen.json.at("data").at("email").is_null());
  for (const auto& e : owner_seen.json.at("data").at("user_roles").as_array())
    EXPECT_EQ(e.at("academy_id").as_int64(), a.id);
  // The other direction: an owner does see the e-mail of a member of his academy, where the
  // student got null for the owner's.
  auto student_seen = send(s, "GET", "/api/users/" + std::to_string(student.id), owner_a);
  ASSERT_EQ(student_seen.status, 200);
  EXPECT_EQ(student_seen.json.at("data").at("email").as_string(), student.email);
  EXPECT_EQ(send(s, "GET", "/api/users/999999", adm).status, 404);
}

TEST(Academies, AMainOwnerHandsTheAcademyOverBeforeDeletingHisAccount) {
  Service s(kFastLimits);
  auto adm = admin(s);
  auto owner = person(s, "leaving");
  auto a = academy(s, owner, adm, "Orphan Dojo");
  auto prof = person(s, "staying");
  ASSERT_EQ(join(s, prof, a.code).status, 201);
  ASSERT_EQ(send(s, "PUT", member_path(a, prof, "validate"), owner).status, 200);
  // The check for a main ownership comes before the photo is released and the row deleted. The
  // refused owner therefore keeps a working account and session, as the GET two lines on confirms.
  auto refused = send(s, "DELETE", "/api/users/me", owner);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.code(), "main_owner_account");
  EXPECT_EQ(send(s, "GET", "/api/users/me", owner).status, 200);

  // An administrator names a co-owner, then hands him the main ownership.
  ASSERT_EQ(
      send(s, "PUT", base(a) + "/owners/switch-main", adm, json::object{{"newOwnerId", prof.id}})
          .status,
      409);  // not an owner yet
  // The main owner makes this call himself, since the transition table gives an administrator 403
  // for it. The administrator can only move the main ownership to someone who is already an owner,
  // which is why the same switch was refused just before.
  ASSERT_EQ(send(s, "POST", base(a) + "/owners", owner, json::object{{"userId", prof.id}}).status,
            200);
  ASSERT_EQ(
      send(s, "PUT", base(a) + "/owners/switch-main", adm, json::object{{"newOwnerId", prof.id}})
          .status,
      200);
  // The same request that gave 409 now succeeds, as he is no longer the main owner.
  ASSERT_EQ(send(s, "DELETE", "/api/users/me", owner).status, 200);
  // The academy outlives the account that created it, with its new owner and both its places.
  auto left = send(s, "GET", base(a), prof);
  ASSERT_EQ(left.status, 200);
  EXPECT_EQ(left.json.at("data").at("owner_id").as_int64(), prof.id);
  EXPECT_EQ(left.json.at("data").at("addresses").as_array().size(), 2u);
}

// ---- the member list ----

TEST(Academies, MemberListFiltersPagesAndRefusesBadQueries) {
  Service s(kFastLimits);
  auto adm = admin(s);
  auto owner = person(s, "listowner");
  auto a = academy(s, owner, adm, "List Dojo");
  std::vector<Person> members;
  // Six members and the owner make seven people. The loop after this one validates members 0 to 2,
  // so 3 to 5 stay pending.
  for (int i = 0; i < 6; ++i) {
    members.push_back(person(s, "m" + std::to_string(i)));
    ASSERT_EQ(join(s, members.back(), a.code).status, 201);
  }
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(send(s, "PUT", member_path(a, members[i], "validate"), owner).status, 200);

  // Seven people at five per page leave two for page 2. The total still counts all seven, not just
  // the page.
  auto page = send(s, "GET", base(a) + "/users?limit=5&page=2", owner);
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_EQ(page.json.at("meta").at("total").as_int64(), 7);
  EXPECT_EQ(page.json.at("meta").at("page").as_int64(), 2);
  EXPECT_EQ(page.json.at("meta").at("per_page").as_int64(), 5);
  EXPECT_EQ(page.json.at("data").as_array().size(), 2u);

  auto pending = send(s, "GET", base(a) + "/users?status=pending_for_approval", owner);
  EXPECT_EQ(pending.json.at("meta").at("total").as_int64(), 3);
  for (const auto& u : pending.json.at("data").as_array()) {
    ASSERT_EQ(u.at("user_roles").as_array().size(), 1u);
    EXPECT_EQ(u.at("user_roles").at(0).at("status").as_string(), "pending_for_approval");
  }
  // The statuses separated by a comma are alternatives, and the role is matched without regard to
  // case. Six is the expected total because the owner is validated but not a student.
  auto both =
      send(s, "GET", base(a) + "/users?status=validated,pending_for_approval&role=STUDENT", owner);
  EXPECT_EQ(both.json.at("meta").at("total").as_int64(), 6);
  // The search matches part of an e-mail. Others may share the first six characters, so the test
  // asks only that the right member is among the hits.
  auto found = send(s, "GET", base(a) + "/users?q=" + members[4].email.substr(0, 6), owner);
  ASSERT_EQ(found.status, 200);
  bool hit = false;
  for (const auto& u : found.json.at("data").as_array())
    if (u.at("id").as_int64() == members[4].id) hit = true;
  EXPECT_TRUE(hit);

  // The last member was created last and also joined last, so he comes first in descending order.
  auto desc = send(s, "GET", base(a) + "/users?orderBy=createdAt&orderDir=desc&limit=5", owner);
  EXPECT_EQ(desc.json.at("data").at(0).at("id").as_int64(), members[5].id);

  // Each query breaks one rule. The limits 4 and 1001 lie just outside values accepted elsewhere
  // in this test file (5 and 1000), and the year range fails both without an upper end and with
  // its ends reversed. The answer must be 400 with a named error, not a silent fallback to a
  // default.
  for (const std::string q :
       {"limit=4", "limit=1001", "page=0", "status=gone", "orderBy=email", "orderDir=up",
        "birthYearRange=2000", "birthYearRange=2010-2000", "role=admin"}) {
    auto r = send(s, "GET", base(a) + "/users?" + q, owner);
    EXPECT_EQ(r.status, 400) << q << " " << r.body;
    EXPECT_FALSE(r.json.at("errors").as_object().empty()) << q;
  }
  // Validated members read the list; a pending one does not learn who is in.
  ASSERT_EQ(send(s, "PUT", member_path(a, members[0], "promote-to-professor"), owner).status, 200);
  // Member 0 has just become a professor, member 1 is a validated student and member 3 is still
  // pending. The pending one gets 404, as an outsider does.
  EXPECT_EQ(send(s, "GET", base(a) + "/users", members[0]).status, 200);
  EXPECT_EQ(send(s, "GET", base(a) + "/users", members[1]).status, 200);
  EXPECT_EQ(send(s, "GET", base(a) + "/users", members[3]).status, 404);
}

// ---- the academy record and its places ----

TEST(Academies, UpdateIsPartialAndLimitedToOwners) {
  Service s(kFastLimits);
  auto adm = admin(s);
  auto owner = person(s, "upowner");
  auto a = academy(s, owner, adm, "Update Dojo");
  auto student = person(s, "upstudent");
  ASSERT_EQ(join(s, student, a.code).status, 201);
  ASSERT_EQ(send(s, "PUT", member_path(a, student, "validate"), owner).status, 200);

  // Only five fields are sent. Those left out, such as name, website and show_pricing, have to
  // come back unchanged.
  auto r = send(s, "PUT", base(a), owner,
                json::object{{"description", "Line one\nLine two"},
                             {"show_team", false},
                             {"onboarding_completed", true},
                             {"enableCompetitionFiltering", true},
                             {"sportIds", json::array{2}}});
  ASSERT_EQ(r.status, 200) << r.body;
  const auto& d = r.json.at("data");
  EXPECT_EQ(d.at("name").as_string(), "Update Dojo");
  EXPECT_EQ(d.at("website").as_string(), "https://dojo.example");
  EXPECT_EQ(d.at("description").as_string(), "Line one\nLine two");
  EXPECT_FALSE(d.at("show_team").as_bool());
  EXPECT_TRUE(d.at("show_pricing").as_bool());
  EXPECT_TRUE(d.at("onboarding_completed").as_bool());
  // Sent as enableCompetitionFiltering but read back in snake case, so both spellings have to stay
  // in step.
  EXPECT_TRUE(d.at("enable_competition_filtering").as_bool());
  // The list of sports is replaced, not added to: judo alone is left.
  ASSERT_EQ(d.at("sports").as_array().size(), 1u);
  EXPECT_EQ(d.at("sports").at(0).at("slug").as_string(), "judo");
  EXPECT_EQ(d.at("slug").as_string(), "update-dojo");

  // A link that is sent must be an http address, on an update just as in a draft.
  EXPECT_EQ(send(s, "PUT", base(a), owner, json::object{{"website", "javascript:alert(1)"}}).status,
            400);
  // Leaving the name out keeps it, but sending it empty is an error and does not count as leaving
  // it out.
  EXPECT_EQ(send(s, "PUT", base(a), owner, json::object{{"name", ""}}).status, 400);
  EXPECT_EQ(send(s, "PUT", base(a), student, json::object{{"name", "Taken"}}).status, 403);
  EXPECT_EQ(send(s, "PUT", "/api/academies/999999", owner, json::object{{"name", "X"}}).status,
            404);
  auto admin_edit = send(s, "PUT", base(a), adm, json::object{{"name", "Renamed"}});
  EXPECT_EQ(admin_edit.json.at("data").at("name").as_string(), "Renamed");
  // The public address stays put when the name changes.
  EXPECT_EQ(admin_edit.json.at("data").at("slug").as_string(), "update-dojo");

  // Administrators create validated academies directly; others may not.
  EXPECT_EQ(send(s, "POST", "/api/academies", owner, json::object{{"name", "Direct"}}).status, 403);
  // The name is chosen to collide. The first academy is called "Renamed" by now but still holds
  // the slug "update-dojo", so the new one has to take "update-dojo-2".
  auto direct = send(s, "POST", "/api/academies", adm,
                     json::object{{"name", "Update Dojo"}, {"phone", "+33 1 23 45 67 89"}});
  ASSERT_EQ(direct.status, 201) << direct.body;
  EXPECT_FALSE(direct.json.at("data").at("is_draft").as_bool());
  EXPECT_EQ(direct.json.at("data").at("slug").as_string(), "update-dojo-2");
}

TEST(Academies, PlacesKeepOnePrimaryAndAtLeastOnePlace) {
  Service s(kFastLimits);
  auto adm = admin(s);
  auto owner = person(s, "plowner");
  auto a = academy(s, owner, adm, "Places Dojo");
  auto student = person(s, "plstudent");
  ASSERT_EQ(join(s, student, a.code).status, 201);
  const std::string places = base(a) + "/addresses";

  // Pending members do not read the places yet.
  EXPECT_EQ(send(s, "GET", places, student).status, 404);
  ASSERT_EQ(send(s, "PUT", member_path(a, student, "validate"), owner).status, 200);
  auto list = send(s, "GET", places, student).json.at("data").as_array();
  ASSERT_EQ(list.size(), 2u);
  // The primary place is listed first, so index 0 is the main place and index 1 the annex.
  const long long main_id = list.at(0).at("id").as_int64();
  const long long annex_id = list.at(1).at("id").as_int64();
  EXPECT_TRUE(list.at(0).at("is_primary").as_bool());

  EXPECT_EQ(send(s, "POST", places, student, place("Nope", false)).status, 403);
  // A new place sent as primary takes the mark away from the one that had it.
  auto created = send(s, "POST", places, owner, place("Third", true));
  ASSERT_EQ(created.status, 201) << created.body;
  const long long third = created.json.at("data").at("id").as_int64();
  // Reads the places afresh on each call. Comparing the whole set checks two things at once: that
  // there is exactly one primary place, and which one it is.
  auto primaries = [&] {
    std::set<long long> ids;
    auto r = send(s, "GET", places, owner);
    for (const auto& p : r.json.at("data").as_array())
      if (p.at("is_primary").as_bool()) ids.insert(p.at("id").as_int64());
    return ids;
  };
  EXPECT_EQ(primaries(), std::set<long long>{third});

  auto moved = send(s, "PUT", places + "/" + std::to_string(annex_id), owner,
                    json::object{{"is_primary", true}});
  ASSERT_EQ(moved.status, 200) << moved.body;
  EXPECT_EQ(primaries(), std::set<long long>{annex_id});
  // Taking the mark off would leave the academy without a primary place. The way to move it is to
  // mark another place, as done just above.
  EXPECT_EQ(send(s, "PUT", places + "/" + std::to_string(annex_id), owner,
                 json::object{{"is_primary", false}})
                .code(),
            "primary_required");
  // An empty text clears an optional field to null. Fields that are not sent, such as place_id,
  // keep their value.
  auto renamed = send(s, "PUT", places + "/" + std::to_string(main_id), owner,
                      json::object{{"name", "Renamed"}, {"city", ""}});
  ASSERT_EQ(renamed.status, 200);
  EXPECT_EQ(renamed.json.at("data").at("name").as_string(), "Renamed");
  EXPECT_TRUE(renamed.json.at("data").at("city").is_null());
  EXPECT_EQ(renamed.json.at("data").at("place_id").as_string(), "MANUAL_Main");

  // Deleting the primary place hands the mark on; the last place stays.
  ASSERT_EQ(send(s, "DELETE", places + "/" + std::to_string(annex_id), owner).status, 200);
  // Two places are left at this point and the test does not fix which one inherits the mark, so
  // only the number is checked.
  EXPECT_EQ(primaries().size(), 1u);
  // Whichever of the two held the mark, it has to be on the main place once the third is gone.
  ASSERT_EQ(send(s, "DELETE", places + "/" + std::to_string(third), owner).status, 200);
  // The refusal changes nothing: the main place is still there and still primary.
  auto last = send(s, "DELETE", places + "/" + std::to_string(main_id), owner);
  EXPECT_EQ(last.status, 409);
  EXPECT_EQ(last.code(), "last_address");
  EXPECT_EQ(primaries(), std::set<long long>{main_id});
  EXPECT_EQ(send(s, "GET", places + "/" + std::to_string(third), owner).status, 404);
  // A place of another academy is not reachable through this one.
  auto other = academy(s, owner, adm, "Other Places");
  // The auto takes a copy, so the place stays valid after the response it was read from is gone.
  auto foreign = send(s, "GET", base(other) + "/addresses", owner).json.at("data").at(0);
  // The same person owns both academies, so this 404 cannot come from missing rights. It shows
  // that the place is looked up within the academy named in the path.
  EXPECT_EQ(
      send(s, "GET", places + "/" + std::to_string(foreign.at("id").as_int64()), owner).status,
      404);
}

TEST(Academies, DemoSeedCreatesTheDemoAcademyOnce) {
  // Both runs share this directory, so the second finds the data that the first one left behind.
  auto dir = temp_dir("seed");
  std::string first, second;
  ASSERT_EQ(run_cli({"seed", "--demo", "--data-dir", dir.string()}, &first), 0);
  ASSERT_EQ(run_cli({"seed", "--demo", "--data-dir", dir.string()}, &second), 0);
  EXPECT_NE(first.find("created academy  Dojova Demo Academy  join code: "), std::string::npos)
      << first;
  // Cuts out the text between "join code: ", which is 11 characters long, and the end of that
  // line. With the label at 40 and the line break at 57, it takes 57 - 40 - 11 = 6 characters from
  // position 51. Without the label it returns an empty text.
  auto code_of = [](const std::string& out) {
    auto at = out.find("join code: ");
    return at == std::string::npos ? std::string()
                                   : out.substr(at + 11, out.find('\n', at) - at - 11);
  };
  // Needed before the comparison, because two outputs without a code would give two empty texts
  // and compare as equal.
  EXPECT_FALSE(code_of(first).empty());
  // The second run has to print the code of the existing academy as well, unchanged.
  EXPECT_EQ(code_of(first), code_of(second));
  EXPECT_NE(second.find("exists  academy"), std::string::npos) << second;
  // A failed assert leaves the test earlier, so in that case the directory stays on disk.
  std::filesystem::remove_all(dir);
}
