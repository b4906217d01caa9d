#pragma once
// What the service benchmarks share: a free loopback port, the service started as a child
// process (stopped when it goes out of scope), one-off HTTP calls, and a timed phase of
// keep-alive connections sending requests as fast as the answers come.
#include <boost/beast/http.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dojova::bench {

using Request = boost::beast::http::request<boost::beast::http::string_body>;

std::uint16_t free_port();

// One request on a connection of its own: {status, body}. `method` is "GET" or "POST"; a body
// is sent as JSON, a token as a bearer.
std::pair<int, std::string> call(std::uint16_t port, const std::string& method,
                                 const std::string& target, const std::string& body = "",
                                 const std::string& token = "");

// A request with the host set, ready for a phase's `make`.
Request request(boost::beast::http::verb verb, const std::string& target,
                const std::string& token = "", const std::string& json_body = "");

// `p` in [0, 1] of `values` (sorted here); 0 for none.
double percentile(std::vector<double> values, double p);

// dojova-service run as `serve` with `args` on `port`; ready (health answers 200) once
// constructed, or the constructor throws. SIGTERM and a wait when destroyed.
class ServiceProcess {
 public:
  ServiceProcess(std::uint16_t port, const std::vector<std::string>& args);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;
  int pid() const { return pid_; }
  std::uint16_t port() const { return port_; }

 private:
  int pid_ = -1;
  std::uint16_t port_;
};

struct PhaseResult {
  std::size_t requests = 0, errors = 0;
  double seconds = 0;
  std::vector<double> latencies_ms;
  double rps() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
  double pct(double p) const { return percentile(latencies_ms, p); }
};

// `connections` keep-alive connections spread over `ports` for `seconds`, on `threads` client
// threads; `make(n)` builds the n-th request, and the phase also ends after `limit` requests.
// An answer other than `ok_status` counts as an error.
PhaseResult run_phase(const std::vector<std::uint16_t>& ports, int connections, double seconds,
                      int threads, const std::function<Request(std::size_t)>& make,
                      int ok_status = 200, std::size_t limit = SIZE_MAX);

}  // namespace dojova::bench
