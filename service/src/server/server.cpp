#include "server/server.hpp"

#include <spdlog/spdlog.h>
#include <boost/asio.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/beast.hpp>
#include <boost/beast/websocket.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "app/context.hpp"
#include "realtime/pg_fanout.hpp"
#include "server/router.hpp"

namespace dojova {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr auto tuple_awaitable = net::as_tuple(net::use_awaitable);

struct State {
  std::atomic<bool> stopping{false};
  std::atomic<int> busy{0};
  std::atomic<int> storage_waiting{0};  // requests queued for the storage pool, not yet started
  std::atomic<int> hashing{0};          // requests running on or waiting for the hashing pool
  std::mutex conn_mu;
  std::unordered_map<std::string, int> connections;  // open connections per client address
};

// Where handlers run: a bounded pool off the connection threads, so slow storage work never
// stalls reading and writing connections; beyond `queue_limit` waiting requests it refuses.
struct StoragePool {
  net::thread_pool::executor_type executor;
  int queue_limit;
};

// Holds one of an address's connection places for as long as its session lives.
class ConnectionSlot {
 public:
  ConnectionSlot(State& st, std::string ip) : st_(st), ip_(std::move(ip)) {}
  ConnectionSlot(const ConnectionSlot&) = delete;
  ~ConnectionSlot() {
    std::lock_guard lk(st_.conn_mu);
    if (auto it = st_.connections.find(ip_); it != st_.connections.end() && --it->second <= 0)
      st_.connections.erase(it);
  }

