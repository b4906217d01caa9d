/*
 * Walks the list from families() to mount routes and channels, run seed steps and gather messages;
 * a family skips a step by leaving its function empty.
 */
#include "app/family.hpp"

#include <algorithm>
#include <ostream>

namespace dojova {

void mount_families(AppContext& ctx, Router& router) {
  for (const auto& f : families()) {
    if (f.routes) router.mount(f.name, f.routes(ctx));
    if (f.channels)
      for (auto& ws : f.channels(ctx)) router.mount_ws(std::move(ws));
  }
}

void seed_families(AppContext& ctx, std::ostream& out) {
  std::vector<const Family*> steps;
  for (const auto& f : families())
    if (f.seed) steps.push_back(&f);
  // Equal ranks keep the order of families(), so steps left at the default 100 run in list order.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Family* a, const Family* b) { return a->seed_rank < b->seed_rank; });
  for (const auto* f : steps) f->seed(ctx, out);
}

const std::vector<Message>& family_messages() {
  // Built once, on the first call; later calls return the same vector.
  static const std::vector<Message> all = [] {
    std::vector<Message> out;
    for (const auto& f : families()) out.insert(out.end(), f.messages.begin(), f.messages.end());
    return out;
  }();
  return all;
}

}  // namespace dojova
