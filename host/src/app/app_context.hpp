#pragma once

#include <memory>

#include "app/app_config.hpp"
#include "assets/asset_lookup.hpp"
#include "util/result.hpp"

namespace dojova::app {

/// Everything the application needs that is fixed at build time, assembled once at start.
struct AppContext {
  const AppConfig* config;
  const assets::AssetTable* bundle;
  std::unique_ptr<assets::AssetLookup> lookup;
};

Result<std::unique_ptr<AppContext>> build_context(const assets::AssetTable& bundle);

}  // namespace dojova::app
