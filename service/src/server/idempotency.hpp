#pragma once
// Idempotency-Key facility (router level, every mutating route of every family):
// a repeated key from the same caller with the same method, path and body answers the
// stored first answer without running the handler again; the same key with another
// method, path or body is 422; keys are kept 24 h. Answers of 5xx are not kept (the client
// retries those). Concurrent duplicates get 409 while the first one runs.
#include <optional>
#include <string>

#include "app/settings.hpp"
#include "server/http.hpp"
#include "storage/db.hpp"

namespace dojova {

class Idempotency {
 public:
  static constexpr int kKeepSeconds = 24 * 3600;
  static constexpr int kStaleSeconds = 120;  // a "running" record older than this is taken over

  Idempotency(storage::Db& db, const Settings& s) : db_(db), settings_(s) {}

  struct Begun {
    std::optional<Response> replay;
    std::string scope, key;
    bool store = true;
  };
  Begun begin(const Request& req, const std::string& key, bool store);
  void finish(const Begun& b, const Response& res);
  void abandon(const Begun& b);

  static void purge(storage::Db& db);
  // Releases the "running" records of processes that are gone (a crash or kill -9 mid-request).
  static void release_abandoned(storage::Db& db);
  // "boot id/pid/start time" of this process, and whether such an owner still runs.
  static const std::string& self();
  static bool alive(const std::string& owner);

 private:
  storage::Db& db_;
  const Settings& settings_;
};

}  // namespace dojova
