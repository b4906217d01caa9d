/*
 * Starts a service as a child process, loads it over loopback HTTP and gathers request counts,
 * errors and latencies. A caller takes a port from free_port and hands it to ServiceProcess, whose
 * constructor polls the health path through call until it answers; only then do the ports go to
 * run_phase. There, coroutines on one io_context share a request counter and merge their own
 * tallies into one result under a mutex.
 */
#include "bench_support.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace dojova::bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Port 0 lets the system pick a free port; the acceptor closes on return, which releases it for
// the service to bind.
std::uint16_t free_port() {
  net::io_context ioc;
  tcp::acceptor a(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

Request request(http::verb verb, const std::string& target, const std::string& token,
                const std::string& json_body) {
  Request r{verb, target, 11};
  r.set(http::field::host, "127.0.0.1");
  if (!token.empty()) r.set(http::field::authorization, "Bearer " + token);
  if (!json_body.empty() || verb == http::verb::post) {
    r.set(http::field::content_type, "application/json");
    r.body() = json_body;
    r.prepare_payload();
  }
  return r;
}

std::pair<int, std::string> call(std::uint16_t port, const std::string& method,
                                 const std::string& target, const std::string& body,
                                 const std::string& token) {
  net::io_context ioc;
  beast::tcp_stream s(ioc);
  s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  http::write(s,
              request(method == "POST" ? http::verb::post : http::verb::get, target, token, body));
  beast::flat_buffer b;
  http::response<http::string_body> res;
  http::read(s, b, res);
  return {res.result_int(), res.body()};
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The index is p times the count, rounded down and capped at the last one: for 4 values, 0.5
  // gives index 2, and 1 gives 4, capped to 3.
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

ServiceProcess::ServiceProcess(std::uint16_t port, const std::vector<std::string>& args)
    : port_(port) {
  std::vector<std::string> argv{DOJOVA_SERVICE_BIN, "serve", "--listen",
                                "127.0.0.1:" + std::to_string(port)};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start the service");
  if (pid_ == 0) {
    std::vector<char*> av;
    for (auto& a : argv) av.push_back(a.data());
    av.push_back(nullptr);
    execv(av[0], av.data());
    // Reached only when execv fails; _exit ends the child without running the exit handlers copied
    // from the parent.
    _exit(127);
  }
  // 400 tries 25 ms apart, about 10 s plus the calls themselves; a refused connection and a status
  // other than 200 both lead to another try.
  for (int i = 0; i < 400; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    try {
      if (call(port, "GET", "/api/health").first == 200) return;
    } catch (const std::exception&) {
      // Not listening yet.
    }
  }
  // The destructor does not run when a constructor throws, so the child is stopped and reaped
  // here.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  throw std::runtime_error("the service did not start");
}

ServiceProcess::~ServiceProcess() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

PhaseResult run_phase(const std::vector<std::uint16_t>& ports, int connections, double seconds,
                      int threads, const std::function<Request(std::size_t)>& make, int ok_status,
                      std::size_t limit) {
  net::io_context ioc;
  PhaseResult total;
  std::mutex mu;
  std::atomic<std::size_t> next{0};
  const auto start = Clock::now();
  const auto deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (int c = 0; c < connections; ++c) {
    const std::uint16_t port = ports[static_cast<std::size_t>(c) % ports.size()];
    net::co_spawn(
        ioc,
        [&, port]() -> net::awaitable<void> {
          PhaseResult local;
          beast::tcp_stream s(co_await net::this_coro::executor);
          co_await s.async_connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
                                   net::use_awaitable);
          beast::flat_buffer buf;
          // The deadline is checked between requests: one already sent is still awaited, so
          // total.seconds can exceed seconds.
          while (Clock::now() < deadline) {
            // The counter is shared by the connections, so no two requests get the same n, and a
            // caller may index a list of limit items with it.
            const std::size_t n = next++;
            if (n >= limit) break;
            // Built before the clock starts, so its cost stays out of the latency; with several
            // threads, make can run concurrently.
            auto req = make(n);
            const auto t0 = Clock::now();
            co_await http::async_write(s, req, net::use_awaitable);
            http::response<http::string_body> res;
            co_await http::async_read(s, buf, res, net::use_awaitable);
            local.latencies_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (static_cast<int>(res.result_int()) != ok_status) ++local.errors;
            ++local.requests;
          }
          std::lock_guard lk(mu);
          total.requests += local.requests;
          total.errors += local.errors;
          total.latencies_ms.insert(total.latencies_ms.end(), local.latencies_ms.begin(),
                                    local.latencies_ms.end());
        },
        [](std::exception_ptr e) {
          if (e) std::rethrow_exception(e);
        });
  }
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread also runs the context.
  for (int i = 1; i < threads; ++i) pool.emplace_back([&] { ioc.run(); });
  ioc.run();
  for (auto& t : pool) t.join();
  total.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return total;
}

}  // namespace dojova::bench
