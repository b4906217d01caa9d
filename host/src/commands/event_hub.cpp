/*
 * Keeps the listeners of all windows in one list and delivers an emitted event by running a
 * callback script in each matching listener's window. One mutex guards the list and the id
 * counter, and emit holds it throughout delivery, so the list cannot change midway.
 */
#include "commands/event_hub.hpp"

#include <algorithm>

#include "bridge/bridge.hpp"

namespace dojova::commands {

// The check is per byte: `app:ready/1` passes, while a space or an accented letter is rejected.
bool EventHub::valid_name(std::string_view event) {
  return !event.empty() && event.size() <= 256 &&
         std::all_of(event.begin(), event.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '/' || c == ':' || c == '_';
         });
}

Result<std::uint64_t> EventHub::listen(std::string event, std::string window_label,
                                       std::uint64_t handler) {
  if (!valid_name(event)) return Error{"invalid event name"};
  std::lock_guard lock(mutex_);
  const auto id = next_++;
  listeners_.push_back(Listener{id, std::move(event), std::move(window_label), handler});
  return id;
}

void EventHub::unlisten(std::string_view event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  // Both must match, so an id paired with another event's name removes nothing.
  std::erase_if(listeners_, [&](const Listener& l) { return l.id == id && l.event == event; });
}

Result<void> EventHub::emit(std::string_view event, const boost::json::value& payload,
                            const std::string* target_label) {
  if (!valid_name(event)) return Error{"invalid event name"};
  std::lock_guard lock(mutex_);
  for (const auto& l : listeners_) {
    if (l.event != event || (target_label && l.window_label != *target_label)) continue;
    const boost::json::object message{{"event", l.event}, {"id", l.id}, {"payload", payload}};
    if (auto* shell = bridge_.shell())
      shell->evaluate_script(l.window_label, bridge::callback_script(l.handler, message));
  }
  return {};
}

}  // namespace dojova::commands
