/*
 * Plays the server side of SMTP on a loopback port, on a thread of its own, one connection at a
 * time. The socket listens before the constructor returns, so a client may use port() straight
 * away. The thread collects bytes in a buffer, read either as command lines or as message text,
 * and stores a finished message under the mutex that readers take too. The destructor sets the
 * stop flag, shuts the socket to wake accept, and waits for the thread.
 */
#pragma once
// A tiny SMTP responder on loopback for the tests of the outbox's sending: it accepts every
// command and keeps each message it receives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dojova::test {

class FakeSmtp {
 public:
  // `reply_delay`: how long the sink takes to accept each message (a slow relay).
  explicit FakeSmtp(std::chrono::milliseconds reply_delay = std::chrono::milliseconds(0))
      : reply_delay_(reply_delay) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one, which getsockname then reads back.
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
  // Everything received, message after message.
  std::string data() {
    std::lock_guard lk(mu_);
    std::string all;
    for (const auto& m : messages_) all += m;
    return all;
  }
  std::vector<std::string> messages() {
    std::lock_guard lk(mu_);
    return messages_;
  }

 private:
  void serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      // A client that stays silent for 5 seconds is dropped, so the destructor does not wait on it
      // for good.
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
        // One read may bring several commands or half a line, so the buffer is worked off until
        // what is left is incomplete.
        for (;;) {
          if (in_data) {
            auto end = buf.find("\r\n.\r\n");
            if (end == std::string::npos) break;
            std::this_thread::sleep_for(reply_delay_);
            {
              // Stored before the 250 goes out, so a client that has its reply can count on
              // finding the message.
              std::lock_guard lk(mu_);
              messages_.push_back(buf.substr(0, end));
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
  std::vector<std::string> messages_;
  std::chrono::milliseconds reply_delay_;
  std::thread thread_;
};

}  // namespace dojova::test
