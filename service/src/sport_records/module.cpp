// The sport_records family: a member's sport profiles, physical condition and federation
// licences.
#include "app/family.hpp"
#include "sport_records/routes.hpp"

namespace dojova {

Family family_sport_records() {
  Family f;
  f.name = "sport_records";
  f.routes = [](AppContext& ctx) {
    RouteTable t = sport_records::profile_routes(ctx);
    for (auto& r : sport_records::condition_routes(ctx)) t.push_back(std::move(r));
    for (auto& r : sport_records::license_routes(ctx)) t.push_back(std::move(r));
    return t;
  };
  f.seed = sport_records::seed_demo;
  f.seed_rank = 40;  // after the demo academy (20), whose members it uses
  f.messages = {
      {"digits_only", {"Ce numéro ne doit contenir que des chiffres.", "Digits only."}},
      {"sport_not_in_academy",
       {"Ce sport n'est pas enseigné dans une académie de ce membre.",
        "This sport is not taught at any of this member's academies."}},
      {"federation_not_found", {"Fédération inconnue.", "Unknown federation."}},
      {"license_not_found",
       {"Aucune licence pour cette fédération.", "No license for this federation."}},
  };
  return f;
}

}  // namespace dojova
