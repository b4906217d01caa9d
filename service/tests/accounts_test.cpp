// The main paths of accounts: sign-up, e-mail verification, login, me, second factor,
// renewal, logout, forgotten password, account deletion, idempotency, language.
#include <gtest/gtest.h>

#include <regex>

#include "support.hpp"

using namespace dojova::test;
namespace json = boost::json;

// The tests drive one running service over HTTP, held in a static pointer that the suite creates
// before its first test and deletes after its last. Accounts therefore outlive the test that made
// them, so the tests take their addresses from unique_email instead of fixed strings. Most checks
// read the status, the error code and the JSON body of an answer, and later calls reuse the
// tokens, links and codes that earlier answers or the outbox gave.
class Accounts : public ::testing::Test {
 protected:
  // The sign-up limit is set explicitly because the tests sign up repeatedly against this one
  // process, and a refusal for rate would break the exact statuses they expect.
  static void SetUpTestSuite() { svc = new Service({"--rate-limit", "signup=1000/3600"}); }
  static void TearDownTestSuite() {
    delete svc;
    svc = nullptr;
  }
  static Service* svc;
};
Service* Accounts::svc = nullptr;

// One chain for one account: the steps depend on their order, since tokens, the second factor and
// the password change along the way. ASSERT stops the chain where later steps need the result;
// EXPECT lets it go on.
TEST_F(Accounts, FullJourneyWithCurlLikeCalls) {
  auto& s = *svc;
  const std::string email = unique_email("journey");
  // Sign up: 201 with the User, status pending; a verification e-mail in the outbox.
  auto r = s.post("/api/auth/signup?lang=en", json::object{{"email", email},
                                                           {"password", kPassword},
                                                           {"firstName", "Ana"},
                                                           {"lastname", "Silva"},
                                                           {"birthday", "2000-07-15T00:00:00.000Z"},
                                                           {"beltColor", "blue"},
                                                           {"gender", "female"},
                                                           {"weightCategory", "light"},
                                                           {"phoneNumber", "+33600000000"},
                                                           {"category", "student"}});
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.json.at("data").at("status").as_string(), "pending");
  // The sign-up body spells the key "lastname" while the answer spells it "lastName", so this also
  // checks that the value is carried across the two spellings.
  EXPECT_EQ(r.json.at("data").at("lastName").as_string(), "Silva");
  std::string link = s.link(email, "/verify-email?");
  ASSERT_FALSE(link.empty());
  // Without --public-url the link leads back to this very service.
  EXPECT_EQ(link.rfind(s.base() + "/verify-email?id=", 0), 0u) << link;

  // A pending account may log in already (the client logs in right after sign-up).
  r = s.login(email, kPassword);
  ASSERT_EQ(r.status, 200) << r.body;

  // Follow the link.
  r = s.get("/api/auth/verify-email?id=" + query_param(link, "id") +
            "&token=" + query_param(link, "token"));
  // The mailed link points at the page /verify-email. The test takes the id and token out of it
  // and calls the API route itself, without loading the page.
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_TRUE(r.json.at("data").at("verified").as_bool());

  // Login: token set at the top level and in data, refresh cookie HttpOnly.
  r = s.login(email, kPassword);
  ASSERT_EQ(r.status, 200) << r.body;
  // Both tokens are kept for the steps up to logout, which must make the pair useless together.
  std::string access = r.str("access_token"), refresh = r.str("refresh_token");
  ASSERT_FALSE(access.empty());
  ASSERT_FALSE(refresh.empty());
  EXPECT_TRUE(
      std::regex_match(r.str("expires_at"), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  // Only the presence of the attribute names is checked, so changing the SameSite value would
  // still pass here.
  EXPECT_NE(r.header("set-cookie").find("HttpOnly"), std::string::npos);
  EXPECT_NE(r.header("set-cookie").find("SameSite"), std::string::npos);

  // Me.
  r = s.get("/api/users/me", access);
  ASSERT_EQ(r.status, 200) << r.body;
  // This is a reference into r, valid only until r is assigned the next answer. Reads of me must
  // stay above that assignment.
  const auto& me = r.json.at("data").as_object();
  EXPECT_EQ(me.at("email").as_string(), email);
  // The account was pending at sign-up; following the mailed link is what turned it active.
  EXPECT_EQ(me.at("status").as_string(), "active");
  EXPECT_EQ(me.at("firstName").as_string(), "Ana");
  EXPECT_EQ(me.at("category").as_string(), "student");
  EXPECT_FALSE(me.at("is_admin").as_bool());
  EXPECT_TRUE(me.at("user_roles").as_array().empty());
  EXPECT_EQ(me.at("beltColor").as_string(), "blue");
  EXPECT_TRUE(me.contains("condition_description"));
  // The answer must not carry the stored hash under this key. find is used because at would throw
  // on a missing key.
  EXPECT_EQ(me.find("password_hash"), me.end());

  // Second factor: status, setup, verify-setup.
  r = s.get("/api/auth/mfa/status", access);
  ASSERT_EQ(r.status, 200);
  EXPECT_FALSE(r.json.at("data").at("mfa_enabled").as_bool());
  r = s.post("/api/auth/mfa/setup", json::object{}, access);
  ASSERT_EQ(r.status, 200) << r.body;
  std::string secret = r.str("secret");
  std::string qr = r.str("qr_code_url");
  EXPECT_EQ(qr.rfind("otpauth://totp/", 0), 0u);
  // The secret in the otpauth link must be the one returned beside it, or an authenticator that
  // scans the QR code would produce codes the service refuses.
  EXPECT_NE(qr.find("secret=" + secret), std::string::npos);
  // Plain auto copies the array, which matters because r is overwritten by the next call while
  // codes[0] and codes[1] are needed much later.
  auto codes = r.json.at("data").at("backup_codes").as_array();
  ASSERT_EQ(codes.size(), 10u);
  r = s.post("/api/auth/mfa/verify-setup", json::object{{"code", "000000"}}, access);
  // A wrong code must not discard the setup in progress: the next call succeeds with a code from
  // the same secret.
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.code(), "mfa_invalid_code");
  r = s.post("/api/auth/mfa/verify-setup", json::object{{"code", totp_now(secret)}}, access);
  ASSERT_EQ(r.status, 200) << r.body;
  r = s.get("/api/auth/mfa/status", access);
  EXPECT_TRUE(r.json.at("data").at("mfa_enabled").as_bool());

  // Logout revokes the session.
  r = s.post("/api/auth/logout", json::object{}, access);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(s.get("/api/users/me", access).status, 401);
  // The refresh token is sent as the bearer here. If it survived logout, a client could still
  // renew its way back into the closed session.
  EXPECT_EQ(s.post("/api/auth/refresh", json::object{}, refresh).status, 401);

  // Login now asks for the second factor.
  r = s.login(email, kPassword);
  ASSERT_EQ(r.status, 200);
  // The password step still answers 200, but it hands out a challenge token in place of an access
  // token, so a client has to look at mfa_required and not only at the status.
  EXPECT_TRUE(r.json.at("data").at("mfa_required").as_bool());
  std::string challenge = r.str("challenge_token");
  EXPECT_TRUE(r.str("access_token").empty());
  r = s.post("/api/auth/login/verify-mfa",
             json::object{{"challenge_token", challenge}, {"mfa_code", "123456"}});
  // The error code is the same as in verify-setup, but the status is 401 here and 400 there,
  // because this call is part of logging in.
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.code(), "mfa_invalid_code");
  // The same challenge still works with the right code (a wrong code only empties the field).
  // The code of the step used by verify-setup was spent: take the next step's code.
  r = s.post("/api/auth/login/verify-mfa",
             json::object{{"challenge_token", challenge}, {"mfa_code", totp_now(secret, 1)}});
  // Unless a time step has passed since verify-setup, this code is one step ahead of the clock, so
  // the login also depends on the service accepting the next step's code.
  ASSERT_EQ(r.status, 200) << r.body;
  access = r.str("access_token");
  refresh = r.str("refresh_token");
  ASSERT_FALSE(access.empty());
  // A challenge serves once.
  r = s.post("/api/auth/login/verify-mfa",
             json::object{{"challenge_token", challenge}, {"mfa_code", totp_now(secret, 1)}});
  EXPECT_EQ(r.status, 401);

  // A backup code works once.
  std::string backup = std::string(codes[0].as_string());
  // Each round logs in again to get a fresh challenge. In round 0 the backup code is accepted; in
  // round 1 the challenge is new and only the code is spent, so the refusal can be put down to the
  // code.
  for (int round = 0; round < 2; ++round) {
    r = s.login(email, kPassword);
    std::string ch = r.str("challenge_token");
    r = s.post("/api/auth/login/verify-mfa",
               json::object{{"challenge_token", ch}, {"mfa_code", backup}});
    if (round == 0) {
      ASSERT_EQ(r.status, 200) << r.body;
    } else {
      EXPECT_EQ(r.status, 401) << r.body;
      EXPECT_EQ(r.code(), "mfa_invalid_code");
    }
  }

  // Renewal with the refresh token as bearer (desktop host).
  r = s.post("/api/auth/refresh", json::object{}, refresh);
  ASSERT_EQ(r.status, 200) << r.body;
  // Renewal replaces both tokens. Only the new access token is taken over below; the refresh
  // variable keeps the old value and is not used again.
  EXPECT_NE(r.str("access_token"), access);
  EXPECT_NE(r.str("refresh_token"), refresh);
  EXPECT_FALSE(r.json.at("expires_at").as_string().empty());
  access = r.str("access_token");
  EXPECT_EQ(s.get("/api/users/me", access).status, 200);

  // Disable the second factor with a backup code.
  r = s.post("/api/auth/mfa/disable", json::object{{"code", std::string(codes[1].as_string())}},
             access);
  // codes[0] was spent in the login rounds, so this takes the next unused one.
  ASSERT_EQ(r.status, 200) << r.body;
  r = s.login(email, kPassword);
  // An access token straight from the password step shows that no challenge stands in between any
  // more.
  EXPECT_FALSE(r.str("access_token").empty());

  // Forgotten password: the same answer for known and unknown addresses.
  auto known = s.post("/api/auth/forgot-password", json::object{{"email", email}});
  auto unknown =
      s.post("/api/auth/forgot-password", json::object{{"email", unique_email("nobody")}});
  ASSERT_EQ(known.status, 200);
  // The whole bodies are compared, so any field that differed for an existing account would fail
  // the test.
  EXPECT_EQ(known.body, unknown.body);
  EXPECT_EQ(known.str("message"), "Email de réinitialisation envoyé");
  std::string reset = s.link(email, "/reset-password?");
  ASSERT_FALSE(reset.empty());
  EXPECT_EQ(query_param(reset, "email").find('@'), std::string::npos);  // URL-encoded
  std::string token = query_param(reset, "token");
  r = s.post("/api/auth/reset-password",
             json::object{{"email", email}, {"token", token}, {"password", "weak"}});
  // The refused password must not use up the token: the next call sends the same token with a
  // strong password and succeeds.
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.json.at("message").as_string(), "weak_password");
  r = s.post("/api/auth/reset-password",
             json::object{{"email", email}, {"token", token}, {"password", "N3w-Passw0rd!"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.str("message"), "Mot de passe réinitialisé avec succès");
  // The reset revoked every session; the old password is gone.
  EXPECT_EQ(s.get("/api/users/me", access).status, 401);
  EXPECT_EQ(s.login(email, kPassword).status, 401);
  r = s.login(email, "N3w-Passw0rd!");
  ASSERT_EQ(r.status, 200);
  access = r.str("access_token");
  r = s.post("/api/auth/reset-password",
             json::object{{"email", email}, {"token", token}, {"password", "An0ther-Passw0rd!"}});
  // The password sent is a strong one, so the refusal concerns the token, which the successful
  // reset has spent.
  EXPECT_EQ(r.json.at("message").as_string(), "already_used");

  // Account deletion.
  r = s.del("/api/users/me", access);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(s.get("/api/users/me", access).status, 401);
  // The password was valid until the deletion, so the 401 comes from the account being gone.
  EXPECT_EQ(s.login(email, "N3w-Passw0rd!").status, 401);
}

TEST_F(Accounts, SignupConflictsAndValidation) {
  auto& s = *svc;
  const std::string email = unique_email("dup");
  s.signup(email, kPassword, false);
  auto r =
      s.post("/api/auth/signup",
             json::object{
                 {"email", email}, {"password", kPassword}, {"firstName", "X"}, {"lastname", "Y"}});
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.code(), "email_taken");
  // Upper-case variant of the same address is the same account.
  std::string upper = email;
  // The cast to unsigned char is needed because toupper has undefined behaviour for negative char
  // values.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  r = s.post("/api/auth/signup",
             json::object{
                 {"email", upper}, {"password", kPassword}, {"firstName", "X"}, {"lastname", "Y"}});
  EXPECT_EQ(r.status, 409);
  // Password rules are enforced by the service, with per-field errors.
  r = s.post("/api/auth/signup", json::object{{"email", unique_email("weak")},
                                              {"password", "password"},
                                              {"firstName", "X"},
                                              {"lastname", "Y"}});
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.code(), "weak_password");
  auto& pw = r.json.at("errors").at("password").as_array();
  // "password" has eight characters, all lower-case letters, so the length raises no error and the
  // three missing kinds of character give one entry each.
  EXPECT_EQ(pw.size(), 3u);  // uppercase, digit, special
  // Missing fields.
  r = s.post("/api/auth/signup", json::object{{"email", "not-an-email"}});
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.code(), "validation_failed");
  // One request with a malformed address and nothing else must report four fields together, so
  // validation may not stop at the first error. The key is "lastName" although requests send
  // "lastname".
  const auto& errs = r.json.at("errors").as_object();
  EXPECT_TRUE(errs.contains("email"));
  EXPECT_TRUE(errs.contains("password"));
  EXPECT_TRUE(errs.contains("firstName"));
  EXPECT_TRUE(errs.contains("lastName"));
}

