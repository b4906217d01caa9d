#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace dojova::updater {

/// A minisign public key: its 8-byte id and the Ed25519 key.
struct PublicKey {
  std::array<std::uint8_t, 8> key_id;
  std::array<std::uint8_t, 32> key;
};

/// A minisign signature file: the algorithm ("Ed" over the bytes, "ED" over their BLAKE2b-512),
/// the signer's key id, the signature, and the trusted comment with its global signature.
struct Signature {
  std::array<std::uint8_t, 2> algorithm;
  std::array<std::uint8_t, 8> key_id;
  std::array<std::uint8_t, 64> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature;
};

/// The configured key: the standard Base64 of a minisign public-key file (comment line and
/// key line), or that key line on its own.
Result<PublicKey> parse_public_key(std::string_view configured);
/// The manifest's `signature`: the standard Base64 of a minisign signature file.
Result<Signature> parse_signature(std::string_view encoded);

/// Checks `data` against the signature and key; the error is "The signature verification
/// failed" whenever the file, the comment or the key does not match.
Result<void> verify(std::span<const std::uint8_t> data, const PublicKey& key,
                    const Signature& signature);

/// Standard Base64 with padding, as minisign writes it; none for anything else.
Result<std::string> decode_base64(std::string_view text);

inline constexpr std::string_view kVerificationFailed = "The signature verification failed";

}  // namespace dojova::updater
