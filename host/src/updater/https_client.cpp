/*
 * Performs one blocking GET through libcurl and returns the status and body, or an error text.
 * https_get prepares the handle and libcurl calls on_data for each piece of the body; the two
 * share a Transfer on the stack, whose flags tell afterwards why a transfer ended. The body goes
 * either to the request's on_chunk or into the response, and on_start runs at most once, before
 * the first chunk.
 */
#include "updater/https_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace dojova::updater {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// State shared by https_get and the write callback. It only borrows the request and the handle, so
// both must outlive the transfer.
struct Transfer {
  const HttpsRequest* request;
  HttpsResponse response;
  CURL* curl;
  bool started = false;
  bool too_large = false;
  bool stopped = false;
  std::size_t received = 0;

  // Called at the first body chunk, or after the transfer if there was none, when the status is
  // that of the final answer and not of a redirect. A length of -1 means none was announced and
  // reaches on_start as nullopt.
  void start() {
    if (started) return;
    started = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (request->on_start)
      request->on_start(response.status, length >= 0 ? std::optional<std::uint64_t>(
                                                           static_cast<std::uint64_t>(length))
                                                     : std::nullopt);
  }
};

std::size_t on_data(char* data, std::size_t, std::size_t size, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->start();
  t->received += size;
  // Counted before the chunk is stored or passed on: with a limit of 10, chunks of 6 and 5 bytes
  // fail at the second, which goes nowhere.
  if (t->request->max_body_bytes && t->received > t->request->max_body_bytes) {
    t->too_large = true;
    return 0;  // makes libcurl stop with a write error
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  if (t->request->on_chunk) {
    if (!t->request->on_chunk(bytes, size)) {
      t->stopped = true;
      return 0;
    }
  } else {
    t->response.body.insert(t->response.body.end(), bytes, bytes + size);
  }
  // Returning a count other than `size` would make libcurl abort the transfer.
  return size;
}

}  // namespace

Result<HttpsResponse> https_get(const HttpsRequest& request, const HttpsOptions& options) {
  static std::once_flag global;
  // libcurl's global setup has to finish before a handle is created; call_once makes concurrent
  // first callers wait for it.
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (!request.url.starts_with("https://"))
    return Error{"The configured updater endpoint must use a secure protocol like `https`."};

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Error{"cannot start an HTTPS transfer"};
  CURL* c = curl.get();
  Transfer transfer{&request, {}, c};
  char error_text[CURL_ERROR_SIZE] = {};

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : request.headers) {
    // A header line is ours to build: no line breaks may smuggle in another header.
    if (name.find_first_of("\r\n:") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
      return Error{"invalid request header " + name};
    // curl_slist_append returns the head of the same list, so ownership is released before the
    // call and taken back after it. Without release(), reset would free the list it had just been
    // given.
    headers.reset(curl_slist_append(headers.release(), (name + ": " + value).c_str()));
  }

  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  // https only, on the first request and on every redirect.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
  if (!options.proxy.empty()) curl_easy_setopt(c, CURLOPT_PROXY, options.proxy.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  // Keeps libcurl from using signals for its timeouts, which would affect the other threads of the
  // process.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 30'000L);
  if (options.timeout.count() > 0)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  // A stalled transfer (under 1 byte/s for a minute) is given up rather than waited on forever.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  if (options.cancel) {
    // libcurl calls the progress function only when NOPROGRESS is 0, and a non-zero result aborts
    // the transfer. The flag must stay alive until https_get returns.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, options.cancel);
    curl_easy_setopt(
        c, CURLOPT_XFERINFOFUNCTION,
        +[](void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
          return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
        });
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);

  const CURLcode code = curl_easy_perform(c);
  // The flags are examined before the code because both refusals in on_data come back as the same
  // write error, which would hide the actual reason.
  if (transfer.too_large) return Error{"the answer from " + request.url + " is too large"};
  if (transfer.stopped) return Error{"the transfer from " + request.url + " was stopped"};
  if (code != CURLE_OK) {
    return Error{"cannot fetch " + request.url + ": " +
                 (error_text[0] ? std::string(error_text) : curl_easy_strerror(code))};
  }
  transfer.start();  // an empty body never reached the write callback
  curl_off_t expected = -1;
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
  // Only a 2xx answer with an announced length is compared: 1000 announced and 900 received is an
  // error, while an expected value of -1 skips the test.
  if (expected >= 0 && static_cast<std::uint64_t>(expected) != transfer.received &&
      transfer.response.status / 100 == 2)
    return Error{"the answer from " + request.url + " was cut short"};
  return std::move(transfer.response);
}

}  // namespace dojova::updater
