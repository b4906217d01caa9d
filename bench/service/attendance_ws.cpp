// dojova_attendance_ws_bench: one class's live scan count with many listeners.
//
// Seeds a fresh store in process (an academy, its owner, a class starting now, `--scanners`
// enrolled members with access tokens), starts dojova-service on it on a free loopback port,
// then runs the same scans twice:
//   baseline: 1 listener on the class's channel, `--scans` scans one after the other;
//   measured: `--listeners` listeners (all the owner's sockets), the same number of scans.
// For each scan: the time from the scan's HTTP answer to the moment the last listener received
// the pushed count (0 when every listener had it before the answer arrived). Printed: p50/p99 of
// both runs and the measured : baseline ratio, and the service's resident memory per listener
// (VmRSS after the listeners connected minus before, divided by their number).
// Only loopback traffic; every wait is bounded.
#include <sys/resource.h>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "auth/tokens.hpp"
#include "bench_support.hpp"
#include "storage/db.hpp"
#include "users/users.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace json = boost::json;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

using namespace dojova::bench;

namespace {

struct Seeded {
  long long class_id = 0;
  std::string owner_token;
  std::vector<std::string> scanner_tokens;
};

Seeded seed(const std::filesystem::path& dir, int scanners) {
  dojova::Settings st;
  st.data_dir = dir;
  dojova::AppContext ctx(st, true);
  return ctx.db->write([&](soci::session& s) {
    Seeded out;
    const long long now = dojova::now_s();
    auto user = [&](const std::string& email) {
      dojova::users::NewUser u;
      u.email = email;
      u.password_hash = "x";
      u.first_name = "Bench";
      return dojova::users::create(s, u);
    };
    const long long owner = user("owner@bench.example");
    out.owner_token = dojova::auth::open_session(s, ctx.settings, owner).access;
    long long academy = 0;
    s << "INSERT INTO academies (name, join_code, owner_id, created_at, updated_at) VALUES "
         "('Bench', 'BENCH1', :o, :t, :t2) RETURNING id",
        soci::use(owner), soci::use(now), soci::use(now), soci::into(academy);
    auto role = [&](long long u, const std::string& r) {
      s << "INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
           "VALUES (:u, :a, :r, 'validated', :t, :t2)",
          soci::use(u), soci::use(academy), soci::use(r), soci::use(now), soci::use(now);
    };
    role(owner, "owner");
    s << "INSERT INTO classes (academy_id, title, original_date, duration_min, created_at, "
         "updated_at) VALUES (:a, 'Bench class', :d, 90, :t, :t2) RETURNING id",
        soci::use(academy), soci::use(now), soci::use(now), soci::use(now),
        soci::into(out.class_id);
    for (int i = 0; i < scanners; ++i) {
      const long long u = user("m" + std::to_string(i) + "@bench.example");
      role(u, "student");
      s << "INSERT INTO class_enrolments (class_id, user_id, status, created_at, updated_at) "
           "VALUES (:c, :u, 'booked', :t, :t2)",
          soci::use(out.class_id), soci::use(u), soci::use(now), soci::use(now);
      out.scanner_tokens.push_back(dojova::auth::open_session(s, ctx.settings, u).access);
    }
    return out;
  });
}

long rss_kib(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Listeners on one class: each records when it received the count of every scan.
class Listeners {
 public:
  Listeners(std::uint16_t port, long long class_id, const std::string& token, int n, int scans)
      : last_(scans), got_(scans) {
    for (int i = 0; i < scans; ++i) got_[i] = 0;
    sockets_.reserve(n);
    for (int i = 0; i < n; ++i) {
      auto ws = std::make_unique<websocket::stream<tcp::socket>>(ioc_);
      ws->next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
      ws->set_option(websocket::stream_base::decorator([token](websocket::request_type& r) {
        r.set(http::field::sec_websocket_protocol, "Bearer-" + token);
      }));
      ws->handshake("127.0.0.1", "/api/classes/" + std::to_string(class_id) + "/attendance/ws");
      beast::flat_buffer hello;
      ws->read(hello);  // "connected"
      sockets_.push_back(std::move(ws));
    }
    for (auto& ws : sockets_) net::co_spawn(ioc_, read(*ws), net::detached);
    thread_ = std::thread([this] { ioc_.run(); });
  }
  ~Listeners() {
    ioc_.stop();
    thread_.join();
  }
  // Waits until every listener had scan `i` (usage count i + 1); when the last one got it.
  std::optional<Clock::time_point> wait(int i) {
    std::unique_lock lk(mu_);
    if (!cv_.wait_for(lk, std::chrono::seconds(10),
                      [&] { return got_[i].load() == static_cast<int>(sockets_.size()); }))
      return std::nullopt;
    return last_[i];
  }

 private:
  net::awaitable<void> read(websocket::stream<tcp::socket>& ws) {
    beast::flat_buffer buf;
    for (;;) {
      auto [ec, n] = co_await ws.async_read(buf, net::as_tuple(net::use_awaitable));
      if (ec) co_return;
      const auto at = Clock::now();
      auto frame = json::parse(beast::buffers_to_string(buf.data()));
      buf.consume(buf.size());
      const auto count = frame.at("data").at("usageCount").to_number<long long>();
      if (count < 1 || count > static_cast<long long>(got_.size())) continue;
      const auto i = static_cast<std::size_t>(count - 1);
      std::lock_guard lk(mu_);
      last_[i] = std::max(last_[i], at);
      if (++got_[i] == static_cast<int>(sockets_.size())) cv_.notify_all();
    }
  }
  net::io_context ioc_;
  std::vector<std::unique_ptr<websocket::stream<tcp::socket>>> sockets_;
  std::vector<Clock::time_point> last_;
  std::vector<std::atomic<int>> got_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::thread thread_;
};

struct Timings {
  std::vector<double> after_answer, round_trip, to_all;
};

// Scans with the given tokens one after the other. Per scan, in milliseconds: its HTTP round
// trip, the time from sending it to the last listener's receipt, and from its answer to that
// receipt (0 when every listener had the count before the answer arrived).
Timings scans(std::uint16_t port, const std::string& qr, const std::vector<std::string>& tokens,
              Listeners& listeners) {
  Timings t;
  const std::string body = json::serialize(json::object{{"token", qr}});
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto sent = Clock::now();
    auto [status, answer] = call(port, "POST", "/api/classes/attendance/validate", body, tokens[i]);
    const auto answered = Clock::now();
    if (status != 200) throw std::runtime_error("scan refused: " + answer);
    auto last = listeners.wait(static_cast<int>(i));
    if (!last) throw std::runtime_error("a listener never received a count");
    t.round_trip.push_back(ms(answered - sent));
    t.to_all.push_back(ms(*last - sent));
    t.after_answer.push_back(std::max(0.0, ms(*last - answered)));
  }
  return t;
}

std::string new_token(std::uint16_t port, long long class_id, const std::string& owner) {
  auto [status, body] =
      call(port, "POST", "/api/classes/" + std::to_string(class_id) + "/attendance/qr-token",
           R"({"expires_in_minutes":30})", owner);
  if (status != 201) throw std::runtime_error("token: " + body);
  return std::string(json::parse(body).at("data").at("token").as_string());
}

}  // namespace