 private:
  State& st_;
  std::string ip_;
};

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Builds the router's Request; false when the target is malformed or unsafe.
bool convert(const bhttp::request<bhttp::string_body>& in, const std::string& ip, Request& out) {
  out.method = std::string(in.method_string());
  out.client_ip = ip;
  for (const auto& f : in) {
    std::string name = lower(std::string(f.name_string()));
    auto it = out.headers.find(name);
    if (it == out.headers.end())
      out.headers.emplace(name, std::string(f.value()));
    else
      it->second += (name == "cookie" ? "; " : ", ") + std::string(f.value());
  }
  out.body = in.body();
  std::string target(in.target());
  if (target.empty() || target.front() != '/') return false;
  auto qpos = target.find('?');
  std::string raw_path = target.substr(0, qpos);
  out.raw_query = qpos == std::string::npos ? "" : target.substr(qpos + 1);
  std::string lp = lower(raw_path);
  if (lp.find("%2f") != std::string::npos || lp.find("%5c") != std::string::npos ||
      lp.find("%00") != std::string::npos)
    return false;
  auto path = url_decode(raw_path, false);
  if (!path || !valid_utf8(*path) || path->find('\0') != std::string::npos ||
      path->find('\\') != std::string::npos)
    return false;
  out.path = *path;
  // Collapse "//" and refuse dot segments before anything looks at the path.
  for (const auto& seg : split_path(out.path))
    if (seg == "." || seg == "..") return false;
  std::size_t pos = 0;
  while (pos < out.raw_query.size()) {
    auto amp = out.raw_query.find('&', pos);
    if (amp == std::string::npos) amp = out.raw_query.size();
    std::string part = out.raw_query.substr(pos, amp - pos);
    pos = amp + 1;
    if (part.empty()) continue;
    auto eq = part.find('=');
    auto k = url_decode(part.substr(0, eq), true);
    auto v = url_decode(eq == std::string::npos ? "" : part.substr(eq + 1), true);
    if (!k || !v || !valid_utf8(*k) || !valid_utf8(*v)) return false;
    out.query.emplace(*k, *v);
  }
  out.lang = parse_lang(out.q("lang").value_or(""));
  return true;
}

bhttp::response<bhttp::string_body> to_beast(const Response& r, unsigned version, bool keep_alive) {
  bhttp::response<bhttp::string_body> res{static_cast<bhttp::status>(r.status), version};
  res.set(bhttp::field::server, "dojova-service");
  if (!r.content_type.empty()) res.set(bhttp::field::content_type, r.content_type);
  for (const auto& [k, v] : r.headers) res.insert(k, v);
  res.body() = r.body;
  res.keep_alive(keep_alive);
  res.prepare_payload();
  return res;
}

bhttp::response<bhttp::buffer_body> to_beast_shared(const Response& r, unsigned version,
                                                    bool keep_alive) {
  bhttp::response<bhttp::buffer_body> res{static_cast<bhttp::status>(r.status), version};
  res.set(bhttp::field::server, "dojova-service");
  if (!r.content_type.empty()) res.set(bhttp::field::content_type, r.content_type);
  for (const auto& [k, v] : r.headers) res.insert(k, v);
  res.body().data = const_cast<char*>(r.shared_body->data());
  res.body().size = r.shared_body->size();
  res.body().more = false;
  res.content_length(r.shared_body->size());
  res.keep_alive(keep_alive);
  return res;
}

void log_request(const Request& req, int status, double ms) {
  // Path only: queries may carry link tokens; bodies and headers are never logged.
  spdlog::info(
      R"({{"event":"request","method":"{}","path":{},"status":{},"ms":{:.2f},"ip":"{}"}})",
      req.method,
      json::serialize(json::value(req.path.size() > 300 ? req.path.substr(0, 300) : req.path)),
      status, ms, req.client_ip);
}

bool is_loopback(const std::string& ip) {
  return ip.rfind("127.", 0) == 0 || ip == "::1" || ip.rfind("::ffff:127.", 0) == 0;
}

class BeastWs : public WsConnection, public std::enable_shared_from_this<BeastWs> {
 public:
  explicit BeastWs(beast::tcp_stream&& s) : ws(std::move(s)), signal(ws.get_executor()) {
    signal.expires_at(std::chrono::steady_clock::time_point::max());
  }
  // Frames waiting for a client beyond this many mean it stopped reading: it is dropped rather
  // than left to grow without bound while everyone else's frames keep flowing.
  static constexpr std::size_t kMaxQueuedFrames = 256;
  void send(std::string text) override {
    net::post(ws.get_executor(), [self = shared_from_this(), t = std::move(text)]() mutable {
      if (self->closed) return;
      if (self->queue.size() >= kMaxQueuedFrames) {
        self->closed = true;
        self->queue.clear();
        boost::system::error_code ec;
        beast::get_lowest_layer(self->ws).socket().close(ec);
        self->signal.cancel();
        return;
      }
      self->queue.push_back(std::move(t));
      self->signal.cancel();
    });
  }
  void close() override {
    net::post(ws.get_executor(), [self = shared_from_this()] {
      self->closing = true;
      self->signal.cancel();
    });
  }
  net::awaitable<void> writer() {
    auto self = shared_from_this();
    while (!closed) {
      if (queue.empty()) {
        if (closing) {
          co_await ws.async_close(websocket::close_code::normal, tuple_awaitable);
          break;
        }
        co_await signal.async_wait(tuple_awaitable);
        continue;
      }
      std::string msg = std::move(queue.front());
      queue.pop_front();
      ws.text(true);
      auto [ec, n] = co_await ws.async_write(net::buffer(msg), tuple_awaitable);
      if (ec) break;
    }
  }
  websocket::stream<beast::tcp_stream> ws;
  net::steady_timer signal;
  std::deque<std::string> queue;
  bool closed = false, closing = false;
};

net::awaitable<void> ws_session(beast::tcp_stream stream, bhttp::request<bhttp::string_body> breq,
                                Request req, AppContext& ctx, Router& router) {
  auto respond = [&](const Response& r) -> net::awaitable<void> {
    auto msg = to_beast(r, breq.version(), false);
    co_await bhttp::async_write(stream, msg, tuple_awaitable);
  };
  const WsRoute* route = router.match_ws(req);
  std::string origin = req.header("origin");
  if (!route) {
    co_await respond(render_error(ApiError(404, "not_found"), req.lang));
    co_return;
  }
  // The access token travels in the sub-protocol header, readable by anything on the path of a
  // plain connection: only a local TLS-terminating proxy (or an operator who says so) may
  // forward it unencrypted.
  if (!ctx.settings.allow_remote_plain_websocket && !is_loopback(req.client_ip)) {
    co_await respond(render_error(ApiError(403, "websocket_needs_tls"), req.lang));
    co_return;
  }
  if (!origin.empty() && !router.origin_allowed(req) && origin != "http://" + req.header("host") &&
      origin != "https://" + req.header("host")) {
    co_await respond(render_error(ApiError(403, "origin_not_allowed"), req.lang));
    co_return;
  }
  // The access token comes as the sub-protocol "Bearer-<token>".
  std::string chosen;
  std::string protos = req.header("sec-websocket-protocol");
  std::size_t pos = 0;
  while (pos <= protos.size() && chosen.empty()) {
    auto comma = protos.find(',', pos);
    if (comma == std::string::npos) comma = protos.size();
    std::string p = protos.substr(pos, comma - pos);
    auto b = p.find_first_not_of(' '), e = p.find_last_not_of(' ');
    p = b == std::string::npos ? "" : p.substr(b, e - b + 1);
    if (p.rfind("Bearer-", 0) == 0 && router.authenticate(req, p.substr(7))) chosen = p;
    pos = comma + 1;
  }
  if (chosen.empty()) {
    co_await respond(render_error(ApiError(401, "unauthorized"), req.lang));
    co_return;
  }
  if (route->authorize) {
    std::optional<ApiError> refusal;
    try {
      route->authorize(req, *req.caller);
    } catch (const ApiError& e) {
      refusal = e;
    } catch (const std::exception& e) {
      spdlog::error("websocket authorisation failed: {}", e.what());
      refusal = ApiError(500, "internal_error");
    }
    if (refusal) {
      co_await respond(render_error(*refusal, req.lang));
      co_return;
    }
  }
  stream.expires_never();
  auto conn = std::make_shared<BeastWs>(std::move(stream));
  conn->caller = *req.caller;
  conn->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  conn->ws.read_message_max(64 * 1024);
  conn->ws.set_option(websocket::stream_base::decorator([chosen](websocket::response_type& res) {
    res.set(bhttp::field::server, "dojova-service");
    res.set(bhttp::field::sec_websocket_protocol, chosen);
  }));
  auto [ec] = co_await conn->ws.async_accept(breq, tuple_awaitable);
  if (ec) co_return;
  net::co_spawn(conn->ws.get_executor(), conn->writer(), net::detached);
  if (route->on_open) route->on_open(conn, req);
  beast::flat_buffer buf;
  for (;;) {
    auto [rec, n] = co_await conn->ws.async_read(buf, tuple_awaitable);
    if (rec) break;
    std::string text = beast::buffers_to_string(buf.data());
    buf.consume(buf.size());
    if (route->on_message) route->on_message(conn, text);
  }
  conn->closed = true;
  conn->signal.cancel();
  ctx.hub.unsubscribe(conn.get());
}

net::awaitable<void> session(tcp::socket socket, std::string ip, AppContext& ctx, Router& router,
                             State& st, net::thread_pool::executor_type heavy,
                             StoragePool storage) {
  ConnectionSlot slot(st, ip);
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  // A connection that never sent a request gets a short time to send one: idle sockets that
  // hold descriptors must not outlive real clients' needs.
  bool first = true;
  for (;;) {
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(16 * 1024);
    // The route is known once the header is in: start with the largest limit of any route,
    // then narrow it to this request's route before the body is read.
    parser.body_limit(router.largest_body_limit());
    stream.expires_after(st.stopping ? 1s
                         : first ? std::chrono::seconds(std::max(1, ctx.settings.header_timeout))
                                 : 75s);
    auto [ec, n] = co_await bhttp::async_read_header(stream, buffer, parser, tuple_awaitable);
    bool header_too_large = ec == bhttp::error::body_limit;
    if (ec && !header_too_large) {
      if (ec == bhttp::error::header_limit || ec == bhttp::error::bad_target ||
          ec == bhttp::error::bad_method || ec == bhttp::error::bad_field ||
          ec == bhttp::error::bad_value || ec == bhttp::error::bad_version) {
        auto msg = to_beast(render_error(ApiError(400, "bad_request"), Lang::fr), 11, false);
        co_await bhttp::async_write(stream, msg, tuple_awaitable);
      }
      break;
    }
    auto& head = parser.get();
    // The one match of this request: it decides the body limit, the pool and the handler.
    const RouteMatch route = router.match_target(head.method_string(), head.target());
    const BodyLimit limit = router.body_limit(route);
    auto too_large = [&]() -> net::awaitable<void> {
      Request origin_only;  // enough for CORS, so a page can read why it was refused
      origin_only.headers["origin"] = std::string(head[bhttp::field::origin]);
      Response refusal = render_error(limit.refusal, Lang::fr);
      router.add_cors(origin_only, refusal);
      auto msg = to_beast(refusal, head.version(), false);
      co_await bhttp::async_write(stream, msg, tuple_awaitable);
      // Read (and drop) what the client is still sending, so closing does not reset the
      // connection before it read the answer.
      boost::system::error_code sec;
      stream.socket().shutdown(tcp::socket::shutdown_send, sec);
      stream.expires_after(2s);
      std::size_t drained = 0;
      std::array<char, 16384> sink;
      while (drained < 4 * limit.bytes + (1 << 20)) {
        auto [rec, rn] = co_await stream.async_read_some(net::buffer(sink), tuple_awaitable);
        if (rec) break;
        drained += rn;
      }
    };
    if (header_too_large || (parser.content_length() && *parser.content_length() > limit.bytes)) {
      co_await too_large();
      break;
    }
    parser.body_limit(limit.bytes);
    if (beast::iequals(head[bhttp::field::expect], "100-continue")) {
      bhttp::response<bhttp::empty_body> cont{bhttp::status::continue_, head.version()};
      co_await bhttp::async_write(stream, cont, tuple_awaitable);
    }
    stream.expires_after(30s);
    auto [ec2, n2] = co_await bhttp::async_read(stream, buffer, parser, tuple_awaitable);
    if (ec2 == bhttp::error::body_limit) {
      co_await too_large();
      break;
    }
    if (ec2) break;
    auto breq = parser.release();
    first = false;
    Request req;
    bool ok = convert(breq, ip, req);
    if (ok && websocket::is_upgrade(breq)) {
      co_await ws_session(std::move(stream), std::move(breq), std::move(req), ctx, router);
      co_return;
    }
    auto t0 = std::chrono::steady_clock::now();
    st.busy++;
    Response res;
    if (!ok) {
      res = render_error(ApiError(400, "bad_request"), Lang::fr);
    } else if (route.heavy()) {
      const auto& cfg = ctx.settings;
      if (st.hashing.fetch_add(1) >= std::max(1, cfg.hash_threads) + cfg.hash_queue) {
        ApiError busy(429, "rate_limited");
        busy.vars["wait"] = wait_text(1);
        busy.retry_after = 1;
        res = render_error(busy, req.lang);
        router.add_cors(req, res);
      } else {
        // argon2id work runs on its own pool; this connection waits without holding a thread.
        res = co_await net::co_spawn(
            heavy,
            [&]() -> net::awaitable<Response> {
              auto out = router.handle(req, route);
              // Messages this request queued are committed now: their files exist before it
              // answers.
              ctx.outbox->flush();
              co_return out;
            },
            net::use_awaitable);
      }
      st.hashing--;
    } else if (!route.route) {
      res = router.handle(req, route);  // 404, 405, OPTIONS, UI files: no storage work
    } else if (st.storage_waiting.fetch_add(1) >= storage.queue_limit) {
      st.storage_waiting.fetch_sub(1);
      ApiError busy(503, "server_busy");
      busy.retry_after = 1;
      res = render_error(busy, req.lang);
      router.add_cors(req, res);
    } else {
      // The answer comes back to this connection's strand; this thread serves others meanwhile.
      res = co_await net::co_spawn(
          storage.executor,
          [&]() -> net::awaitable<Response> {
            st.storage_waiting.fetch_sub(1);
            auto out = router.handle(req, route);
            // Messages this request queued are committed now: their files exist before it
            // answers. Written here, so the files' storage work stays off this connection's
            // thread too.
            ctx.outbox->flush();
            co_return out;
          },
          net::use_awaitable);
    }
    st.busy--;
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!ok)
      req.path = "(malformed)", req.method = std::string(breq.method_string()), req.client_ip = ip;
    log_request(req, res.status, ms);
    bool keep = breq.keep_alive() && !st.stopping && ok;
    boost::system::error_code wec;
    if (res.shared_body) {
      // Points into the cached bytes, which `res` keeps alive until the write is done.
      auto msg = to_beast_shared(res, breq.version(), keep);
      if (breq.method() == bhttp::verb::head) msg.body().size = 0;
      std::tie(wec, std::ignore) = co_await bhttp::async_write(stream, msg, tuple_awaitable);
    } else {
      auto msg = to_beast(res, breq.version(), keep);
      if (breq.method() == bhttp::verb::head) msg.body().clear();
      std::tie(wec, std::ignore) = co_await bhttp::async_write(stream, msg, tuple_awaitable);
    }
    if (wec || !keep) break;
  }
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
}

}  // namespace

