/*
 * Implements the request lookups, the JSON answers and the text helpers shared by handlers.
 * Lookups read the maps already filled in on the `Request` and report a missing item as an empty
 * value, except user(), which throws an ApiError. Such an error becomes an answer through
 * render_error, which builds on json_body just as Response::data does.
 */
#include "server/http.hpp"

#include <cctype>
#include <chrono>
#include <ctime>

namespace dojova {

// The lookup is exact and the map holds lower-case names, so pass "cookie", not "Cookie". A
// missing header and an empty one look the same.
std::string Request::header(const std::string& n) const {
  auto it = headers.find(n);
  return it == headers.end() ? std::string() : it->second;
}

std::optional<std::string> Request::q(const std::string& name) const {
  auto it = query.find(name);
  if (it == query.end()) return std::nullopt;
  return it->second;
}

// Walks the header pair by pair: in "a=1; b=x=y" the space after the semicolon is skipped, and "b"
// yields "x=y" because only the first '=' separates. Names are case-sensitive and the first match
// wins.
std::optional<std::string> Request::cookie(const std::string& name) const {
  std::string all = header("cookie");
  std::size_t pos = 0;
  while (pos < all.size()) {
    auto end = all.find(';', pos);
    if (end == std::string::npos) end = all.size();
    std::string part = all.substr(pos, end - pos);
    auto first = part.find_first_not_of(' ');
    if (first != std::string::npos) part = part.substr(first);
    auto eq = part.find('=');
    if (eq != std::string::npos && part.substr(0, eq) == name) return part.substr(eq + 1);
    pos = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> Request::bearer() const {
  std::string h = header("authorization");
  // Seven is the length of "Bearer " with its space; a header with nothing after it gives no
  // token.
  if (h.size() > 7 && (h.compare(0, 7, "Bearer ") == 0 || h.compare(0, 7, "bearer ") == 0)) {
    std::string t = h.substr(7);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) return t;
  }
  return std::nullopt;
}

const Caller& Request::user() const {
  if (!caller) throw ApiError(401, "unauthorized");
  return *caller;
}

Response Response::data(json::value payload, int status, json::object extra) {
  json::object body;
  body["data"] = std::move(payload);
  // Runs after "data" is set, so an extra member of that name would replace the payload.
  for (auto& kv : extra) body[kv.key()] = kv.value();
  return json_body(body, status);
}

Response Response::json_body(const json::value& body, int status) {
  Response r;
  r.status = status;
  r.body = json::serialize(body);
  return r;
}

Response render_error(const ApiError& e, Lang lang) {
  std::string human = tr(e.code, lang, e.vars);
  json::object body;
  // The top-level message can be the bare code for screens that match on it, while error.message
  // stays the translated text.
  body["message"] = e.message_is_code ? e.code : human;
  body["error"] = json::object{{"code", e.code}, {"message", human}};
  json::object errs;
  for (const auto& [field, list] : e.fields) {
    json::array arr;
    for (const auto& fe : list)
      arr.push_back(json::object{{"code", fe.code}, {"message", tr(fe.code, lang, fe.vars)}});
    errs[field] = std::move(arr);
  }
  // Present even without field failures, as an empty object.
  body["errors"] = std::move(errs);
  body["success"] = false;
  Response r = Response::json_body(body, e.status);
  if (e.retry_after) r.header("Retry-After", std::to_string(*e.retry_after));
  return r;
}

std::string url_encode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep c >> 4 within 0 to 15 as a table index; 0xE9 becomes "%E9".
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> url_decode(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  auto hexv = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      // Both digits must exist: "%4" stops here, while "%41" gives 4 * 16 + 1 = 65, 'A'. Output is
      // not scanned again, so "%2B" stays a plus sign.
      if (i + 2 >= s.size()) return std::nullopt;
      int a = hexv(s[i + 1]), b = hexv(s[i + 2]);
      if (a < 0 || b < 0) return std::nullopt;
      out += static_cast<char>(a * 16 + b);
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The lead byte sets how many continuation bytes follow (n) and the first bits of the code point.
// C3 A9 gives n = 1 and cp = 3, then 3 << 6 | 0x29 = 0xE9.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c >> 5) == 6) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c >> 4) == 14) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c >> 3) == 30) {
      n = 3;
      cp = c & 0x07;
    } else
      return false;
    if (i + n >= s.size()) return false;
    for (int k = 1; k <= n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses overlong forms (C0 80 would decode to 0), values beyond U+10FFFF and UTF-16
    // surrogates.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

std::string iso8601(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::int64_t now_s() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string wait_text(int seconds) {
  if (seconds < 1) seconds = 1;
  // Hours round up, so the wait is never understated: 3601 gives "2h". Below an hour, 120 gives
  // "2m" and 0 is raised to "0m1s".
  if (seconds >= 3600) return std::to_string((seconds + 3599) / 3600) + "h";
  int m = seconds / 60, s = seconds % 60;
  if (s == 0) return std::to_string(m) + "m";
  return std::to_string(m) + "m" + std::to_string(s) + "s";
}

}  // namespace dojova
