#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace dojova::assets {

/// One file of the UI bundle as stored in the executable: Brotli-compressed bytes that may be
/// shared with other keys (every copy of the page shell points at the same bytes).
struct AssetEntry {
  std::string_view key;  // path inside the bundle, starting with "/"
  const std::uint8_t* data;
  std::size_t compressed_size;
  std::size_t original_size;
};

/// The immutable table of a bundle, sorted by key so lookups are binary searches.
struct AssetTable {
  std::span<const AssetEntry> entries;
  /// Quoted source expressions ('sha256-…') of the bundle's scripts, entry script first.
  std::span<const std::string_view> script_hashes;
};

/// The UI bundle compiled into this executable (generated at build time).
const AssetTable& embedded_ui_bundle();

}  // namespace dojova::assets
