#pragma once
// Real-time channels: the server upgrades a request on a mounted WebSocket route (the
// access token comes as the sub-protocol "Bearer-<token>"), then the family's on_open
// subscribes the connection to a topic; publish() fans JSON frames {event, data} out.
#include <boost/json.hpp>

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
  // Sends {"event": event, "data": data} to every live subscriber; returns how many.
  std::size_t publish(const std::string& topic, const std::string& event,
                      const boost::json::value& data);
  std::size_t subscribers(const std::string& topic);

 private:
  std::mutex mu_;
  std::map<std::string, std::vector<std::weak_ptr<WsConnection>>> topics_;
};

}  // namespace dojova
