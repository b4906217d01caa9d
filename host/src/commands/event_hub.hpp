#pragma once

#include <boost/json.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace dojova::bridge {
class Bridge;
}

namespace dojova::commands {

/// Page event listeners by event name; an emitted event reaches each listener's callback.
class EventHub {
 public:
  explicit EventHub(const bridge::Bridge& bridge) : bridge_(bridge) {}

  Result<std::uint64_t> listen(std::string event, std::string window_label, std::uint64_t handler);
  void unlisten(std::string_view event, std::uint64_t id);
  /// To every listener, or only to those of `target_label` when it is set.
  Result<void> emit(std::string_view event, const boost::json::value& payload,
                    const std::string* target_label = nullptr);

  static bool valid_name(std::string_view event);

 private:
  struct Listener {
    std::uint64_t id;
    std::string event;
    std::string window_label;
    std::uint64_t handler;
  };
  const bridge::Bridge& bridge_;
  std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::uint64_t next_ = 1;
};

}  // namespace dojova::commands
