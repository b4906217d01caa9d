// The outbox sends by SMTP (libcurl) when --smtp-url is set: a tiny SMTP responder on loopback
// receives the verification e-mail.
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "fake_smtp.hpp"
#include "support.hpp"

using namespace dojova::test;
using namespace std::chrono_literals;

TEST(Mail, OutboxIsSentBySmtpWhenConfigured) {
  FakeSmtp smtp;
  Service s({"--smtp-url", "smtp://127.0.0.1:" + std::to_string(smtp.port()), "--smtp-from",
             "Dojova <noreply@dojova.test>"});
  const std::string email = unique_email("smtp");
  s.signup(email, kPassword, false);
  std::string got;
  for (int i = 0; i < 200 && got.find("/verify-email?") == std::string::npos; ++i) {
    std::this_thread::sleep_for(25ms);
    got = smtp.data();
  }
  EXPECT_NE(got.find("To: " + email), std::string::npos) << got;
  EXPECT_NE(got.find("/verify-email?id="), std::string::npos) << got;
  EXPECT_EQ(s.link(email, "/verify-email?").empty(), false);  // the .eml stays in the outbox too
}

namespace {

// Waits (up to 5 s) until the sink received a message to `to`.
bool received(FakeSmtp& smtp, const std::string& to) {
  for (int i = 0; i < 200; ++i) {
    if (smtp.data().find("To: " + to) != std::string::npos) return true;
    std::this_thread::sleep_for(25ms);
  }
  return false;
}

}  // namespace

TEST(Mail, AMessageClaimedByAnotherSenderWaitsUntilTheClaimLapses) {
  // The message is claimed by a sender that is not this process (another instance on the same
  // store). Each sign-up wakes the worker; its pass takes the rows in order, so by the time the
  // sign-up's own message arrived the claimed one was passed over, or sent.
  FakeSmtp smtp;
  Service s({"--smtp-url", "smtp://127.0.0.1:" + std::to_string(smtp.port()), "--smtp-from",
             "Dojova <noreply@dojova.test>"});
  const long long now = static_cast<long long>(std::time(nullptr));
  const std::string claimed = unique_email("claimed");
  s.exec_sql(
      "INSERT INTO outbox (to_address, subject, body_text, template, eml_file, created_at, "
      "claimed_by, claimed_until) VALUES ('" +
      claimed + "', 'Held', 'Held elsewhere', 'test', '999999.eml', " + std::to_string(now) +
      ", 'elsewhere/1/1', " + std::to_string(now + 3600) + ")");
  const std::string first = unique_email("while-claimed");
  s.signup(first, kPassword, false);
  ASSERT_TRUE(received(smtp, first)) << smtp.data();
  EXPECT_EQ(smtp.data().find("To: " + claimed), std::string::npos) << smtp.data();

  // The other sender died mid-send: once its claim lapsed the message goes out from here,
  // rendered from its row (its file was never in this data directory).
  s.exec_sql("UPDATE outbox SET claimed_until = " + std::to_string(now - 1) +
             " WHERE to_address = '" + claimed + "'");
  const std::string second = unique_email("after-lapse");
  s.signup(second, kPassword, false);
  ASSERT_TRUE(received(smtp, second)) << smtp.data();
  const std::string all = smtp.data();
  EXPECT_NE(all.find("To: " + claimed), std::string::npos) << all;
  EXPECT_NE(all.find("Held elsewhere"), std::string::npos) << all;
}
