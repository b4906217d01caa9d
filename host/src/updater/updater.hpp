#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "updater/https_client.hpp"
#include "updater/manifest.hpp"
#include "util/result.hpp"

namespace dojova::updater {

/// The updater as this executable is configured.
struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string public_key;
  Running running;
  std::vector<std::string> targets;  // platform keys to look for, in order
  HttpsOptions https;
};

/// What the page may add to a check (the UI sends none of these).
struct CheckOptions {
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds timeout{0};
  std::string proxy;
  std::optional<std::string> target;
  bool allow_downgrades = false;
};

/// A published release newer than the running one, with the entry for this platform.
struct Update {
  Manifest manifest;
  PlatformEntry entry;
  std::string current_version;
  CheckOptions options;
};

/// Asks each endpoint in turn; none when no newer release is published (or one answered 204).
Result<std::optional<Update>> check(const UpdaterConfig& config, const CheckOptions& options);

struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> progress;
  std::function<void()> finished;
};

/// Fetches the installer and verifies its signature; the bytes only ever leave this function
/// verified.
Result<std::vector<std::uint8_t>> download_verified(const UpdaterConfig& config,
                                                    const Update& update,
                                                    const DownloadEvents& events);

inline constexpr std::string_view kNoValidRelease =
    "Could not fetch a valid release JSON from the remote";
/// Installers beyond this size are refused rather than held in memory.
inline constexpr std::size_t kMaxInstallerBytes = 1024u * 1024 * 1024;

}  // namespace dojova::updater
