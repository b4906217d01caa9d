#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dojova::bridge {

/// A host-side object the page refers to by its resource id.
class Resource {
 public:
  virtual ~Resource() = default;
};

/// Host objects handed to the page by integer id (`rid`) until the page closes them.
class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<Resource> resource);
  /// The resource of that id and type, or null when the id is unknown, closed or of another type.
  template <typename T>
  std::shared_ptr<T> get(std::uint32_t rid) const {
    std::lock_guard lock(mutex_);
    const auto it = items_.find(rid);
    return it == items_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  bool close(std::uint32_t rid);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<Resource>> items_;
  std::uint32_t next_ = 1;
};

inline std::string invalid_rid_text(std::uint64_t rid) {
  return "The resource id " + std::to_string(rid) + " is invalid.";
}

}  // namespace dojova::bridge
