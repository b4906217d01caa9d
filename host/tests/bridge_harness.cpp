// The real host on the bridge probe page, its log on standard output beside the page's own
// lines, so a window test sees both what the page got and what the host refused.
// DOJOVA_PROBE_REMOTE names a page elsewhere that the probe tries to navigate to.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string>

#include "app/run.hpp"

namespace dojova::assets {
const AssetTable& bridge_fixture_bundle();
}

namespace {

class Probe final : public dojova::commands::CommandFamily {
 public:
  Probe(std::string remote, int generation) : remote_(std::move(remote)), generation_(generation) {}
  std::string_view name() const override { return "probe"; }
  void install(dojova::shell::WindowShell& shell) override {
    shell.add_startup_script("window.__probeGeneration = " + std::to_string(generation_) + ";" +
                             (remote_.empty() ? "" : "window.__probeRemote = '" + remote_ + "';"));
    shell.on_page_message([](const dojova::shell::PageMessage& m) {
      if (!m.body.starts_with("{")) spdlog::info("page: {}", m.body);
    });
  }

 private:
  std::string remote_;
  int generation_;
};

}  // namespace

int main() {
  spdlog::set_default_logger(spdlog::stdout_logger_mt("harness"));
  spdlog::set_pattern("%v");
  spdlog::flush_on(spdlog::level::trace);
  // Counts the starts of this process image: a relaunch keeps the environment.
  const char* seen = std::getenv("DOJOVA_PROBE_GENERATION");
  const int generation = seen ? std::atoi(seen) + 1 : 1;
  setenv("DOJOVA_PROBE_GENERATION", std::to_string(generation).c_str(), 1);
  std::vector<std::unique_ptr<dojova::commands::CommandFamily>> extra;
  const char* remote = std::getenv("DOJOVA_PROBE_REMOTE");
  extra.push_back(std::make_unique<Probe>(remote ? remote : "", generation));
  return dojova::app::run(dojova::assets::bridge_fixture_bundle(), std::move(extra));
}
