// Small pieces checked directly: TOTP vectors, waits, password rules, routing order, SQL split.
#include <gtest/gtest.h>

#include "auth/crypto.hpp"
#include "auth/totp.hpp"
#include "server/http.hpp"
#include "server/router.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"

using namespace dojova;

// The key is the 20 ASCII bytes themselves, not a base32 text to decode first.
TEST(Unit, TotpMatchesRfc6238Sha1Vectors) {
  std::string seed = "12345678901234567890";
  std::vector<unsigned char> key(seed.begin(), seed.end());
  EXPECT_EQ(totp::code_at(key, 59, 8), "94287082");
  EXPECT_EQ(totp::code_at(key, 1111111109, 8), "07081804");
  EXPECT_EQ(totp::code_at(key, 1234567890, 8), "89005924");
  // This time does not fit in 32 bits, so it fails if the seconds are narrowed on the way.
  EXPECT_EQ(totp::code_at(key, 20000000000LL, 8), "65353130");
  // Without a digit count the code has six digits, the last six of the eight-digit 94287082.
  EXPECT_EQ(totp::code_at(key, 59), "287082");
  // Second 59 lies in step 1 (59 / 30). Second 89 lies in step 2, one away and accepted; second
  // 149 lies in step 4, three away and refused.
  EXPECT_TRUE(totp::verify(key, "287082", 59 + 30).has_value());  // one step of skew
  EXPECT_FALSE(totp::verify(key, "287082", 59 + 90).has_value());
}

TEST(Unit, Sha1KnownDigest) {
  std::string abc = "abc";
  auto d = totp::sha1(reinterpret_cast<const unsigned char*>(abc.data()), abc.size());
  EXPECT_EQ(crypto::hex(d.data(), d.size()), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Unit, Base32RoundTrip) {
  crypto::init();
  auto bytes = crypto::random_bytes(20);
  auto text = crypto::base32_encode(bytes);
  // 20 bytes are 160 bits, and at 5 bits a character that is exactly 32, with no padding needed.
  EXPECT_EQ(text.size(), 32u);
  EXPECT_EQ(*crypto::base32_decode(text), bytes);
}

// Zero seconds are dropped (900 gives "15m") and so are zero minutes after whole hours, but a wait
// under a minute keeps its "0m".
TEST(Unit, WaitTextIsWhatTheClientParses) {
  EXPECT_EQ(wait_text(899), "14m59s");
  EXPECT_EQ(wait_text(900), "15m");
  EXPECT_EQ(wait_text(30), "0m30s");
  EXPECT_EQ(wait_text(3600), "1h");
  EXPECT_EQ(wait_text(7200), "2h");
}

// Each refused password breaks a single rule, so the whole list can be compared. The overlong one
// has 53 characters and no lower-case letter, which is not reported as a problem.
TEST(Unit, PasswordRules) {
  EXPECT_TRUE(password_problems("Passw0rd!").empty());
  EXPECT_EQ(password_problems("Pa0!"), std::vector<std::string>{"password_min_length"});
  EXPECT_EQ(password_problems("passw0rd!"), std::vector<std::string>{"password_uppercase"});
  EXPECT_EQ(password_problems("Password!"), std::vector<std::string>{"password_digit"});
  EXPECT_EQ(password_problems("Passw0rdd"), std::vector<std::string>{"password_special"});
  EXPECT_EQ(password_problems(std::string(51, 'A') + "1!"),
            std::vector<std::string>{"password_max_length"});
  EXPECT_TRUE(password_problems("Passw0rd{").empty());  // braces, bar, quotes are in the set
}

// A greater match value means a more specific pattern. Both patterns accept this path, so the
// value alone must put the literal first. A path with fewer segments does not match at all.
TEST(Unit, LiteralSegmentsBeatIdentifiers) {
  auto me = match_pattern(split_path("/api/users/me"), split_path("/api/users/me"), nullptr);
  std::map<std::string, std::string> params;
  auto id = match_pattern(split_path("/api/users/{id}"), split_path("/api/users/me"), &params);
  ASSERT_TRUE(me && id);
  EXPECT_GT(*me, *id);
  EXPECT_EQ(params["id"], "me");
  EXPECT_FALSE(match_pattern(split_path("/api/users/{id}"), split_path("/api/users"), nullptr));
}

// Semicolons inside quotes or a comment must not split, and the comment must not end up in the
// second statement.
TEST(Unit, SqlSplitterKeepsQuotedSemicolons) {
  auto v = storage::split_sql(
      "CREATE TABLE a (x TEXT DEFAULT ';'); -- c;\nINSERT INTO a VALUES ('b;c');\n");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1], "INSERT INTO a VALUES ('b;c')");
}

TEST(Unit, UrlDecodingAndUtf8) {
  EXPECT_EQ(*url_decode("a%20b+c", true), "a b c");
  EXPECT_FALSE(url_decode("%zz", false));
  EXPECT_FALSE(url_decode("%4", false));
  EXPECT_TRUE(valid_utf8("élève"));
  EXPECT_FALSE(valid_utf8("\xff\xfe"));
  // A lead byte whose continuation byte is missing.
  EXPECT_FALSE(valid_utf8("\xc3"));
  EXPECT_FALSE(valid_utf8("\xed\xa0\x80"));  // surrogate
}

TEST(Unit, EmailShape) {
  EXPECT_TRUE(valid_email("a.b+c@example.co"));
  EXPECT_FALSE(valid_email("a'; DROP TABLE users;--@x.com"));
  EXPECT_FALSE(valid_email("no-at.example.com"));
  // A domain without a dot is refused.
  EXPECT_FALSE(valid_email("a@b"));
}

TEST(Unit, Argon2idHashes) {
  crypto::init();
  auto h = crypto::password_hash("Passw0rd!", 1, 8u << 20);
  // `rfind` from position 0 is a prefix test. The encoded hash carries its own salt and
  // parameters, so verifying needs only the hash and the password.
  EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
  EXPECT_TRUE(crypto::password_verify(h, "Passw0rd!"));
  EXPECT_FALSE(crypto::password_verify(h, "Passw0rd?"));
}
