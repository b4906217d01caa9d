// Windows only: hands a verified installer to the system and ends the application.
#include "shell/windows/install_windows.hpp"

#include <shellapi.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/windows/installer_plan.hpp"

namespace dojova::shell::windows {
namespace {

// Converts in two passes: the first call only measures, the second fills a string of that size.
// Because the length is passed explicitly, no terminator is counted. Empty input returns early,
// since the API rejects a length of zero.
std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// The reverse of widen, with the same two passes; the launch plan works in UTF-8 while the system
// calls here take UTF-16.
std::string narrow(const std::wstring& s) {
  if (s.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// The application's own arguments, without the program name.
std::vector<std::string> own_arguments() {
  int count = 0;
  // The array and its strings are one allocation, so a single LocalFree releases them, after
  // narrow has copied each argument. A null result gives an empty list.
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 1; argv && i < count; ++i) out.push_back(narrow(argv[i]));
  if (argv) LocalFree(argv);
  return out;
}

}  // namespace

// Everything that can be checked beforehand, including the install mode, is settled before
// clean_up runs. A failure to start the installer is therefore the one error returned after
// clean_up has already run.
Result<void> install_and_exit(std::span<const std::uint8_t> verified, std::string_view product,
                              std::string_view install_mode,
                              const std::function<void()>& clean_up) {
  auto installer = installer_from_download(verified);
  if (!installer) return installer.error();

  // A new directory of our own under the user's temporary folder, never a shared one.
  wchar_t temp[MAX_PATH + 1];
  if (!GetTempPathW(MAX_PATH + 1, temp)) return Error{"no temporary folder"};
  std::filesystem::path dir;
  // CreateDirectoryW fails on an existing name, so success means this call made the directory. The
  // attempt number varies the name while the tick count stands still: product "Demo" at tick 5000
  // tries "Demo-updater-5000-0", then "-1".
  for (int attempt = 0; attempt < 16 && dir.empty(); ++attempt) {
    const auto candidate = std::filesystem::path(temp) /
                           widen(temp_directory_prefix(product) + std::to_string(GetTickCount64()) +
                                 "-" + std::to_string(attempt));
    if (CreateDirectoryW(candidate.c_str(), nullptr)) dir = candidate;
  }
  if (dir.empty()) return Error{"cannot create a temporary folder for the installer"};
  const auto path = dir / widen(installer_file_name(product, installer.value().kind));
  {
    // The block closes the file before launch; a program still open for writing cannot be started.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(installer.value().bytes.data()),
              static_cast<std::streamsize>(installer.value().bytes.size()));
    if (!out) return Error{"cannot write the installer"};
  }

  std::optional<std::string> system_root;
  // An unset variable stays nullopt, which makes plan_launch use the bare msiexec name.
  if (const char* root = std::getenv("SYSTEMROOT")) system_root = root;
  auto launch = plan_launch(installer.value().kind, narrow(path.wstring()), install_mode,
                            own_arguments(), system_root);
  if (!launch) return launch.error();

  // The callback may be empty, and calling an empty std::function would throw.
  if (clean_up) clean_up();
  const auto program = widen(launch.value().program);
  const auto parameters = widen(launch.value().parameters);
  // ShellExecuteW returns a status dressed as a handle: values above 32 mean success.
  const auto started = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(), nullptr, SW_SHOW));
  if (started <= 32) return Error{"the installer could not be started"};
  // Does not unwind this function, so destructors of its locals do not run. The temporary
  // directory stays, as the installer is running from it.
  std::exit(0);
}

}  // namespace dojova::shell::windows
