// The real host with the real UI bundle, plus a driver script that walks a user's journey
// through the page as the web view runs it. The host's log and the driver's reports ("journey:
// ...") go to standard output, so a window test sees both the steps and any page error the
// host forwarded. DOJOVA_JOURNEY_SCRIPT lists the driver's scripts (separated by ":");
// DOJOVA_JOURNEY_VARS is a JSON object the driver reads as window.__journey.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/run.hpp"

namespace {

class Journey final : public dojova::commands::CommandFamily {
 public:
  explicit Journey(std::string script) : script_(std::move(script)) {}
  std::string_view name() const override { return "journey"; }
  void install(dojova::shell::WindowShell& shell) override {
    shell.add_startup_script(script_);
    shell.on_page_message([](const dojova::shell::PageMessage& m) {
      if (m.body.starts_with("journey: ")) spdlog::info("{}", m.body);
    });
  }

 private:
  std::string script_;
};

}  // namespace

int main() {
  spdlog::set_default_logger(spdlog::stdout_logger_mt("harness"));
  spdlog::set_pattern("%v");
  spdlog::flush_on(spdlog::level::trace);
  const char* paths = std::getenv("DOJOVA_JOURNEY_SCRIPT");
  const char* vars = std::getenv("DOJOVA_JOURNEY_VARS");
  std::stringstream script;
  script << "window.__journey = " << (vars ? vars : "{}") << ";\n";
  std::stringstream list(paths ? paths : "");
  for (std::string path; std::getline(list, path, ':');) {
    std::ifstream in(path);
    if (!in) {
      spdlog::critical("journey: cannot read {}", path);
      return 2;
    }
    script << in.rdbuf() << "\n";
  }
  std::vector<std::unique_ptr<dojova::commands::CommandFamily>> extra;
  extra.push_back(std::make_unique<Journey>(script.str()));
  return dojova::app::run(dojova::assets::embedded_ui_bundle(), std::move(extra));
}
