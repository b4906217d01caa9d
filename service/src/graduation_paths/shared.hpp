#pragma once
// What the route files of the family share: reading the path's identifiers and writing a path
// the one way the client reads it.
#include <map>
#include <memory>

#include "graduation_paths/progress.hpp"
#include "graduation_paths/record.hpp"

namespace dojova::graduation_paths {

std::int64_t academy_param(const Request& req);
std::int64_t path_param(const Request& req);

// Measures built on demand, one per sport of the academy, for one request.
class Measures {
 public:
  Measures(soci::session& s, std::int64_t academy);
  const Measure& for_sport(std::int64_t sport);

 private:
  soci::session& s_;
  std::int64_t academy_, now_;
  std::map<std::int64_t, std::unique_ptr<Measure>> by_sport_;
};

// The path with its federation fields and its qualified / total student counts.
json::object path_json(soci::session& s, const Path& path, Measures& measures);

}  // namespace dojova::graduation_paths
