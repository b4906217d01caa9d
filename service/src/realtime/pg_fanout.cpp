/*
 * Carries events between instances through PostgreSQL LISTEN and NOTIFY. publish() encodes an
 * event as JSON and sends it over the Publisher's blocking connection, under a mutex. The Listener
 * has a connection of its own, driven without blocking on a strand, and hands what arrives to the
 * event handler. It goes through connect(), poll_connect(), begin_listen() and flush(), then
 * repeats readable(); failures on the way end in fail(), which schedules connect() again after a
 * growing delay.
 */
#include "realtime/pg_fanout.hpp"

#include <libpq-fe.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <mutex>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dojova::realtime {

namespace asio = boost::asio;
namespace json = boost::json;

namespace {

// Anything else would need quoting in LISTEN, and pg_notify() takes the name as written.
bool valid_channel(const std::string& c) {
  // PostgreSQL identifiers hold 63 bytes by default. Capitals are refused because LISTEN folds
  // them and pg_notify() does not: LISTEN Events would wait on "events" while the sender used
  // "Events".
  if (c.empty() || c.size() > 63) return false;
  if (c.front() >= '0' && c.front() <= '9') return false;
  return std::all_of(c.begin(), c.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
}

std::string pq_error(PGconn* conn) {
  // libpq returns a null connection only when it cannot allocate one.
  std::string m = conn ? PQerrorMessage(conn) : "out of memory";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  return m.empty() ? "connection failed" : m;
}

// Keepalives so that a connection cut by the network (no FIN) is noticed within a minute or so
// instead of whenever the kernel gives up.
struct ConnParams {
  // Parallel arrays ending in nullptr, as libpq expects. They borrow the constructor's strings,
  // which must outlive the connect call.
  std::vector<const char*> keys, values;
  ConnParams(const std::string& url, const std::string& app, const char* connect_timeout) {
    // `dbname` comes first so that the URL is expanded first and the settings after it override
    // the same ones in the URL. A dead link shows after about 30 + 3 * 10 = 60 seconds.
    keys = {"dbname",          "application_name",    "connect_timeout",  "keepalives",
            "keepalives_idle", "keepalives_interval", "keepalives_count", nullptr};
    values = {url.c_str(), app.c_str(), connect_timeout, "1", "30", "10", "3", nullptr};
  }
};

constexpr int kConnectTimeoutSeconds = 10;

}  // namespace

// Pending asio handlers hold a shared_ptr to this object, so it can outlive the PgFanout that made
// it until they have run.
struct PgFanout::Listener : std::enable_shared_from_this<Listener> {
  using wait_type = asio::posix::descriptor_base::wait_type;

  Listener(asio::any_io_executor ex, std::string url_, EventHandler handler, Options options)
      : strand(asio::make_strand(ex)),
        url(std::move(url_)),
        on_event(std::move(handler)),
        opt(std::move(options)),
        retry_timer(strand),
        deadline(strand),
        backoff(opt.min_backoff),
        rng(std::random_device{}()) {}

  // close() starts no asynchronous work, so it does not need shared_from_this(), which would fail
  // in a destructor.
  ~Listener() { close(); }

  asio::strand<asio::any_io_executor> strand;
  std::string url;
  EventHandler on_event;
  Options opt;
  asio::steady_timer retry_timer;
  asio::steady_timer deadline;
  std::chrono::milliseconds backoff;
  std::mt19937 rng;

  PGconn* conn = nullptr;
  // Watches the descriptor without owning it; see drop_socket().
  std::unique_ptr<asio::posix::stream_descriptor> sock;
  bool listening = false;
  bool started = false;
  std::uint64_t generation = 0;  // handlers of an older connection find it changed and return
  std::atomic<bool> stopped{false};

  void start() {
    // `stopped` is never reset, so a stopped listener cannot be started again.
    if (started || stopped) return;
    started = true;
    connect();
  }

