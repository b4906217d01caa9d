// Protected storage for the session's tokens: get, set and remove by key, granted to the main
// window only. Values never reach the log.
#include "bridge/bridge.hpp"
#include "commands/command_family.hpp"
#include "secure_storage/secret_store.hpp"

namespace dojova::commands {
namespace {

using bridge::Call;

// Each handler checks its arguments, makes one call on the store and answers exactly once, with
// the store's own error text if that call fails.
class SecureStorageFamily final : public CommandFamily {
 public:
  SecureStorageFamily(std::shared_ptr<bridge::Bridge> bridge,
                      std::shared_ptr<secure_storage::SecretStore> store)
      : bridge_(std::move(bridge)), store_(std::move(store)) {}
  std::string_view name() const override { return "secure-storage"; }

  void install(shell::WindowShell& shell) override {
    bridge_->attach(shell);
    // The handlers capture the store's shared pointer and not `this`, so the store lives as long
    // as any handler does.
    auto store = store_;
    bridge_->add_command("secure-storage", "get", [store](Call call) {
      auto key = required_text(call, "key");
      if (!key) return call.reply.reject(key.error().message);
      auto value = store->get(key.value());
      if (!value) return call.reply.reject(value.error().message);
      // An unknown key is an answer, not a failure: the page gets null, while a rejection means
      // the store could not be read.
      if (!value.value()) return call.reply.resolve(nullptr);
      call.reply.resolve(boost::json::string(*value.value()));
    });
    bridge_->add_command("secure-storage", "set", [store](Call call) {
      auto key = required_text(call, "key");
      if (!key) return call.reply.reject(key.error().message);
      // Both arguments are checked before the store is touched, so a call without a value leaves
      // the old entry as it was.
      auto value = required_text(call, "value");
      if (!value) return call.reply.reject(value.error().message);
      auto done = store->set(key.value(), value.value());
      if (!done) return call.reply.reject(done.error().message);
      call.reply.resolve(nullptr);
    });
    bridge_->add_command("secure-storage", "remove", [store](Call call) {
      auto key = required_text(call, "key");
      if (!key) return call.reply.reject(key.error().message);
      auto done = store->remove(key.value());
      if (!done) return call.reply.reject(done.error().message);
      call.reply.resolve(nullptr);
    });
  }

 private:
  // string_arg reports a missing argument as a success holding an empty optional. This turns that
  // case into an error, so the handlers can use the text without another check.
  static Result<std::string> required_text(const Call& call, std::string_view name) {
    auto v = bridge::string_arg(call.args, name);
    if (!v) return v.error();
    if (!v.value()) return Error{"invalid argument `" + std::string(name) + "`: missing"};
    // Moved out of the local result, which spares a second copy of what may be a secret value.
    return std::move(*v.value());
  }

  std::shared_ptr<bridge::Bridge> bridge_;
  std::shared_ptr<secure_storage::SecretStore> store_;
};

}  // namespace

std::unique_ptr<CommandFamily> make_secure_storage_family(
    std::shared_ptr<bridge::Bridge> bridge, std::shared_ptr<secure_storage::SecretStore> store) {
  return std::make_unique<SecureStorageFamily>(std::move(bridge), std::move(store));
}

}  // namespace dojova::commands
