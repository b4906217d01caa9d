// The updater's commands: check, download, install, download_and_install. Update records and
// verified downloads live as resources until the page closes them.
#include <spdlog/spdlog.h>

#include "bridge/bridge.hpp"
#include "commands/command_family.hpp"
#include "commands/relaunch.hpp"
#include "updater/install_linux.hpp"
#include "updater/updater.hpp"
#ifdef _WIN32
#include "shell/windows/install_windows.hpp"
#endif

namespace dojova::commands {
namespace {

namespace json = boost::json;
using bridge::Call;

// Keeps a found update on the host. The page holds just its number and passes it back to download
// or install.
struct UpdateResource final : bridge::Resource {
  explicit UpdateResource(updater::Update u) : update(std::move(u)) {}
  updater::Update update;
};

// Holds a download that has passed verification, so that install can be a later, separate call.
struct BytesResource final : bridge::Resource {
  explicit BytesResource(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
  std::vector<std::uint8_t> bytes;
};

// Builds the options for one check. The first bad argument ends it with an error, so a partly
// filled set is never returned.
Result<updater::CheckOptions> check_options(const json::object& args) {
  updater::CheckOptions o;
  if (const auto* h = args.if_contains("headers"); h && !h->is_null()) {
    const Error bad{"invalid argument `headers`: expected a list of [name, value] pairs"};
    if (!h->is_array()) return bad;
    for (const auto& pair : h->get_array()) {
      // A valid list looks like [["Accept", "text/plain"]]. The size is tested before the items,
      // so indexes 0 and 1 exist when they are read.
      if (!pair.is_array() || pair.get_array().size() != 2 || !pair.get_array()[0].is_string() ||
          !pair.get_array()[1].is_string())
        return bad;
      o.headers.emplace_back(pair.get_array()[0].get_string(), pair.get_array()[1].get_string());
    }
  }
  auto timeout = bridge::uint_arg(args, "timeout");
  auto proxy = bridge::string_arg(args, "proxy");
  auto target = bridge::string_arg(args, "target");
  auto downgrades = bridge::bool_arg(args, "allowDowngrades");
  if (!timeout) return timeout.error();
  if (!proxy) return proxy.error();
  if (!target) return target.error();
  if (!downgrades) return downgrades.error();
  // Missing arguments become a timeout of 0 ms, an empty proxy text and no downgrades.
  o.timeout = std::chrono::milliseconds(timeout.value().value_or(0));
  o.proxy = proxy.value().value_or("");
  o.target = target.value();
  o.allow_downgrades = downgrades.value().value_or(false);
  return o;
}

// What the page gets for a found update. A missing date or body is sent as null, so the set of
// keys stays the same.
json::object record(std::uint32_t rid, const updater::Update& u) {
  return {{"rid", rid},
          {"currentVersion", u.current_version},
          {"version", u.manifest.version_text},
          {"date", u.manifest.pub_date ? json::value(*u.manifest.pub_date) : json::value(nullptr)},
          {"body", u.manifest.notes ? json::value(*u.manifest.notes) : json::value(nullptr)},
          {"rawJson", u.manifest.raw}};
}

// What the handlers share. They hold it by shared pointer: a download may still be running on a
// worker while the family itself is being destroyed at exit.
class UpdaterService : public std::enable_shared_from_this<UpdaterService> {
 public:
  // The executable's path is read here, before an install can replace the file, and the same path
  // later serves both the replacement and the restart.
  UpdaterService(bridge::Bridge* bridge, const UpdaterSettings& settings)
      : bridge_(bridge),
        executable_(current_executable()),
        install_mode_(settings.windows_install_mode) {
    // Without an endpoint the list stays empty, so no blank address is ever passed to the updater.
    if (!settings.endpoint.empty()) config_.endpoints.emplace_back(settings.endpoint);
    config_.public_key = std::string(settings.public_key);
    config_.https.ca_file = std::string(settings.ca_file);
    config_.https.user_agent = "Dojova/" + std::string(settings.current_version) + " (updater)";
#ifdef _WIN32
    config_.running = {std::string(settings.current_version), "windows", "x86_64", "nsis"};
    config_.targets = {"windows-x86_64-nsis", "windows-x86_64"};
#else
    config_.running = {std::string(settings.current_version), "linux", "x86_64", "bin"};
    config_.targets = {"linux-x86_64"};
#endif
    // Points at the bridge's own stop state instead of copying it, so a stop requested during a
    // transfer can be seen. The bridge must therefore outlive every use of this configuration.
    config_.https.cancel = &bridge_->stopping();
  }