  void connect() {
    if (stopped) return;
    ++generation;
    // Non-blocking except for one thing: libpq resolves a host *name* with a blocking lookup.
    // Deployments that care give an address (host=10.0.0.5, or hostaddr beside the name).
    ConnParams p(url, opt.application_name, "0");
    conn = PQconnectStartParams(p.keys.data(), p.values.data(), 1);
    if (!conn || PQstatus(conn) == CONNECTION_BAD) return fail(pq_error(conn));
    // libpq leaves connect_timeout to the caller when connecting without blocking.
    deadline.expires_after(std::chrono::seconds(kConnectTimeoutSeconds));
    deadline.async_wait(
        [self = shared_from_this(), gen = generation](boost::system::error_code ec) {
          // The limit covers LISTEN as well as connecting, because `listening` is set only once
          // the server has confirmed it.
          if (ec || self->stopped || gen != self->generation || self->listening) return;
          self->fail("timed out connecting");
        });
    // libpq asks for the first step to be treated as if the last poll had said "writing".
    poll_connect(PGRES_POLLING_WRITING);
  }

  void poll_connect(PostgresPollingStatusType st) {
    switch (st) {
      case PGRES_POLLING_OK:
        return begin_listen();
      case PGRES_POLLING_FAILED:
        return fail(pq_error(conn));
      case PGRES_POLLING_READING:
      case PGRES_POLLING_WRITING:
        // libpq may switch sockets while connecting (another address, SSL retry): watch the
        // current one afresh at every step.
        drop_socket();
        return wait(st == PGRES_POLLING_READING ? wait_type::wait_read : wait_type::wait_write,
                    [this] { poll_connect(PQconnectPoll(conn)); });
      default:
        return fail("unexpected connection state");
    }
  }

  void begin_listen() {
    // From here PQsendQuery may leave data unsent instead of blocking, and flush() finishes the
    // job. The channel needs no quoting because the PgFanout constructor checked it.
    if (PQsetnonblocking(conn, 1) != 0) return fail(pq_error(conn));
    const std::string sql = "LISTEN " + opt.channel;
    if (!PQsendQuery(conn, sql.c_str())) return fail(pq_error(conn));
    flush();
  }

  void flush() {
    // 0 means all was sent, 1 that some is left, -1 an error. What is left waits until the socket
    // can be written again.
    const int r = PQflush(conn);
    if (r < 0) return fail(pq_error(conn));
    if (r > 0) return wait(wait_type::wait_write, [this] { flush(); });
    wait(wait_type::wait_read, [this] { readable(); });
  }

  void readable() {
    if (!PQconsumeInput(conn)) return fail(pq_error(conn));
    // PQgetResult would block while libpq is busy, so only results that have fully arrived are
    // taken. A null result ends the command, and the COMMAND_OK before it is the answer to LISTEN.
    while (!PQisBusy(conn)) {
      PGresult* r = PQgetResult(conn);
      if (!r) break;
      const auto st = PQresultStatus(r);
      // Copied now, because PQclear frees the message.
      std::string err = st == PGRES_FATAL_ERROR ? PQresultErrorMessage(r) : "";
      PQclear(r);
      if (st == PGRES_FATAL_ERROR) return fail(err);
      if (st == PGRES_COMMAND_OK && !listening) listening_started();
      if (stopped) return;  // the owner stopped us from its callback
    }
    while (PGnotify* n = PQnotifies(conn)) {
      std::string payload = n->extra ? n->extra : "";
      PQfreemem(n);
      deliver(payload);
      // stop() called from the handler runs close() at once on this strand, so `conn` may already
      // be null and must not be touched again.
      if (stopped) return;
    }
    if (PQstatus(conn) == CONNECTION_BAD) return fail(pq_error(conn));
    wait(wait_type::wait_read, [this] { readable(); });
  }

  void listening_started() {
    listening = true;
    // Reset after LISTEN succeeds, not after connecting, so a server that accepts connections but
    // refuses LISTEN still meets growing delays.
    backoff = opt.min_backoff;
    deadline.cancel();
    spdlog::info(R"({{"event":"fanout_listening","channel":"{}"}})", opt.channel);
    if (opt.on_listening) opt.on_listening(true);
  }

