#pragma once
// HTTP/1.1 (keep-alive) and WebSocket server on Boost.Beast/Asio with C++20 coroutines.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace dojova {

struct AppContext;
class Router;

class Server {
 public:
  Server(AppContext& ctx, Router& router);
  ~Server();
  // Binds, prints "listening on http://HOST:PORT", serves until SIGINT/SIGTERM or stop();
  // then stops accepting, lets running requests finish (at most 10 s) and returns.
  void run();
  void stop();
  // The bound port once run() is listening (0 before): for --listen HOST:0 and in-process tests.
  std::uint16_t port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dojova
