#include <libsecret/secret.h>
#include <spdlog/spdlog.h>

#include <future>
#include <mutex>

#include "secure_storage/secret_store.hpp"

namespace dojova::secure_storage {
namespace {

// Asking the session bus whether a keyring answers takes tens of milliseconds, up to the bus's
// own time-out when nothing answers. The question is put on a worker the moment the store is
// made, beside the window's start, and the first use (the page restoring its session) only
// waits for what is left of it.
class AutoStore final : public SecretStore {
 public:
  AutoStore(std::string application, std::filesystem::path directory)
      : probe_(std::async(std::launch::async,
                          [application = std::move(application), directory = std::move(directory)] {
                            return choose(application, directory);
                          })) {}

  Result<std::optional<std::string>> get(std::string_view key) override {
    return chosen().get(key);
  }
  Result<void> set(std::string_view key, std::string_view value) override {
    return chosen().set(key, value);
  }
  Result<void> remove(std::string_view key) override { return chosen().remove(key); }
  std::string describe() const override {
    std::lock_guard lock(mutex_);
    return store_ ? store_->describe() : "not chosen yet";
  }

 private:
  static std::unique_ptr<SecretStore> choose(const std::string& application,
                                             const std::filesystem::path& directory) {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    std::unique_ptr<SecretStore> store;
    if (service) {
      g_object_unref(service);
      store = make_keyring_store(application);
    } else {
      spdlog::warn("protected storage: no keyring ({}); using an encrypted file instead",
                   error ? error->message : "no Secret Service");
      store = make_file_store(directory);
    }
    if (error) g_error_free(error);
    spdlog::info("protected storage: {}", store->describe());
    return store;
  }

  SecretStore& chosen() {
    std::lock_guard lock(mutex_);
    if (!store_) store_ = probe_.get();
    return *store_;
  }

  std::future<std::unique_ptr<SecretStore>> probe_;
  mutable std::mutex mutex_;
  std::unique_ptr<SecretStore> store_;
};

}  // namespace

std::unique_ptr<SecretStore> make_secret_store(std::string application,
                                               std::filesystem::path directory) {
  return std::make_unique<AutoStore>(std::move(application), std::move(directory));
}

}  // namespace dojova::secure_storage
