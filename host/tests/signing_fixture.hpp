#pragma once
// Keys and signatures made at test time with Debian's minisign, the way releases are signed.
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace signing {

namespace fs = std::filesystem;

inline std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

inline std::string base64(const std::string& raw) {
  std::string out(sodium_base64_encoded_len(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                    raw.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

/// A directory with a key pair in it, signing files on request.
class Signer {
 public:
  Signer(fs::path dir, std::string name) : dir_(std::move(dir)) {
    pub_ = dir_ / (name + ".pub");
    sec_ = dir_ / (name + ".key");
    ok_ = std::system(("minisign -G -W -f -p '" + pub_.string() + "' -s '" + sec_.string() +
                       "' >/dev/null 2>&1")
                          .c_str()) == 0;
  }
  bool ok() const { return ok_; }
  /// The public key as the executable is configured with it: Base64 of the key file.
  std::string configured_key() const { return base64(read(pub_)); }
  /// Signs `file`; the manifest's `signature` value (Base64 of the signature file).
  std::string sign(const fs::path& file, bool legacy = false,
                   const std::string& comment = "timestamp:1 file:installer") const {
    const auto sig = file.string() + ".minisig";
    const auto cmd = "minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + sec_.string() +
                     "' -m '" + file.string() + "' -x '" + sig + "' -t '" + comment +
                     "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    return base64(read(sig));
  }

 private:
  fs::path dir_, pub_, sec_;
  bool ok_ = false;
};

}  // namespace signing
