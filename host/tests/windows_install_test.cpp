// The platform-neutral half of the Windows install: installer kind, zip extraction, names and
// the parameters handed to the shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/windows/installer_plan.hpp"

namespace {

using namespace dojova::shell::windows;
namespace fs = std::filesystem;

// Takes ints so that characters and values such as 0xD0 can be mixed without casts; each is
// narrowed to a byte, so keep them within 0 to 255.
std::vector<std::uint8_t> bytes(std::initializer_list<int> b) {
  return {b.begin(), b.end()};
}

// A file that cannot be opened reads as an empty vector, not as an error.
std::vector<std::uint8_t> read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowsInstall, KindComesFromTheFirstBytes) {
  // The package signature needs all eight bytes, so its first four alone are unknown. Zip is
  // recognised by three record markers, while PK 1 2, which marks a directory entry inside an
  // archive, is not accepted as a start.
  const std::pair<std::vector<std::uint8_t>, InstallerKind> cases[] = {
      {bytes({'M', 'Z', 0x90, 0}), InstallerKind::setup_program},
      {bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0}),
       InstallerKind::installer_package},
      {bytes({'P', 'K', 3, 4}), InstallerKind::zip_archive},
      {bytes({'P', 'K', 5, 6}), InstallerKind::zip_archive},
      {bytes({'P', 'K', 7, 8}), InstallerKind::zip_archive},
      {bytes({'P', 'K', 1, 2}), InstallerKind::unknown},
      {bytes({0xD0, 0xCF, 0x11, 0xE0}), InstallerKind::unknown},
      {bytes({0x7f, 'E', 'L', 'F'}), InstallerKind::unknown},
      {bytes({'M'}), InstallerKind::unknown},
      {{}, InstallerKind::unknown},
  };
  for (const auto& [b, kind] : cases) EXPECT_EQ(detect_installer(b), kind);
  // Detection itself just answers unknown; it is installer_from_download that turns this into an
  // error.
  const auto refused = installer_from_download(bytes({'#', '!', '/', 'b'}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "invalid updater binary format");
}

TEST(WindowsInstall, PassiveParametersForBothInstallerKinds) {
  // A setup program is launched directly, so the Windows directory has no effect on its path. The
  // caller's arguments follow /ARGS, which stays last, without a trailing space, when there are
  // none.
  const auto setup =
      plan_launch(InstallerKind::setup_program, "C:\\Temp\\Dojova-updater-1\\Dojova-installer.exe",
                  "passive", {"--flag", "value"}, "C:\\Windows");
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup.value().program, "C:\\Temp\\Dojova-updater-1\\Dojova-installer.exe");
  EXPECT_EQ(setup.value().parameters, "/P /R /UPDATE /ARGS --flag value");
  EXPECT_EQ(plan_launch(InstallerKind::setup_program, "x.exe", "passive", {}, std::nullopt)
                .value()
                .parameters,
            "/P /R /UPDATE /ARGS");

  // A package is opened by msiexec, taken from System32 when the Windows directory is known and by
  // bare name otherwise. The caller's arguments travel inside the quoted LAUNCHAPPARGS property.
  const auto msi = plan_launch(InstallerKind::installer_package, "C:\\T\\Dojova-installer.msi",
                               "passive", {"--flag"}, "C:\\Windows");
  ASSERT_TRUE(msi);
  EXPECT_EQ(msi.value().program, "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(msi.value().parameters,
            "/i \"C:\\T\\Dojova-installer.msi\" /passive /promptrestart AUTOLAUNCHAPP=True "
            "LAUNCHAPPARGS=\"--flag\"");
  EXPECT_EQ(plan_launch(InstallerKind::installer_package, "p.msi", "passive", {}, std::nullopt)
                .value()
                .program,
            "msiexec.exe");
}

