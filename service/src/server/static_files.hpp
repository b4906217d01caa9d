#pragma once
// The built UI bundle at "/": files of --ui-dir, and index.html for every other non-/api
// path (single-page fallback). Nothing outside the directory is ever served.
//
// The directory is read once, into memory, the first time it is asked for (the service asks at
// start): a rebuilt bundle is served after a restart. Text files are sent compressed when the
// client accepts it, from the `.br`/`.gz` copies the UI build writes beside them, or compressed
// here once when a copy is missing; files under assets/ carry a content hash in their names and
// are cached for good.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/http.hpp"

namespace dojova {

/// A content coding the client may accept, strongest first.
enum class Coding { brotli, gzip, identity };

/// The coding to answer with for an `Accept-Encoding` value, among those available.
Coding choose_coding(std::string_view accept_encoding, bool has_brotli, bool has_gzip);

struct UiFile {
  std::string content_type;
  bool immutable = false;
  std::shared_ptr<const std::string> identity;
  std::shared_ptr<const std::string> brotli;  // null when compression saves nothing
  std::shared_ptr<const std::string> gzip;
};

class UiBundle {
 public:
  /// Reads every regular file under `root` that resolves inside it. Empty when `root` is not a
  /// readable directory.
  static std::optional<UiBundle> load(const std::filesystem::path& root);

  /// A file by its path relative to the root ("assets/app.js"), or null.
  const UiFile* find(const std::string& relative) const;
  /// index.html, or null when the directory has none.
  const UiFile* shell() const { return find("index.html"); }

 private:
  std::map<std::string, UiFile, std::less<>> files_;
};

/// The bundle of `root`, read on the first call for it and shared by every request after.
std::shared_ptr<const UiBundle> ui_bundle(const std::filesystem::path& root);

Response serve_ui(const std::filesystem::path& root, const Request& req);
std::string mime_type(const std::filesystem::path& p);

}  // namespace dojova
