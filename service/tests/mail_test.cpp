// The outbox sends by SMTP (libcurl) when --smtp-url is set: a tiny SMTP responder on loopback
// receives the verification e-mail.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "support.hpp"

using namespace dojova::test;
using namespace std::chrono_literals;

namespace {

class FakeSmtp {
 public:
  FakeSmtp() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeSmtp() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::uint16_t port() const { return port_; }
  std::string data() {
    std::lock_guard lk(mu_);
    return data_;
  }

 private:
  void serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      timeval tv{5, 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      auto say = [&](const std::string& s) { ::send(c, s.data(), s.size(), MSG_NOSIGNAL); };
      say("220 fake ESMTP\r\n");
      std::string buf;
      bool in_data = false;
      char tmp[4096];
      for (;;) {
        auto n = ::recv(c, tmp, sizeof tmp, 0);
        if (n <= 0) break;
        buf.append(tmp, static_cast<std::size_t>(n));
        for (;;) {
          if (in_data) {
            auto end = buf.find("\r\n.\r\n");
            if (end == std::string::npos) break;
            {
              std::lock_guard lk(mu_);
              data_ += buf.substr(0, end);
            }
            buf.erase(0, end + 5);
            in_data = false;
            say("250 queued\r\n");
            continue;
          }
          auto eol = buf.find("\r\n");
          if (eol == std::string::npos) break;
          std::string line = buf.substr(0, eol);
          buf.erase(0, eol + 2);
          if (line.rfind("EHLO", 0) == 0 || line.rfind("HELO", 0) == 0)
            say("250 fake\r\n");
          else if (line.rfind("DATA", 0) == 0) {
            say("354 go\r\n");
            in_data = true;
          } else if (line.rfind("QUIT", 0) == 0) {
            say("221 bye\r\n");
            break;
          } else
            say("250 ok\r\n");
        }
      }
      ::close(c);
    }
  }
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::string data_;
  std::thread thread_;
};

}  // namespace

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
