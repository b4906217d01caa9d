// Windows only: protected storage sealed with DPAPI for the signed-in user, one file per key
// under %LOCALAPPDATA%\<application>\protected-storage.
#include <dpapi.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "secure_storage/secret_store.hpp"

namespace dojova::secure_storage {
namespace {

namespace fs = std::filesystem;

// Owns memory that DPAPI allocated.
struct LocalBlob {
  // Starts zeroed, so the destructor can tell from the null pointer that no call filled it.
  DATA_BLOB blob{};
  // Wipes the bytes before freeing them, since after decryption they hold the plain secret.
  // LocalFree is the release DPAPI requires for its output buffers.
  ~LocalBlob() {
    if (blob.pbData) {
      SecureZeroMemory(blob.pbData, blob.cbData);
      LocalFree(blob.pbData);
    }
  }
};

// Each operation validates the key first and then goes through file(), so get, set and remove
// agree on where a key lives. No value is cached: get reads and unseals the file on every call.
class DpapiStore final : public SecretStore {
 public:
  explicit DpapiStore(fs::path dir) : dir_(std::move(dir)) {}

  Result<std::optional<std::string>> get(std::string_view key) override {
    if (auto ok = check_key(key); !ok) return ok.error();
    std::ifstream in(file(key), std::ios::binary);
    // A file that cannot be opened reads as "no value", not as an error; a key never stored ends
    // up here, even before the directory exists.
    if (!in) return std::optional<std::string>{};
    std::vector<BYTE> sealed((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    DATA_BLOB input{static_cast<DWORD>(sealed.size()), sealed.data()};
    LocalBlob plain;
    // With UI forbidden, the call fails rather than showing a prompt.
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &plain.blob))
      return Error{"the protected value cannot be opened for this user"};
    // Copies the plain bytes out before `plain` is wiped; the length is explicit, so zero bytes in
    // the value survive.
    return std::optional<std::string>{
        std::string(reinterpret_cast<const char*>(plain.blob.pbData), plain.blob.cbData)};
  }

  Result<void> set(std::string_view key, std::string_view value) override {
    if (auto ok = check_key(key); !ok) return ok.error();
    if (auto ok = check_value(value); !ok) return ok.error();
    std::error_code ec;
    // `ec` is not checked here: if the directory is missing, opening the temporary file below
    // fails and reports it.
    fs::create_directories(dir_, ec);
    // DATA_BLOB has no const form, hence the cast; CryptProtectData only reads its input.
    DATA_BLOB input{static_cast<DWORD>(value.size()),
                    reinterpret_cast<BYTE*>(const_cast<char*>(value.data()))};
    LocalBlob sealed;
    if (!CryptProtectData(&input, L"Dojova", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &sealed.blob))
      return Error{"the value cannot be protected for this user"};
    const auto target = file(key);
    const auto temp = fs::path(target).concat(L".tmp");
    {
      // The block closes the stream before the move, which could otherwise fail on the open file.
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(sealed.blob.pbData), sealed.blob.cbData);
      if (!out) return Error{"cannot write protected storage"};
    }
    // Replacing in one move keeps the previous value in place until the new file is written.
    // Without the replace flag, a second set of the same key would fail.
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return Error{"cannot write protected storage"};
    return {};
  }

  Result<void> remove(std::string_view key) override {
    if (auto ok = check_key(key); !ok) return ok.error();
    std::error_code ec;
    // Removing a key that has no file succeeds: fs::remove reports that through its return value,
    // not through `ec`.
    fs::remove(file(key), ec);
    if (ec) return Error{"cannot remove the protected value: " + ec.message()};
    return {};
  }

  std::string describe() const override { return "DPAPI-protected files"; }

 private:
  // The key "app:token" becomes "app_token.bin" under dir_.
  fs::path file(std::string_view key) const {
    std::string name(key);
    for (auto& c : name) {
      if (c == ':') c = '_';  // not allowed in Windows file names
    }
    return dir_ / (name + ".bin");
  }
  fs::path dir_;
};

}  // namespace

std::unique_ptr<SecretStore> make_dpapi_store(std::filesystem::path directory) {
  return std::make_unique<DpapiStore>(std::move(directory));
}

}  // namespace dojova::secure_storage
