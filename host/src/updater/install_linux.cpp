/*
 * Swaps the installed program for a new build held in memory. replace_executable checks the ELF
 * magic, writes the bytes to a temporary file, makes it executable and flushes it, and only then
 * renames it over the old program. A failure up to and including the rename returns an error.
 */
#include "updater/install_linux.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace dojova::updater {

Result<void> replace_executable(const std::string& installed, std::span<const std::uint8_t> build) {
  static constexpr std::uint8_t kElf[] = {0x7f, 'E', 'L', 'F'};
  if (build.size() < sizeof kElf || std::memcmp(build.data(), kElf, sizeof kElf) != 0)
    return Error{"invalid updater binary format"};
  if (installed.empty()) return Error{"the installed program cannot be found"};

  const auto dir = std::filesystem::path(installed).parent_path();
  // The new file sits beside the old one: the rename stays on one file system and is atomic.
  std::string temp = (dir / ".dojova-update-XXXXXX").string();
  // mkostemp writes the chosen name over the X characters, so it needs a modifiable,
  // null-terminated copy.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    return Error{"cannot replace the installed program in " + dir.string() + ": " +
                 std::strerror(errno)};
  }
  temp.assign(name.data());
  bool ok = true;
  // write may accept fewer bytes than offered, so the loop continues from `done`.
  for (std::size_t done = 0; ok && done < build.size();) {
    const auto n = ::write(fd, build.data() + done, build.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const int saved = errno;
  // mkostemp creates the file without execute permission, hence the fchmod. Flushing before the
  // rename gets the content to disk before the installed name refers to it.
  ok = ok && ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), installed.c_str()) != 0) {
    const int cause = ok ? errno : saved;
    ::unlink(temp.c_str());
    return Error{"cannot replace the installed program " + installed + ": " + std::strerror(cause)};
  }
  // Makes the rename itself durable. Failure is ignored because the new program is already in
  // place.
  if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return {};
}

}  // namespace dojova::updater
