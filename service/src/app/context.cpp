#include "app/context.hpp"

#include <sodium.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "auth/crypto.hpp"
#include "auth/tokens.hpp"
#include "pictures/pictures.hpp"
#include "pictures/store.hpp"
#include "server/idempotency.hpp"

namespace dojova {

// A 32-byte key given as 64 hex characters, else kept in `file` under the data directory
// (created with random bytes on first start, readable by the service's user only).
static std::array<unsigned char, 32> load_or_create_key(const Settings& s, const std::string& hex,
                                                        const char* file_name, const char* flag) {
  if (!hex.empty()) {
    auto k = crypto::key_from_hex(hex);
    if (!k) throw std::invalid_argument(std::string(flag) + " must be 64 hexadecimal characters");
    return *k;
  }
  auto file = s.data_dir / file_name;
  std::array<unsigned char, 32> key{};
  if (std::filesystem::exists(file)) {
    std::ifstream in(file);
    std::string text;
    in >> text;
    auto k = crypto::key_from_hex(text);
    if (!k) throw std::runtime_error("the key file " + file.string() + " is damaged");
    return *k;
  }
  randombytes_buf(key.data(), key.size());
  {
    std::ofstream out(file, std::ios::trunc);
    out << crypto::hex(key.data(), key.size()) << "\n";
  }
  ::chmod(file.c_str(), 0600);
  return key;
}

// The data directory holds the store, live reset links in the outbox and the keys: only the
// service's user may read it, whatever umask it was started with. Modes loosened by an older
// version or by hand are tightened at start, and the log says which.
static void secure_data_dir(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  ::umask(077);
  fs::create_directories(dir);
  auto tighten = [](const fs::path& p, bool is_dir) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    const mode_t want = is_dir ? 0700 : 0600;
    const mode_t have = st.st_mode & 07777;
    if ((have & 077) == 0) return;
    if (::chmod(p.c_str(), (have & 0700) | want) == 0)
      spdlog::warn(R"({{"event":"data_dir_mode_fixed","path":{},"was":"{:o}","now":"{:o}"}})",
                   json::serialize(json::value(p.string())), have, (have & 0700) | want);
  };
  tighten(dir, true);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    tighten(it->path(), it->is_directory(ec));
  }
}

AppContext::AppContext(Settings s, bool migrate) : settings(std::move(s)) {
  crypto::init();
  if (settings.data_dir.empty()) throw std::invalid_argument("--data-dir is required");
  secure_data_dir(settings.data_dir);
  int threads = settings.threads > 0
                    ? settings.threads
                    : static_cast<int>(std::max(4u, std::thread::hardware_concurrency() * 2));
  settings.threads = threads;
  if (settings.hash_threads <= 0)
    settings.hash_threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (settings.storage_threads <= 0) settings.storage_threads = threads;
  if (settings.storage_queue <= 0) settings.storage_queue = 64 * settings.storage_threads;
  // One connection per thread that may touch the store (request, storage and hashing threads),
  // plus the outbox worker and the purge: leasing one never waits.
  db = std::make_unique<storage::Db>(
      settings.data_dir, settings.database_url,
      static_cast<std::size_t>(threads + settings.storage_threads + settings.hash_threads + 2));
  if (migrate) db->migrate();
  outbox = std::make_unique<mail::Outbox>(*db, settings);
  limiter = std::make_unique<auth::RateLimiter>(*db, settings.rate_limits);
  secret_key = load_or_create_key(settings, settings.secret_key_hex, "secret.key", "--secret-key");
  picture_key = load_or_create_key(settings, settings.picture_signing_key_hex,
                                   "picture-signing.key", "--picture-signing-key");
  pictures = std::make_unique<pictures::LocalPictureStore>(
      settings.pictures_dir.empty() ? settings.data_dir / "pictures" : settings.pictures_dir);
}

AppContext::~AppContext() {
  if (outbox) outbox->stop();
}

std::optional<Caller> AppContext::authenticate_access(const std::string& token) const {
  if (token.empty() || token.size() > 512) return std::nullopt;
  return db->read([&](soci::session& s) { return auth::check_access(s, token); });
}

std::string AppContext::link(const std::string& path) const {
  std::string base = settings.public_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + path;
}

void AppContext::purge_expired() {
  std::int64_t now = now_s();
  std::int64_t old = now - 7 * 86400;
  const bool mine = db->write([&](soci::session& s) {
    // Instances sharing a PostgreSQL database purge one at a time: whoever finds the turn taken
    // leaves this round to the instance holding it (SQLite has a single writer anyway).
    if (db->backend() == storage::Backend::postgresql) {
      int turn = 0;
      s << "SELECT CASE WHEN pg_try_advisory_xact_lock(7236802541962553089) THEN 1 ELSE 0 END",
          soci::into(turn);
      if (turn == 0) return false;
    }
    s << "DELETE FROM access_tokens WHERE expires_at < :t", soci::use(now);
    s << "DELETE FROM refresh_tokens WHERE expires_at < :t", soci::use(now);
    s << "DELETE FROM sessions WHERE expires_at < :t OR (revoked_at IS NOT NULL AND revoked_at < "
         ":o)",
        soci::use(now), soci::use(old);
    s << "DELETE FROM mfa_challenges WHERE expires_at < :t", soci::use(now);
    s << "DELETE FROM link_tokens WHERE expires_at < :o", soci::use(old);
    return true;
  });
  if (!mine) return;
  Idempotency::purge(*db);
  limiter->purge();
  pictures::sweep(*this);
}

}  // namespace dojova
