// The real host and UI bundle with the updater pointed at a local release storage (test settings
// from the environment): DOJOVA_TEST_UPDATE_ENDPOINT, _KEY and _CA.
#include <cstdlib>
#include <string>

#include "app/run.hpp"

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

int main() {
  return dojova::app::run(
      dojova::assets::embedded_ui_bundle(), {},
      dojova::app::ReleaseStorage{.endpoint = env("DOJOVA_TEST_UPDATE_ENDPOINT"),
                                  .public_key = env("DOJOVA_TEST_UPDATE_KEY"),
                                  .ca_file = env("DOJOVA_TEST_UPDATE_CA")});
}