struct Server::Impl {
  AppContext& ctx;
  Router& router;
  net::io_context ioc;
  tcp::acceptor acceptor{ioc};
  State st;
  net::signal_set signals{ioc, SIGINT, SIGTERM};
  net::steady_timer drain_timer{ioc};
  net::steady_timer purge_timer{ioc};
  std::unique_ptr<net::thread_pool> heavy;
  std::unique_ptr<net::thread_pool> storage;
  std::chrono::steady_clock::time_point stop_deadline;
  std::atomic<std::uint16_t> bound_port{0};

  Impl(AppContext& c, Router& r) : ctx(c), router(r) {}

  int reserve_fd = -1;  // given up to accept-and-close a connection when descriptors run out
  net::steady_timer backoff_timer{ioc};

  void keep_reserve() {
    if (reserve_fd < 0) reserve_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }

  // Out of descriptors: the pending connection would be retried forever at full speed. Free the
  // reserve, take that connection and close it at once (its client sees a clean close, not a
  // time-out), take the reserve back, then pause before accepting again.
  net::awaitable<void> shed_and_back_off() {
    if (reserve_fd >= 0) {
      ::close(reserve_fd);
      reserve_fd = -1;
    }
    int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) ::close(fd);
    keep_reserve();
    spdlog::warn(R"({{"event":"out_of_descriptors","shed":{}}})", fd >= 0);
    backoff_timer.expires_after(100ms);
    co_await backoff_timer.async_wait(tuple_awaitable);
  }

  // A place for one more connection from `ip`, or false when it holds its maximum.
  bool admit(const std::string& ip) {
    const int cap = ctx.settings.max_connections_per_address;
    std::lock_guard lk(st.conn_mu);
    int& n = st.connections[ip];
    if (cap > 0 && n >= cap) {
      if (n == 0) st.connections.erase(ip);
      return false;
    }
    ++n;
    return true;
  }

  net::awaitable<void> accept_loop() {
    keep_reserve();
    for (;;) {
      auto [ec, sock] = co_await acceptor.async_accept(net::make_strand(ioc), tuple_awaitable);
      if (ec) {
        if (st.stopping || ec == net::error::operation_aborted) co_return;
        if (ec == net::error::no_descriptors ||
            ec == boost::system::errc::too_many_files_open_in_system ||
            ec == net::error::no_buffer_space || ec == net::error::no_memory) {
          co_await shed_and_back_off();
        }
        continue;
      }
      boost::system::error_code pec;
      auto peer = sock.remote_endpoint(pec);
      std::string ip = pec ? std::string() : peer.address().to_string();
      if (!admit(ip)) {
        spdlog::warn(R"({{"event":"connection_refused","reason":"per_address_cap","ip":"{}"}})",
                     ip);
        boost::system::error_code ignored;
        sock.close(ignored);
        continue;
      }
      auto ex = sock.get_executor();
      net::co_spawn(ex,
                    session(std::move(sock), std::move(ip), ctx, router, st, heavy->get_executor(),
                            StoragePool{storage->get_executor(), ctx.settings.storage_queue}),
                    net::detached);
    }
  }

  net::awaitable<void> purge_loop() {
    for (;;) {
      try {
        ctx.purge_expired();
      } catch (const std::exception& e) {
        spdlog::warn(R"({{"event":"purge_failed","what":{}}})",
                     json::serialize(json::value(e.what())));
      }
      purge_timer.expires_after(1h);
      auto [ec] = co_await purge_timer.async_wait(tuple_awaitable);
      if (ec || st.stopping) co_return;
    }
  }

  void begin_stop() {
    if (st.stopping.exchange(true)) return;
    spdlog::info(R"({{"event":"stopping"}})");
    boost::system::error_code ignored;
    acceptor.close(ignored);
    purge_timer.cancel();
    stop_deadline = std::chrono::steady_clock::now() + 10s;
    wait_drain();
  }

  void wait_drain() {
    drain_timer.expires_after(50ms);
    drain_timer.async_wait([this](boost::system::error_code) {
      if (st.busy.load() == 0 || std::chrono::steady_clock::now() > stop_deadline)
        ioc.stop();
      else
        wait_drain();
    });
  }
};

