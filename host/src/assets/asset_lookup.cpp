/*
 * Turns a requested path into the unpacked bytes and content type of a stored asset. resolve()
 * decodes the path, searches the sorted table with find() for the path and its page variants,
 * falls back to the start page, then unpacks the entry and lets content_type_for() judge its first
 * bytes and key. The table is only read; each call unpacks into a new buffer.
 */
#include "assets/asset_lookup.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace dojova::assets {
namespace {

constexpr std::string_view kShellKey = "/index.html";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool starts_with_bytes(std::span<const std::uint8_t> head, std::string_view sig) {
  return head.size() >= sig.size() && std::memcmp(head.data(), sig.data(), sig.size()) == 0;
}

std::string_view extension_of(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // A dot before the last slash belongs to a directory: "/v1.2/about" has no extension, while
  // "/app.js" gives "js".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return key.substr(dot + 1);
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Setting bit 0x20 lowers ASCII letters: 'H' (0x48) becomes 'h' (0x68).
           return (x | 0x20) == (y | 0x20);
         });
}

bool looks_like_html(std::span<const std::uint8_t> head) {
  std::size_t i = 0;
  if (starts_with_bytes(head, "\xEF\xBB\xBF")) i = 3;
  while (i < head.size() &&
         (head[i] == ' ' || head[i] == '\n' || head[i] == '\r' || head[i] == '\t'))
    ++i;
  const std::string_view rest(reinterpret_cast<const char*>(head.data()) + i, head.size() - i);
  for (std::string_view tag : {"<!doctype html", "<html"}) {
    if (rest.size() >= tag.size() && ascii_iequals(rest.substr(0, tag.size()), tag)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '%') {
      // Two more characters must follow the sign: "%2" at the end is refused, while "%41" gives 4
      // * 16 + 1 = 65, 'A'. Decoding runs once, so "%2541" becomes "%41".
      if (i + 2 >= path.size()) return std::nullopt;
      const int hi = hex_value(path[i + 1]);
      const int lo = hex_value(path[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Refuses a zero byte, whether written plainly or as %00.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

std::string content_type_for(std::string_view key, std::span<const std::uint8_t> head) {
  // Binary kinds announce themselves in their first bytes; trust those over the name.
  if (starts_with_bytes(head, "\x89PNG\r\n\x1A\n")) return "image/png";
  // A RIFF header has its size in bytes 4 to 7 and the kind at 8, so 12 bytes are needed before
  // comparing.
  if (head.size() >= 12 && starts_with_bytes(head, "RIFF") &&
      std::memcmp(head.data() + 8, "WEBP", 4) == 0)
    return "image/webp";
  if (starts_with_bytes(head, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with_bytes(head, "GIF87a") || starts_with_bytes(head, "GIF89a")) return "image/gif";
  // The length is given because the text starts with a zero byte; measured as a C string it would
  // be empty and match any head.
  if (starts_with_bytes(head, std::string_view("\x00\x00\x01\x00", 4))) {
    return "image/vnd.microsoft.icon";
  }
  if (starts_with_bytes(head, std::string_view("\x00\x01\x00\x00", 4)) ||
      starts_with_bytes(head, "true"))
    return "font/ttf";
  if (starts_with_bytes(head, "OTTO")) return "font/otf";
  if (starts_with_bytes(head, "wOFF")) return "font/woff";
  if (starts_with_bytes(head, "wOF2")) return "font/woff2";

  // Text kinds cannot be told apart by their bytes: the extension decides.
  const auto ext = extension_of(key);
  struct Known {
    std::string_view ext;
    std::string_view type;
  };
  static constexpr std::array<Known, 12> kByExtension{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
      {"webmanifest", "application/manifest+json"},
      {"ttf", "font/ttf"},
      {"ico", "image/vnd.microsoft.icon"},
  }};
  for (const auto& k : kByExtension) {
    if (ascii_iequals(ext, k.ext)) return std::string(k.type);
  }
  if (looks_like_html(head)) return "text/html";
  if (ext.empty() && !head.empty() && (head[0] == '{' || head[0] == '[')) return "application/json";
  return "application/octet-stream";
}

std::optional<std::vector<std::uint8_t>> decompress(const AssetEntry& entry) {
  std::vector<std::uint8_t> out(entry.original_size);
  std::size_t decoded_size = out.size();
  // An empty output buffer has no valid data pointer; the decoder needs one regardless.
  std::uint8_t scratch = 0;
  // decoded_size goes in as the buffer's capacity and comes back as the bytes written. Data longer
  // than original_size makes the decoder fail, and shorter data fails the size comparison.
  const auto result = BrotliDecoderDecompress(entry.compressed_size, entry.data, &decoded_size,
                                              out.empty() ? &scratch : out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry.original_size) {
    return std::nullopt;
  }
  return out;
}

AssetLookup::AssetLookup(const AssetTable& table, FallbackLog log)
    : table_(table), log_(std::move(log)) {}

const AssetEntry* AssetLookup::find(std::string_view key) const {
  const auto& entries = table_.entries;
  // The binary search needs the entries sorted by key in byte order; a key out of place could be
  // missed. lower_bound gives the first key not less than the wanted one, so equality is checked
  // afterwards.
  const auto it =
      std::lower_bound(entries.begin(), entries.end(), key,
                       [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == entries.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<ResolvedAsset> AssetLookup::resolve(std::string_view request_path) const {
  const auto note = [this, request_path](std::string_view next) {
    if (log_) log_(request_path, next);
  };

  const AssetEntry* entry = nullptr;
  std::string path;
  // "/academies/7/" is tried as "/academies/7", "/academies/7.html", "/academies/7/index.html" and
  // then "/index.html". A path that fails to decode goes straight to the last.
  if (auto decoded = percent_decode(request_path)) {
    path = std::move(*decoded);
    while (!path.empty() && path.back() == '/') path.pop_back();
    // "/" loses its slash above and becomes the start page.
    if (path.empty()) path = kShellKey;
    if (path.front() != '/') path.insert(path.begin(), '/');

    entry = find(path);
    if (!entry) {
      note(path + ".html");
      entry = find(path + ".html");
    }
    if (!entry) {
      note(path + "/index.html");
      entry = find(path + "/index.html");
    }
  }
  if (!entry) {
    note(kShellKey);
    entry = find(kShellKey);
  }
  if (!entry) return std::nullopt;

  auto bytes = decompress(*entry);
  // An entry that fails to unpack gives no result; the start page is not tried in its place.
  if (!bytes) return std::nullopt;
  const auto head_size = std::min<std::size_t>(bytes->size(), 64);
  // The stored key is used, not the request, so a fallback to the start page is typed by its own
  // name. This runs before the bytes are moved out.
  auto type = content_type_for(entry->key, std::span(bytes->data(), head_size));
  return ResolvedAsset{std::string(entry->key), std::move(*bytes), std::move(type)};
}

}  // namespace dojova::assets
