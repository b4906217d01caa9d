// The members family: what it registers with the service.
#include "app/family.hpp"
#include "members/members.hpp"

namespace dojova {

// Builds the members entry from a name, a callback that makes the routes, and the texts for the
// message keys this family's handlers use. A key such as not_managed_user is a plain string
// repeated where the error is raised, so renaming it means changing both places.
Family family_members() {
  Family f;
  f.name = "members";
  // The route tables are built only when this callback runs. Their handlers keep a reference to
  // the context, so it must outlive the table.
  f.routes = [](AppContext& ctx) {
    RouteTable t = members::managed_routes(ctx);
    for (auto& r : members::summary_routes(ctx)) t.push_back(std::move(r));
    for (auto& r : members::account_routes(ctx)) t.push_back(std::move(r));
    return t;
  };
  // Each key maps to the French text, then the English one. Names in braces are filled in by the
  // caller: check_birthday passes min as "2", giving "at least 2 years old". Both languages must
  // use the same names.
  f.messages = {
      {"not_managed_user",
       {"Ce membre ne peut pas être transféré.", "This user cannot be transferred."}},
      {"email_in_use",
       {"Cette adresse e-mail est déjà utilisée par un autre compte.",
        "This email is already used by another account."}},
      {"managed_no_login",
       {"Un membre géré n'a ni e-mail ni mot de passe.",
        "A managed member has no email or password."}},
      {"min_age",
       {"L'utilisateur doit avoir au moins {min} ans.", "User must be at least {min} years old."}},
      {"transfer_sent", {"E-mail d'activation envoyé.", "Activation email sent."}},
      {"mail_email_code_subject",
       {"Votre code de confirmation Dojova", "Your Dojova confirmation code"}},
      {"mail_email_code_body",
       {"Bonjour {name},\n\nVotre code pour confirmer cette nouvelle adresse e-mail : {code}\nIl "
        "expire dans {minutes} minutes.\n\nVous pouvez aussi ouvrir ce lien :\n{link}\n\nSi vous "
        "n'êtes pas à l'origine de cette demande, ignorez ce message.\n\nL'équipe Dojova\n",
        "Hello {name},\n\nYour code to confirm this new email address: {code}\nIt expires in "
        "{minutes} minutes.\n\nYou can also open this link:\n{link}\n\nIf you did not ask for "
        "this change, ignore this message.\n\nThe Dojova team\n"}},
  };
  return f;
}

}  // namespace dojova