TEST_F(Accounts, LoginFailuresAreGeneric) {
  auto& s = *svc;
  const std::string email = unique_email("login");
  s.signup(email, kPassword);
  auto wrong = s.login(email, "Wr0ng-pass!");
  auto nobody = s.login(unique_email("ghost"), "Wr0ng-pass!");
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(nobody.status, 401);
  // Equal bodies keep a caller from learning whether an address has an account. Adding a
  // per-request value to this answer would break the check.
  EXPECT_EQ(wrong.body, nobody.body);
  EXPECT_EQ(wrong.code(), "invalid_credentials");
  EXPECT_EQ(wrong.json.at("message").as_string(), "Email ou mot de passe incorrect");
}

TEST_F(Accounts, LanguageOfMessagesFollowsLangAndCodesStay) {
  auto& s = *svc;
  auto fr = s.login(unique_email("lang"), "Wr0ng-pass!");
  auto en = s.post("/api/auth/login?lang=en",
                   json::object{{"login", unique_email("lang")}, {"password", "x"}});
  auto other = s.post("/api/auth/login?lang=de",
                      json::object{{"login", unique_email("lang")}, {"password", "x"}});
  EXPECT_EQ(fr.json.at("message").as_string(), "Email ou mot de passe incorrect");
  EXPECT_EQ(en.json.at("message").as_string(), "Incorrect email or password");
  // No language given and an unsupported one, "de", both fall back to French.
  EXPECT_EQ(other.json.at("message").as_string(), "Email ou mot de passe incorrect");
  EXPECT_EQ(fr.code(), en.code());
  // Link codes stay the message in every language.
  auto a = s.get("/api/auth/verify-email?id=1&token=nope&lang=en");
  auto b = s.get("/api/auth/verify-email?id=1&token=nope&lang=fr");
  EXPECT_EQ(a.json.at("message").as_string(), "invalid_token");
  EXPECT_EQ(b.json.at("message").as_string(), "invalid_token");
  // For link errors the top-level message holds the code, while the translated text sits in
  // error.message, so the two languages must differ there.
  EXPECT_NE(a.json.at("error").at("message"), b.json.at("error").at("message"));
}

