#pragma once
// TOTP (RFC 6238) with HMAC-SHA1 (RFC 2104 over a small SHA-1, RFC 3174): the default that
// authenticator apps expect; 6 digits, 30-second steps.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dojova::totp {

std::vector<unsigned char> sha1(const unsigned char* data, std::size_t len);
std::vector<unsigned char> hmac_sha1(const std::vector<unsigned char>& key,
                                     const unsigned char* msg, std::size_t len);
// HOTP value (RFC 4226) with `digits` digits, zero-padded.
std::string hotp(const std::vector<unsigned char>& key, std::uint64_t counter, int digits = 6);
std::string code_at(const std::vector<unsigned char>& key, std::int64_t unix_time, int digits = 6);
// The step (unix_time / 30) whose code matches within +-`window` steps, or nullopt.
std::optional<std::int64_t> verify(const std::vector<unsigned char>& key, const std::string& code,
                                   std::int64_t unix_time, int window = 1);

}  // namespace dojova::totp
