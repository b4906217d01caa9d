#pragma once
// Real-time channels: the server upgrades a request on a mounted WebSocket route (the
// access token comes as the sub-protocol "Bearer-<token>"), then the family's on_open
// subscribes the connection to a topic; publish() fans JSON frames {event, data} out.
//
// One instance alone delivers its events itself. Several instances on one PostgreSQL database
// relay them through it (realtime::PgFanout): publish() hands the event to the relay, and the
// relay calls deliver() on every instance, this one included.
#include <boost/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/http.hpp"

namespace dojova {

class WsConnection {
 public:
  virtual ~WsConnection() = default;
  virtual void send(std::string text) = 0;  // thread-safe, queued
  virtual void close() = 0;
  Caller caller;
};

class Hub {
 public:
  void subscribe(const std::string& topic, const std::shared_ptr<WsConnection>& c);
  void unsubscribe(const WsConnection* c);
  using Relay = std::function<void(const std::string& topic, const std::string& event,
                                   const boost::json::value& data)>;

  // Sends {"event": event, "data": data} to every live subscriber (of every instance, when
  // relayed); returns how many subscribers this instance has on the topic.
  std::size_t publish(const std::string& topic, const std::string& event,
                      const boost::json::value& data);
  // Sends the frame to this instance's subscribers only; returns how many.
  std::size_t deliver(const std::string& topic, const std::string& event,
                      const boost::json::value& data);
  // From now on publish() goes through `relay` (nullptr: back to delivering here).
  void relay_through(Relay relay);
  std::size_t subscribers(const std::string& topic);

 private:
  std::mutex mu_;
  std::shared_ptr<const Relay> relay_;
  std::map<std::string, std::vector<std::weak_ptr<WsConnection>>> topics_;
};

}  // namespace dojova
