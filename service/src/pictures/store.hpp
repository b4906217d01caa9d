#pragma once
// Where picture bytes live. The service decides every name (derived from the picture's random
// key); nothing a client sends ever becomes part of a path. Writes are two-step so a file only
// appears under its final name once the database agrees the upload is accepted.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dojova::pictures {

class PictureStore {
 public:
  virtual ~PictureStore() = default;

  // Writes `bytes` somewhere private and durable; returns a handle for publish/discard.
  virtual std::string stage(std::string_view bytes) = 0;
  // Moves staged bytes under `name` in one step (readers see the old file or the new one).
  virtual void publish(const std::string& staged, const std::string& name) = 0;
  // Drops staged bytes that will not be published. Never throws.
  virtual void discard(const std::string& staged) noexcept = 0;

  // The bytes stored under `name`, or nullopt when there is no such file.
  virtual std::optional<std::string> read(const std::string& name) const = 0;
  // Removes `name`; true when it is gone afterwards (also when it never existed).
  virtual bool remove(const std::string& name) noexcept = 0;
  // Drops staged bytes older than `max_age_s` that a crash left behind. Never throws.
  virtual void drop_stale_staging(long max_age_s) noexcept = 0;
};

// Files under one directory: staged bytes in a hidden temporary file (written, flushed to
// disk, then renamed into place).
class LocalPictureStore : public PictureStore {
 public:
  explicit LocalPictureStore(std::filesystem::path dir);

  std::string stage(std::string_view bytes) override;
  void publish(const std::string& staged, const std::string& name) override;
  void discard(const std::string& staged) noexcept override;
  std::optional<std::string> read(const std::string& name) const override;
  bool remove(const std::string& name) noexcept override;
  void drop_stale_staging(long max_age_s) noexcept override;

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path path_of(const std::string& name) const;
  std::filesystem::path dir_;
};

// A name is ours when it is made only of the characters our keys use (plus one ".jpg").
bool safe_name(std::string_view name);

}  // namespace dojova::pictures
