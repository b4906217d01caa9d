#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace dojova::updater {

/// How the updater reaches the release storage: https only, the peer's certificate and host
/// name always checked.
struct HttpsOptions {
  std::string user_agent;
  std::string ca_file;  // extra trust (tests, private release hosts); empty: the system store
  std::string proxy;    // empty: none beyond what the system configures for libcurl
  std::chrono::milliseconds timeout{0};       // whole transfer; 0: none, but connecting is bounded
  const std::atomic<bool>* cancel = nullptr;  // set: the transfer stops at its next progress
};

struct HttpsRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::size_t max_body_bytes = 0;  // 0: no limit
  /// Called once the status and headers are in, with the announced length if any.
  std::function<void(long status, std::optional<std::uint64_t> content_length)> on_start;
  /// Each received chunk; returning false stops the transfer with an error.
  std::function<bool(const std::uint8_t* data, std::size_t size)> on_chunk;
};

struct HttpsResponse {
  long status = 0;
  std::vector<std::uint8_t> body;  // when no on_chunk was given
};

/// One GET. A transport failure, a refused certificate or a body over the limit is an error.
Result<HttpsResponse> https_get(const HttpsRequest& request, const HttpsOptions& options);

}  // namespace dojova::updater
