#include "bridge/resources.hpp"

namespace dojova::bridge {

std::uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // Ids are never reused within a run, so a stale id from the page cannot reach a newer object.
  const auto rid = next_++;
  items_.emplace(rid, std::move(resource));
  return rid;
}

bool ResourceTable::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  return items_.erase(rid) > 0;
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace dojova::bridge
