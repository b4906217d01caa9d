/*
 * Decodes minisign public keys and signatures and checks data against them with libsodium.
 * parse_public_key and parse_signature turn configured or published text into fixed-size fields,
 * using decode_base64 for the outer wrapping as well as the lines inside; verify then takes both
 * results. verify looks only at the second letter of the algorithm tag, so it depends on
 * parse_signature having admitted no tags but the two known ones.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace dojova::updater {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The returned views point into `text`, whose storage must outlive them. Blank lines are dropped,
// so an index counts only lines with content, and trim removes the carriage return of CRLF
// endings.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const auto line = trim(text.substr(0, nl));
    if (!line.empty()) out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

Result<PublicKey> key_from_line(std::string_view line) {
  auto raw = decode_base64(line);
  const Error bad{"the updater public key is not a minisign public key"};
  // 2 bytes of tag, 8 of key id and 32 of key make 42, which is 56 Base64 characters.
  if (!raw || raw.value().size() != 42) return bad;
  const auto& r = raw.value();
  if (r[0] != 'E' || r[1] != 'd') return bad;
  PublicKey key{};
  std::memcpy(key.key_id.data(), r.data() + 2, 8);
  std::memcpy(key.key.data(), r.data() + 10, 32);
  return key;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  const auto t = trim(text);
  // Three bytes for every four characters, with 3 to spare: 56 characters get 45 bytes of room for
  // their 42.
  std::string out(t.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // A null ignore list means line breaks inside the text are not skipped. Because an end pointer
  // is passed, libsodium can succeed with characters left over, so `end` is compared with the end
  // of the text.
  if (t.empty() || t.size() % 4 != 0 ||
      sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), t.data(),
                        t.size(), nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != t.data() + t.size()) {
    return Error{"invalid Base64"};
  }
  out.resize(len);
  return out;
}

Result<PublicKey> parse_public_key(std::string_view configured) {
  // sodium_init may be called repeatedly and returns 1 when the library is already set up; only a
  // negative result is a failure.
  if (sodium_init() < 0) return Error{"no cryptography available"};
  const auto c = trim(configured);
  if (c.empty()) return Error{"no updater public key is configured"};
  // The key line alone decodes to 42 bytes starting with the algorithm tag.
  if (auto direct = key_from_line(c)) return direct;
  // Otherwise the value is taken as a whole key file in Base64, whose second line holds the key.
  auto text = decode_base64(c);
  if (!text) return Error{"the updater public key is not valid Base64"};
  const auto l = lines(text.value());
  if (l.size() < 2 || !l[0].starts_with("untrusted comment:"))
    return Error{"the updater public key is not a minisign public key"};
  return key_from_line(l[1]);
}

Result<Signature> parse_signature(std::string_view encoded) {
  auto text = decode_base64(encoded);
  if (!text) return Error{"the update signature is not valid Base64"};
  const auto l = lines(text.value());
  const Error bad{"the update signature is not a minisign signature"};
  constexpr std::string_view trusted = "trusted comment: ";
  // The order is fixed: untrusted comment, signature, trusted comment, global signature. Lines
  // after the fourth are ignored.
  if (l.size() < 4 || !l[0].starts_with("untrusted comment:") || !l[2].starts_with(trusted))
    return bad;
  auto sig = decode_base64(l[1]);
  auto global = decode_base64(l[3]);
  // The signature line holds 2 bytes of tag, 8 of key id and 64 of signature, 74 in all; the
  // global signature is 64 bytes with nothing in front.
  if (!sig || sig.value().size() != 74 || !global || global.value().size() != 64) return bad;
  Signature s{};
  std::memcpy(s.algorithm.data(), sig.value().data(), 2);
  std::memcpy(s.key_id.data(), sig.value().data() + 2, 8);
  std::memcpy(s.signature.data(), sig.value().data() + 10, 64);
  // The prefix is dropped because the global signature covers only the text behind it.
  s.trusted_comment = std::string(l[2].substr(trusted.size()));
  std::memcpy(s.global_signature.data(), global.value().data(), 64);
  const bool legacy = s.algorithm[0] == 'E' && s.algorithm[1] == 'd';
  const bool prehashed = s.algorithm[0] == 'E' && s.algorithm[1] == 'D';
  if (!legacy && !prehashed) return Error{"the update signature uses an unknown algorithm"};
  return s;
}

Result<void> verify(std::span<const std::uint8_t> data, const PublicKey& key,
                    const Signature& signature) {
  if (sodium_init() < 0) return Error{"no cryptography available"};
  const Error failed{std::string(kVerificationFailed)};
  // A signature made with another key cannot match, so the data is not hashed at all.
  if (signature.key_id != key.key_id) return failed;
  bool ok = false;
  if (signature.algorithm[1] == 'D') {
    // The signature covers the full 64-byte digest, made without a key; a shorter digest would
    // make valid signatures fail.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    ok = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                     key.key.data()) == 0;
  } else {
    ok = crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(),
                                     key.key.data()) == 0;
  }
  if (!ok) return failed;
  // The trusted comment is bound to this very signature by the global signature.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  // The signed message is the 64 signature bytes followed directly by the comment: a 20-byte
  // comment makes 84 bytes. Without this step the comment could be changed while the data still
  // verified.
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(),
                                  key.key.data()) != 0)
    return failed;
  return {};
}

}  // namespace dojova::updater