int main(int argc, char** argv) {
  int listeners = 1000, scan_count = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    if (k == "--listeners")
      listeners = std::stoi(argv[i + 1]);
    else if (k == "--scans")
      scan_count = std::stoi(argv[i + 1]);
    else {
      std::cerr << "unknown option " << k << "\n";
      return 2;
    }
  }
  dojova::crypto::init();
  // A thousand sockets on each side: lift the descriptor limit to the hard one (the service,
  // started from here, inherits it).
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "dojova-ws-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const std::filesystem::path dir = tmpl;
  // Two sets of scanners: each member scans once per class.
  const Seeded seeded = seed(dir, 2 * scan_count);
  const std::vector<std::string> first(seeded.scanner_tokens.begin(),
                                       seeded.scanner_tokens.begin() + scan_count);
  const std::vector<std::string> second(seeded.scanner_tokens.begin() + scan_count,
                                        seeded.scanner_tokens.end());
  int rc = 0;
  try {
    const ServiceProcess service(free_port(), {"--data-dir", dir.string(), "--log-level", "warn",
                                               "--max-connections-per-address", "0"});
    const std::uint16_t port = service.port();
    Timings base, measured;
    {
      Listeners one(port, seeded.class_id, seeded.owner_token, 1, scan_count);
      base = scans(port, new_token(port, seeded.class_id, seeded.owner_token), first, one);
    }
    // The second run's scanners never scanned: the one-use rule holds per member.
    const std::string qr = new_token(port, seeded.class_id, seeded.owner_token);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = rss_kib(service.pid());
    Listeners many(port, seeded.class_id, seeded.owner_token, listeners, scan_count);
    const long after = rss_kib(service.pid());
    measured = scans(port, qr, second, many);
    auto line = [](const std::string& name, const std::vector<double>& v) {
      std::cout << name << ": p50 " << percentile(v, 0.5) << " ms, p99 " << percentile(v, 0.99)
                << " ms\n";
    };
    auto ratio = [](const std::vector<double>& a, const std::vector<double>& b, double p) {
      return percentile(b, p) > 0 ? percentile(a, p) / percentile(b, p) : 0.0;
    };
    const std::string n = std::to_string(listeners) + " listeners";
    std::cout << "attendance channel, " << scan_count << " scans, loopback\n";
    line("1 listener, scan round trip          ", base.round_trip);
    line("1 listener, scan sent -> last receipt", base.to_all);
    line("1 listener, answer -> last receipt   ", base.after_answer);
    line(n + ", scan round trip          ", measured.round_trip);
    line(n + ", scan sent -> last receipt", measured.to_all);
    line(n + ", answer -> last receipt   ", measured.after_answer);
    std::cout << "ratio scan sent -> last receipt, " << n << " : 1 listener: p50 "
              << ratio(measured.to_all, base.to_all, 0.5) << ", p99 "
              << ratio(measured.to_all, base.to_all, 0.99) << "\n"
              << "service RSS " << before << " KiB -> " << after << " KiB with " << n << ": "
              << static_cast<double>(after - before) / listeners << " KiB per connection\n";
  } catch (const std::exception& e) {
    std::cerr << "benchmark failed: " << e.what() << "\n";
    rc = 1;
  }
  std::filesystem::remove_all(dir);
  return rc;
}
