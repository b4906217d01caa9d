// The fallback when no keyring answers (a bare window manager, a headless session): the
// secrets are one file sealed with XSalsa20-Poly1305 under a random key kept in a second file.
// Both are readable by the user only. This keeps tokens out of backups and casual reading of
// the store, not away from programs running as the same user: that is what the keyring is for.
#include <fcntl.h>
#include <sodium.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <fstream>
#include <mutex>
#include <vector>

#include "secure_storage/secret_store.hpp"

namespace dojova::secure_storage {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

using Bytes = std::vector<unsigned char>;

// Wipes its bytes when it goes away: plaintext and keys never linger in freed memory.
struct SecretBytes {
  Bytes bytes;
  ~SecretBytes() {
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
  }
};

Result<Bytes> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path.string()};
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes through a temporary file and a rename, so a crash leaves the old or the new content.
Result<void> write_file_atomically(const fs::path& path, const unsigned char* data,
                                   std::size_t size) {
  const auto temp = path.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Error{"cannot write " + temp};
  bool ok = ::fchmod(fd, 0600) == 0;
  for (std::size_t done = 0; ok && done < size;) {
    const auto n = ::write(fd, data + done, size - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return Error{"cannot write " + path.string()};
  }
  if (const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

class FileStore final : public SecretStore {
 public:
  explicit FileStore(fs::path directory)
      : dir_(std::move(directory)), data_(dir_ / "secrets.bin"), key_file_(dir_ / "secrets.key") {}

  Result<std::optional<std::string>> get(std::string_view key) override {
    if (auto ok = check_key(key); !ok) return ok.error();
    std::lock_guard lock(mutex_);
    auto all = load();
    if (!all) return all.error();
    const auto* v = all.value().if_contains(key);
    if (!v || !v->is_string()) return std::optional<std::string>{};
    return std::optional<std::string>{std::string(v->get_string())};
  }

  Result<void> set(std::string_view key, std::string_view value) override {
    if (auto ok = check_key(key); !ok) return ok.error();
    if (auto ok = check_value(value); !ok) return ok.error();
    std::lock_guard lock(mutex_);
    auto all = load_for_change();
    if (!all) return all.error();
    all.value()[key] = value;
    return save(all.value());
  }

  Result<void> remove(std::string_view key) override {
    if (auto ok = check_key(key); !ok) return ok.error();
    std::lock_guard lock(mutex_);
    auto all = load_for_change();
    if (!all) return all.error();
    if (!all.value().erase(key)) return {};
    return save(all.value());
  }

  std::string describe() const override { return "the encrypted file " + data_.string(); }

 private:
  Result<void> ensure_directory() {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) return Error{"cannot create " + dir_.string() + ": " + ec.message()};
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace, ec);
    return {};
  }

  // The sealing key; created once, with the store's first value.
  Result<SecretBytes> key(bool create) {
    SecretBytes k;
    if (fs::exists(key_file_)) {
      auto raw = read_file(key_file_);
      if (!raw) return raw.error();
      k.bytes = std::move(raw.value());
      if (k.bytes.size() != crypto_secretbox_KEYBYTES)
        return Error{"the protected storage key " + key_file_.string() + " is damaged"};
      return k;
    }
    if (!create) return Error{"no key"};
    if (auto ok = ensure_directory(); !ok) return ok.error();
    k.bytes.resize(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(k.bytes.data());
    if (auto ok = write_file_atomically(key_file_, k.bytes.data(), k.bytes.size()); !ok)
      return ok.error();
    return k;
  }

  Result<json::object> load() {
    if (!fs::exists(data_)) return json::object{};
    auto k = key(false);
    if (!k) return Error{"the protected storage cannot be read: its key is missing or damaged"};
    auto sealed = read_file(data_);
    if (!sealed) return sealed.error();
    const auto& s = sealed.value();
    const Error damaged{"the protected storage " + data_.string() + " is damaged"};
    if (s.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return damaged;
    SecretBytes plain;
    plain.bytes.resize(s.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(plain.bytes.data(), s.data() + crypto_secretbox_NONCEBYTES,
                                   s.size() - crypto_secretbox_NONCEBYTES, s.data(),
                                   k.value().bytes.data()) != 0) {
      return damaged;
    }
    boost::system::error_code ec;
    auto v = json::parse(
        std::string_view(reinterpret_cast<const char*>(plain.bytes.data()), plain.bytes.size()),
        ec);
    if (ec || !v.is_object()) return damaged;
    return std::move(v.get_object());
  }

  // A store that can no longer be opened is set aside rather than overwritten, and writing
  // starts over: the user signs in again instead of never being remembered.
  Result<json::object> load_for_change() {
    auto all = load();
    if (all) return all;
    const auto aside = data_.string() + ".unreadable-" +
                       std::to_string(std::chrono::system_clock::now().time_since_epoch() /
                                      std::chrono::seconds(1));
    spdlog::warn("protected storage: {}; set aside as {}", all.error().message, aside);
    std::error_code ec;
    fs::rename(data_, aside, ec);
    if (ec) return all.error();
    fs::remove(key_file_, ec);
    return json::object{};
  }

  Result<void> save(const json::object& all) {
    auto k = key(true);
    if (!k) return k.error();
    const std::string text = json::serialize(all);
    SecretBytes sealed;
    sealed.bytes.resize(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size());
    randombytes_buf(sealed.bytes.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.bytes.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                          sealed.bytes.data(), k.value().bytes.data());
    sodium_memzero(const_cast<char*>(text.data()), text.size());
    return write_file_atomically(data_, sealed.bytes.data(), sealed.bytes.size());
  }

  std::mutex mutex_;
  fs::path dir_;
  fs::path data_;
  fs::path key_file_;
};

}  // namespace

std::unique_ptr<SecretStore> make_file_store(std::filesystem::path directory) {
  if (sodium_init() < 0) std::abort();
  return std::make_unique<FileStore>(std::move(directory));
}

}  // namespace dojova::secure_storage
