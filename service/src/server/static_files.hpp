#pragma once
// The built UI bundle at "/": files of --ui-dir, and index.html for every other non-/api
// path (single-page fallback). Nothing outside the directory is ever served.
#include <filesystem>

#include "server/http.hpp"

namespace dojova {

Response serve_ui(const std::filesystem::path& root, const Request& req);
std::string mime_type(const std::filesystem::path& p);

}  // namespace dojova
