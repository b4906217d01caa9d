/*
 * Reads single members out of a parsed JSON body and turns them into typed values. Handlers would
 * take the object from raw_object once and pass it along with the `Body`, which gathers the
 * failure codes. An empty optional stands both for a member left out and for one refused, so only
 * the failures recorded on the `Body` tell the two apart. web_link and phone take their raw text
 * from the `Body` itself and then apply their own rules to it.
 */
#include "server/fields.hpp"

#include <algorithm>
#include <cctype>

namespace dojova {

// A syntax error, nesting deeper than 32 levels and a top-level array or scalar all give the same
// empty object, with nothing recorded here.
json::object raw_object(const Request& req) {
  boost::system::error_code ec;
  json::parse_options opts;
  opts.max_depth = 32;
  json::value v = json::parse(req.body, ec, {}, opts);
  if (ec || !v.is_object()) return {};
  return std::move(v.as_object());
}

// Lets a caller tell an absent or null member from one that holds a value; an empty string or 0
// counts as present.
bool present(const json::object& o, const char* name) {
  auto it = o.find(name);
  return it != o.end() && !it->value().is_null();
}

// Null counts as absent, so it fails with "required" only when the member is mandatory. A number
// written with a fraction or exponent, such as 5.0, is parsed as a double and refused as
// "wrong_type".
std::optional<std::int64_t> integer(const json::object& o, Body& b, const char* name,
                                    bool required) {
  auto it = o.find(name);
  if (it == o.end() || it->value().is_null()) {
    if (required) b.fail(name, "required");
    return std::nullopt;
  }
  const auto& v = it->value();
  if (v.is_int64()) return v.as_int64();
  // Boost.JSON keeps unsigned values as a separate kind; the bound makes sure the cast cannot turn
  // a huge one negative.
  if (v.is_uint64() && v.as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(v.as_uint64());
  b.fail(name, "wrong_type");
  return std::nullopt;
}

std::optional<double> number(const json::object& o, Body& b, const char* name, double min,
                             double max) {
  auto it = o.find(name);
  if (it == o.end() || it->value().is_null()) return std::nullopt;
  const auto& v = it->value();
  if (!v.is_number()) {
    b.fail(name, "wrong_type");
    return std::nullopt;
  }
  double d = v.to_number<double>();
  // Both bounds are inclusive, and the negated form also refuses NaN, for which each comparison is
  // false.
  if (!(d >= min && d <= max)) {
    b.fail(name, "invalid_value");
    return std::nullopt;
  }
  return d;
}

// The first bad element ends the reading and discards the whole list, so a caller never gets a
// partial one. An empty array gives an empty list, not nullopt.
std::optional<std::vector<std::int64_t>> id_list(const json::object& o, Body& b, const char* name,
                                                 std::size_t max_items) {
  auto it = o.find(name);
  if (it == o.end() || it->value().is_null()) return std::nullopt;
  if (!it->value().is_array()) {
    b.fail(name, "wrong_type");
    return std::nullopt;
  }
  const auto& arr = it->value().as_array();
  // The limit applies to the raw array, before duplicates are dropped.
  if (arr.size() > max_items) {
    b.fail(name, "too_many", {{"max", std::to_string(max_items)}});
    return std::nullopt;
  }
  std::vector<std::int64_t> out;
  for (const auto& v : arr) {
    std::int64_t id = 0;
    if (v.is_int64())
      id = v.as_int64();
    else if (v.is_uint64() && v.as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
      id = static_cast<std::int64_t>(v.as_uint64());
    else {
      b.fail(name, "wrong_type");
      return std::nullopt;
    }
    if (id <= 0) {
      b.fail(name, "invalid_value");
      return std::nullopt;
    }
    // [3, 1, 3] gives [3, 1]. The linear search stays cheap because max_items bounds the list.
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

std::optional<std::string> multiline(const json::object& o, Body& b, const char* name,
                                     std::size_t max_chars) {
  auto it = o.find(name);
  if (it == o.end() || it->value().is_null()) return std::nullopt;
  if (!it->value().is_string()) {
    b.fail(name, "wrong_type");
    return std::nullopt;
  }
  std::string s(it->value().as_string());
  if (!clean_text(s, true)) {
    b.fail(name, "invalid_characters");
    return std::nullopt;
  }
  // The limit is compared with utf8_length rather than the byte count in s.size().
  if (utf8_length(s) > max_chars) {
    b.fail(name, "too_long", {{"max", std::to_string(max_chars)}});
    return std::nullopt;
  }
  return s;
}

std::string trim(const std::string& s) {
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

bool valid_web_link(const std::string& s) {
  std::string lower = s;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Offset of the authority in `s`, the length of the matched scheme prefix; lower-casing is only
  // for that match.
  std::size_t rest = 0;
  if (lower.rfind("https://", 0) == 0)
    rest = 8;
  else if (lower.rfind("http://", 0) == 0)
    rest = 7;
  else
    return false;
  // Covers the whole link, path and query included: spaces, control characters, quotes, angle
  // brackets and backslashes are refused wherever they stand.
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  auto end = s.find_first_of("/?#", rest);
  std::string authority = s.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (auto colon = authority.rfind(':'); colon != std::string::npos) {
    std::string port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
      return false;
    authority = authority.substr(0, colon);
  }
  if (authority.empty() || authority.front() == '.' || authority.back() == '.' ||
      authority.front() == '-')
    return false;
  // Bytes from 0x80 up pass, so a host may be written in UTF-8 letters; brackets do not, which
  // rules out IPv6 literals.
  for (unsigned char c : authority)
    if (!(std::isalnum(c) || c == '-' || c == '.' || c >= 0x80)) return false;
  return true;
}

std::optional<std::string> web_link(Body& b, const char* name) {
  auto v = b.text(name, false, 500);
  if (!v) return std::nullopt;
  std::string s = trim(*v);
  if (s.empty()) return s;
  if (!valid_web_link(s)) {
    b.fail(name, "invalid_url");
    return std::nullopt;
  }
  return s;
}

std::optional<std::string> optional_email(const json::object& o, Body& b, const char* name) {
  auto it = o.find(name);
  if (it == o.end() || it->value().is_null()) return std::nullopt;
  // Blank text must be caught before b.email, so that clearing the field yields "" while null or
  // absence yields nullopt.
  if (it->value().is_string() && trim(std::string(it->value().as_string())).empty())
    return std::string();
  return b.email(name, false);
}

// Checks characters only, not digit count or layout: "+33 (0)1" passes, and blank text comes back
// as "".
std::optional<std::string> phone(Body& b, const char* name) {
  auto v = b.text(name, false, 40);
  if (!v) return std::nullopt;
  std::string s = trim(*v);
  for (unsigned char c : s) {
    if (!(std::isdigit(c) || c == ' ' || c == '+' || c == '-' || c == '.' || c == '(' ||
          c == ')')) {
      b.fail(name, "invalid_phone");
      return std::nullopt;
    }
  }
  return s;
}

}  // namespace dojova
