#pragma once
// Every setting of the service. Filled from flags and DOJOVA_* environment variables
// (see docs/operations.md). Secrets are settings, never literals.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dojova {

struct RateRule {
  int max = 0;       // attempts allowed within the window
  int window_s = 0;  // window length in seconds (also the lock length once exceeded)
};

struct Settings {
  std::string listen_host = "127.0.0.1";
  std::uint16_t listen_port = 8787;
  std::filesystem::path data_dir;
  // postgresql://… selects PostgreSQL; empty: SQLite in the data directory.
  std::string database_url;
  // Where picture files live; empty: <data_dir>/pictures. Instances sharing one database share
  // this directory too (a mounted volume).
  std::filesystem::path pictures_dir;
  // Base of e-mailed links and picture addresses; empty: the address the service listens on.
  std::string public_url;
  std::vector<std::string> cors_origins;  // explicit origins (never "*")
  std::optional<std::filesystem::path> ui_dir;
  int threads = 0;       // 0: automatic
  int hash_threads = 0;  // threads of the argon2id pool; 0: one per core
  // Requests run their handlers (and so their database work) on this pool, never on the
  // threads that read and write connections; 0: as many as `threads`.
  int storage_threads = 0;
  // Requests waiting for the pool beyond this many are answered 503 with Retry-After at once
  // instead of queueing without bound; 0: 64 per storage thread.
  int storage_queue = 0;
  // Requests allowed to wait for a hashing thread; beyond them the answer is 429 at once, so a
  // flood of anonymous requests cannot build an ever-longer queue in front of every login.
  int hash_queue = 64;
  // Open connections one client address may hold (0: no cap); loopback counts like any other.
  int max_connections_per_address = 256;
  // Seconds a new connection gets to send its first request header (later requests on a
  // kept-alive connection get the usual idle time).
  int header_timeout = 15;
  // WebSocket upgrades from other hosts than this one over plain HTTP (the access token rides
  // in the sub-protocol header); off: only loopback peers, such as a local TLS proxy, upgrade.
  bool allow_remote_plain_websocket = false;

  // SMTP (empty url: messages stay in the outbox only)
  std::string smtp_url;
  std::string smtp_user;
  std::string smtp_password;
  std::string smtp_from = "Dojova <no-reply@dojova.local>";

  // Lifetimes, seconds
  int access_token_ttl = 3600;
  int refresh_token_ttl = 30 * 86400;
  int refresh_reuse_grace = 30;  // concurrent renewals with one refresh token within this window
  int verify_link_ttl = 48 * 3600;
  int reset_link_ttl = 3600;
  int email_change_link_ttl = 24 * 3600;
  int transfer_link_ttl = 7 * 86400;
  int mfa_challenge_ttl = 300;

  // Limits
  std::size_t max_body_bytes = 1 << 20;
  std::map<std::string, RateRule> rate_limits = {
      {"login", {5, 900}},           // failed logins per e-mail and client address
      {"login_account", {30, 900}},  // failed logins per e-mail from every address together
      {"login_ip", {50, 900}},       // login attempts per client address
      {"signup", {10, 3600}},        // sign-ups per client address
      {"mfa", {5, 900}},             // failed second-factor checks per user and client address
      {"mfa_account", {30, 900}},    // failed second-factor checks per user from every address
      {"email", {5, 3600}},          // e-mails sent per address (verification, reset)
      {"email_ip", {30, 3600}},      // e-mail requests per client address
      {"reset_ip", {20, 900}},       // password resets and account activations per client address
      {"email_change", {1, 900}},    // e-mail change codes per user (one per 15 minutes)
      {"email_change_day", {3, 86400}},  // e-mail change codes per user and day
      {"transfer", {1, 300}},            // activation mails per managed member
  };
  // Answers carry the one-time codes they mailed (e-mail change), for test runs only.
  bool expose_codes = false;

  // argon2id (libsodium crypto_pwhash) for passwords; backup codes use the lighter pair.
  unsigned long long argon2_ops = 2;             // crypto_pwhash_OPSLIMIT_INTERACTIVE
  std::size_t argon2_mem = 64u * 1024u * 1024u;  // crypto_pwhash_MEMLIMIT_INTERACTIVE
  unsigned long long backup_code_ops = 2;
  std::size_t backup_code_mem = 8u * 1024u * 1024u;

  // Encryption key of stored second-factor secrets (64 hex chars); empty: a key file
  // <data-dir>/secret.key is created on first start.
  std::string secret_key_hex;

  // Pictures. HMAC-SHA256 key of the presigned upload addresses (64 hex chars); empty: a key
  // file <data-dir>/picture-signing.key is created on first start.
  std::string picture_signing_key_hex;
  int picture_upload_ttl = 600;              // how long a presigned upload address works
  std::size_t picture_max_bytes = 5u << 20;  // largest accepted picture

  // Platform configuration given on the command line (persisted at start).
  std::optional<bool> maintenance;
  std::optional<std::string> maintenance_message;
  std::optional<std::string> android_last_version;
  std::optional<std::string> android_mandatory_version;

  bool cookie_secure() const { return public_url.rfind("https://", 0) == 0; }
  // The origins allowed by CORS: explicit ones, else dojova://localhost + the public web host.
  std::vector<std::string> effective_origins() const;
};

// "HOST:PORT" (or "[v6]:PORT") -> host, port. Throws std::invalid_argument.
void parse_listen(const std::string& text, std::string& host, std::uint16_t& port);
// "login=5/900" -> ("login", {5, 900}). Throws std::invalid_argument.
std::pair<std::string, RateRule> parse_rate_limit(const std::string& text);
// The scheme://host[:port] part of a URL.
std::string origin_of(const std::string& url);

}  // namespace dojova
