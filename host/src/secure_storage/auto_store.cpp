#include <libsecret/secret.h>
#include <spdlog/spdlog.h>

#include <mutex>

#include "secure_storage/secret_store.hpp"

namespace dojova::secure_storage {
namespace {

// Chooses on first use, off the event loop: asking the session bus for the keyring can take a
// moment, and most starts never touch protected storage before the page asks.
class AutoStore final : public SecretStore {
 public:
  AutoStore(std::string application, std::filesystem::path directory)
      : application_(std::move(application)), directory_(std::move(directory)) {}

  Result<std::optional<std::string>> get(std::string_view key) override {
    return chosen().get(key);
  }
  Result<void> set(std::string_view key, std::string_view value) override {
    return chosen().set(key, value);
  }
  Result<void> remove(std::string_view key) override { return chosen().remove(key); }
  std::string describe() const override { return store_ ? store_->describe() : "not chosen yet"; }

 private:
  SecretStore& chosen() {
    std::call_once(once_, [this] {
      GError* error = nullptr;
      SecretService* service =
          secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
      if (service) {
        g_object_unref(service);
        store_ = make_keyring_store(application_);
      } else {
        spdlog::warn("protected storage: no keyring ({}); using an encrypted file instead",
                     error ? error->message : "no Secret Service");
        store_ = make_file_store(directory_);
      }
      if (error) g_error_free(error);
      spdlog::info("protected storage: {}", store_->describe());
    });
    return *store_;
  }

  std::string application_;
  std::filesystem::path directory_;
  std::once_flag once_;
  std::unique_ptr<SecretStore> store_;
};

}  // namespace

std::unique_ptr<SecretStore> make_secret_store(std::string application,
                                               std::filesystem::path directory) {
  return std::make_unique<AutoStore>(std::move(application), std::move(directory));
}

}  // namespace dojova::secure_storage
