/*
 * Checks and tidies a service address, and gives an address to the page as a read-only window
 * property. The parser takes the text apart from the left (scheme, host, port) and puts it
 * together again from the accepted pieces, so nothing unchecked reaches its result. The family
 * does no checking of its own, so its caller should pass an address that the parser has returned.
 */
#include "commands/service_address.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <cctype>

namespace dojova::commands {
namespace {

bool host_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

class ServiceAddressFamily final : public CommandFamily {
 public:
  explicit ServiceAddressFamily(std::string address) : address_(std::move(address)) {}
  std::string_view name() const override { return "service-address"; }
  void install(shell::WindowShell& shell) override {
    // Serializing as JSON supplies the quotes and escapes, so the address stays one string literal
    // inside the script.
    shell.add_startup_script("Object.defineProperty(window, '__DOJOVA_SERVICE_URL__', { value: " +
                             boost::json::serialize(boost::json::value(address_)) +
                             ", writable: false });");
  }

 private:
  std::string address_;
};

}  // namespace

Result<std::string> parse_service_address(std::string_view text) {
  std::string_view rest = text;
  std::string scheme;
  for (std::string_view s : {"http://", "https://"}) {
    if (rest.starts_with(s)) {
      scheme = std::string(s);
      rest.remove_prefix(s.size());
    }
  }
  if (scheme.empty()) return Error{"the service address must start with http:// or https://"};
  while (rest.ends_with('/')) rest.remove_suffix(1);
  std::string_view host = rest;
  std::string_view port;
  bool has_port = false;
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return Error{"the service address has an unclosed ["};
    host = rest.substr(0, close + 1);
    const auto inner = host.substr(1, host.size() - 2);
    if (inner.empty() || !std::all_of(inner.begin(), inner.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        }))
      return Error{"the service address has an invalid IPv6 host"};
    rest.remove_prefix(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return Error{"the service address may not have a path"};
      has_port = true;
      port = rest.substr(1);
    }
  } else {
    if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
      host = rest.substr(0, colon);
      has_port = true;
      port = rest.substr(colon + 1);
    }
    // The permitted characters leave out '/', '?' and '@', which is how "host/path" and
    // "user@host" are refused.
    if (host.empty() || !std::all_of(host.begin(), host.end(), host_char))
      return Error{"the service address may only name a host and a port (no path, query or user)"};
  }
  if (has_port) {
    // This must come before std::stoi, which throws on text without digits. Five digits reach at
    // most 99999, which fits an int, and the range test then refuses 0 and anything above 65535.
    const bool digits =
        !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        });
    if (!digits || std::stoi(std::string(port)) == 0 || std::stoi(std::string(port)) > 65535)
      return Error{"the service address has an invalid port"};
  }
  std::string out = scheme + std::string(host);
  if (!port.empty()) out += ":" + std::string(port);
  return out;
}

std::unique_ptr<CommandFamily> make_service_address_family(std::string address) {
  return std::make_unique<ServiceAddressFamily>(std::move(address));
}

}  // namespace dojova::commands
