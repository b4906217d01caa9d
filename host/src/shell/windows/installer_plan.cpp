/*
 * Decides what a downloaded update is and how to start it, without touching the file system or
 * starting anything. The bytes are classified by their leading signature, and a zip archive is
 * opened to find the installer within. The resulting kind then selects the file name, the switches
 * and the program to launch. Failures come back as Error values, so the caller can stop before it
 * starts anything.
 */
#include "shell/windows/installer_plan.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "shell/windows/zip_reader.hpp"

namespace dojova::shell::windows {
namespace {

// Empty parts are skipped so they leave no double spaces: {"/P", "", "/R"} gives "/P /R".
std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

// The length check comes first because the iterator arithmetic below would otherwise step before
// the start of a shorter `s`.
bool ends_with_ci(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(),
                    s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

// Each size test precedes the indexing it guards, so empty or very short input falls through to
// unknown. Only the signature is examined; the rest of the content may still be malformed.
InstallerKind detect_installer(std::span<const std::uint8_t> b) {
  if (b.size() >= 4 && b[0] == 'P' && b[1] == 'K' &&
      ((b[2] == 3 && b[3] == 4) || (b[2] == 5 && b[3] == 6) || (b[2] == 7 && b[3] == 8)))
    return InstallerKind::zip_archive;
  if (b.size() >= 2 && b[0] == 'M' && b[1] == 'Z') return InstallerKind::setup_program;
  static constexpr std::uint8_t kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (b.size() >= sizeof kCompound && std::memcmp(b.data(), kCompound, sizeof kCompound) == 0)
    return InstallerKind::installer_package;
  return InstallerKind::unknown;
}

// A bare installer is copied out whole, while an archive goes on to the search below. The returned
// kind is setup_program or installer_package, which plan_launch relies on.
Result<Installer> installer_from_download(std::span<const std::uint8_t> bytes) {
  const Error invalid{"invalid updater binary format"};
  switch (detect_installer(bytes)) {
    case InstallerKind::setup_program:
      return Installer{InstallerKind::setup_program, {bytes.begin(), bytes.end()}};
    case InstallerKind::installer_package:
      return Installer{InstallerKind::installer_package, {bytes.begin(), bytes.end()}};
    case InstallerKind::unknown:
      return invalid;
    case InstallerKind::zip_archive:
      break;
  }
  auto entries = list_zip(bytes);
  if (!entries) return entries.error();
  // The first entry named .exe or .msi, in any letter case, decides the outcome: if it cannot be
  // extracted or does not match, later entries are not tried.
  for (const auto& e : entries.value()) {
    const bool exe = ends_with_ci(e.name, ".exe");
    if (!exe && !ends_with_ci(e.name, ".msi")) continue;
    auto content = extract_zip_entry(bytes, e);
    if (!content) return content.error();
    const auto kind = detect_installer(content.value());
    // The name and the content must agree: "setup.exe" has to start with "MZ". This also rejects
    // an archive nested under an installer's name.
    if (kind != (exe ? InstallerKind::setup_program : InstallerKind::installer_package))
      return invalid;
    return Installer{kind, std::move(content.value())};
  }
  // Reached when the archive holds no entry with either extension.
  return invalid;
}

std::string temp_directory_prefix(std::string_view product) {
  return std::string(product) + "-updater-";
}

// Any kind other than installer_package gets the .exe name, so callers pass the kind taken from an
// Installer.
std::string installer_file_name(std::string_view product, InstallerKind kind) {
  return std::string(product) +
         (kind == InstallerKind::installer_package ? "-installer.msi" : "-installer.exe");
}

// "basicUi" succeeds with an empty list, which is distinct from the error for an unknown mode.
Result<std::vector<std::string>> setup_switches(std::string_view mode) {
  if (mode == "passive") return std::vector<std::string>{"/P", "/R"};
  if (mode == "quiet") return std::vector<std::string>{"/S", "/R"};
  if (mode == "basicUi") return std::vector<std::string>{};
  return Error{"unknown install mode " + std::string(mode)};
}

Result<std::string> package_switch(std::string_view mode) {
  if (mode == "passive") return std::string("/passive");
  if (mode == "quiet") return std::string("/quiet");
  if (mode == "basicUi") return std::string("/qb+");
  return Error{"unknown install mode " + std::string(mode)};
}

// For a setup program in "passive" mode with the argument "--tray", the parameters become "/P /R
// /UPDATE /ARGS --tray". The mode is validated on both paths before a Launch is built.
Result<Launch> plan_launch(InstallerKind kind, const std::string& installer_path,
                           std::string_view mode, const std::vector<std::string>& app_arguments,
                           const std::optional<std::string>& system_root) {
  if (kind == InstallerKind::setup_program) {
    auto switches = setup_switches(mode);
    if (!switches) return switches.error();
    auto parts = switches.value();
    parts.push_back("/UPDATE");
    // The application's arguments directly follow this switch, so a new installer switch belongs
    // before it.
    parts.push_back("/ARGS");
    parts.insert(parts.end(), app_arguments.begin(), app_arguments.end());
    return Launch{installer_path, join(parts)};
  }
  // Turns away zip_archive and unknown, which cannot be launched themselves.
  if (kind != InstallerKind::installer_package) return Error{"invalid updater binary format"};
  auto sw = package_switch(mode);
  if (!sw) return sw.error();
  // With "C:\Windows" this gives "C:\Windows\System32\msiexec.exe"; the bare name leaves finding
  // the program to the shell.
  const std::string msiexec =
      system_root ? *system_root + "\\System32\\msiexec.exe" : std::string("msiexec.exe");
  // The package path is quoted: a temporary directory under a user name with a space is common.
  return Launch{msiexec,
                join({"/i", "\"" + installer_path + "\"", sw.value(), "/promptrestart",
                      "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"" + join(app_arguments) + "\""})};
}

}  // namespace dojova::shell::windows
