/*
 * Turns an academy's name into the last segment of its public address and checks slugs typed by
 * hand. slugify is pure text work and may return an empty or very short result; unique_slug covers
 * that with a fallback and then tries candidates against the database through slug_taken.
 * slug_problem looks at form and reserved words alone, so a caller accepting a typed slug has to
 * ask slug_taken as well. Nothing here stores a slug: the caller writes it.
 */
#include "academies/slug.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "storage/query.hpp"

namespace dojova::academies {

namespace {

// Latin letters with marks and ligatures, upper and lower case, as their plain spelling.
constexpr std::array<std::pair<std::string_view, std::string_view>, 82> kLatin{{
    {"à", "a"},  {"á", "a"},  {"â", "a"},  {"ã", "a"}, {"ä", "a"}, {"å", "a"},  {"ā", "a"},
    {"ą", "a"},  {"æ", "ae"}, {"ç", "c"},  {"ć", "c"}, {"č", "c"}, {"ď", "d"},  {"đ", "d"},
    {"è", "e"},  {"é", "e"},  {"ê", "e"},  {"ë", "e"}, {"ē", "e"}, {"ę", "e"},  {"ě", "e"},
    {"ì", "i"},  {"í", "i"},  {"î", "i"},  {"ï", "i"}, {"ī", "i"}, {"ł", "l"},  {"ñ", "n"},
    {"ń", "n"},  {"ň", "n"},  {"ò", "o"},  {"ó", "o"}, {"ô", "o"}, {"õ", "o"},  {"ö", "o"},
    {"ø", "o"},  {"ō", "o"},  {"œ", "oe"}, {"ř", "r"}, {"ś", "s"}, {"š", "s"},  {"ş", "s"},
    {"ß", "ss"}, {"ť", "t"},  {"ù", "u"},  {"ú", "u"}, {"û", "u"}, {"ü", "u"},  {"ū", "u"},
    {"ů", "u"},  {"ý", "y"},  {"ÿ", "y"},  {"ź", "z"}, {"ż", "z"}, {"ž", "z"},  {"À", "a"},
    {"Á", "a"},  {"Â", "a"},  {"Ã", "a"},  {"Ä", "a"}, {"Å", "a"}, {"Æ", "ae"}, {"Ç", "c"},
    {"È", "e"},  {"É", "e"},  {"Ê", "e"},  {"Ë", "e"}, {"Ì", "i"}, {"Í", "i"},  {"Î", "i"},
    {"Ï", "i"},  {"Ł", "l"},  {"Ñ", "n"},  {"Ò", "o"}, {"Ó", "o"}, {"Ô", "o"},  {"Õ", "o"},
    {"Ö", "o"},  {"Ø", "o"},  {"Œ", "oe"}, {"Ù", "u"}, {"Ú", "u"},
}};

// First path segments of the site's own pages and words a visitor would take for the site's.
constexpr std::array<std::string_view, 22> kReserved{
    "academies", "academy", "admin",          "api",    "app",      "assets",
    "auth",      "dojova",  "edit",           "help",   "login",    "logout",
    "new",       "owner",   "pictures",       "public", "settings", "signup",
    "static",    "support", "votre-academie", "www",
};

// Byte length of a UTF-8 character, from its first byte: 0xC3 gives 2, 0xE2 gives 3. A stray
// continuation byte (0x80 to 0xBF) gives 1, so the scan still moves forward.
std::size_t utf8_width(unsigned char c) {
  return (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
}

// Compares the whole slug: "admin" is reserved, "admin-2" is not.
bool reserved(std::string_view slug) {
  return std::find(kReserved.begin(), kReserved.end(), slug) != kReserved.end();
}

}  // namespace

// A separator only sets `dash`; the '-' is written when the next usable character arrives, so runs
// collapse and none leads or trails. " Été & Judo!" becomes "ete", then "-judo", and the final "!"
// adds nothing: "ete-judo".
std::string slugify(const std::string& name) {
  std::string out;
  bool dash = false;
  for (std::size_t i = 0; i < name.size();) {
    // The cast matters: std::isalnum and std::tolower are undefined for negative values, which
    // bytes from 0x80 up would be where char is signed.
    const auto c = static_cast<unsigned char>(name[i]);
    std::string_view mapped;
    char ascii[2] = {0, 0};
    std::size_t len = 1;
    if (std::isalnum(c)) {
      ascii[0] = static_cast<char>(std::tolower(c));
      mapped = std::string_view(ascii, 1);
    } else if (c >= 0x80) {
      // A character missing from kLatin is skipped by its full width and acts as one separator. A
      // match uses the byte length of its table entry instead.
      len = utf8_width(c);
      for (const auto& [from, to] : kLatin) {
        if (std::string_view(name).substr(i, from.size()) == from) {
          mapped = to;
          len = from.size();
          break;
        }
      }
    }
    if (!mapped.empty()) {
      if (dash && !out.empty()) out += '-';
      out += mapped;
      dash = false;
    } else {
      dash = true;
    }
    i += len;
  }
  // The output is plain ASCII, so the cut cannot split a character, but it can land just after a
  // '-', which the next loop removes.
  if (out.size() > kMaxSlugLength) out.resize(kMaxSlugLength);
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

std::optional<std::string> slug_problem(const std::string& slug) {
  if (slug.size() < kMinSlugLength || slug.size() > kMaxSlugLength) return "slug_invalid";
  // Starting from '-' lets the double-dash test reject a leading one too: "-judo" fails at its
  // first character, "judo--club" at the second dash.
  char previous = '-';
  for (char c : slug) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok || (c == '-' && previous == '-')) return "slug_invalid";
    previous = c;
  }
  if (slug.back() == '-') return "slug_invalid";
  if (reserved(slug)) return "slug_reserved";
  return std::nullopt;
}

// The academy's own row is excluded, so keeping its present slug does not count as a clash.
bool slug_taken(soci::session& s, const std::string& slug, std::int64_t academy_id) {
  storage::Query q(s, "SELECT COUNT(*) AS n FROM academies WHERE slug = :s AND id <> :id");
  q.bind("s", slug).bind("id", academy_id);
  return q.next() && q.i64("n") > 0;
}

std::string unique_slug(soci::session& s, const std::string& name, std::int64_t academy_id) {
  std::string base = slugify(name);
  // A name with no usable letters, such as one written in Japanese, gives an empty base; academy
  // 17 then gets "academy-17".
  if (base.size() < kMinSlugLength) base = "academy-" + std::to_string(academy_id);
  for (int n = 1;; ++n) {
    std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    // A reserved base goes straight to its "-2" form. Later candidates need no such test, as no
    // reserved word ends in a number. With "judo" and "judo-2" taken, the result is "judo-3".
    if (n == 1 && reserved(candidate)) continue;
    if (!slug_taken(s, candidate, academy_id)) return candidate;
  }
}

}  // namespace dojova::academies
