/*
 * Assembles the start-up context and refuses a bundle without its start page; the caller's bundle
 * must outlive the result.
 */
#include "app/app_context.hpp"

#include <spdlog/spdlog.h>

namespace dojova::app {

Result<std::unique_ptr<AppContext>> build_context(const assets::AssetTable& bundle) {
  auto context = std::make_unique<AppContext>();
  context->config = &app_config();
  context->bundle = &bundle;
  context->lookup = std::make_unique<assets::AssetLookup>(
      bundle, [](std::string_view requested, std::string_view next) {
        spdlog::info("asset {} not stored, trying {}", requested, next);
      });
  // resolve() ends on this page for unmatched paths, so its absence stops the start.
  if (!context->lookup->find("/index.html")) {
    return Error{"the UI bundle has no /index.html"};
  }
  return context;
}

}  // namespace dojova::app
