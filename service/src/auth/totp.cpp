/*
 * Computes and checks time-based one-time codes from a shared key. code_at and verify turn a Unix
 * time into a 30-second step, hotp turns the step into digits, and hmac_sha1 and sha1 supply the
 * digest beneath it. The functions keep no state, so refusing a step that was already accepted is
 * left to the caller, who gets the matching step from verify.
 */
#include "auth/totp.hpp"

#include <cstring>

#include "auth/crypto.hpp"

namespace dojova::totp {

namespace {
// n must lie between 1 and 31, since a shift by 32 is undefined; the calls here use 1, 5 and 30.
inline std::uint32_t rol(std::uint32_t v, int n) {
  return (v << n) | (v >> (32 - n));
}
}  // namespace

std::vector<unsigned char> sha1(const unsigned char* data, std::size_t len) {
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::vector<unsigned char> msg(data, data + len);
  std::uint64_t bitlen = static_cast<std::uint64_t>(len) * 8;
  // Padding leaves 8 bytes for the length: 55 input bytes fit one 64-byte block, while 56 need a
  // second.
  msg.push_back(0x80);
  while (msg.size() % 64 != 56) msg.push_back(0);
  for (int i = 7; i >= 0; --i) msg.push_back(static_cast<unsigned char>(bitlen >> (i * 8)));
  for (std::size_t off = 0; off < msg.size(); off += 64) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
      w[i] = (std::uint32_t(msg[off + 4 * i]) << 24) | (std::uint32_t(msg[off + 4 * i + 1]) << 16) |
             (std::uint32_t(msg[off + 4 * i + 2]) << 8) | std::uint32_t(msg[off + 4 * i + 3]);
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      std::uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      std::uint32_t t = rol(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = rol(b, 30);
      b = a;
      a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
  std::vector<unsigned char> out(20);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<unsigned char>(h[i] >> (24 - 8 * j));
  return out;
}

std::vector<unsigned char> hmac_sha1(const std::vector<unsigned char>& key_in,
                                     const unsigned char* msg, std::size_t len) {
  std::vector<unsigned char> key = key_in;
  // Longer keys are replaced by their 20-byte digest, and what is left is zero-filled to one
  // block.
  if (key.size() > 64) key = sha1(key.data(), key.size());
  key.resize(64, 0);
  std::vector<unsigned char> inner(64), outer(64);
  for (int i = 0; i < 64; ++i) {
    inner[i] = key[i] ^ 0x36;
    outer[i] = key[i] ^ 0x5c;
  }
  inner.insert(inner.end(), msg, msg + len);
  auto ih = sha1(inner.data(), inner.size());
  outer.insert(outer.end(), ih.begin(), ih.end());
  return sha1(outer.data(), outer.size());
}

std::string hotp(const std::vector<unsigned char>& key, std::uint64_t counter, int digits) {
  unsigned char msg[8];
  // The counter goes in with its highest byte first, whatever the byte order of the machine.
  for (int i = 7; i >= 0; --i) {
    msg[i] = static_cast<unsigned char>(counter & 0xFF);
    counter >>= 8;
  }
  auto h = hmac_sha1(key, msg, 8);
  // The offset is 0 to 15, so off + 3 reaches 18 at most and stays inside the 20-byte digest.
  int off = h[19] & 0x0F;
  std::uint32_t bin = (std::uint32_t(h[off] & 0x7F) << 24) | (std::uint32_t(h[off + 1]) << 16) |
                      (std::uint32_t(h[off + 2]) << 8) | std::uint32_t(h[off + 3]);
  // Six digits give 1000000. Nine is the most that fits, as ten would overflow 32 bits.
  std::uint32_t mod = 1;
  for (int i = 0; i < digits; ++i) mod *= 10;
  // The remainder loses leading zeros, so 42 is padded back to "000042".
  std::string s = std::to_string(bin % mod);
  while (static_cast<int>(s.size()) < digits) s = "0" + s;
  return s;
}

std::string code_at(const std::vector<unsigned char>& key, std::int64_t t, int digits) {
  return hotp(key, static_cast<std::uint64_t>(t / 30), digits);
}

std::optional<std::int64_t> verify(const std::vector<unsigned char>& key, const std::string& code,
                                   std::int64_t t, int window) {
  if (code.size() != 6) return std::nullopt;
  std::optional<std::int64_t> found;
  for (int d = -window; d <= window; ++d) {
    // At t = 59 the step is 1, so a window of 1 tries steps 0, 1 and 2.
    std::int64_t step = t / 30 + d;
    if (step < 0) continue;
    // The loop goes on after a match, and the earliest matching step is kept.
    if (crypto::equal(hotp(key, static_cast<std::uint64_t>(step), 6), code) && !found) found = step;
  }
  return found;
}

}  // namespace dojova::totp