Server::Server(AppContext& ctx, Router& router) : impl_(std::make_unique<Impl>(ctx, router)) {}
Server::~Server() = default;

std::uint16_t Server::port() const {
  return impl_->bound_port.load();
}

void Server::stop() {
  net::post(impl_->ioc, [this] { impl_->begin_stop(); });
}

// Idle keep-alive connections each hold a descriptor; the default soft limit (often 1024) is
// far below what the hard limit allows.
static void raise_descriptor_limit() {
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == rl.rlim_max) return;
  const auto before = rl.rlim_cur;
  rl.rlim_cur = rl.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &rl) == 0)
    spdlog::info(R"({{"event":"descriptor_limit_raised","from":{},"to":{}}})",
                 static_cast<unsigned long long>(before),
                 static_cast<unsigned long long>(rl.rlim_cur));
}

void Server::run() {
  auto& im = *impl_;
  const auto& s = im.ctx.settings;
  raise_descriptor_limit();
  tcp::endpoint ep{net::ip::make_address(s.listen_host), s.listen_port};
  im.acceptor.open(ep.protocol());
  im.acceptor.set_option(net::socket_base::reuse_address(true));
  im.acceptor.bind(ep);
  im.acceptor.listen(net::socket_base::max_listen_connections);
  auto bound = im.acceptor.local_endpoint();
  im.bound_port = bound.port();
  std::string host = bound.address().is_v6() ? "[" + bound.address().to_string() + "]"
                                             : bound.address().to_string();
  std::cout << "listening on http://" << host << ":" << bound.port() << std::endl;
  spdlog::info(R"({{"event":"listening","address":"{}","port":{},"threads":{}}})", host,
               bound.port(), s.threads);
  im.signals.async_wait([&im](boost::system::error_code ec, int) {
    if (!ec) im.begin_stop();
  });
  im.heavy =
      std::make_unique<net::thread_pool>(static_cast<std::size_t>(std::max(1, s.hash_threads)));
  im.storage =
      std::make_unique<net::thread_pool>(static_cast<std::size_t>(std::max(1, s.storage_threads)));
  im.ctx.outbox->start();
  // Instances sharing a PostgreSQL database share their real-time events through it. Until the
  // listening connection is up (at start, or while it reconnects) this instance's own subscribers
  // would never hear back an event it sends, so it serves them itself meanwhile; the same holds
  // for an event the database did not take.
  std::atomic<bool> fanout_listening{false};
  std::unique_ptr<realtime::PgFanout> fanout;
  if (!s.database_url.empty()) {
    Hub& hub = im.ctx.hub;
    realtime::PgFanout::Options options;
    options.on_listening = [&fanout_listening](bool up) { fanout_listening = up; };
    fanout = std::make_unique<realtime::PgFanout>(
        im.ioc.get_executor(), s.database_url,
        [&hub](const std::string& topic, const std::string& event, const boost::json::value& data) {
          hub.deliver(topic, event, data);
        },
        std::move(options));
    fanout->start();
    realtime::PgFanout* f = fanout.get();
    hub.relay_through([f, &hub, &fanout_listening](const std::string& topic,
                                                   const std::string& event,
                                                   const boost::json::value& data) {
      const bool listening = fanout_listening;
      const auto sent = f->publish(topic, event, data);
      if (!sent)
        spdlog::warn(R"({{"event":"realtime_not_relayed","topic":{},"why":{}}})",
                     boost::json::serialize(boost::json::value(topic)),
                     boost::json::serialize(boost::json::value(sent.message)));
      if (!listening || !sent) hub.deliver(topic, event, data);
    });
  }
  net::co_spawn(im.ioc, im.accept_loop(), net::detached);
  net::co_spawn(im.ioc, im.purge_loop(), net::detached);
  std::vector<std::thread> pool;
  for (int i = 1; i < s.threads; ++i) pool.emplace_back([&im] { im.ioc.run(); });
  im.ioc.run();
  for (auto& t : pool) t.join();
  im.heavy->join();
  im.storage->join();
  if (fanout) {
    im.ctx.hub.relay_through(nullptr);
    fanout->stop();
    fanout.reset();
  }
  im.ctx.outbox->stop();
  if (im.reserve_fd >= 0) ::close(im.reserve_fd);
  spdlog::info(R"({{"event":"stopped"}})");
}

}  // namespace dojova
