// E-mailed links: expired, used, invalid, wrong user; e-mail change confirmation and managed
// account activation (their tokens are issued through the library, as later families will).
#include <gtest/gtest.h>

#include <thread>

#include "app/context.hpp"
#include "auth/routes.hpp"
#include "support.hpp"

using namespace dojova::test;
namespace json = boost::json;
using namespace std::chrono_literals;

namespace {

// Opens the service's own data directory from the test (same key file, same database).
void with_store(Service& s, const std::function<void(dojova::AppContext&, soci::session&)>& fn) {
  // The running service keeps its own context; this is a second one beside it. Both must use the
  // same data directory and database, or a token issued here would mean nothing to the service
  // that later receives it over HTTP.
  dojova::Settings st;
  st.data_dir = s.data_dir();
  st.database_url = s.database_url();
  st.public_url = "http://127.0.0.1:8787";
  st.threads = 1;
  dojova::AppContext ctx(st, false);
  // The context lives only for this call, so `fn` must not keep `ctx` or `ses`. Mails issued in
  // one `fn` share one session.
  ctx.db->write([&](soci::session& ses) { fn(ctx, ses); });
}

}  // namespace

TEST(Links, VerificationLinkStates) {
  // A lifetime of one second lets the 1500 ms sleep below outlast the first link. It applies to
  // the second link too, so the steps from its issue to the successful request must stay quick: a
  // long pause between them would turn the expected 200 into an expiry.
  Service s({"--verify-link-ttl", "1", "--rate-limit", "email=100/3600"});
  const std::string email = unique_email("verify");
  // The address has to stay unverified here: a verified account is sent no further links, as the
  // end of this test checks, and the second link would never come.
  long long id = s.signup(email, kPassword, false);
  std::string first = s.link(email, "/verify-email?");
  std::this_thread::sleep_for(1500ms);
  // Expired.
  auto r = s.get("/api/auth/verify-email?id=" + std::to_string(id) +
                 "&token=" + query_param(first, "token"));
  EXPECT_EQ(r.status, 410);
  EXPECT_EQ(r.json.at("message").as_string(), "expired");
  // Ask again: the same answer whether the account exists or not.
  auto again = s.post("/api/auth/send-verification", json::object{{"email", email}});
  // Whole bodies are compared, not only statuses, so a difference in wording that gives away a
  // registered address fails the test.
  auto ghost =
      s.post("/api/auth/send-verification", json::object{{"email", unique_email("ghost")}});
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, ghost.body);
  std::string second = s.link(email, "/verify-email?", 0);
  // The first mail matches the same address and path, so a lookup made too early returns the old
  // link. Polling goes on until the link changes, for at most 100 x 20 ms = 2 s of sleep.
  for (int i = 0; i < 100 && second == first; ++i) {
    std::this_thread::sleep_for(20ms);
    second = s.link(email, "/verify-email?", 0);
  }
  ASSERT_NE(second, first);
  // Wrong user id with a good token: invalid.
  r = s.get("/api/auth/verify-email?id=" + std::to_string(id + 1000) +
            "&token=" + query_param(second, "token"));
  // The refusal must leave the token unspent, since the same one is expected to succeed below.
  EXPECT_EQ(r.json.at("message").as_string(), "invalid_token");
  // Made-up token.
  r = s.get("/api/auth/verify-email?id=" + std::to_string(id) +
            "&token=AAAAAAAAAAAAAAAAAAAAAAAAAAAA");
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.json.at("message").as_string(), "invalid_token");
  // Good.
  r = s.get("/api/auth/verify-email?id=" + std::to_string(id) +
            "&token=" + query_param(second, "token"));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_TRUE(r.json.at("verified").as_bool());
  // Used.
  r = s.get("/api/auth/verify-email?id=" + std::to_string(id) +
            "&token=" + query_param(second, "token"));
  // A spent token stays recognisable: it answers 409, where the made-up one above got 400.
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.json.at("message").as_string(), "already_used");
  // Missing parameters: per-field errors.
  r = s.get("/api/auth/verify-email?id=abc");
  EXPECT_EQ(r.status, 400);
  EXPECT_TRUE(r.json.at("errors").as_object().contains("token"));
  // A verified account gets no more verification e-mails.
  int before = s.outbox_count(email);
  // The count is taken before the request, so only a new mail can change it. An absence can't be
  // polled for, hence the fixed wait; a mail arriving after 300 ms would go unnoticed.
  s.post("/api/auth/send-verification", json::object{{"email", email}});
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(s.outbox_count(email), before);
}

