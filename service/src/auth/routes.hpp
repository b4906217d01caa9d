#pragma once
// authApi and mfaApi route tables, and the answers they share.
#include <soci/soci.h>

#include <optional>

#include "auth/tokens.hpp"
#include "server/router.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::auth {

inline constexpr const char* kRefreshCookie = "dojova_refresh";

RouteTable routes(AppContext& ctx);      // authApi
RouteTable mfa_routes(AppContext& ctx);  // mfaApi

// What follows once an account's address is verified (the e-mailed link, a password reset),
// inside that write: the academies family, which builds on auth, gives invited roles then.
// Provided by that family, so auth never imports academies.
using AddressVerified = void (*)(soci::session&, std::int64_t user_id);
void provide_on_address_verified(AddressVerified fn);
// What follows a completed hand-over of a managed account (inside that write), provided by the
// family that manages members.
using TransferCompleted = void (*)(soci::session&, std::int64_t user_id);
void provide_on_transfer_completed(TransferCompleted fn);

// The token set answer: top level and in `data`, plus the HttpOnly refresh cookie.
Response token_answer(const AppContext& ctx, const TokenSet& t);
std::string refresh_cookie(const AppContext& ctx, const std::string& value, int max_age);

// E-mails with single-use links (inside the caller's transaction).
void mail_verification(AppContext& ctx, soci::session& s, std::int64_t user_id,
                       const std::string& email, const std::string& name, Lang lang);
void mail_reset(AppContext& ctx, soci::session& s, std::int64_t user_id, const std::string& email,
                const std::string& name, Lang lang);
// For the e-mail change and the managed-account hand-over, which arrive with their features.
void mail_email_change(AppContext& ctx, soci::session& s, std::int64_t user_id,
                       const std::string& new_email, const std::string& name, Lang lang);
void mail_account_transfer(AppContext& ctx, soci::session& s, std::int64_t user_id,
                           const std::string& email, const std::string& name, Lang lang);

// Checks a 6-digit TOTP code (against the enabled secret, or the pending one when
// `pending`; each step is accepted once) or claims the backup code `backup_id` matched by
// match_backup_code (single use). Runs inside a write transaction.
bool check_second_factor(AppContext& ctx, soci::session& s, std::int64_t user_id,
                         const std::string& code, bool pending, bool allow_backup,
                         std::optional<long long> backup_id);
// The id of the unused backup code equal to `code` (argon2id checks, outside transactions).
std::optional<long long> match_backup_code(AppContext& ctx, std::int64_t user_id,
                                           const std::string& code);

}  // namespace dojova::auth
