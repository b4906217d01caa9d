// The real host with a probe page instead of the UI: prints every message the page posts, so
// window tests can see what the page saw (its origin, what local storage kept across runs).
#include <cstdio>

#include "app/run.hpp"

namespace dojova::assets {
const AssetTable& window_fixture_bundle();
}

namespace {

class PageEcho final : public dojova::commands::CommandFamily {
 public:
  std::string_view name() const override { return "page-echo"; }
  void install(dojova::shell::WindowShell& shell) override {
    shell.on_page_message([](const dojova::shell::PageMessage& m) {
      std::printf("%s\n", m.body.c_str());
      std::fflush(stdout);
    });
  }
};

}  // namespace

int main() {
  std::vector<std::unique_ptr<dojova::commands::CommandFamily>> extra;
  extra.push_back(std::make_unique<PageEcho>());
  return dojova::app::run(dojova::assets::window_fixture_bundle(), std::move(extra));
}