  void add_commands() {
    // shared_from_this needs an object already owned by a shared pointer, so this cannot run from
    // the constructor; the family calls it from install.
    auto self = shared_from_this();
    bridge_->add_command("updater", "check", [self](Call call) { self->check(std::move(call)); });
    bridge_->add_command("updater", "download",
                         [self](Call call) { self->download(std::move(call), false); });
    bridge_->add_command("updater", "download_and_install",
                         [self](Call call) { self->download(std::move(call), true); });
    bridge_->add_command("updater", "install", [self](Call call) {
      auto update_rid = bridge::uint_arg(call.args, "updateRid");
      auto bytes_rid = bridge::uint_arg(call.args, "bytesRid");
      if (!update_rid || !update_rid.value())
        return call.reply.reject("invalid argument `updateRid`");
      if (!bytes_rid || !bytes_rid.value()) return call.reply.reject("invalid argument `bytesRid`");
      auto& resources = self->bridge_->resources();
      // The update record is merely checked for existence here; what gets installed comes entirely
      // from `bytesRid`.
      if (!resources.get<UpdateResource>(static_cast<std::uint32_t>(*update_rid.value())))
        return call.reply.reject(bridge::invalid_rid_text(*update_rid.value()));
      auto bytes = resources.get<BytesResource>(static_cast<std::uint32_t>(*bytes_rid.value()));
      if (!bytes) return call.reply.reject(bridge::invalid_rid_text(*bytes_rid.value()));
      self->install_bytes(call, bytes->bytes);
    });
  }

 private:
  void check(Call call) {
    auto options = check_options(call.args);
    if (!options) return call.reply.reject(options.error().message);
    auto found = updater::check(config_, options.value());
    if (!found) {
      spdlog::warn("updater: check failed: {}", found.error().message);
      return call.reply.reject(found.error().message);
    }
    // Having no newer version is a normal result: the page gets null and no resource is made.
    if (!found.value()) return call.reply.resolve(nullptr);
    auto resource = std::make_shared<UpdateResource>(std::move(*found.value()));
    const auto rid = bridge_->resources().add(resource);
    spdlog::info("updater: version {} is available", resource->update.manifest.version_text);
    call.reply.resolve(record(rid, resource->update));
  }

