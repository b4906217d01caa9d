// The real host on the update probe page with the updater pointed at a local release storage
// (test settings from the environment): DOJOVA_TEST_UPDATE_ENDPOINT, _KEY, _CA and _MODE.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string>

#include "app/app_context.hpp"
#include "app/shell_builder.hpp"
#include "commands/core_commands.hpp"

namespace dojova::assets {
const AssetTable& update_fixture_bundle();
}

namespace {

using namespace dojova;

// An unset variable gives an empty string; building a std::string from the null pointer would be
// undefined behaviour.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Links the test process and the page: the mode goes in as a global script variable, and the
// page's plain text messages come out as log lines.
class Probe final : public commands::CommandFamily {
 public:
  explicit Probe(std::string mode) : mode_(std::move(mode)) {}
  std::string_view name() const override { return "probe"; }
  void install(shell::WindowShell& shell) override {
    // The mode is pasted between single quotes without escaping, so it must hold no quote or
    // backslash. The window tests pass words such as `ui` and `accept`.
    shell.add_startup_script("window.__updateMode = '" + mode_ + "';");
    shell.on_page_message([](const shell::PageMessage& m) {
      // Bodies that start with a brace are bridge commands in JSON and are not logged.
      if (!m.body.starts_with("{")) spdlog::info("page: {}", m.body);
    });
  }

 private:
  std::string mode_;
};

}  // namespace

int main() {
  spdlog::set_default_logger(spdlog::stdout_logger_mt("harness"));
  // The bare pattern makes a line exactly `page: ...`, since the tests compare whole lines.
  // Flushing at the lowest level sends each line out at once, even when stdout is a pipe.
  spdlog::set_pattern("%v");
  spdlog::flush_on(spdlog::level::trace);
  const std::string endpoint = env("DOJOVA_TEST_UPDATE_ENDPOINT");
  const std::string key = env("DOJOVA_TEST_UPDATE_KEY");
  const std::string ca = env("DOJOVA_TEST_UPDATE_CA");
  const auto& config = app::app_config();

  app::ShellBuilder builder(shell::make_platform_shell(std::string(config.scheme)));
  auto bridge = commands::make_bridge({"Dojova", "1.0.940", std::string(config.identifier), "bin"},
                                      std::string(config.scheme) + "://localhost");
  builder.plugin(commands::make_updater_family(bridge, {.endpoint = endpoint,
                                                        .public_key = key,
                                                        .windows_install_mode = "passive",
                                                        .current_version = config.version,
                                                        .ca_file = ca}));
  builder.plugin(commands::make_dialog_family(bridge));
  builder.plugin(commands::make_process_family(bridge));
  builder.plugin(std::make_unique<Probe>(env("DOJOVA_TEST_UPDATE_MODE")));
  auto context = app::build_context(assets::update_fixture_bundle());
  if (!context) return 2;
  // Status 2 marks a failed start or run; otherwise the shell's own status is returned.
  if (auto built = builder.build(*context.value()); !built) {
    spdlog::error("{}", built.error().message);
    return 2;
  }
  auto status = builder.run();
  return status ? status.value() : 2;
}
