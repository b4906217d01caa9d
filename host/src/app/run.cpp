/*
 * Wires the application together and runs it until the event loop ends. run() creates the builder
 * and the command bridge, adds the command families in a fixed order, builds the context on a
 * separate thread, then opens the window and hands over to the event loop. A failed build or loop
 * ends the process through fatal(), so only a normal finish returns a status.
 */
#include "app/run.hpp"

#include <spdlog/spdlog.h>

#include <cstdlib>

#include "app/app_context.hpp"
#include "app/shell_builder.hpp"
#include "commands/core_commands.hpp"
#include "commands/service_address.hpp"
#include "secure_storage/secret_store.hpp"
#include "util/thread_with_stack.hpp"

namespace dojova::app {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
// The package kind this build is shipped as (the updater fills {{bundle_type}} with it).
#ifdef _WIN32
constexpr std::string_view kBundleType = "nsis";
#else
constexpr std::string_view kBundleType = "bin";
#endif

[[noreturn]] void fatal(const std::string& message) {
  spdlog::critical("{}", message);
  // abort() need not flush open streams, so buffered output is written out first.
  std::fflush(nullptr);
  std::abort();
}

}  // namespace

int run(const assets::AssetTable& bundle,
        std::vector<std::unique_ptr<commands::CommandFamily>> extra,
        std::optional<ReleaseStorage> release_storage) {
  const auto& config = app_config();

  ShellBuilder builder(shell::make_platform_shell(std::string(config.scheme)));
  auto bridge = commands::make_bridge(
      commands::AppInfo{std::string(config.product_name), std::string(config.version),
                        std::string(config.identifier), std::string(kBundleType)},
      std::string(config.scheme) + "://localhost");
  // When release_storage is given it replaces the endpoint, key and CA file together; otherwise
  // the CA file is empty. The views point into this function's own parameter, which lives until
  // run() returns.
  builder.plugin(commands::make_updater_family(
      bridge,
      commands::UpdaterSettings{
          .endpoint = release_storage ? release_storage->endpoint : config.updater.endpoints[0],
          .public_key = release_storage ? release_storage->public_key : config.updater.public_key,
          .windows_install_mode = config.updater.windows_install_mode,
          .current_version = config.version,
          .ca_file = release_storage ? std::string_view(release_storage->ca_file) : ""}));
  builder.plugin(commands::make_dialog_family(bridge));
  builder.plugin(commands::make_process_family(bridge));
  // Our own family, after the product's three: the session's tokens, kept for this user.
  builder.plugin(commands::make_secure_storage_family(
      bridge, secure_storage::make_secret_store(
                  std::string(config.identifier),
                  profile_location(config.identifier).data_dir + "/protected-storage")));
  builder.plugin(commands::make_page_console_family());
  // An unset and an empty variable both leave the family out; a value that does not parse is
  // fatal.
  if (const char* wanted = std::getenv("DOJOVA_SERVICE_URL"); wanted && *wanted) {
    auto address = commands::parse_service_address(wanted);
    if (!address) fatal("DOJOVA_SERVICE_URL: " + address.error().message);
    spdlog::info("academy service: {}", address.value());
    builder.plugin(commands::make_service_address_family(address.value()));
  }
  for (auto& family : extra) builder.plugin(std::move(family));

  // The context's tables are large; build them on a deep stack rather than the main thread's.
  Result<std::unique_ptr<AppContext>> context = Error{"not built"};
  // The lambda writes `context` by reference, and it is read only after the helper has returned.
  const auto started =
      run_on_thread_with_stack(kContextStackBytes, [&] { context = build_context(bundle); });
  if (!started || !context) {
    fatal("failed to create the application context: " +
          (started ? context.error().message : started.error().message));
  }

  // The scheme handler keeps a pointer into this context, so it must stay alive while
  // builder.run() serves pages.
  if (auto built = builder.build(*context.value()); !built) {
    fatal("error while running the Dojova application: " + built.error().message);
  }
  auto status = builder.run();
  if (!status) fatal("error while running the Dojova application: " + status.error().message);
  return status.value();
}

}  // namespace dojova::app
