/*
 * Turns a request body into a JSON object and reads typed values out of it, gathering failures
 * rather than stopping at the first. The constructor throws at once when the body is not an
 * object; after that the readers record into errors_ and return nullopt, and done() throws what
 * has gathered. The readers for e-mail, date and choice go through text(), so its type, character
 * and length checks come first. Callers must run done() before dereferencing a required result.
 */
#include "server/validate.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace dojova {

Body::Body(const Request& req, std::initializer_list<const char*> allowed) {
  std::string_view b = req.body;
  auto first = b.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return;  // empty body = {}
  boost::system::error_code ec;
  json::parse_options opts;
  // Nesting deeper than 32 levels comes back through ec, so it is answered as invalid_json like a
  // syntax error.
  opts.max_depth = 32;
  json::value v = json::parse(b, ec, {}, opts);
  if (ec || !v.is_object()) {
    // `{` fails to parse and marks body as invalid_json; `[1]` parses but is no object, so body
    // gets wrong_type. The overall code is invalid_json for both.
    ApiError e(400, "invalid_json");
    e.fields["body"].push_back({ec ? "invalid_json" : "wrong_type", {}});
    throw e;
  }
  obj_ = std::move(v.as_object());
  // Unknown members are recorded, not thrown, so they are reported together with the failures of
  // the known fields. They surface only once done() is called.
  for (const auto& kv : obj_) {
    bool known = false;
    for (const char* a : allowed)
      if (kv.key() == a) known = true;
    if (!known) fail(std::string(kv.key()), "unknown_field");
  }
}

bool Body::has(const char* name) const {
  auto it = obj_.find(name);
  return it != obj_.end() && !it->value().is_null();
}

void Body::fail(const std::string& field, std::string code,
                std::map<std::string, std::string> vars) {
  errors_.fields[field].push_back({std::move(code), std::move(vars)});
}

// Does nothing while no failure is recorded, so it can be called again after later checks have
// added some with fail().
void Body::done(const char* code, int status) {
  if (errors_.fields.empty()) return;
  errors_.code = code;
  errors_.status = status;
  throw errors_;
}

bool clean_text(std::string_view s, bool allow_newlines) {
  if (!valid_utf8(s)) return false;
  // The bytes must be unsigned: where char is signed, the bytes of "é" would be negative, fall
  // below 0x20 and be refused.
  for (unsigned char c : s) {
    if (c == 0x7F) return false;
    if (c < 0x20) {
      if (allow_newlines && (c == '\n' || c == '\r' || c == '\t')) continue;
      return false;
    }
  }
  return true;
}

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  // Counts code points by skipping continuation bytes (10xxxxxx): "é" is C3 A9 and counts as 1. It
  // does not check validity; text() has done so before calling it.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::optional<std::string> Body::text(const char* name, bool required, std::size_t max_chars) {
  auto it = obj_.find(name);
  if (it == obj_.end() || it->value().is_null()) {
    if (required) fail(name, "required");
    return std::nullopt;
  }
  if (!it->value().is_string()) {
    fail(name, "wrong_type");
    return std::nullopt;
  }
  std::string s(it->value().as_string());
  if (!clean_text(s, false)) {
    fail(name, "invalid_characters");
    return std::nullopt;
  }
  if (utf8_length(s) > max_chars) {
    fail(name, "too_long", {{"max", std::to_string(max_chars)}});
    return std::nullopt;
  }
  // Only a required text is refused for being blank. An optional "" or "  " is returned as it
  // stands, untrimmed.
  if (required && s.find_first_not_of(" \t") == std::string::npos) {
    fail(name, "required");
    return std::nullopt;
  }
  return s;
}

bool valid_email(std::string_view s) {
  if (s.size() < 3 || s.size() > 254) return false;
  auto at = s.find('@');
  // Exactly one @ with something on both sides. This also guarantees that front() and back() below
  // are never called on an empty part.
  if (at == std::string_view::npos || at == 0 || at != s.rfind('@') || at + 1 >= s.size())
    return false;
  std::string_view local = s.substr(0, at), domain = s.substr(at + 1);
  if (local.size() > 64) return false;
  for (char c : local) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr(".!#$%&*+-/=?^_{|}~", c)))
      return false;
  }
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
    return false;
  if (domain.find('.') == std::string_view::npos || domain.front() == '.' || domain.back() == '.' ||
      domain.find("..") != std::string_view::npos)
    return false;
  for (char c : domain)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
  return true;
}