  // Serves both download commands. With `then_install` the bytes go straight to install_bytes and
  // no resource is added; otherwise the page receives the number of a new one.
  void download(Call call, bool then_install) {
    auto rid = bridge::uint_arg(call.args, "rid");
    if (!rid || !rid.value()) return call.reply.reject("invalid argument `rid`");
    auto update =
        bridge_->resources().get<UpdateResource>(static_cast<std::uint32_t>(*rid.value()));
    if (!update) return call.reply.reject(bridge::invalid_rid_text(*rid.value()));
    auto channel = bridge_->channel(call, "onEvent");
    updater::DownloadEvents events;
    // Without a channel the event callbacks stay unset and the download runs silently. They
    // capture locals by reference, so they may be called only while this method is running.
    if (channel) {
      events.started = [&](std::optional<std::uint64_t> length) {
        json::object data;  // the length only when the server announced one
        if (length) data["contentLength"] = *length;
        channel->send(json::object{{"event", "Started"}, {"data", std::move(data)}});
      };
      events.progress = [&](std::size_t n) {
        channel->send(json::object{{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
      };
      events.finished = [&] { channel->send(json::object{{"event", "Finished"}}); };
    }
    auto bytes = updater::download_verified(config_, update->update, events);
    // Ended before the result is looked at, so the channel closes on failure as well as on
    // success, and before the call is answered.
    if (channel) channel->end();
    if (!bytes) {
      spdlog::warn("updater: download refused: {}", bytes.error().message);
      return call.reply.reject(bytes.error().message);
    }
    if (then_install) return install_bytes(call, bytes.value());
    const auto bytes_rid =
        bridge_->resources().add(std::make_shared<BytesResource>(std::move(bytes.value())));
    call.reply.resolve(bytes_rid);
  }

  // Only ever reached with bytes whose signature was verified.
  void install_bytes(const Call& call, const std::vector<std::uint8_t>& bytes) {
#ifdef _WIN32
    // Ends the process once the installer runs; it starts the new version itself. The shell's
    // clean-up (closing the window) happens on the event loop, just before.
    auto* window_shell = bridge_->shell();
    window_shell->dispatch([window_shell, bytes, mode = install_mode_, reply = call.reply] {
      auto failed = dojova::shell::windows::install_and_exit(
          bytes, "Dojova", mode, [window_shell] { window_shell->shut_down(); });
      reply.reject(failed ? "the installer did not start" : failed.error().message);
    });
    return;
#endif
    // The file is replaced before anything is closed, so if this fails the window stays open and
    // the page can show the error.
    auto replaced = updater::replace_executable(executable_, bytes);
    if (!replaced) {
      spdlog::error("updater: {}", replaced.error().message);
      return call.reply.reject(replaced.error().message);
    }
    spdlog::info("updater: installed the new build, starting it");
    auto* shell = bridge_->shell();
    // Closing the window and restarting must happen on the event loop, whichever thread got here.
    // The path and the reply are copied, because this method may have returned by the time the
    // task runs.
    shell->dispatch([shell, exe = executable_, reply = call.reply] {
      const auto failed = close_and_relaunch(*shell, exe);
      // The new build is in place; it starts with the next launch if exec failed.
      spdlog::error("{}", failed.message);
      // Reached only when the restart failed, since a successful exec never returns. It still
      // resolves, because the installation itself succeeded.
      reply.resolve(nullptr);
    });
  }

  // Not owning: the bridge's command handlers own this service, so a shared pointer back to the
  // bridge would form a cycle that is never freed.
  bridge::Bridge* bridge_;
  std::string executable_;
  std::string install_mode_;
  updater::UpdaterConfig config_;
};

class UpdaterFamily final : public CommandFamily {
 public:
  // The parameter has been moved from by the time the service is made, so the pointer is taken
  // from the member. This depends on `bridge_` being declared before `service_`.
  UpdaterFamily(std::shared_ptr<bridge::Bridge> bridge, const UpdaterSettings& settings)
      : bridge_(std::move(bridge)),
        service_(std::make_shared<UpdaterService>(bridge_.get(), settings)) {}
  std::string_view name() const override { return "updater"; }

  // The service adds its commands here and not on construction, once the bridge is attached to the
  // shell that install_bytes later asks it for.
  void install(shell::WindowShell& shell) override {
    bridge_->attach(shell);
    service_->add_commands();
  }

 private:
  std::shared_ptr<bridge::Bridge> bridge_;
  std::shared_ptr<UpdaterService> service_;
};

}  // namespace

std::unique_ptr<CommandFamily> make_updater_family(std::shared_ptr<bridge::Bridge> bridge,
                                                   const UpdaterSettings& settings) {
  return std::make_unique<UpdaterFamily>(std::move(bridge), settings);
}

}  // namespace dojova::commands
