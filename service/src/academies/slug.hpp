#pragma once
// The academy's public address: /academies/<slug>. Made from the name when the academy is
// approved or first published, kept when the name changes, changed only by its owner.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <string>

namespace dojova::academies {

inline constexpr std::size_t kMinSlugLength = 3;
inline constexpr std::size_t kMaxSlugLength = 60;

// Lower-case ASCII words joined by '-'; accented Latin letters are transliterated ("é" -> "e",
// "ß" -> "ss", "œ" -> "oe"); anything else separates words.
std::string slugify(const std::string& name);

// What is wrong with a slug an owner typed: nullopt when it is usable as it stands, else
// "slug_invalid" (anything but a-z, 0-9 and single inner '-', or outside 3..60 characters) or
// "slug_reserved" (a word the site's own addresses use).
std::optional<std::string> slug_problem(const std::string& slug);

// Whether another academy than `academy_id` holds `slug`.
bool slug_taken(soci::session& s, const std::string& slug, std::int64_t academy_id);

// A free slug made from `name`: the name's, then "-2", "-3", ... (reserved words get a suffix
// too).
std::string unique_slug(soci::session& s, const std::string& name, std::int64_t academy_id);

}  // namespace dojova::academies