TEST(Links, ResetLinkExpires) {
  Service s({"--reset-link-ttl", "1"});
  const std::string email = unique_email("reset");
  s.signup(email, kPassword);
  s.post("/api/auth/forgot-password", json::object{{"email", email}});
  std::string link = s.link(email, "/reset-password?");
  ASSERT_FALSE(link.empty());
  std::this_thread::sleep_for(1500ms);
  auto r = s.post("/api/auth/reset-password", json::object{{"email", email},
                                                           {"token", query_param(link, "token")},
                                                           {"password", "N3w-Passw0rd!"}});
  EXPECT_EQ(r.status, 410);
  EXPECT_EQ(r.json.at("message").as_string(), "expired");
  EXPECT_EQ(r.code(), "expired");
  // The old password still works, so the refused reset changed nothing.
  EXPECT_EQ(s.login(email, kPassword).status, 200);
}

TEST(Links, ResetLinkStates) {
  // The default link lifetime is kept, because one link has to last through all the attempts
  // below.
  Service s;
  const std::string email = unique_email("reset");
  s.signup(email, kPassword);
  // Wrong e-mail with a good token: invalid.
  s.post("/api/auth/forgot-password", json::object{{"email", email}});
  std::string fresh = s.link(email, "/reset-password?");
  ASSERT_FALSE(fresh.empty());
  // The link was mailed to `email`; naming another address with it is refused without spending it,
  // as the final reset with the same token shows.
  auto r = s.post("/api/auth/reset-password", json::object{{"email", unique_email("other")},
                                                           {"token", query_param(fresh, "token")},
                                                           {"password", "N3w-Passw0rd!"}});
  EXPECT_EQ(r.json.at("message").as_string(), "invalid_token");
  r = s.post("/api/auth/reset-password",
             json::object{{"email", email}, {"token", "garbage"}, {"password", "N3w-Passw0rd!"}});
  EXPECT_EQ(r.json.at("message").as_string(), "invalid_token");
  // Weak password keeps the link usable.
  r = s.post("/api/auth/reset-password",
             json::object{
                 {"email", email}, {"token", query_param(fresh, "token")}, {"password", "short"}});
  EXPECT_EQ(r.json.at("message").as_string(), "weak_password");
  EXPECT_TRUE(r.json.at("errors").as_object().contains("password"));
  // `lang=en` selects the wording compared below; the transfer test sends no language and expects
  // French.
  r = s.post(
      "/api/auth/reset-password?lang=en",
      json::object{
          {"email", email}, {"token", query_param(fresh, "token")}, {"password", "N3w-Passw0rd!"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.str("message"), "Password reset successfully");
  EXPECT_EQ(s.login(email, "N3w-Passw0rd!").status, 200);
}

TEST(Links, ConfirmEmailUpdate) {
  Service s;
  const std::string email = unique_email("change");
  const std::string taken = unique_email("taken");
  long long id = s.signup(email, kPassword);
  s.signup(taken, kPassword);
  const std::string target = unique_email("new");
  with_store(s, [&](dojova::AppContext& ctx, soci::session& ses) {
    // Two changes are pending for one user, one to a free address and one to an address another
    // account holds. Issuing the second is accepted; the conflict shows only on confirmation.
    dojova::auth::mail_email_change(ctx, ses, id, target, "Test", dojova::Lang::fr);
    dojova::auth::mail_email_change(ctx, ses, id, taken, "Test", dojova::Lang::fr);
  });
  // Each link goes to the new address, not the current one, so it is looked up there.
  std::string link = s.link(target, "/confirm-email-update?");
  std::string clash = s.link(taken, "/confirm-email-update?");
  ASSERT_FALSE(link.empty());
  std::string q = "id=" + query_param(link, "id") + "&token=" + query_param(link, "token");
  // Without format=json the address hands over to the application's screen.
  auto r = s.get("/auth/confirm-email-update?" + q);
  EXPECT_EQ(r.status, 302);
  EXPECT_NE(r.header("location").find("/confirm-email-update?id="), std::string::npos);
  r = s.get("/auth/confirm-email-update?id=" + query_param(link, "id") + "&token=nope&format=json");
  // An unknown token and a good token with the wrong id give different messages here, unlike the
  // verification link, which answers `invalid_token` to both.
  EXPECT_EQ(r.json.at("message").as_string(), "verification_not_found");
  r = s.get("/auth/confirm-email-update?id=" + std::to_string(id + 99) +
            "&token=" + query_param(link, "token") + "&format=json");
  EXPECT_EQ(r.json.at("message").as_string(), "invalid_code");
  r = s.get("/auth/confirm-email-update?id=" + query_param(clash, "id") +
            "&token=" + query_param(clash, "token") + "&format=json");
  // The conflicting link is tried first: its failure must leave the account and the other pending
  // change intact for the next request.
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.json.at("message").as_string(), "email_already_in_use");
  r = s.get("/auth/confirm-email-update?" + q + "&format=json");
  ASSERT_EQ(r.status, 200) << r.body;
  // Confirmation moves the login to the new address with the password unchanged, and the old
  // address stops working at once.
  EXPECT_EQ(s.login(target, kPassword).status, 200);
  EXPECT_EQ(s.login(email, kPassword).status, 401);
  r = s.get("/auth/confirm-email-update?" + q + "&format=json");
  EXPECT_EQ(r.json.at("message").as_string(), "already_used");
}

TEST(Links, TransferManagedAccountComplete) {
  Service s;
  const std::string email = unique_email("managed");
  long long id = s.signup(email, kPassword, false);
  with_store(s, [&](dojova::AppContext& ctx, soci::session& ses) {
    dojova::auth::mail_account_transfer(ctx, ses, id, email, "Kid", dojova::Lang::en);
  });
  std::string link = s.link(email, "/transfer-managed-account?");
  ASSERT_FALSE(link.empty());
  std::string token = query_param(link, "token");
  auto path = "/api/auth/transfer-managed-account/complete?id=" + std::to_string(id);
  // The id travels in the query, the token and password in the body. The weak password and the
  // wrong id come before the valid request to show that neither spends the token.
  auto r = s.post(path, json::object{{"token", token}, {"password", "weak"}});
  EXPECT_EQ(r.json.at("message").as_string(), "weak_password");
  r = s.post("/api/auth/transfer-managed-account/complete?id=" + std::to_string(id + 5),
             json::object{{"token", token}, {"password", "Act1vated!"}});
  EXPECT_EQ(r.json.at("message").as_string(), "invalid_token");
  r = s.post(path, json::object{{"token", token}, {"password", "Act1vated!"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.str("message"), "Compte transféré avec succès");
  r = s.post(path, json::object{{"token", token}, {"password", "Act1vated!"}});
  EXPECT_EQ(r.json.at("message").as_string(), "already_used");
  auto login = s.login(email, "Act1vated!");
  // The password chosen during the transfer replaces the one from signup. The check is fatal
  // because the next step needs this login's access token.
  ASSERT_EQ(login.status, 200);
  EXPECT_EQ(
      s.get("/api/users/me", login.str("access_token")).json.at("data").at("status").as_string(),
      "active");
}
