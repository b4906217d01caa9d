#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dojova::bridge {

/// The script that defines the bridge object under both global names in a page. `frame_key` is
/// known only to this script and to the host; requests without it are not answered.
std::string bridge_page_script(std::string_view frame_key, std::size_t max_request_bytes);

}  // namespace dojova::bridge
