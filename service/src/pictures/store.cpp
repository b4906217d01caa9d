/*
 * Keeps pictures as files in one directory that only the service's user can enter. stage() writes
 * and syncs the bytes under a random staging name, publish() renames that to the final name, and
 * discard() or drop_stale_staging() clears what was never published. Staging names begin with a
 * dot, which safe_name() refuses, so read() and remove() cannot reach them.
 */
#include "pictures/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "auth/crypto.hpp"

namespace dojova::pictures {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStagingPrefix = ".staging-";

bool key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Syncing the directory makes a rename survive a power cut. Failure is ignored, since the file is
// already in place.
void sync_dir(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool safe_name(std::string_view name) {
  // Strips one ending at most: "a.jpg" passes, while ".jpg" and "a.jpg.jpg" keep a dot and fail.
  if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") name.remove_suffix(4);
  if (name.empty() || name.size() > 128) return false;
  for (char c : name)
    if (!key_char(c)) return false;
  return true;
}

LocalPictureStore::LocalPictureStore(fs::path dir) : dir_(std::move(dir)) {
  fs::create_directories(dir_);
  ::chmod(dir_.c_str(), 0700);
}

fs::path LocalPictureStore::path_of(const std::string& name) const {
  if (!safe_name(name)) throw std::invalid_argument("not a picture file name");
  return dir_ / name;
}

std::string LocalPictureStore::stage(std::string_view bytes) {
  std::string staged = std::string(kStagingPrefix) + crypto::random_token(18);
  fs::path p = dir_ / staged;
  // O_EXCL fails on an existing name instead of writing over it.
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "picture staging");
  std::size_t done = 0;
  int err = 0;
  // write() may take fewer bytes than asked. The first error is kept in `err`, because later calls
  // can change errno.
  while (done < bytes.size()) {
    auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Synced before the rename, so the final name never points at bytes that are not yet on disk.
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (err) {
    std::error_code ec;
    fs::remove(p, ec);
    throw std::system_error(err, std::generic_category(), "picture staging");
  }
  return staged;
}

void LocalPictureStore::publish(const std::string& staged, const std::string& name) {
  if (staged.rfind(kStagingPrefix, 0) != 0 || !safe_name(staged.substr(kStagingPrefix.size())))
    throw std::invalid_argument("not a staged picture");
  // Within one directory the rename is atomic and replaces an existing file.
  fs::rename(dir_ / staged, path_of(name));
  sync_dir(dir_);
}

void LocalPictureStore::discard(const std::string& staged) noexcept {
  if (staged.rfind(kStagingPrefix, 0) != 0 || !safe_name(staged.substr(kStagingPrefix.size())))
    return;
  std::error_code ec;
  fs::remove(dir_ / staged, ec);
}

std::optional<std::string> LocalPictureStore::read(const std::string& name) const {
  std::ifstream in(path_of(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw std::runtime_error("picture read failed");
  return std::move(ss).str();
}

bool LocalPictureStore::remove(const std::string& name) noexcept {
  if (!safe_name(name)) return false;
  std::error_code ec;
  fs::remove(dir_ / name, ec);
  // Removing a missing file sets no error, so it counts as success.
  return !ec;
}

void LocalPictureStore::drop_stale_staging(long max_age_s) noexcept {
  std::error_code ec;
  auto limit = fs::file_time_type::clock::now() - std::chrono::seconds(max_age_s);
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.rfind(kStagingPrefix, 0) != 0) continue;
    // Each entry has its own error codes, so one vanished file does not end the walk.
    std::error_code tec;
    auto t = it->last_write_time(tec);
    if (!tec && t < limit) {
      std::error_code rec;
      fs::remove(it->path(), rec);
    }
  }
}

}  // namespace dojova::pictures
