/*
 * Wraps libsodium in small functions that deal in standard strings and vectors, for the secrets
 * and codes of the auth code. init has to succeed before the others are used. Random bytes feed
 * the tokens, and each sealed text gets a fresh nonce that is stored in front of its box, so open
 * needs only the key. Malformed or altered input to the decoders and to open gives nullopt, while
 * exhausted memory during password hashing throws.
 */
#include "auth/crypto.hpp"

#include <sodium.h>

#include <stdexcept>

namespace dojova::crypto {

void init() {
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium initialisation failed");
}

std::vector<unsigned char> random_bytes(std::size_t n) {
  std::vector<unsigned char> b(n);
  randombytes_buf(b.data(), n);
  return b;
}

std::string random_token(std::size_t bytes) {
  auto b = random_bytes(bytes);
  // The encoded length includes the terminating NUL, which the resize below removes: 32 bytes need
  // 44 characters here and give a token of 43.
  std::string out(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), b.data(), b.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::char_traits<char>::length(out.c_str()));
  sodium_memzero(b.data(), b.size());
  return out;
}

std::string hex(const unsigned char* p, std::size_t n) {
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), p, n);
  // sodium_bin2hex writes a NUL after the digits; the extra byte made room for it and is dropped
  // here.
  out.resize(n * 2);
  return out;
}

std::string hash_hex(std::string_view s) {
  unsigned char h[32];
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                     nullptr, 0);
  return hex(h, sizeof h);
}

bool equal(std::string_view a, std::string_view b) {
  // sodium_memcmp compares a single given length, so the sizes have to match first.
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::uint32_t random_below(std::uint32_t bound) {
  return randombytes_uniform(bound);
}

std::string password_hash(std::string_view password, unsigned long long ops, std::size_t mem) {
  // The encoded string carries its own random salt and cost settings. Hashing the same password
  // twice gives different strings, so they can't be compared or looked up directly.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool password_verify(const std::string& encoded, std::string_view password) {
  if (encoded.empty()) return false;
  return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

std::string seal(std::string_view plain, const std::array<unsigned char, 32>& key) {
  std::vector<unsigned char> buf(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 plain.size());
  // A nonce must not repeat under one key; a random one is drawn for each call and written first
  // in the buffer.
  randombytes_buf(buf.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(buf.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        buf.data(), key.data());
  std::string out(sodium_base64_ENCODED_LEN(buf.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), buf.data(), buf.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::optional<std::string> open(std::string_view sealed, const std::array<unsigned char, 32>& key) {
  std::vector<unsigned char> buf(sealed.size());
  std::size_t len = 0;
  if (sodium_base642bin(buf.data(), buf.size(), sealed.data(), sealed.size(), nullptr, &len,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  // Keeps the subtraction below from wrapping around when the input is shorter than nonce and MAC.
  if (len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  std::string out(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                 buf.data() + crypto_secretbox_NONCEBYTES,
                                 len - crypto_secretbox_NONCEBYTES, buf.data(), key.data()) != 0)
    return std::nullopt;
  return out;
}

static const char* kB32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

std::string base32_encode(const std::vector<unsigned char>& data) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char c : data) {
    buffer = (buffer << 8) | c;
    bits += 8;
    // Emits five bits at a time from the top. The byte 0xFF gives 31, '7', and leaves three bits;
    // the line after the loop pads them to 11100, 28, '4'.
    while (bits >= 5) {
      out += kB32[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  if (bits > 0) out += kB32[(buffer << (5 - bits)) & 31];
  return out;
}

std::optional<std::vector<unsigned char>> base32_decode(std::string_view s) {
  std::vector<unsigned char> out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : s) {
    if (c == '=' || c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    const char* p = nullptr;
    for (int i = 0; i < 32; ++i)
      if (kB32[i] == c) p = kB32 + i;
    if (!p) return std::nullopt;
    buffer = (buffer << 5) | static_cast<unsigned>(p - kB32);
    bits += 5;
    // Leftover bits that don't fill a byte are dropped: "74" carries ten bits and decodes to the
    // single byte 0xFF.
    if (bits >= 8) {
      out.push_back(static_cast<unsigned char>((buffer >> (bits - 8)) & 0xFF));
      bits -= 8;
    }
  }
  return out;
}

std::optional<std::array<unsigned char, 32>> key_from_hex(std::string_view h) {
  std::array<unsigned char, 32> k{};
  std::size_t len = 0;
  // Requires exactly 64 hex digits; the check on len also refuses text that decodes to fewer than
  // 32 bytes.
  if (h.size() != 64 ||
      sodium_hex2bin(k.data(), k.size(), h.data(), h.size(), nullptr, &len, nullptr) != 0 ||
      len != 32)
    return std::nullopt;
  return k;
}

}  // namespace dojova::crypto
