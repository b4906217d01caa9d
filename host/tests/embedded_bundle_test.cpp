/*
 * Checks the UI bundle compiled into the host by asking AssetLookup for paths as a page would. The
 * first test follows the chain a page load takes: the shell for "/", then the script address found
 * inside it. The second asks for screen addresses that must get the shell too.
 */
#include <gtest/gtest.h>

#include <string>

#include "assets/asset_lookup.hpp"

namespace {

using dojova::assets::AssetLookup;
using dojova::assets::embedded_ui_bundle;

std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(EmbeddedBundle, ServesTheShellAndItsEntryScript) {
  const AssetLookup lookup(embedded_ui_bundle());
  const auto shell = lookup.resolve("/");
  ASSERT_TRUE(shell.has_value());
  EXPECT_EQ(shell->content_type, "text/html");
  const auto page = text(shell->bytes);
  EXPECT_NE(page.find("<div id=\"root\">"), std::string::npos);

  // The entry script the shell loads is stored and served as a script.
  const auto at = page.find("src=\"/assets/");
  ASSERT_NE(at, std::string::npos);
  // Skips the five characters of src=" so that the path starts at its slash and runs to the
  // closing quote.
  const auto start = at + 5;
  const auto script_path = page.substr(start, page.find('"', start) - start);
  const auto script = lookup.resolve(script_path);
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(script->key, script_path);
  EXPECT_EQ(script->content_type, "text/javascript");
  ASSERT_FALSE(embedded_ui_bundle().script_hashes.empty());
}

TEST(EmbeddedBundle, EveryUnknownScreenFallsBackToTheShell) {
  const AssetLookup lookup(embedded_ui_bundle());
  for (const char* path : {"/login", "/owner/users", "/profile/42", "/no/such/screen"}) {
    const auto resolved = lookup.resolve(path);
    ASSERT_TRUE(resolved.has_value()) << path;
    EXPECT_EQ(resolved->content_type, "text/html") << path;
  }
}

}  // namespace
