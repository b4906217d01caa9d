#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_table.hpp"
#include "commands/command_family.hpp"

namespace dojova::app {

/// The whole life of the process: builds the context and the window, runs the event loop.
/// Returns the process status; fatal failures end the process with their message.
/// `extra` families are registered after the product's own (test harnesses observe the page);
/// `release_storage` replaces the configured update endpoint (harnesses serve a local one).
struct ReleaseStorage {
  std::string endpoint;
  std::string public_key;
  std::string ca_file;
};
int run(const assets::AssetTable& bundle,
        std::vector<std::unique_ptr<commands::CommandFamily>> extra = {},
        std::optional<ReleaseStorage> release_storage = std::nullopt);

}  // namespace dojova::app
