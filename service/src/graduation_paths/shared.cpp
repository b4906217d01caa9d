/*
 * Reads the academy and path ids from the URL and builds a path's JSON from its stored fields,
 * federation fields and student counts. Counts come from the caller's Measures, so paths of one
 * sport share a Measure.
 */
#include "graduation_paths/shared.hpp"

#include "graduation_paths/federation.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::graduation_paths {

std::int64_t academy_param(const Request& req) {
  return tenancy::path_id(req, "a", "academy_not_found");
}

std::int64_t path_param(const Request& req) {
  return tenancy::path_id(req, "pathId", "graduation_path_not_found");
}

Measures::Measures(soci::session& s, std::int64_t academy)
    : s_(s), academy_(academy), now_(now_s()) {}

const Measure& Measures::for_sport(std::int64_t sport) {
  auto& slot = by_sport_[sport];
  // Built on first use; every sport is measured at the one time taken in the constructor.
  if (!slot) slot = std::make_unique<Measure>(s_, academy_, sport, now_);
  return *slot;
}

json::object path_json(soci::session& s, const Path& path, Measures& measures) {
  json::object out = path.to_json();
  add_federation_fields(s, path, out);
  const auto counts = measures.for_sport(path.sport_id).counts(path);
  out["qualifiedStudentCount"] = counts.qualified;
  out["totalStudentCount"] = counts.total;
  return out;
}

}  // namespace dojova::graduation_paths
