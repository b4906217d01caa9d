/*
 * Exercises the updater from signature check to installed file: Minisign keys and signatures,
 * version ordering, dates, manifests, endpoint templates and the Linux program swap. The signature
 * tests create real keys in a per-test directory, sign a pretend installer, then pass text through
 * parse_public_key, parse_signature and verify in that order. The other groups are mostly tables
 * of inputs whose text is streamed into the failure message. Several expectations compare error
 * messages word for word, so rewording one in the updater means changing it here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "signing_fixture.hpp"
#include "updater/install_linux.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/semver.hpp"

namespace {

using namespace dojova::updater;
namespace fs = std::filesystem;

// Must be created while a test is running, because the directory name includes the current test's
// name. The process id keeps parallel runs apart.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("dojova-updater-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::uint8_t> bytes_of(const std::string& s) {
  return {s.begin(), s.end()};
}

class MinisignTest : public ::testing::Test {
 protected:
  // The check sits here and not in a constructor because ASSERT_* needs a function returning void;
  // a fatal failure here also keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(release_.ok() && other_.ok()) << "minisign could not make keys";
    installer_ = dir_.path() / "Dojova_1.0.941_x64-setup.exe";
    signing::write(installer_, "MZ pretend installer \x01\x02\x03 with some bytes");
  }
  // Returns the first error met: key, then signature, then verify. A parse error therefore comes
  // back unchanged and verify is not reached.
  dojova::Result<void> check(const std::string& data, const std::string& key,
                             const std::string& sig) {
    auto k = parse_public_key(key);
    if (!k) return k.error();
    auto s = parse_signature(sig);
    if (!s) return s.error();
    return verify(bytes_of(data), k.value(), s.value());
  }

  // Has to stay declared before the two signers, whose initializers use its path. Members are
  // destroyed in reverse, so the directory is removed last.
  TempDir dir_;
  signing::Signer release_{dir_.path(), "release"};
  signing::Signer other_{dir_.path(), "other"};
  fs::path installer_;
};

TEST_F(MinisignTest, AcceptsTheReleaseKeyInBothSignatureModes) {
  const auto data = signing::read(installer_);
  for (bool legacy : {false, true}) {
    const auto sig = release_.sign(installer_, legacy);
    ASSERT_FALSE(sig.empty());
    const auto parsed = parse_signature(sig);
    ASSERT_TRUE(parsed);
    // The second algorithm byte tells the modes apart: 'D' means the file was hashed before
    // signing, 'd' that its bytes were signed directly.
    EXPECT_EQ(parsed.value().algorithm[1], legacy ? 'd' : 'D');
    EXPECT_EQ(parsed.value().trusted_comment, "timestamp:1 file:installer");
    EXPECT_TRUE(check(data, release_.configured_key(), sig)) << (legacy ? "legacy" : "prehashed");
  }
  // The key line alone is accepted as configuration too.
  const auto key_file = signing::read(dir_.path() / "release.pub");
  // Drops the comment line, leaving the key line. Without a newline, find gives npos, npos + 1
  // wraps to 0 and the whole text is kept.
  const auto line = key_file.substr(key_file.find('\n') + 1);
  EXPECT_TRUE(check(data, line, release_.sign(installer_)));
}

TEST_F(MinisignTest, RefusesAnythingThatDoesNotMatch) {
  const auto data = signing::read(installer_);
  const auto good = release_.sign(installer_);
  const auto legacy = release_.sign(installer_, true);

  // The trusted comment changed after signing: the global signature no longer matches.
  auto sig_text = decode_base64(good).value();
  // The signature is a whole text file wrapped in Base64, so it is decoded, edited and encoded
  // again. Replacing 11 characters by 11 changes just the digit and leaves the layout parseable,
  // so the failure has to come from verify.
  const auto at = sig_text.find("timestamp:1");
  ASSERT_NE(at, std::string::npos);
  sig_text.replace(at, 11, "timestamp:2");
  const auto tampered_comment = signing::base64(sig_text);

  std::string tampered_data = data;
  // Flips one bit at an unchanged length (the final 's' becomes 'r'), while the truncated case
  // below changes the length.
  tampered_data.back() ^= 0x01;

  struct Case {
    const char* what;
    std::string data, key, sig;
  };
  const Case cases[] = {
      {"another key", data, other_.configured_key(), good},
      {"a tampered file", tampered_data, release_.configured_key(), good},
      {"a truncated file", data.substr(0, data.size() - 1), release_.configured_key(), good},
      {"a tampered file, legacy", tampered_data, release_.configured_key(), legacy},
      {"a tampered trusted comment", data, release_.configured_key(), tampered_comment},
  };
  for (const auto& c : cases) {
    const auto r = check(c.data, c.key, c.sig);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().message, "The signature verification failed") << c.what;
  }
}

TEST_F(MinisignTest, MalformedKeysAndSignaturesAreErrorsNotCrashes) {
  const auto good = release_.sign(installer_);
  // Each string goes to both parsers. "QUJD" is valid Base64 but decodes to just three bytes; 40
  // characters is a multiple of four, so the cut signature still decodes, to 30 bytes; the last is
  // a comment line with nothing after it.
  const std::string cases[] = {
      "",         "!!!not base64!!!", "QUJD",  // "ABC"
      good + "=", good.substr(0, 40), signing::base64("untrusted comment: x\n")};
  for (const auto& bad : cases) {
    EXPECT_FALSE(parse_signature(bad)) << bad;
    EXPECT_FALSE(parse_public_key(bad)) << bad;
  }
  const auto invalid = parse_signature("not*base64");
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message, "the update signature is not valid Base64");
}

TEST(SemVer, OrdersReleasesAsSemanticVersions) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // The pairs separate numeric from text order: 940 is below 1000 and pre-release 2 below 10,
  // though text order says otherwise. A pre-release ranks below its release, a word above a
  // number, and build metadata does not count.
  const Case cases[] = {
      {"1.0.940", "1.0.940", 0},     {"1.0.941", "1.0.940", 1},
      {"1.0.940", "1.0.1000", -1},   {"2.0.0", "1.99.99", 1},
      {"1.0.0-rc.1", "1.0.0", -1},   {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-2", "1.0.0-10", -1},   {"1.0.0-a", "1.0.0-1", 1},
      {"1.0.0+build.5", "1.0.0", 0},
  };
  for (const auto& c : cases) {
    const auto a = parse_semver(c.a), b = parse_semver(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const int got = compare(*a, *b);
    // Reduces the result to -1, 0 or 1, so compare may return any positive or negative number.
    EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " vs " << c.b;
  }
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.x", "1.0.0-", "1.0.0-01"})
    EXPECT_FALSE(parse_semver(bad)) << bad;
}

TEST(Rfc3339, AcceptsDateTimesAndRefusesTheRest) {
  for (const char* ok : {"2026-12-15T12:00:00Z", "2026-12-15t12:00:00.123z",
                         "2024-02-29T00:00:00+01:00", "2026-12-15 12:00:00-05:30"})
    EXPECT_TRUE(is_rfc3339(ok)) << ok;
  // The calendar is checked as well as the shape: 29 February passes for 2024 above but fails for
  // 2025. Hour 24, a missing or partial offset and a dot without digits fail too.
  for (const char* bad :
       {"2026-12-15", "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z", "2026-12-15T24:00:00Z",
        "2026-12-15T12:00:00", "2026-12-15T12:00:00+1", "yesterday", "2026-12-15T12:00:00.Z"})
    EXPECT_FALSE(is_rfc3339(bad)) << bad;
}

TEST(Manifest, ParsesDecidesAndSelectsThePlatform) {
  const auto current = *parse_semver("1.0.940");
  // Order is preference: the nsis entry wins when both are present, and the plain one is the
  // fallback.
  const std::vector<std::string> windows = {"windows-x86_64-nsis", "windows-x86_64"};
  struct Case {
    const char* what;
    const char* body;
    bool update;
    const char* selected_url;  // or the error text
  };
  // A missing url or signature still parses and is reported only on selection. The last row has no
  // platforms, so its top-level url is used, and its version shows that a leading "v" is accepted.
  const Case cases[] = {
      {"equal version",
       R"({"version":"1.0.940","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})", false,
       "u"},
      {"one patch higher",
       R"({"version":"1.0.941","notes":"n","pub_date":"2026-12-15T12:00:00Z","platforms":{"windows-x86_64-nsis":{"url":"nsis","signature":"s"},"windows-x86_64":{"url":"plain","signature":"s"}}})",
       true, "nsis"},
      {"only windows-x86_64",
       R"({"version":"1.0.941","platforms":{"windows-x86_64":{"url":"plain","signature":"s"}}})",
       true, "plain"},
      {"only other systems",
       R"({"version":"1.0.941","platforms":{"darwin-aarch64":{"url":"m","signature":"s"},"linux-x86_64":{"url":"l","signature":"s"}}})",
       true,
       "the platform `windows-x86_64-nsis`, `windows-x86_64` was not found in the update manifest"},
      {"missing url", R"({"version":"1.0.941","platforms":{"windows-x86_64":{"signature":"s"}}})",
       true, "the `url` field was not set on the updater response"},
      {"missing signature", R"({"version":"1.0.941","platforms":{"windows-x86_64":{"url":"u"}}})",
       true, "the `signature` field was not set on the updater response"},
      {"per-request manifest", R"({"version":"v1.1.0","url":"top","signature":"s"})", true, "top"},
  };
  for (const auto& c : cases) {
    auto m = parse_manifest(c.body);
    ASSERT_TRUE(m) << c.what << ": " << m.error().message;
    EXPECT_EQ(should_update(current, m.value().version, false), c.update) << c.what;
    // Selection does not depend on the update decision: the equal-version row expects no update
    // but still yields "u".
    const auto entry = select_platform(m.value(), windows);
    EXPECT_EQ(entry ? entry.value().url : entry.error().message, c.selected_url) << c.what;
  }
  // With the last argument true, an older version counts as an update as well; an equal one still
  // does not.
  EXPECT_TRUE(should_update(current, *parse_semver("1.0.939"), true));
  EXPECT_FALSE(should_update(current, *parse_semver("1.0.940"), true));
}

TEST(Manifest, GarbageIsAnErrorWithAReason) {
  // Covers text that is not JSON, JSON of the wrong shape, fields of the wrong type or format, and
  // an object cut off before its closing brace.
  for (const char* bad :
       {"", "<html>", "[]", "{}", R"({"version":5})", R"({"version":"soon"})",
        R"({"version":"1.0.941","pub_date":"last tuesday"})", R"({"version":"1.0.941","notes":3})",
        R"({"version":"1.0.941","platforms":[]})", "{\"version\":\"1.0.941\""}) {
    EXPECT_FALSE(parse_manifest(bad)) << bad;
  }
}

TEST(Endpoint, FillsPlaceholdersAndInsistsOnHttps) {
  const Running running{"1.0.940", "windows", "x86_64", "nsis"};
  // Placeholders are also recognised with percent-encoded braces, in upper or lower case hex:
  // %7B%7Bbundle_type%7D%7D becomes nsis.
  EXPECT_EQ(endpoint_address("https://r.example/prod/{{target}}/{{arch}}/{{current_version}}/"
                             "%7B%7Bbundle_type%7D%7D/%7b%7bcurrent_version%7d%7d",
                             running)
                .value(),
            "https://r.example/prod/windows/x86_64/1.0.940/nsis/1.0.940");
  EXPECT_EQ(endpoint_address("https://r.example/prod/latest.json", running).value(),
            "https://r.example/prod/latest.json");
  for (const char* insecure : {"http://r.example/latest.json", "ftp://r.example/x", "r.example"}) {
    const auto r = endpoint_address(insecure, running);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message,
              "The configured updater endpoint must use a secure protocol like `https`.");
  }
}

TEST(LinuxInstall, ReplacesTheProgramWholeOrNotAtAll) {
  TempDir dir;
  const auto installed = dir.path() / "dojova";
  // The literal is split because a hex escape takes every hex digit that follows: in "\x7fELF" the
  // E would become part of the number.
  signing::write(installed,
                 "\x7f"
                 "ELF old build");
  // Content without the ELF signature is refused, and the old program must still be there byte for
  // byte.
  EXPECT_FALSE(replace_executable(installed.string(), bytes_of("MZ a windows program")));
  EXPECT_EQ(signing::read(installed),
            "\x7f"
            "ELF old build");
  ASSERT_TRUE(replace_executable(installed.string(), bytes_of("\x7f"
                                                              "ELF new build")));
  EXPECT_EQ(signing::read(installed),
            "\x7f"
            "ELF new build");
  EXPECT_TRUE((fs::status(installed).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  // A missing parent directory is an error; it is not created on the way.
  EXPECT_FALSE(replace_executable((dir.path() / "missing-dir" / "dojova").string(),
                                  bytes_of("\x7f"
                                           "ELF new build")));
}

}  // namespace
