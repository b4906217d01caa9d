// The users family: what it registers with the service.
#include "app/family.hpp"
#include "users/users.hpp"

namespace dojova {

Family family_users() {
  Family f;
  f.name = "users";
  f.routes = [](AppContext& ctx) {
    RouteTable t = users::routes(ctx);
    // The photo routes are moved one by one to the end of the account routes, so each table keeps
    // its own order.
    for (auto& r : users::photo_routes(ctx)) t.push_back(std::move(r));
    return t;
  };
  f.seed = users::seed_demo;
  f.seed_rank = 10;
  // Each code maps to its French text, then its English one. The users code raises or translates
  // these same codes, so renaming one here means renaming it there too.
  f.messages = {
      {"user_not_found", {"Utilisateur introuvable.", "User not found."}},
      {"last_admin",
       {"Le dernier administrateur de la plateforme ne peut pas supprimer son compte.",
        "The last platform administrator cannot delete their account."}},
      {"account_deleted", {"Compte supprimé.", "Account deleted."}},
      {"main_owner_account",
       {"Vous êtes le propriétaire principal d'une académie : transmettez-en la propriété avant "
        "de supprimer votre compte.",
        "You are the main owner of an academy: hand its ownership over before deleting your "
        "account."}},
  };
  return f;
}

}  // namespace dojova
