#pragma once
// In-memory sliding-window limits. Over the limit: ApiError 429 "rate_limited" whose
// message holds the wait as digits + "m" (+ digits + "s") or digits + "h".
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "app/settings.hpp"

namespace dojova::auth {

class RateLimiter {
 public:
  explicit RateLimiter(std::map<std::string, RateRule> rules) : rules_(std::move(rules)) {}
  void check(const std::string& kind, const std::string& key);   // throws when over the limit
  void record(const std::string& kind, const std::string& key);  // counts one hit
  void hit(const std::string& kind, const std::string& key) {
    check(kind, key);
    record(kind, key);
  }
  void reset(const std::string& kind, const std::string& key);

 private:
  using Clock = std::chrono::steady_clock;
  std::map<std::string, RateRule> rules_;
  std::mutex mu_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> hits_;
};

}  // namespace dojova::auth
