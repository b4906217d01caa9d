#pragma once
// libsodium-based primitives: random tokens, token hashes, constant-time comparison,
// argon2id (crypto_pwhash), secret-box encryption of stored second-factor secrets.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dojova::crypto {

void init();  // sodium_init; call once at start

// `bytes` random bytes as URL-safe base64 without padding.
std::string random_token(std::size_t bytes = 32);
// BLAKE2b-256 of `s`, lower-case hex (for storing high-entropy tokens).
std::string hash_hex(std::string_view s);
// Constant-time equality (false when lengths differ).
bool equal(std::string_view a, std::string_view b);
std::uint32_t random_below(std::uint32_t bound);
std::vector<unsigned char> random_bytes(std::size_t n);

// argon2id, encoded "$argon2id$v=19$m=...,t=...,p=1$..." string.
std::string password_hash(std::string_view password, unsigned long long ops, std::size_t mem);
bool password_verify(const std::string& encoded, std::string_view password);

// Authenticated encryption with a 32-byte key: base64(nonce || box).
std::string seal(std::string_view plain, const std::array<unsigned char, 32>& key);
std::optional<std::string> open(std::string_view sealed, const std::array<unsigned char, 32>& key);

std::string base32_encode(const std::vector<unsigned char>& data);  // RFC 4648, no padding
std::optional<std::vector<unsigned char>> base32_decode(std::string_view s);
std::string hex(const unsigned char* p, std::size_t n);
std::optional<std::array<unsigned char, 32>> key_from_hex(std::string_view h);

}  // namespace dojova::crypto
