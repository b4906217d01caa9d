#pragma once
// The platform-neutral half of installing an update on Windows: what the downloaded bytes are,
// what to write, and what to start with which parameters. The half that touches the system is
// install_windows.cpp.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace dojova::shell::windows {

enum class InstallerKind { setup_program, installer_package, zip_archive, unknown };

/// From the first bytes: "PK" 03 04 / 05 06 / 07 08, "MZ", or D0 CF 11 E0 A1 B1 1A E1.
InstallerKind detect_installer(std::span<const std::uint8_t> bytes);

/// The installer to write: the download itself, or the setup program or Windows Installer
/// package inside a zip archive.
struct Installer {
  InstallerKind kind;  // setup_program or installer_package
  std::vector<std::uint8_t> bytes;
};
Result<Installer> installer_from_download(std::span<const std::uint8_t> bytes);

/// The temporary directory's name contains "-updater-"; the file's name ends in
/// "-installer.exe" or "-installer.msi".
std::string temp_directory_prefix(std::string_view product);
std::string installer_file_name(std::string_view product, InstallerKind kind);

/// What to start through the shell's "open" verb.
struct Launch {
  std::string program;
  std::string parameters;
};

/// The switches of an install mode ("passive", "quiet", "basicUi"); an unknown one is an error.
Result<std::vector<std::string>> setup_switches(std::string_view mode);
Result<std::string> package_switch(std::string_view mode);

/// Setup program: the mode's switches, "/UPDATE", "/ARGS" and the program's own arguments.
/// Windows Installer package: msiexec.exe from System32 under SYSTEMROOT (plain "msiexec.exe"
/// without it) with "/i", the package, the mode's switch, "/promptrestart",
/// "AUTOLAUNCHAPP=True" and LAUNCHAPPARGS="<arguments>".
Result<Launch> plan_launch(InstallerKind kind, const std::string& installer_path,
                           std::string_view mode, const std::vector<std::string>& app_arguments,
                           const std::optional<std::string>& system_root);

}  // namespace dojova::shell::windows
