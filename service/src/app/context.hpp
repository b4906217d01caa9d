#pragma once
// Everything a resource family needs: settings, storage, outbox, limits, channels, keys.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/settings.hpp"
#include "auth/rate_limit.hpp"
#include "mail/outbox.hpp"
#include "realtime/channels.hpp"
#include "server/http.hpp"
#include "storage/db.hpp"

namespace dojova {

namespace pictures {
class PictureStore;
}

struct AppContext {
  // Opens the data directory (creating it) and the store; applies migrations when `migrate`.
  AppContext(Settings s, bool migrate = true);
  ~AppContext();

  Settings settings;
  std::unique_ptr<storage::Db> db;
  std::unique_ptr<mail::Outbox> outbox;
  std::unique_ptr<auth::RateLimiter> limiter;
  Hub hub;
  std::array<unsigned char, 32> secret_key{};        // encrypts stored second-factor secrets
  std::array<unsigned char, 32> picture_key{};       // signs presigned picture upload addresses
  std::unique_ptr<pictures::PictureStore> pictures;  // picture bytes (<data-dir>/pictures)

  // The caller of an access token, or nullopt (unknown, expired, revoked).
  std::optional<Caller> authenticate_access(const std::string& token) const;
  // public_url + path (path starts with '/').
  std::string link(const std::string& path_and_query) const;
  // Deletes expired tokens, challenges and idempotency records, and sweeps picture storage.
  void purge_expired();
};

}  // namespace dojova
