// Secrets in the user's keyring (GNOME Keyring, KWallet...) through the Secret Service.
#include <libsecret/secret.h>

#include "secure_storage/secret_store.hpp"

namespace dojova::secure_storage {
namespace {

// Owns a GError and turns it into a message.
class ErrorSlot {
 public:
  // g_error_free must not be given null, which is what a successful call leaves here.
  ~ErrorSlot() {
    if (error_) g_error_free(error_);
  }
  // GLib expects the slot to be null on entry, so each call gets a fresh ErrorSlot.
  GError** out() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }
  std::string message() const { return error_ ? error_->message : "unknown error"; }

 private:
  GError* error_ = nullptr;
};

// The schema name and both attribute names take part in every lookup. Changing one of them would
// leave the items already stored unfindable. The entry with a null name ends the attribute list.
const SecretSchema* schema() {
  static const SecretSchema s = {"com.dojova.academy.desktop.ProtectedStorage",
                                 SECRET_SCHEMA_NONE,
                                 {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

// An item is identified by the pair of application and key, so two applications can use the same
// key without meeting each other's values.
class KeyringStore final : public SecretStore {
 public:
  explicit KeyringStore(std::string application) : application_(std::move(application)) {}

  Result<std::optional<std::string>> get(std::string_view key) override {
    if (auto ok = check_key(key); !ok) return ok.error();
    // A string_view need not end in a null character, but the C call reads up to one.
    const std::string k(key);
    ErrorSlot error;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, error.out(), "application",
                                               application_.c_str(), "key", k.c_str(), nullptr);
    // A null result means either a failure or no such item. Only the error tells them apart, so it
    // is tested first.
    if (error) return Error{"the keyring did not answer: " + error.message()};
    if (!found) return std::optional<std::string>{};
    std::string value(found);
    secret_password_free(found);  // wipes the copy it made
    return std::optional<std::string>{std::move(value)};
  }

  Result<void> set(std::string_view key, std::string_view value) override {
    if (auto ok = check_key(key); !ok) return ok.error();
    if (auto ok = check_value(value); !ok) return ok.error();
    const std::string k(key), v(value);
    const std::string label = "Dojova (" + k + ")";
    ErrorSlot error;
    // Storing under a pair that already exists replaces the old value. The final nullptr ends the
    // variable attribute list.
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), v.c_str(),
                               nullptr, error.out(), "application", application_.c_str(), "key",
                               k.c_str(), nullptr);
    if (error) return Error{"the keyring refused to store the value: " + error.message()};
    return {};
  }

  Result<void> remove(std::string_view key) override {
    if (auto ok = check_key(key); !ok) return ok.error();
    const std::string k(key);
    ErrorSlot error;
    // The return value is not used because it is also false when nothing matched. Removing an
    // absent key therefore succeeds.
    secret_password_clear_sync(schema(), nullptr, error.out(), "application", application_.c_str(),
                               "key", k.c_str(), nullptr);
    if (error) return Error{"the keyring refused to remove the value: " + error.message()};
    return {};
  }

  std::string describe() const override { return "the Secret Service keyring"; }

 private:
  std::string application_;
};

}  // namespace

std::unique_ptr<SecretStore> make_keyring_store(std::string application) {
  return std::make_unique<KeyringStore>(std::move(application));
}

}  // namespace dojova::secure_storage
