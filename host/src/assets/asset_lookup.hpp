#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.hpp"

namespace dojova::assets {

/// A request path resolved to a stored file, ready to be served.
struct ResolvedAsset {
  std::string key;
  std::vector<std::uint8_t> bytes;
  std::string content_type;
};

/// Called for every fallback step with the path that was requested and the path tried next.
using FallbackLog = std::function<void(std::string_view requested, std::string_view next)>;

class AssetLookup {
 public:
  explicit AssetLookup(const AssetTable& table, FallbackLog log = {});

  /// Resolves a request path (without query or fragment) to a stored file. Every path that is not
  /// a stored file yields the page shell, so the UI's router can open any screen directly; the
  /// result is empty only when the table has no page shell or its bytes are corrupt.
  std::optional<ResolvedAsset> resolve(std::string_view request_path) const;

  /// The stored entry for an exact key, without any fallback.
  const AssetEntry* find(std::string_view key) const;

 private:
  const AssetTable& table_;
  FallbackLog log_;
};

/// Percent-decodes a path. Empty when an escape is malformed or decodes to a NUL byte.
std::optional<std::string> percent_decode(std::string_view path);

/// The content type for a file, from its leading bytes first and its extension second.
std::string content_type_for(std::string_view key, std::span<const std::uint8_t> head);

/// Decompresses a stored entry. Empty when the stored bytes are not valid Brotli.
std::optional<std::vector<std::uint8_t>> decompress(const AssetEntry& entry);

}  // namespace dojova::assets
