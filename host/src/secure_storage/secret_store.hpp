#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace dojova::secure_storage {

/// Small secrets (the session's tokens) kept for the signed-in system user, encrypted at rest.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual Result<std::optional<std::string>> get(std::string_view key) = 0;
  virtual Result<void> set(std::string_view key, std::string_view value) = 0;
  virtual Result<void> remove(std::string_view key) = 0;
  /// Where the secrets live, for the log ("Secret Service", "encrypted file ...").
  virtual std::string describe() const = 0;
};

inline constexpr std::size_t kMaxKeyLength = 200;
inline constexpr std::size_t kMaxValueBytes = 64 * 1024;

/// Keys are short names of our own choosing: letters, digits and . _ - : @
Result<void> check_key(std::string_view key);
Result<void> check_value(std::string_view value);

/// The user's keyring through the Secret Service, items labelled and looked up under
/// `application` (the application identifier).
std::unique_ptr<SecretStore> make_keyring_store(std::string application);

/// The fallback: one file encrypted with a key of its own, both readable by the user only.
std::unique_ptr<SecretStore> make_file_store(std::filesystem::path directory);

/// Windows: files sealed with DPAPI for the signed-in user (built on Windows only).
std::unique_ptr<SecretStore> make_dpapi_store(std::filesystem::path directory);

/// The keyring when one answers on first use, else the encrypted file under `directory`.
std::unique_ptr<SecretStore> make_secret_store(std::string application,
                                               std::filesystem::path directory);

}  // namespace dojova::secure_storage
