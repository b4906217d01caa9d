// The graduation_paths family: what it registers with the service.
#include "app/family.hpp"
#include "graduation_paths/routes.hpp"

namespace dojova {

Family family_graduation_paths() {
  Family f;
  f.name = "graduation_paths";
  f.routes = [](AppContext& ctx) {
    RouteTable t = graduation_paths::path_routes(ctx);
    // The temporary table lives until the loop ends, so its entries can be moved out.
    for (auto& r : graduation_paths::progress_routes(ctx)) t.push_back(std::move(r));
    for (auto& r : graduation_paths::federation_routes(ctx)) t.push_back(std::move(r));
    return t;
  };
  f.seed = graduation_paths::seed_demo;
  // The seed looks the demo academy up by name and adopts nothing when it is absent, so this rank
  // must stay above 20.
  f.seed_rank = 40;  // after the demo academy (20)
  // Keyed by the codes the handlers throw in ApiError, French text first and English second; a new
  // code needs its entry here.
  f.messages = {
      {"graduation_path_not_found",
       {"Ce parcours de passage de grade n'existe pas.", "This graduation path does not exist."}},
      {"graduation_template_not_found",
       {"Ce parcours fédéral n'existe pas.", "This federation path does not exist."}},
      {"no_pending_update",
       {"Aucune mise à jour des règles fédérales n'est en attente pour ce parcours.",
        "No federation rule update is waiting for this path."}},
      {"invalid_query_parameter",
       {"Un paramètre de la requête est invalide.", "A query parameter is invalid."}},
  };
  return f;
}

}  // namespace dojova
