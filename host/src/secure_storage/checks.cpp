/*
 * Decides which keys and values the keyring and file stores accept. Those stores call these checks
 * before they touch their storage, so a refused key or value changes nothing.
 */
#include <algorithm>

#include "secure_storage/secret_store.hpp"

namespace dojova::secure_storage {

Result<void> check_key(std::string_view key) {
  // The emptiness test is needed because all_of is true for an empty range. Bytes outside ASCII
  // fail.
  const bool ok = !key.empty() && key.size() <= kMaxKeyLength &&
                  std::all_of(key.begin(), key.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == ':' ||
                           c == '@';
                  });
  if (!ok) {
    return Error{"invalid protected storage key: use 1 to " + std::to_string(kMaxKeyLength) +
                 " letters, digits or . _ - : @"};
  }
  return {};
}

Result<void> check_value(std::string_view value) {
  // Exactly 65536 bytes still passes, and so does an empty value.
  if (value.size() > kMaxValueBytes) {
    return Error{"the value is too large for protected storage (at most " +
                 std::to_string(kMaxValueBytes) + " bytes)"};
  }
  return {};
}

}  // namespace dojova::secure_storage
