/*
 * Turns text settings into values: a listen address, a rate limit, and the URL origin that CORS
 * falls back on when no origins are given.
 */
#include "app/settings.hpp"

#include <stdexcept>

namespace dojova {

std::string origin_of(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  // Starts past "://" so its slashes do not end the origin; a URL without a path comes back whole.
  auto slash = url.find('/', scheme + 3);
  return slash == std::string::npos ? url : url.substr(0, slash);
}

std::vector<std::string> Settings::effective_origins() const {
  if (!cors_origins.empty()) return cors_origins;
  std::vector<std::string> out{"dojova://localhost"};
  out.push_back(origin_of(public_url));
  return out;
}

void parse_listen(const std::string& text, std::string& host, std::uint16_t& port) {
  // The last colon splits, since an IPv6 host has colons of its own: "[v6]:80" splits at 4, giving
  // v6 and 80.
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
    throw std::invalid_argument("expected HOST:PORT");
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  std::size_t used = 0;
  unsigned long p = std::stoul(text.substr(colon + 1), &used);
  // stoul stops at the first non-digit: "80x" uses 2 of 3 characters and is refused.
  if (used != text.size() - colon - 1 || p > 65535) throw std::invalid_argument("bad port");
  port = static_cast<std::uint16_t>(p);
}

std::pair<std::string, RateRule> parse_rate_limit(const std::string& text) {
  auto eq = text.find('=');
  auto slash = text.find('/', eq == std::string::npos ? 0 : eq);
  if (eq == std::string::npos || slash == std::string::npos)
    throw std::invalid_argument("expected NAME=MAX/WINDOW_SECONDS");
  RateRule r;
  r.max = std::stoi(text.substr(eq + 1, slash - eq - 1));
  r.window_s = std::stoi(text.substr(slash + 1));
  if (r.max < 1 || r.window_s < 1) throw std::invalid_argument("limits must be positive");
  return {text.substr(0, eq), r};
}

}  // namespace dojova
