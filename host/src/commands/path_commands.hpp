#pragma once

#include <boost/json.hpp>

#include "util/result.hpp"

namespace dojova::commands {

/// The path helpers the page may call, as pure functions of their arguments. `command` is the
/// name after "plugin:path|"; an unknown one is an error.
Result<boost::json::value> run_path_command(std::string_view command,
                                            const boost::json::object& args);

}  // namespace dojova::commands