  void deliver(const std::string& payload) {
    if (stopped) return;
    boost::system::error_code ec;
    json::value v = json::parse(payload, ec);
    const json::object* o = !ec ? v.if_object() : nullptr;
    const json::value* topic = o ? o->if_contains("topic") : nullptr;
    const json::value* event = o ? o->if_contains("event") : nullptr;
    const json::value* data = o ? o->if_contains("data") : nullptr;
    // `data` only has to be present: {"topic":"a","event":"b","data":null} is delivered.
    if (!topic || !topic->is_string() || !event || !event->is_string() || !data) {
      // Someone else's NOTIFY on our channel: not ours to interpret.
      spdlog::warn(R"({{"event":"fanout_payload_ignored","channel":"{}","bytes":{}}})", opt.channel,
                   payload.size());
      return;
    }
    // An exception from the handler costs this one event, not the connection.
    try {
      on_event(std::string(topic->as_string()), std::string(event->as_string()), *data);
    } catch (const std::exception& e) {
      spdlog::error(R"({{"event":"fanout_handler_failed","what":{}}})",
                    json::serialize(json::value(e.what())));
    }
  }

  // Waits once for the socket and then runs `next`, which captures a bare `this`; the `self`
  // beside it keeps the object alive. A changed generation means the connection was replaced or
  // closed meanwhile, so `next` must not run on it.
  template <class Next>
  void wait(wait_type w, Next next) {
    const int fd = PQsocket(conn);
    if (fd < 0) return fail("no connection socket");
    if (!sock) {
      boost::system::error_code ec;
      sock = std::make_unique<asio::posix::stream_descriptor>(strand);
      sock->assign(fd, ec);
      if (ec) {
        sock.reset();
        return fail("cannot watch the connection socket: " + ec.message());
      }
    }
    sock->async_wait(w, [self = shared_from_this(), gen = generation,
                         next = std::move(next)](boost::system::error_code ec) {
      if (ec == asio::error::operation_aborted || self->stopped || gen != self->generation) return;
      if (ec) return self->fail("waiting on the connection: " + ec.message());
      next();
    });
  }

  // Gives the descriptor back to libpq, which owns it and closes it in PQfinish.
  void drop_socket() {
    if (!sock) return;
    sock->release();
    sock.reset();
  }

  void fail(const std::string& why) {
    // `why` is a string of its own, since closing frees libpq's message.
    close_connection();
    if (stopped) return;
    // on_listening(false) is reported only after an earlier true, so failed attempts in a row stay
    // quiet. close() does not report at all.
    const bool was_listening = std::exchange(listening, false);
    spdlog::warn(R"({{"event":"fanout_disconnected","channel":"{}","retry_ms":{},"why":{}}})",
                 opt.channel, backoff.count(), json::serialize(json::value(why)));
    if (was_listening && opt.on_listening) opt.on_listening(false);
    // Jitter keeps a fleet of instances from reconnecting in lockstep after a database restart.
    std::uniform_int_distribution<long long> jitter(0, backoff.count() / 5);
    // With a back-off of 1000 ms the wait is 1000 to 1200 ms, and the next one starts from 2000
    // ms, up to max_backoff.
    retry_timer.expires_after(backoff + std::chrono::milliseconds(jitter(rng)));
    backoff = std::min(backoff * 2, opt.max_backoff);
    retry_timer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      // Also covers a stop() made from the on_listening callback above, before this timer was set.
      if (!ec && !self->stopped) self->connect();
    });
  }

  void close_connection() {
    // Cancelling cannot recall handlers that are already queued; the new generation makes them
    // return.
    ++generation;
    deadline.cancel();
    // Must come before PQfinish, which closes the descriptor: asio has to let go of it first.
    drop_socket();
    if (conn) {
      PQfinish(conn);
      conn = nullptr;
    }
  }

  void close() {
    retry_timer.cancel();
    close_connection();
    listening = false;
  }
};

// One connection serves all publishing threads. The mutex covers the whole send, so a slow server
// makes the other callers wait.
struct PgFanout::Publisher {
  std::mutex mu;
  std::string url;
  std::string application_name;
  std::string channel;
  PGconn* conn = nullptr;

  ~Publisher() {
    if (conn) PQfinish(conn);
  }

  bool ensure_connected(std::string& error) {
    if (conn && PQstatus(conn) == CONNECTION_OK) return true;
    // A connection that failed earlier is kept until the next send, and replaced here.
    if (conn) PQfinish(conn);
    // Needs a name: ConnParams keeps only the pointer, so a temporary would be gone before the
    // connect.
    const std::string timeout = std::to_string(kConnectTimeoutSeconds);
    ConnParams p(url, application_name, timeout.c_str());
    conn = PQconnectdbParams(p.keys.data(), p.values.data(), 1);
    if (conn && PQstatus(conn) == CONNECTION_OK) return true;
    error = pq_error(conn);
    return false;
  }

