#pragma once

#include <boost/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "updater/semver.hpp"
#include "util/result.hpp"

namespace dojova::updater {

/// Where the installer of one platform is and how it was signed.
struct PlatformEntry {
  std::string url;
  std::string signature;
};

/// The release manifest as published.
struct Manifest {
  std::string version_text;
  SemVer version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  boost::json::object raw;
};

/// A manifest from the body of the answer; a body that is not one is an error naming why.
Result<Manifest> parse_manifest(std::string_view body);

/// The first of `targets` the manifest has an entry for (or its top-level `url` and `signature`
/// when it has no `platforms`). Missing fields are errors with the texts the page may show.
Result<PlatformEntry> select_platform(const Manifest& manifest,
                                      const std::vector<std::string>& targets);

/// Whether the published version should be offered to a program at `current`.
bool should_update(const SemVer& current, const SemVer& published, bool allow_downgrades);

/// The running program as the endpoint placeholders describe it.
struct Running {
  std::string version;      // {{current_version}}
  std::string target;       // {{target}}: the operating system
  std::string arch;         // {{arch}}
  std::string bundle_type;  // {{bundle_type}}
};

/// The endpoint with its placeholders (and their percent-encoded forms) filled in; an error
/// when the address is not https.
Result<std::string> endpoint_address(std::string_view configured, const Running& running);

}  // namespace dojova::updater
