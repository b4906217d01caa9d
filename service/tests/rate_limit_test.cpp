// 429 answers carry the wait as the client parses it: digits + "m" (+ digits + "s") or "h".
#include <gtest/gtest.h>

#include <regex>

#include "support.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {
// The client's translateRateLimitMessage pattern.
bool client_parses(const std::string& message, int* minutes, int* hours) {
  // Group 1 holds minutes, group 2 seconds and group 3 hours, searched for anywhere in the
  // sentence. "14m59s" gives minutes 14 and hours -1, and "2h" gives minutes -1 and hours 2. The
  // seconds are matched but not handed back, and without a match both outputs keep their old
  // values.
  std::smatch m;
  if (!std::regex_search(message, m, std::regex(R"((\d+)m(?:(\d+)s)?|(\d+)h)"))) return false;
  *minutes = m[1].matched ? std::stoi(m[1].str()) : -1;
  *hours = m[3].matched ? std::stoi(m[3].str()) : -1;
  return true;
}
}  // namespace

TEST(RateLimits, LoginSignupSecondFactorAndEmails) {
  // Each limit reads as attempts/seconds: 3 logins in 15 minutes, 4 sign-ups in 2 hours, 2 codes
  // in 10 minutes and 2 e-mails in 30 minutes. The expected waits below follow from these numbers.
  Service s({"--rate-limit", "login=3/900", "--rate-limit", "signup=4/7200", "--rate-limit",
             "mfa=2/600", "--rate-limit", "email=2/1800"});
  const std::string email = unique_email("limited");
  s.signup(email, kPassword);

  // Login: three failures, then 429 even with the right password.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.login(email, "Wr0ng-pass!").status, 401);
  // Once the allowance is used up, the right password gets the same refusal, so the answer does
  // not reveal that the guess was correct.
  auto r = s.login(email, kPassword);
  ASSERT_EQ(r.status, 429) << r.body;
  int minutes = -1, hours = -1;
  std::string msg(r.json.at("message").as_string());
  ASSERT_TRUE(client_parses(msg, &minutes, &hours)) << msg;
  // The window is 900 seconds, or 15 minutes. Some time has passed since the first failure, so a
  // wait of 14 minutes and some seconds is as valid as a full 15.
  EXPECT_TRUE(minutes == 14 || minutes == 15) << msg;
  EXPECT_EQ(r.code(), "rate_limited");
  EXPECT_FALSE(r.header("retry-after").empty());
  // The language changes the wording only; the status stays 429. A find() result of 0 means that
  // the message starts with this text.
  auto en =
      s.post("/api/auth/login?lang=en", json::object{{"login", email}, {"password", kPassword}});
  EXPECT_EQ(en.status, 429);
  EXPECT_EQ(en.json.at("message").as_string().find("Too many attempts. Try again in "), 0u);
  // Another account is not locked.
  const std::string other = unique_email("free");
  // Counts as the second of the four sign-ups allowed, which the next block relies on.
  s.signup(other, kPassword);
  EXPECT_EQ(s.login(other, kPassword).status, 200);

  // Sign-up per client address: four per two hours here (two done above) -> hours.
  s.post("/api/auth/signup", json::object{{"email", unique_email("s")},
                                          {"password", kPassword},
                                          {"firstName", "a"},
                                          {"lastname", "b"}});
  s.post("/api/auth/signup", json::object{{"email", unique_email("s")},
                                          {"password", kPassword},
                                          {"firstName", "a"},
                                          {"lastname", "b"}});
  // The fifth sign-up, one more than the limit of four. Each address is new, so the refusal cannot
  // come from a duplicate account.
  r = s.post("/api/auth/signup", json::object{{"email", unique_email("s")},
                                              {"password", kPassword},
                                              {"firstName", "a"},
                                              {"lastname", "b"}});
  ASSERT_EQ(r.status, 429) << r.body;
  msg = std::string(r.json.at("message").as_string());
  ASSERT_TRUE(client_parses(msg, &minutes, &hours)) << msg;
  // A wait this long is given in hours, not minutes, and still reads 2 although a little of the
  // 7200 seconds has gone.
  EXPECT_EQ(hours, 2) << msg;

  // E-mails per address.
  EXPECT_EQ(s.post("/api/auth/forgot-password", json::object{{"email", other}}).status, 200);
  // Both kinds of e-mail draw on one allowance: one of each uses up the two, and the next request
  // is refused.
  EXPECT_EQ(s.post("/api/auth/send-verification", json::object{{"email", other}}).status, 200);
  r = s.post("/api/auth/forgot-password", json::object{{"email", other}});
  ASSERT_EQ(r.status, 429);
  msg = std::string(r.json.at("message").as_string());
  ASSERT_TRUE(client_parses(msg, &minutes, &hours)) << msg;
  EXPECT_TRUE(minutes == 29 || minutes == 30) << msg;

  // Second-factor check: two wrong codes, then 429.
  auto lg = s.login(other, kPassword);
  std::string token = lg.str("access_token");
  auto setup = s.post("/api/auth/mfa/setup", json::object{}, token);
  std::string secret = setup.str("secret");
  ASSERT_EQ(
      s.post("/api/auth/mfa/verify-setup", json::object{{"code", totp_now(secret)}}, token).status,
      200);
  // With the second factor switched on, the password step yields a challenge token, which the code
  // check has to present.
  auto challenge = s.login(other, kPassword).str("challenge_token");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(s.post("/api/auth/login/verify-mfa",
                     json::object{{"challenge_token", challenge}, {"mfa_code", "000000"}})
                  .status,
              401);
  // A computed code replaces the wrong guess, yet the answer is 429, because two failures have
  // already spent the allowance.
  r = s.post("/api/auth/login/verify-mfa",
             json::object{{"challenge_token", challenge}, {"mfa_code", totp_now(secret, 1)}});
  ASSERT_EQ(r.status, 429) << r.body;
  msg = std::string(r.json.at("message").as_string());
  ASSERT_TRUE(client_parses(msg, &minutes, &hours)) << msg;
  EXPECT_TRUE(minutes == 9 || minutes == 10) << msg;
}
