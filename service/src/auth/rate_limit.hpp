#pragma once
// Sliding-window limits kept in the store, so they hold across restarts and for every instance
// sharing it. Over the limit: ApiError 429 "rate_limited" whose message holds the wait as
// digits + "m" (+ digits + "s") or digits + "h".
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.hpp"
#include "storage/db.hpp"

namespace dojova::auth {

class RateLimiter {
 public:
  RateLimiter(storage::Db& db, std::map<std::string, RateRule> rules)
      : db_(db), rules_(std::move(rules)) {}
  // Counts one attempt, or refuses it (429, nothing counted) when the limit is reached. The
  // count and the decision are one statement: concurrent attempts never get past the limit.
  void hit(const std::string& kind, const std::string& key);
  // The same under several limits at once: counted under all of them, or under none.
  void hit(const std::vector<std::pair<std::string, std::string>>& keys);
  void check(const std::string& kind, const std::string& key);   // throws when over the limit
  void record(const std::string& kind, const std::string& key);  // counts one hit
  void reset(const std::string& kind, const std::string& key);
  // Forgets the latest attempt only (one that turned out to be a success).
  void release(const std::string& kind, const std::string& key);

  // Drops hits older than every window.
  void purge();

 private:
  storage::Db& db_;
  std::map<std::string, RateRule> rules_;
};

}  // namespace dojova::auth
