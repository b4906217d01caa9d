/*
 * Keeps request limits as rows in rate_hits, one row per counted hit with its kind, key and time
 * in milliseconds. The limits slide: a decision counts the rows newer than now minus the rule's
 * window, and a refusal is thrown as a 429 carrying the wait. attempt() combines a limit per
 * address with one per account, and succeeded() and forget_account() take its hits away again.
 * Kinds without a rule are not limited.
 */
#include "auth/rate_limit.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "server/http.hpp"
#include "storage/dialect.hpp"
#include "storage/query.hpp"

namespace dojova::auth {

namespace {

// Wall-clock time, because the stamps are stored and compared after a restart or by another
// instance, where a steady clock's values would mean nothing.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

[[noreturn]] void refuse(std::int64_t wait_ms) {
  // Rounds up to whole seconds so the caller is not told to return too early, and never goes below
  // 1: 1500 ms gives 2, while 0 or a negative rest gives 1.
  const int wait = static_cast<int>(std::max<std::int64_t>(1, (wait_ms + 999) / 1000));
  ApiError e(429, "rate_limited");
  e.vars["wait"] = wait_text(wait);
  e.retry_after = wait;
  throw e;
}

struct Window {
  std::int64_t count = 0;
  std::optional<std::int64_t> oldest, latest;
};

// The hits of `kind`/`key` after `since`. Asked on every anonymous request to the limited
// routes, hence a kept statement.
Window window(soci::session& s, const std::string& kind, const std::string& key,
              std::int64_t since) {
  storage::Query q(s,
                   "SELECT COUNT(*) AS n, MIN(at_ms) AS oldest, MAX(at_ms) AS latest FROM "
                   "rate_hits WHERE kind = :k AND rkey = :key AND at_ms > :since");
  q.bind("k", kind).bind("key", key).bind("since", since);
  Window w;
  if (q.next()) w = {q.i64("n"), q.opt_i64("oldest"), q.opt_i64("latest")};
  return w;
}

// Counts one hit unless the window already holds `rule.max`: one statement, so two requests can
// never both see the last free place. Refuses with the time until the oldest hit leaves.
void hit_in(soci::session& s, const std::string& kind, const std::string& key, const RateRule& rule,
            std::int64_t now) {
  const std::int64_t since = now - rule.window_s * 1000LL;
  bool counted = false;
  {
    storage::Query q(s,
                     "INSERT INTO rate_hits (kind, rkey, at_ms) SELECT :k, :key, :now WHERE "
                     "(SELECT COUNT(*) FROM rate_hits WHERE kind = :k AND rkey = :key AND "
                     "at_ms > :since) < :max RETURNING at_ms");
    q.bind("k", kind).bind("key", key).bind("now", now).bind("since", since);
    q.bind("max", static_cast<std::int64_t>(rule.max));
    // RETURNING yields a row only if the insert happened, so a row here means the hit was counted.
    counted = q.next();
    q.run();
  }
  if (counted) return;
  const auto oldest = window(s, kind, key, since).oldest;
  // With a 60 s window, an oldest hit at 10000 and now at 45000 leave 25000 ms. Without a hit to
  // wait for, as with a max of 0, the wait is one second.
  refuse(oldest ? *oldest + rule.window_s * 1000LL - now : 1000);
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
    const auto w = window(s, kind, key, since);
    // Refuses at the limit, not past it, since the attempt being asked about would be one more.
    if (w.count >= rule->second.max && w.oldest)
      refuse(*w.oldest + rule->second.window_s * 1000LL - now);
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
    const std::string row = storage::row_locator(storage::backend_of(s));
    // The subselect picks one physical row, as several hits may share the same kind, key and time.
    // With no hits it is null and nothing is deleted.
    s << "DELETE FROM rate_hits WHERE " + row + " = (SELECT " + row +
             " FROM rate_hits WHERE kind = :k AND rkey = :key ORDER BY at_ms DESC LIMIT 1)",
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
    const auto before = window(s, ceiling, account, now - overall->second.window_s * 1000LL);
    hit_in(s, ceiling, account, overall->second, now);
    const std::int64_t free = per_address != rules_.end() ? per_address->second.max : 0;
    // With 5 free attempts, 6 earlier ones ask for 1 s since the latest, 7 for 2 s, 8 for 4 s, and
    // 15 would ask for 512 s but get 300. The inner cap of 20 keeps the shift in range.
    if (before.latest && before.count > free) {
      const std::int64_t delay_s = std::min<std::int64_t>(
          kMaxDelay, std::int64_t{1} << std::min<std::int64_t>(before.count - free - 1, 20));
      const std::int64_t last = *before.latest;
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
  // The newline ends the account part, so forgetting "ann" leaves the hits of "anna" alone.
  // Comparing with substr rather than LIKE keeps % and _ in an account literal.
  const std::string ceiling = kind + "_account", prefix = account + "\n";
  const auto n = static_cast<long long>(prefix.size());
  db_.write([&](soci::session& s) {
    s << "DELETE FROM rate_hits WHERE (kind = :k AND substr(rkey, 1, :n) = :p) OR (kind = :c AND "
         "rkey = :a)",
        soci::use(kind), soci::use(n), soci::use(prefix), soci::use(ceiling), soci::use(account);
  });
}

void RateLimiter::purge() {
  // Starts at one day, so hits stay at least that long; a longer rule extends it, so no row still
  // inside a window is deleted.
  int longest = 86400;
  for (const auto& [name, rule] : rules_) longest = std::max(longest, rule.window_s);
  const std::int64_t before = now_ms() - longest * 1000LL;
  db_.write(
      [&](soci::session& s) { s << "DELETE FROM rate_hits WHERE at_ms < :t", soci::use(before); });
}

}  // namespace dojova::auth
