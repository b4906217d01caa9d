/*
 * Maps topics to connections held weakly and fans events out to them. publish() passes an event to
 * the relay when one is set and otherwise to deliver(). Both copy what they need under the mutex
 * and call out after unlocking, so a relay or a send may call back into the hub.
 */
#include "realtime/channels.hpp"

#include <algorithm>

namespace dojova {

void Hub::subscribe(const std::string& topic, const std::shared_ptr<WsConnection>& c) {
  std::lock_guard lk(mu_);
  topics_[topic].push_back(c);
}

void Hub::unsubscribe(const WsConnection* c) {
  std::lock_guard lk(mu_);
  for (auto it = topics_.begin(); it != topics_.end();) {
    auto& v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const std::weak_ptr<WsConnection>& w) {
                             // Expired connections are dropped from every topic as well, and
                             // topics left empty are erased.
                             auto p = w.lock();
                             return !p || p.get() == c;
                           }),
            v.end());
    it = v.empty() ? topics_.erase(it) : std::next(it);
  }
}

std::size_t Hub::publish(const std::string& topic, const std::string& event,
                         const boost::json::value& data) {
  std::shared_ptr<const Relay> relay;
  {
    std::lock_guard lk(mu_);
    // The shared copy keeps the relay alive if relay_through() replaces it during the call.
    relay = relay_;
  }
  if (!relay) return deliver(topic, event, data);
  (*relay)(topic, event, data);
  return subscribers(topic);
}

void Hub::relay_through(Relay relay) {
  std::lock_guard lk(mu_);
  relay_ = relay ? std::make_shared<const Relay>(std::move(relay)) : nullptr;
}

std::size_t Hub::deliver(const std::string& topic, const std::string& event,
                         const boost::json::value& data) {
  std::vector<std::shared_ptr<WsConnection>> live;
  {
    std::lock_guard lk(mu_);
    auto it = topics_.find(topic);
    if (it == topics_.end()) return 0;
    for (auto& w : it->second)
      if (auto p = w.lock()) live.push_back(p);
  }
  std::string frame = boost::json::serialize(boost::json::object{{"event", event}, {"data", data}});
  for (auto& p : live) p->send(frame);
  return live.size();
}

std::size_t Hub::subscribers(const std::string& topic) {
  std::lock_guard lk(mu_);
  auto it = topics_.find(topic);
  // Counts entries, so an expired connection is included until unsubscribe() prunes it.
  return it == topics_.end() ? 0 : it->second.size();
}

}  // namespace dojova
