#pragma once
// Which academy service the page talks to. The UI bundle carries a default (the service on this
// machine); an operator points an installed program elsewhere with DOJOVA_SERVICE_URL, without
// rebuilding it. The page reads the address the host hands it before its own scripts run.
#include <memory>
#include <string>
#include <string_view>

#include "commands/command_family.hpp"
#include "util/result.hpp"

namespace dojova::commands {

/// The address as the page will use it ("http(s)://host[:port]", no trailing slash), or why it
/// cannot be one: paths, queries, user names and other schemes are refused rather than passed on,
/// since the page sends the session's tokens there.
Result<std::string> parse_service_address(std::string_view text);

/// Hands `address` to every page of the window as `window.__DOJOVA_SERVICE_URL__`.
std::unique_ptr<CommandFamily> make_service_address_family(std::string address);

}  // namespace dojova::commands