TEST(WindowsInstall, OtherModesAndNames) {
  // The mode picks the switches: quiet gives /S where passive gives /P, and basicUi drops both
  // along with /R.
  EXPECT_EQ(plan_launch(InstallerKind::setup_program, "s.exe", "quiet", {}, {}).value().parameters,
            "/S /R /UPDATE /ARGS");
  EXPECT_EQ(
      plan_launch(InstallerKind::setup_program, "s.exe", "basicUi", {}, {}).value().parameters,
      "/UPDATE /ARGS");
  // The spaces in the searched text make sure /qb+ stands as a separate switch between others.
  EXPECT_NE(plan_launch(InstallerKind::installer_package, "p.msi", "basicUi", {}, {})
                .value()
                .parameters.find(" /qb+ "),
            std::string::npos);
  // An unknown mode is an error; it does not fall back to a default.
  EXPECT_FALSE(plan_launch(InstallerKind::setup_program, "s.exe", "loud", {}, {}));
  EXPECT_NE(temp_directory_prefix("Dojova").find("-updater-"), std::string::npos);
  EXPECT_TRUE(
      installer_file_name("Dojova", InstallerKind::setup_program).ends_with("-installer.exe"));
  EXPECT_TRUE(
      installer_file_name("Dojova", InstallerKind::installer_package).ends_with("-installer.msi"));
}

// Builds real archives with python3, then checks that the right entry is unpacked and that
// unusable archives are refused.
TEST(WindowsInstall, TakesTheInstallerOutOfAZipArchive) {
  const auto dir = fs::temp_directory_path() / ("dojova-zip-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Archives made by Python's zipfile, deflated and stored, as a release pipeline would.
  const std::string script =
      "import zipfile,sys\n"
      "d=sys.argv[1]\n"
      "exe=b'MZ'+bytes(range(256))*40\n"
      "with zipfile.ZipFile(d+'/deflated.zip','w',zipfile.ZIP_DEFLATED) as z:\n"
      "  z.writestr('README.txt','notes'); z.writestr('Dojova_1.0.941_x64-setup.exe',exe)\n"
      "with zipfile.ZipFile(d+'/stored.zip','w',zipfile.ZIP_STORED) as z:\n"
      "  z.writestr('Dojova.msi',bytes([0xD0,0xCF,0x11,0xE0,0xA1,0xB1,0x1A,0xE1])+b'pkg')\n"
      "with zipfile.ZipFile(d+'/none.zip','w') as z:\n"
      "  z.writestr('notes.txt','nothing to install')\n"
      "with zipfile.ZipFile(d+'/liar.zip','w') as z:\n"
      "  z.writestr('setup.exe','not a program')\n"
      "open(d+'/setup.exe','wb').write(exe)\n";
  // The unnamed stream closes at the end of this statement, so the script is fully on disk before
  // python3 starts.
  std::ofstream(dir / "make.py") << script;
  // Stops here if the script fails: absent archives would read as empty, and the refusal checks
  // below would then prove nothing about zip handling.
  ASSERT_EQ(
      std::system(("python3 '" + (dir / "make.py").string() + "' '" + dir.string() + "'").c_str()),
      0);

  // README.txt comes first in this archive, so simply taking the first entry would fail.
  const auto deflated = installer_from_download(read(dir / "deflated.zip"));
  ASSERT_TRUE(deflated) << deflated.error().message;
  EXPECT_EQ(deflated.value().kind, InstallerKind::setup_program);
  // Compares the whole content, 2 + 256 * 40 = 10242 bytes, so a short or altered extraction is
  // noticed.
  EXPECT_EQ(deflated.value().bytes, read(dir / "setup.exe"));

  const auto stored = installer_from_download(read(dir / "stored.zip"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored.value().kind, InstallerKind::installer_package);

  // The first archive holds no installer entry; the second has one named setup.exe whose content
  // lacks the MZ start, so the name alone is not enough.
  EXPECT_FALSE(installer_from_download(read(dir / "none.zip")));
  EXPECT_FALSE(installer_from_download(read(dir / "liar.zip")));
  // Damaged in the middle of the compressed installer: the check catches it.
  auto damaged = read(dir / "deflated.zip");
  damaged[damaged.size() / 2] ^= 0xFF;
  EXPECT_FALSE(installer_from_download(damaged));
  auto cut = read(dir / "deflated.zip");
  // The record that ends a zip archive takes 22 bytes when it has no comment, so cutting 30
  // removes it entirely.
  cut.resize(cut.size() - 30);
  EXPECT_FALSE(installer_from_download(cut));
  fs::remove_all(dir);
}

}  // namespace
