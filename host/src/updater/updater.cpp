/*
 * Carries out the two network stages of an update. check asks the endpoints for a manifest and
 * returns an Update when a version should be offered; download_verified fetches that update's
 * installer into memory and returns it only once its signature holds. The Update carries the
 * chosen platform entry and the check's options, so the download uses the same extra headers,
 * proxy and timeout. Neither stage writes the installer to disk.
 */
#include "updater/updater.hpp"

#include <spdlog/spdlog.h>

#include "updater/minisign.hpp"

namespace dojova::updater {
namespace {

// Only values the caller has set override the base: a zero timeout or an empty proxy leaves the
// configured one in force.
HttpsOptions with(const HttpsOptions& base, const CheckOptions& options) {
  HttpsOptions o = base;
  if (options.timeout.count() > 0) o.timeout = options.timeout;
  if (!options.proxy.empty()) o.proxy = options.proxy;
  return o;
}

}  // namespace

Result<std::optional<Update>> check(const UpdaterConfig& config, const CheckOptions& options) {
  auto current = parse_semver(config.running.version);
  if (!current) return Error{"the running version is not a semantic version"};
  std::vector<std::string> addresses;
  // Every address is built before the first request, so one invalid endpoint fails the whole check
  // even if an earlier one would have answered.
  for (const auto& endpoint : config.endpoints) {
    auto address = endpoint_address(endpoint, config.running);
    if (!address) return address.error();
    addresses.push_back(std::move(address.value()));
  }
  if (addresses.empty()) return Error{"no updater endpoint is configured"};

  std::optional<Manifest> manifest;
  // Endpoints are tried in order until one gives a valid manifest. A transport failure or a status
  // outside 2xx moves on to the next, but 204 ends the search at once as "no update".
  for (const auto& address : addresses) {
    HttpsRequest request{.url = address, .headers = {{"Accept", "application/json"}}};
    request.headers.insert(request.headers.end(), options.headers.begin(), options.headers.end());
    request.max_body_bytes = 1024 * 1024;
    auto response = https_get(request, with(config.https, options));
    if (!response) {
      spdlog::warn("updater: {}", response.error().message);
      continue;
    }
    const auto status = response.value().status;
    if (status == 204) return std::optional<Update>{};
    if (status < 200 || status >= 300) {
      spdlog::warn("updater: {} answered {}", address, status);
      continue;
    }
    const auto& body = response.value().body;
    auto parsed =
        parse_manifest(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    if (!parsed) {
      spdlog::warn("updater: {} from {}", parsed.error().message, address);
      // A body that is JSON but not a manifest is the publisher's mistake: say so.
      if (!body.empty() && body.front() == '{') return parsed.error();
      // Reached when the body does not begin with a brace, an HTML page for example; another
      // endpoint may still have the manifest.
      continue;
    }
    manifest = std::move(parsed.value());
    break;
  }
  if (!manifest) return Error{std::string(kNoValidRelease)};
  // Decided before the platform lookup, so a manifest lacking this platform is an error only when
  // its version would be offered.
  if (!should_update(*current, manifest->version, options.allow_downgrades))
    return std::optional<Update>{};
  // A target given in the options replaces the configured list; there is no falling back to it.
  auto entry = select_platform(
      *manifest, options.target ? std::vector<std::string>{*options.target} : config.targets);
  if (!entry) return entry.error();
  return std::optional<Update>{
      Update{std::move(*manifest), std::move(entry.value()), config.running.version, options}};
}

Result<std::vector<std::uint8_t>> download_verified(const UpdaterConfig& config,
                                                    const Update& update,
                                                    const DownloadEvents& events) {
  // Key and signature are checked before a byte is fetched: a bad one wastes no download.
  auto key = parse_public_key(config.public_key);
  if (!key) return key.error();
  auto signature = parse_signature(update.entry.signature);
  if (!signature) return signature.error();

  std::vector<std::uint8_t> bytes;
  HttpsRequest request{.url = update.entry.url,
                       .headers = {{"Accept", "application/octet-stream"}}};
  request.headers.insert(request.headers.end(), update.options.headers.begin(),
                         update.options.headers.end());
  request.max_body_bytes = kMaxInstallerBytes;
  long status = 0;
  // https_get calls this before the first chunk, so `status` is set when on_chunk reads it. The
  // lambdas capture locals by reference, which works because https_get blocks until the transfer
  // is over.
  request.on_start = [&](long s, std::optional<std::uint64_t> length) {
    status = s;
    if (s / 100 == 2 && events.started) events.started(length);
  };
  request.on_chunk = [&](const std::uint8_t* data, std::size_t size) {
    if (status / 100 != 2) return true;  // an error page: read it, report the status below
    bytes.insert(bytes.end(), data, data + size);
    // Reports the size of this chunk, not the running total.
    if (events.progress) events.progress(size);
    return true;
  };
  auto response = https_get(request, with(config.https, update.options));
  if (!response) return response.error();
  if (status / 100 != 2)
    return Error{"the installer download answered status " + std::to_string(status)};
  // Signals the end of the download, not its acceptance: verify runs afterwards and can still
  // return an error.
  if (events.finished) events.finished();
  if (auto verified = verify(bytes, key.value(), signature.value()); !verified)
    return verified.error();
  return bytes;
}

}  // namespace dojova::updater