  // One repeat on a lost connection (a server restart, an idle connection cut): the repeat can
  // deliver an event twice in the rare case the server ran the NOTIFY and died before answering;
  // frames are refresh signals, so a repeat costs less than a loss.
  PublishOutcome send(const std::string& payload) {
    std::lock_guard lk(mu);
    std::string error;
    // A failed connect uses up an attempt too. When an idle connection turns out dead, the first
    // round fails on it and the second reconnects and sends.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!ensure_connected(error)) continue;
      // Passed as parameters, so the payload needs no quoting.
      const char* params[2] = {channel.c_str(), payload.c_str()};
      PGresult* r =
          PQexecParams(conn, "SELECT pg_notify($1, $2)", 2, nullptr, params, nullptr, nullptr, 0);
      // libpq accepts a null result here and in PQclear, and reports it as a fatal error.
      const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
      error = ok ? "" : (r ? PQresultErrorMessage(r) : pq_error(conn));
      PQclear(r);
      if (ok) return {};
      if (PQstatus(conn) == CONNECTION_OK) break;  // the server refused it: repeating won't help
    }
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return {PublishStatus::unavailable, "event not published: " + error};
  }
};

PgFanout::PgFanout(asio::any_io_executor executor, std::string database_url, EventHandler on_event,
                   Options options) {
  if (!valid_channel(options.channel))
    throw std::invalid_argument("fan-out channel must be lower-case letters, digits and '_': " +
                                options.channel);
  // A minimum of zero would stay zero when doubled, and the listener would reconnect without a
  // pause.
  if (options.min_backoff.count() <= 0 || options.max_backoff < options.min_backoff)
    throw std::invalid_argument("fan-out back-off must be positive and max >= min");
  publisher_ = std::make_unique<Publisher>();
  // The publisher takes its copies before the listener moves the strings away.
  publisher_->url = database_url;
  publisher_->application_name = options.application_name + "-publish";
  publisher_->channel = options.channel;
  listener_ = std::make_shared<Listener>(std::move(executor), std::move(database_url),
                                         std::move(on_event), std::move(options));
}

PgFanout::PgFanout(asio::any_io_executor executor, std::string database_url, EventHandler on_event)
    : PgFanout(std::move(executor), std::move(database_url), std::move(on_event), Options{}) {}

PgFanout::~PgFanout() {
  stop();
}

void PgFanout::start() {
  // Dispatched to the strand, so start() can be called from another thread. The captured pointer
  // keeps the listener alive until it runs.
  asio::dispatch(listener_->strand, [l = listener_] { l->start(); });
}

void PgFanout::stop() {
  // The flag is visible at once, so handlers give up even before close() gets its turn on the
  // strand. A second call, such as the destructor's after an explicit stop(), does nothing. stop()
  // does not wait for a handler call already running on another thread, and publish() keeps
  // working after it.
  if (listener_->stopped.exchange(true)) return;
  asio::dispatch(listener_->strand, [l = listener_] { l->close(); });
}

const std::string& PgFanout::channel() const {
  return listener_->opt.channel;
}

std::optional<std::string> PgFanout::encode(const std::string& topic, const std::string& event,
                                            const json::value& data) {
  std::string payload =
      json::serialize(json::object{{"topic", topic}, {"event", event}, {"data", data}});
  // Measures the whole serialized text, with topic, event and escapes. PostgreSQL by default
  // refuses payloads of 8000 bytes or more.
  if (payload.size() > kMaxPayloadBytes) return std::nullopt;
  return payload;
}

PublishOutcome PgFanout::publish(const std::string& topic, const std::string& event,
                                 const json::value& data) {
  // Size is checked before the mutex or the connection is touched, so an oversized event is
  // refused even when the database is down.
  auto payload = encode(topic, event, data);
  if (!payload)
    return {PublishStatus::too_large, "event over " + std::to_string(kMaxPayloadBytes) +
                                          " bytes: send ids and let clients read the records"};
  return publisher_->send(*payload);
}

}  // namespace dojova::realtime
