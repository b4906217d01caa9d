#include "auth/rate_limit.hpp"

#include <algorithm>
#include <chrono>

#include "server/http.hpp"

namespace dojova::auth {

namespace {

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

[[noreturn]] void refuse(std::int64_t wait_ms) {
  const int wait = static_cast<int>(std::max<std::int64_t>(1, (wait_ms + 999) / 1000));
  ApiError e(429, "rate_limited");
  e.vars["wait"] = wait_text(wait);
  e.retry_after = wait;
  throw e;
}

// Counts one hit unless the window already holds `rule.max`: one statement, so two requests can
// never both see the last free place. Refuses with the time until the oldest hit leaves.
void hit_in(soci::session& s, const std::string& kind, const std::string& key, const RateRule& rule,
            std::int64_t now) {
  const std::int64_t since = now - rule.window_s * 1000LL;
  const long long max = rule.max;
  soci::statement st =
      (s.prepare << "INSERT INTO rate_hits (kind, rkey, at_ms) SELECT :k, :key, :now WHERE "
                    "(SELECT COUNT(*) FROM rate_hits WHERE kind = :k2 AND rkey = :key2 AND "
                    "at_ms > :since) < :max",
       soci::use(kind), soci::use(key), soci::use(now), soci::use(kind), soci::use(key),
       soci::use(since), soci::use(max));
  st.execute(true);
  if (st.get_affected_rows() > 0) return;
  long long oldest = now;
  soci::indicator ind = soci::i_null;
  s << "SELECT MIN(at_ms) FROM rate_hits WHERE kind = :k AND rkey = :key AND at_ms > :since",
      soci::use(kind), soci::use(key), soci::use(since), soci::into(oldest, ind);
  refuse(ind == soci::i_ok ? oldest + rule.window_s * 1000LL - now : 1000);
}

}  // namespace

void RateLimiter::hit(const std::string& kind, const std::string& key) {
  hit(std::vector<std::pair<std::string, std::string>>{{kind, key}});
}

void RateLimiter::hit(const std::vector<std::pair<std::string, std::string>>& keys) {
  const std::int64_t now = now_ms();
  db_.write([&](soci::session& s) {
    for (const auto& [kind, key] : keys)
      if (auto rule = rules_.find(kind); rule != rules_.end())
        hit_in(s, kind, key, rule->second, now);
  });
}

void RateLimiter::check(const std::string& kind, const std::string& key) {
  auto rule = rules_.find(kind);
  if (rule == rules_.end()) return;
  const std::int64_t now = now_ms(), since = now - rule->second.window_s * 1000LL;
  db_.read([&](soci::session& s) {
    long long count = 0, oldest = 0;
    soci::indicator ind = soci::i_null;
    s << "SELECT COUNT(*), MIN(at_ms) FROM rate_hits WHERE kind = :k AND rkey = :key AND at_ms "
         "> :since",
        soci::use(kind), soci::use(key), soci::use(since), soci::into(count),
        soci::into(oldest, ind);
    if (count >= rule->second.max && ind == soci::i_ok)
      refuse(oldest + rule->second.window_s * 1000LL - now);
  });
}

void RateLimiter::record(const std::string& kind, const std::string& key) {
  if (!rules_.count(kind)) return;
  const std::int64_t now = now_ms();
  db_.write([&](soci::session& s) {
    s << "INSERT INTO rate_hits (kind, rkey, at_ms) VALUES (:k, :key, :now)", soci::use(kind),
        soci::use(key), soci::use(now);
  });
}

void RateLimiter::reset(const std::string& kind, const std::string& key) {
  db_.write([&](soci::session& s) {
    s << "DELETE FROM rate_hits WHERE kind = :k AND rkey = :key", soci::use(kind), soci::use(key);
  });
}

void RateLimiter::release(const std::string& kind, const std::string& key) {
  db_.write([&](soci::session& s) {
    s << "DELETE FROM rate_hits WHERE rowid = (SELECT rowid FROM rate_hits WHERE kind = :k AND "
         "rkey = :key ORDER BY at_ms DESC LIMIT 1)",
        soci::use(kind), soci::use(key);
  });
}

void RateLimiter::attempt(const std::string& kind, const std::string& account,
                          const std::string& ip) {
  const std::string ceiling = kind + "_account";
  auto per_address = rules_.find(kind);
  auto overall = rules_.find(ceiling);
  const std::int64_t now = now_ms();
  db_.write([&](soci::session& s) {
    if (per_address != rules_.end()) hit_in(s, kind, account + "\n" + ip, per_address->second, now);
    if (overall == rules_.end()) return;
    // Every address's attempts on the account, before this one.
    const std::int64_t since = now - overall->second.window_s * 1000LL;
    long long count = 0, last = 0;
    soci::indicator ind = soci::i_null;
    s << "SELECT COUNT(*), MAX(at_ms) FROM rate_hits WHERE kind = :k AND rkey = :key AND at_ms > "
         ":since",
        soci::use(ceiling), soci::use(account), soci::use(since), soci::into(count),
        soci::into(last, ind);
    hit_in(s, ceiling, account, overall->second, now);
    const long long free = per_address != rules_.end() ? per_address->second.max : 0;
    if (ind == soci::i_ok && count > free) {
      const long long delay_s =
          std::min<long long>(kMaxDelay, 1LL << std::min(count - free - 1, 20LL));
      if (now - last < delay_s * 1000) refuse(last + delay_s * 1000 - now);
    }
  });
}

void RateLimiter::succeeded(const std::string& kind, const std::string& account,
                            const std::string& ip) {
  reset(kind, account + "\n" + ip);
  release(kind + "_account", account);
}

void RateLimiter::forget_account(const std::string& kind, const std::string& account) {
  const std::string ceiling = kind + "_account", prefix = account + "\n";
  const auto n = static_cast<long long>(prefix.size());
  db_.write([&](soci::session& s) {
    s << "DELETE FROM rate_hits WHERE (kind = :k AND substr(rkey, 1, :n) = :p) OR (kind = :c AND "
         "rkey = :a)",
        soci::use(kind), soci::use(n), soci::use(prefix), soci::use(ceiling), soci::use(account);
  });
}

void RateLimiter::purge() {
  int longest = 86400;
  for (const auto& [name, rule] : rules_) longest = std::max(longest, rule.window_s);
  const std::int64_t before = now_ms() - longest * 1000LL;
  db_.write(
      [&](soci::session& s) { s << "DELETE FROM rate_hits WHERE at_ms < :t", soci::use(before); });
}

}  // namespace dojova::auth
