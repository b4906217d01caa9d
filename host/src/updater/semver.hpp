#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dojova::updater {

/// A semantic version (2.0.0): build metadata is kept but never compared.
struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
  std::string build;
};

std::optional<SemVer> parse_semver(std::string_view text);
/// <0, 0 or >0 as a orders before, with or after b (pre-releases before their release).
int compare(const SemVer& a, const SemVer& b);

/// An RFC 3339 date-time ("2026-01-31T08:00:00Z", offsets and fractions allowed).
bool is_rfc3339(std::string_view text);

}  // namespace dojova::updater
