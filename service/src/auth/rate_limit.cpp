#include "auth/rate_limit.hpp"

#include "server/http.hpp"

namespace dojova::auth {

void RateLimiter::check(const std::string& kind, const std::string& key) {
  auto rule = rules_.find(kind);
  if (rule == rules_.end()) return;
  const auto window = std::chrono::seconds(rule->second.window_s);
  std::lock_guard lk(mu_);
  auto it = hits_.find(kind + "\n" + key);
  if (it == hits_.end()) return;
  auto now = Clock::now();
  auto& q = it->second;
  while (!q.empty() && q.front() + window <= now) q.pop_front();
  if (static_cast<int>(q.size()) < rule->second.max) return;
  auto wait =
      std::chrono::duration_cast<std::chrono::seconds>(q.front() + window - now).count() + 1;
  ApiError e(429, "rate_limited");
  e.vars["wait"] = wait_text(static_cast<int>(wait));
  e.retry_after = static_cast<int>(wait);
  throw e;
}

void RateLimiter::record(const std::string& kind, const std::string& key) {
  auto rule = rules_.find(kind);
  if (rule == rules_.end()) return;
  std::lock_guard lk(mu_);
  if (hits_.size() > 100000) {  // drop idle entries now and then
    auto now = Clock::now();
    for (auto it = hits_.begin(); it != hits_.end();)
      it = (!it->second.empty() && it->second.back() + std::chrono::hours(24) > now)
               ? std::next(it)
               : hits_.erase(it);
  }
  auto& q = hits_[kind + "\n" + key];
  q.push_back(Clock::now());
  while (static_cast<int>(q.size()) > rule->second.max) q.pop_front();
}

void RateLimiter::reset(const std::string& kind, const std::string& key) {
  std::lock_guard lk(mu_);
  hits_.erase(kind + "\n" + key);
}

}  // namespace dojova::auth
