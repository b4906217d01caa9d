#pragma once
// Real-time fan-out across service instances sharing one PostgreSQL database.
//
// Every instance keeps one dedicated connection that LISTENs on a channel; publish() sends
// NOTIFY on a second connection, and PostgreSQL hands the notification to every listener —
// the publishing instance included. Local subscribers are therefore served from the loop too,
// never directly: each event reaches each instance exactly once, and every instance sees the
// events of one channel in the same (commit) order.
//
// NOTIFY is not durable: events published while an instance's listening connection is down
// never reach it. That instance reconnects with back-off and reports the gap through
// `on_listening(false)` / `on_listening(true)`, so its owner can tell its clients to read again.
//
// A payload must stay under PostgreSQL's 8000-byte limit. Larger events are refused with
// PublishStatus::too_large rather than cut or stored aside: real-time frames carry ids and small
// records, and a client that needs more reads it through the REST routes.
//
// The listening side never blocks and never polls: the libpq socket is watched with an Asio
// descriptor, and the connection itself is made with libpq's non-blocking calls.
#include <boost/asio/any_io_executor.hpp>
#include <boost/json.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dojova::realtime {

enum class PublishStatus { sent, too_large, unavailable };

struct PublishOutcome {
  PublishStatus status = PublishStatus::sent;
  std::string message;  // why, when not sent
  explicit operator bool() const { return status == PublishStatus::sent; }
};

class PgFanout {
 public:
  // The limit PostgreSQL sets on a NOTIFY payload (it must be shorter than 8000 bytes).
  static constexpr std::size_t kMaxPayloadBytes = 7999;

  using EventHandler = std::function<void(const std::string& topic, const std::string& event,
                                          const boost::json::value& data)>;

  struct Options {
    // Lower-case letters, digits and '_', starting with a letter or '_', at most 63 characters.
    std::string channel = "dojova_events";
    // Shown in pg_stat_activity, which is how an operator finds (or ends) these connections.
    std::string application_name = "dojova-fanout";
    std::chrono::milliseconds min_backoff{100};
    std::chrono::milliseconds max_backoff{5000};
    // Called on the executor when listening starts (true) or the connection is lost (false).
    std::function<void(bool)> on_listening;
  };

  // `database_url` is a libpq connection string or postgresql:// URL. Events are delivered to
  // `on_event` on `executor` (serialised through a strand of it). Throws std::invalid_argument
  // for a channel name PostgreSQL would not take as it stands.
  PgFanout(boost::asio::any_io_executor executor, std::string database_url, EventHandler on_event,
           Options options);
  PgFanout(boost::asio::any_io_executor executor, std::string database_url, EventHandler on_event);
  // Stops listening, for good; no event is delivered once stop() has run on the executor.
  // Destroy the object on the executor, or before the executor's context goes away.
  ~PgFanout();
  PgFanout(const PgFanout&) = delete;
  PgFanout& operator=(const PgFanout&) = delete;

  // Connects and starts listening (asynchronously; failures are retried with back-off).
  void start();
  void stop();

  // Sends {topic, event, data} to every instance listening on the channel, this one included.
  // Thread-safe; blocks for one round trip to the database on one connection, so concurrent
  // publishers take turns (a request publishes a frame or two, not a stream).
  PublishOutcome publish(const std::string& topic, const std::string& event,
                         const boost::json::value& data);

  // The NOTIFY payload of an event, or nullopt when it is over kMaxPayloadBytes. A writer that
  // wants the event to leave only when its transaction commits sends it itself, inside that
  // transaction: SELECT pg_notify(:channel, :payload).
  static std::optional<std::string> encode(const std::string& topic, const std::string& event,
                                           const boost::json::value& data);

  const std::string& channel() const;

 private:
  struct Listener;
  struct Publisher;
  std::shared_ptr<Listener> listener_;
  std::unique_ptr<Publisher> publisher_;
};

}  // namespace dojova::realtime
