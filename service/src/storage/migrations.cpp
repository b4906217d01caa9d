/*
 * Works out the order in which a set of SQL migrations can run, and derives the identity and
 * checksum that each one is known by. The order starts from number and family and is then bent
 * only where a requirement line in a migration's own text demands it. Identities tie the two
 * halves together: requirements are matched against them as plain strings, so both must be spelled
 * alike. No database is touched and nothing is kept between calls.
 */
#include "storage/migrations.hpp"

#include <sodium.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace dojova::storage {

std::string Migration::identity() const {
  std::string n = std::to_string(number);
  // The std::min keeps the unsigned subtraction from wrapping once a number has more than four
  // digits: 3 gives "0003", 12345 stays "12345".
  return std::string(family) + "/" + std::string(4 - std::min<std::size_t>(4, n.size()), '0') + n;
}

std::vector<std::string> Migration::requirements() const {
  std::vector<std::string> out;
  std::istringstream in(sql);
  std::string line;
  const std::string tag = "-- requires:";
  while (std::getline(in, line)) {
    // The tag counts only at the very start of a line, so an indented one is ignored.
    if (line.rfind(tag, 0) != 0) continue;
    auto v = line.substr(tag.size());
    // Trimming "\r" lets a text with Windows line ends name the same identity.
    auto b = v.find_first_not_of(" \t"), e = v.find_last_not_of(" \t\r");
    if (b != std::string::npos) out.push_back(v.substr(b, e - b + 1));
  }
  return out;
}

std::string Migration::checksum() const {
  unsigned char h[32];
  const std::string text(sql);
  // An unkeyed 32-byte BLAKE2b hash, written as 64 hex digits. It covers the whole text, so even
  // an edited SQL comment changes it.
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     nullptr, 0);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : h) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::vector<const Migration*> ordered_migrations(const std::vector<Migration>& all) {
  // These pointers, and the ones returned, point into `all`, which must outlive the result and not
  // be resized meanwhile.
  std::vector<const Migration*> pending;
  for (const auto& m : all) pending.push_back(&m);
  std::stable_sort(pending.begin(), pending.end(), [](const Migration* a, const Migration* b) {
    if (a->number != b->number) return a->number < b->number;
    return std::string_view(a->family) < std::string_view(b->family);
  });
  std::set<std::string> known;
  for (const auto* m : pending) known.insert(m->identity());
  // Checking for unknown names first means that a stall in the loop below can only be a circle.
  for (const auto* m : pending)
    for (const auto& r : m->requirements())
      if (!known.count(r))
        throw std::runtime_error("migration " + m->identity() + " requires " + r +
                                 ", which no family provides");
  // The first pending migration whose requirements already ran goes next: the natural order
  // wherever the requirements allow it.
  std::vector<const Migration*> out;
  std::set<std::string> done;
  while (!pending.empty()) {
    auto next = std::find_if(pending.begin(), pending.end(), [&](const Migration* m) {
      auto req = m->requirements();
      return std::all_of(req.begin(), req.end(), [&](const auto& r) { return done.count(r); });
    });
    if (next == pending.end())
      throw std::runtime_error("migrations require each other in a circle, starting at " +
                               pending.front()->identity());
    done.insert((*next)->identity());
    out.push_back(*next);
    pending.erase(next);
  }
  return out;
}

}  // namespace dojova::storage