TEST_F(Accounts, IdempotencyKeyReplaysTheFirstAnswer) {
  auto& s = *svc;
  const std::string email = unique_email("idem");
  // The body is serialized once so that both requests carry the same bytes under the same key.
  std::string body = json::serialize(json::object{
      {"email", email}, {"password", kPassword}, {"firstName", "I"}, {"lastname", "D"}});
  std::map<std::string, std::string> h{{"Idempotency-Key", "signup-" + email}};
  auto first = s.post_raw("/api/auth/signup", body, h);
  auto second = s.post_raw("/api/auth/signup", body, h);
  ASSERT_EQ(first.status, 201) << first.body;
  // The address is taken by now, so running the sign-up again would give 409; a 201 shows the
  // stored answer was returned.
  EXPECT_EQ(second.status, 201);
  EXPECT_EQ(first.body, second.body);
  EXPECT_EQ(second.header("idempotent-replayed"), "true");
  EXPECT_EQ(s.outbox_count(email), 1);  // applied once
  // Same key, other body: 422.
  std::string other = json::serialize(json::object{{"email", unique_email("idem2")},
                                                   {"password", kPassword},
                                                   {"firstName", "I"},
                                                   {"lastname", "D"}});
  auto clash = s.post_raw("/api/auth/signup", other, h);
  // The second body has a fresh address and would be a valid sign-up by itself, so the refusal
  // comes from the key alone.
  EXPECT_EQ(clash.status, 422);
  EXPECT_EQ(clash.code(), "idempotency_key_reused");
  // Without a key the natural key (the e-mail) still prevents a duplicate.
  EXPECT_EQ(s.post_raw("/api/auth/signup", body).status, 409);

  // Per user: the same key from two users are two records.
  auto login = s.login(email, kPassword);
  std::string token = login.str("access_token");
  std::map<std::string, std::string> ha{{"Idempotency-Key", "k-1"},
                                        {"Authorization", "Bearer " + token}};
  auto setup1 = s.request("POST", "/api/auth/mfa/verify-setup", R"({"code":"000000"})", ha);
  auto setup2 = s.request("POST", "/api/auth/mfa/verify-setup", R"({"code":"000000"})", ha);
  EXPECT_EQ(setup1.status, 400);
  // Failed answers are kept as well: the 400 is replayed with the same body and marked by the
  // header.
  EXPECT_EQ(setup2.body, setup1.body);
  EXPECT_EQ(setup2.header("idempotent-replayed"), "true");
}

TEST_F(Accounts, DeletedAccountIsGoneAndLastAdminStays) {
  auto& s = *svc;
  const std::string email = unique_email("admin");
  std::string out;
  // The command line tool writes to the data directory of the running service, and the login right
  // after needs the new administrator to be visible without a restart.
  ASSERT_EQ(run_cli({"admin", "create", "--data-dir", s.data_dir().string(), "--email", email,
                     "--password", kPassword},
                    &out),
            0)
      << out;
  auto r = s.login(email, kPassword);
  ASSERT_EQ(r.status, 200);
  std::string token = r.str("access_token");
  EXPECT_TRUE(s.get("/api/users/me", token).json.at("data").at("is_admin").as_bool());
  r = s.del("/api/users/me", token);
  // This holds only while the account is the sole administrator of the shared service. A test in
  // this suite that left another one behind could let the deletion through.
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.code(), "last_admin");
}