// The 254-character limit applies before trimming. An empty text does not count as absent here:
// even when optional, it ends as invalid_email.
std::optional<std::string> Body::email(const char* name, bool required) {
  auto v = text(name, required, 254);
  if (!v) return std::nullopt;
  std::string s = *v;
  auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  // For a blank text b is npos, and substr(npos) would throw, hence the explicit empty string.
  s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  if (!valid_email(s)) {
    fail(name, "invalid_email");
    return std::nullopt;
  }
  return s;
}

std::optional<bool> Body::boolean(const char* name, bool required) {
  auto it = obj_.find(name);
  if (it == obj_.end() || it->value().is_null()) {
    if (required) fail(name, "required");
    return std::nullopt;
  }
  if (!it->value().is_bool()) {
    fail(name, "wrong_type");
    return std::nullopt;
  }
  return it->value().as_bool();
}

std::optional<std::int64_t> Body::id(const char* name, bool required) {
  auto it = obj_.find(name);
  if (it == obj_.end() || it->value().is_null()) {
    if (required) fail(name, "required");
    return std::nullopt;
  }
  const json::value& v = it->value();
  std::optional<std::int64_t> out;
  if (v.is_int64()) {
    if (v.as_int64() > 0) out = v.as_int64();
  } else if (v.is_uint64()) {
    // Above the signed range: no record has such an id.
  } else if (v.is_string()) {
    std::string_view t = v.as_string();
    // Eighteen digits at most stay below the 19-digit int64 maximum, so stoll cannot overflow and
    // throw. Leading zeros are accepted: "007" gives 7.
    bool digits = !t.empty() && t.size() <= 18;
    for (char c : t) digits = digits && c >= '0' && c <= '9';
    if (digits && std::stoll(std::string(t)) > 0) out = std::stoll(std::string(t));
  } else {
    fail(name, "wrong_type");
    return std::nullopt;
  }
  // Reached by values of an accepted kind that name no id, such as 0, -3 or "12a". Fractions,
  // booleans, arrays and objects have already left with wrong_type.
  if (!out) fail(name, "invalid_value");
  return out;
}

std::optional<std::string> Body::date(const char* name, bool required) {
  auto v = text(name, required, 40);
  if (!v) return std::nullopt;
  if (v->empty() && !required) return std::nullopt;
  const std::string& s = *v;
  auto digits = [&](std::size_t pos, std::size_t n) {
    if (pos + n > s.size()) return false;
    for (std::size_t i = pos; i < pos + n; ++i)
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
  };
  bool ok =
      s.size() >= 10 && digits(0, 4) && s[4] == '-' && digits(5, 2) && s[7] == '-' && digits(8, 2);
  // stoi runs only once the shape is proven, so it always gets two digits and cannot throw.
  if (ok) {
    int mo = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
    ok = mo >= 1 && mo <= 12 && d >= 1 && d <= 31;
  }
  if (ok && s.size() > 10) {
    ok = s[10] == 'T' || s[10] == ' ';
    for (std::size_t i = 11; ok && i < s.size(); ++i) {
      char c = s[i];
      ok = std::isdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == 'Z' ||
           c == '+' || c == '-';
    }
  }
  if (!ok) {
    fail(name, "invalid_date");
    return std::nullopt;
  }
  // The text is returned as sent, time part included; its first ten characters are the YYYY-MM-DD
  // day.
  return s;
}

std::optional<std::string> Body::choice(const char* name, bool required,
                                        std::initializer_list<const char*> choices) {
  auto v = text(name, required, 64);
  if (!v) return std::nullopt;
  if (v->empty() && !required) return std::nullopt;
  // The match is exact and case-sensitive. A required empty text never gets here, since text() has
  // already failed it.
  for (const char* c : choices)
    if (*v == c) return v;
  fail(name, "invalid_value");
  return std::nullopt;
}

std::vector<std::string> password_problems(std::string_view pw) {
  std::vector<std::string> out;
  std::size_t n = utf8_length(pw);
  if (n < 8) out.push_back("password_min_length");
  if (n > 50) out.push_back("password_max_length");
  bool upper = false, digit = false, special = false;
  static const char* specials = "!@#$%^&*(),.?\":{}|<>";
  // Only ASCII capitals and digits count, so "É" does not satisfy the uppercase rule. "abc" yields
  // four codes: minimum length, uppercase, digit and special.
  for (char c : pw) {
    if (c >= 'A' && c <= 'Z') upper = true;
    if (c >= '0' && c <= '9') digit = true;
    // strchr also matches the terminating zero, so without the c != 0 test a NUL byte would pass
    // as a special character.
    if (c != 0 && std::strchr(specials, c)) special = true;
  }
  if (!upper) out.push_back("password_uppercase");
  if (!digit) out.push_back("password_digit");
  if (!special) out.push_back("password_special");
  return out;
}

}  // namespace dojova
