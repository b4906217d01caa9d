/*
 * Pins how a request path becomes a stored asset, using the table from fixture_bundle(). The
 * parameterised cases cover path resolution, while the plain tests look at how the table is laid
 * out, what the fallback callback reports, what happens to undecodable bytes and how a content
 * type is chosen. The tests share only that constant table, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/asset_lookup.hpp"

namespace dojova::assets {
const AssetTable& fixture_bundle();
}

namespace {

using dojova::assets::AssetEntry;
using dojova::assets::AssetLookup;
using dojova::assets::fixture_bundle;

struct Case {
  const char* request;
  const char* key;
  const char* type;
};

class Resolution : public ::testing::TestWithParam<Case> {};

// A path without a stored match lands on the page shell instead of yielding nothing, so
// has_value() is required for every row, malformed escapes included.
TEST_P(Resolution, ResolvesToStoredFileOrShell) {
  const AssetLookup lookup(fixture_bundle());
  const auto& c = GetParam();
  const auto resolved = lookup.resolve(c.request);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved->key, c.key);
  EXPECT_EQ(resolved->content_type, c.type);
  EXPECT_FALSE(resolved->bytes.empty());
}

// Each row is a request, the expected key and the expected type. "/owner/users/" loses its slash
// and gains ".html", and "/owner/users%2F" ends the same way because the escape is decoded first.
// "/profile/42" gets the shell, not "/profile/[id].html": brackets in a key are literal text, not
// a pattern.
INSTANTIATE_TEST_SUITE_P(
    Paths, Resolution,
    ::testing::Values(
        Case{"/owner/users", "/owner/users.html", "text/html"},
        Case{"/owner/users/", "/owner/users.html", "text/html"},
        Case{"/owner/addresses", "/owner/addresses/index.html", "text/html"},
        Case{"/profile/42", "/index.html", "text/html"},
        Case{"/profile/[id]", "/profile/[id].html", "text/html"},
        Case{"/(app)/profile/[id].html", "/(app)/profile/[id].html", "text/html"},
        Case{"/", "/index.html", "text/html"}, Case{"", "/index.html", "text/html"},
        Case{"/%28app%29/feed.html", "/(app)/feed.html", "text/html"},
        Case{"/(app)/(tabs)/feed.html", "/(app)/(tabs)/feed.html", "text/html"},
        Case{"/(tabs)/feed", "/(tabs)/feed.html", "text/html"},
        Case{"/feed", "/feed.html", "text/html"}, Case{"/login", "/login.html", "text/html"},
        Case{"/+not-found", "/+not-found.html", "text/html"},
        Case{"/fonts/Ionicons.ttf", "/fonts/Ionicons.ttf", "font/ttf"},
        Case{"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
        Case{"/assets/app-0123abcd.js", "/assets/app-0123abcd.js", "text/javascript"},
        Case{"/style.css", "/style.css", "text/css"},
        Case{"/.well-known/assetlinks.json", "/.well-known/assetlinks.json", "application/json"},
        // Hostile or broken paths never reach anything outside the table.
        Case{"/../../etc/passwd", "/index.html", "text/html"},
        Case{"/%2e%2e/%2E%2E/etc/passwd", "/index.html", "text/html"},
        Case{"/%zz", "/index.html", "text/html"}, Case{"/%", "/index.html", "text/html"},
        Case{"/a%0", "/index.html", "text/html"}, Case{"/a%00b", "/index.html", "text/html"},
        Case{"/owner/users%2F", "/owner/users.html", "text/html"}));

TEST(AssetTable, StoresThePageShellOnceUnderEveryRouteVariant) {
  const auto& table = fixture_bundle();
  const AssetLookup lookup(table);
  const auto* shell = lookup.find("/index.html");
  ASSERT_NE(shell, nullptr);
  std::set<std::string> keys;
  for (const auto& e : table.entries) keys.emplace(e.key);
  for (const char* key : {"/(app)/owner/users.html", "/owner/users.html", "/(app)/(tabs)/feed.html",
                          "/(app)/feed.html", "/(tabs)/feed.html", "/feed.html",
                          "/(app)/profile/[id].html", "/profile/[id].html", "/(auth)/login.html",
                          "/login.html", "/+not-found.html", "/owner/addresses/index.html"}) {
    // Fatal on purpose: the next line dereferences the result of find(), so the key has to be
    // present.
    ASSERT_TRUE(keys.count(key)) << key;
    // Compares pointers, not contents: route variants must share one stored copy, and an identical
    // second copy would fail.
    EXPECT_EQ(lookup.find(key)->data, shell->data) << key << " is stored twice";
  }
  // Layouts, tests and "-" folders are not screens.
  for (const char* key : {"/(app)/route.html", "/route.html", "/owner/users.test.html",
                          "/(app)/-components/Card.html", "/Card.html", "/__root.html"}) {
    EXPECT_FALSE(keys.count(key)) << key;
  }
  EXPECT_TRUE(
      std::is_sorted(table.entries.begin(), table.entries.end(),
                     [](const AssetEntry& a, const AssetEntry& b) { return a.key < b.key; }));
}

TEST(AssetTable, LogsEachFallbackStep) {
  std::vector<std::pair<std::string, std::string>> steps;
  // The callback receives the original request and the key about to be tried, and appends to
  // `steps` by reference, which is why the vector is cleared before the second lookup.
  const AssetLookup lookup(fixture_bundle(),
                           [&](std::string_view requested, std::string_view next) {
                             steps.emplace_back(requested, next);
                           });
  ASSERT_TRUE(lookup.resolve("/profile/42"));
  const std::vector<std::pair<std::string, std::string>> expected{
      {"/profile/42", "/profile/42.html"},
      {"/profile/42", "/profile/42/index.html"},
      {"/profile/42", "/index.html"}};
  EXPECT_EQ(steps, expected);

  steps.clear();
  ASSERT_TRUE(lookup.resolve("/style.css"));
  // An exact match is found at once, so no fallback is reported.
  EXPECT_TRUE(steps.empty());
}

TEST(AssetTable, CarriesTheScriptHashesAsQuotedSources) {
  const auto& hashes = fixture_bundle().script_hashes;
  ASSERT_EQ(hashes.size(), 1u);
  // The length adds up as 8 characters for the opening quote and "sha256-", 44 for a 32-byte
  // digest in base64 with its one "=" of padding, and 1 for the closing quote.
  EXPECT_EQ(hashes[0].size(), 53u);
  EXPECT_TRUE(hashes[0].starts_with("'sha256-"));
  EXPECT_TRUE(hashes[0].ends_with("='"));
}

TEST(AssetLookupErrors, CorruptStoredBytesAreRefusedNotServed) {
  static const std::uint8_t garbage[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11};
  // The only entry is the shell itself, so once its bytes fail to decompress there is no further
  // fallback and resolve() has to come back empty.
  const AssetEntry entries[] = {{"/index.html", garbage, sizeof garbage, 100}};
  const dojova::assets::AssetTable table{std::span(entries), {}};
  const AssetLookup lookup(table);
  EXPECT_FALSE(lookup.resolve("/").has_value());
  EXPECT_FALSE(dojova::assets::decompress(entries[0]).has_value());
}

TEST(ContentType, SignatureBytesWinOverTheName) {
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
  EXPECT_EQ(dojova::assets::content_type_for("/logo.js", png), "image/png");
  // A WebP file is "RIFF", four size bytes, then "WEBP"; the values 1 to 4 are arbitrary, showing
  // that the size does not affect the match. The name has no extension to help.
  const std::uint8_t webp[] = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'};
  EXPECT_EQ(dojova::assets::content_type_for("/assets/auth-bg", webp), "image/webp");
  // Leading whitespace before the doctype must not hide it. The last check passes no bytes at all,
  // which leaves just the name, and ".bin" gives the generic type.
  const std::uint8_t html[] = {' ', '\n', '<', '!', 'D', 'O', 'C', 'T',
                               'Y', 'P',  'E', ' ', 'h', 't', 'm', 'l'};
  EXPECT_EQ(dojova::assets::content_type_for("/noext", html), "text/html");
  EXPECT_EQ(dojova::assets::content_type_for("/data.bin", {}), "application/octet-stream");
}

}  // namespace
