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

  // Password and second-factor attempts on `account` from client address `ip`, counted before
  // they are evaluated. `kind` limits one address on one account, so a stranger's failures do
  // not lock its owner out elsewhere; `kind`_account is the ceiling of every address together,
  // and once one address's allowance is spent account-wide each further attempt waits twice
  // as long after the last one (at most kMaxDelay).
  void attempt(const std::string& kind, const std::string& account, const std::string& ip);
  void succeeded(const std::string& kind, const std::string& account, const std::string& ip);
  // Forgets every attempt on `account` (its password was just reset by its owner).
  void forget_account(const std::string& kind, const std::string& account);

  // Drops hits older than every window.
  void purge();

  static constexpr int kMaxDelay = 300;

 private:
  storage::Db& db_;
  std::map<std::string, RateRule> rules_;
};

}  // namespace dojova::auth
