#pragma once
// Sessions, access and refresh tokens (random, stored as hashes, revocable), refresh rotation
// with reuse detection, and single-use expiring e-mail link tokens.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/settings.hpp"
#include "server/http.hpp"

namespace dojova::auth {

struct TokenSet {
  std::string access;
  std::string refresh;
  std::int64_t expires_at = 0;  // of the access token
  std::int64_t session_id = 0;
  std::int64_t user_id = 0;
};

TokenSet open_session(soci::session& s, const Settings& st, std::int64_t user_id);
std::optional<Caller> check_access(soci::session& s, const std::string& access_token);

enum class RefreshOutcome { ok, invalid, reused };
struct RefreshResult {
  RefreshOutcome outcome = RefreshOutcome::invalid;
  TokenSet tokens;
};
// Rotates a refresh token. A token already rotated less than refresh_reuse_grace seconds ago
// (concurrent renewals of one session) gets a fresh pair too; an older one revokes the session.
RefreshResult rotate_refresh(soci::session& s, const Settings& st,
                             const std::string& refresh_token);
std::optional<std::int64_t> session_of_refresh(soci::session& s, const std::string& refresh_token);

void revoke_session(soci::session& s, std::int64_t session_id, const std::string& reason);
void revoke_user_sessions(soci::session& s, std::int64_t user_id, const std::string& reason);

// Link tokens (purposes: verify_email, reset_password, email_change, account_transfer).
std::string issue_link(soci::session& s, std::int64_t user_id, const std::string& purpose,
                       int ttl_seconds, const std::string& payload = {});
enum class LinkState { ok, invalid, used, expired };
struct LinkCheck {
  LinkState state = LinkState::invalid;
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  std::string payload;
};
LinkCheck find_link(soci::session& s, const std::string& purpose, const std::string& token);
// Marks every unused link of this purpose of this user as used.
void consume_links(soci::session& s, std::int64_t user_id, const std::string& purpose);

}  // namespace dojova::auth
