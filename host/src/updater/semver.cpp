/*
 * Parses and orders semantic versions and checks date-times, reporting bad text as nullopt or
 * false. parse_semver cuts the text from the right: build metadata, then pre-release, then the
 * three core numbers. compare goes through the parts from the most significant down, using the
 * same number function to tell numeric identifiers from others. is_rfc3339 is independent of both
 * and shares only the digit test.
 */
#include "updater/semver.hpp"

#include <algorithm>
#include <charconv>

namespace dojova::updater {
namespace {

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Refuses leading zeros, so "0" and "10" pass but "01" does not. A value beyond 64 bits makes
// from_chars set `ec` and is refused as well.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Empty parts are kept: "1..2" gives three parts and empty text gives one. The callers then refuse
// them through identifier or number.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  while (true) {
    const auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

bool identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  // Build metadata must be cut off first because it may contain a dash: in 1.0.0+a-b no
  // pre-release begins.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    for (auto part : split(v.build, '.'))
      if (!identifier(part)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto part : split(text.substr(dash + 1), '.')) {
      // An all-digit part must also be a valid number: rc.01 is refused, while 01a passes as
      // alphanumeric.
      if (!identifier(part) || (digits(part) && !number(part))) return std::nullopt;
      v.pre.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto a = number(core[0]), b = number(core[1]), c = number(core[2]);
  if (!a || !b || !c) return std::nullopt;
  v.major = *a;
  v.minor = *b;
  v.patch = *c;
  return v;
}

int compare(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre.empty() && b.pre.empty()) return 0;
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() ? 1 : -1;  // 1.0.0-rc.1 < 1.0.0
  for (std::size_t i = 0; i < std::min(a.pre.size(), b.pre.size()); ++i) {
    // Numeric identifiers compare by value: beta.2 orders before beta.11, although as text "11"
    // would come first.
    const auto na = number(a.pre[i]), nb = number(b.pre[i]);
    if (na && nb) {
      if (*na != *nb) return *na < *nb ? -1 : 1;
    } else if (na || nb) {
      return na ? -1 : 1;  // numeric identifiers order before alphanumeric ones
    } else if (a.pre[i] != b.pre[i]) {
      return a.pre[i] < b.pre[i] ? -1 : 1;
    }
  }
  // When the shared identifiers are equal, the longer list is the later version: alpha comes
  // before alpha.1.
  if (a.pre.size() == b.pre.size()) return 0;
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

bool is_rfc3339(std::string_view s) {
  // Requires exactly `len` digits at `at` with a value from `lo` to `hi`; text that is too short
  // gives false.
  auto num = [&](std::size_t at, std::size_t len, int lo, int hi) {
    if (at + len > s.size() || !digits(s.substr(at, len))) return false;
    int v = 0;
    std::from_chars(s.data() + at, s.data() + at + len, v);
    return v >= lo && v <= hi;
  };
  // The shortest form has 19 characters of date and time plus a "Z", so the length test makes the
  // fixed positions below readable. Second 60 is allowed for leap seconds.
  if (s.size() < 20 || !num(0, 4, 0, 9999) || s[4] != '-' || !num(5, 2, 1, 12) || s[7] != '-' ||
      !num(8, 2, 1, 31) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !num(11, 2, 0, 23) ||
      s[13] != ':' || !num(14, 2, 0, 59) || s[16] != ':' || !num(17, 2, 0, 60))
    return false;
  int year = 0, month = 0, day = 0;
  std::from_chars(s.data(), s.data() + 4, year);
  std::from_chars(s.data() + 5, s.data() + 7, month);
  std::from_chars(s.data() + 8, s.data() + 10, day);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is already known to be 1 to 12, so the index is in range. 2024-02-29 passes and
  // 2026-02-29 does not.
  if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return false;
  std::size_t at = 19;
  if (at < s.size() && s[at] == '.') {
    const auto start = ++at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
    if (at == start) return false;
  }
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) return at + 1 == s.size();
  // An offset such as +02:00 takes exactly the six remaining characters; testing that first keeps
  // the indexing inside the text.
  return at + 6 == s.size() && (s[at] == '+' || s[at] == '-') && num(at + 1, 2, 0, 23) &&
         s[at + 3] == ':' && num(at + 4, 2, 0, 59);
}

}  // namespace dojova::updater
