// The academies family: what it registers with the service.
#include "academies/routes.hpp"
#include "app/family.hpp"

namespace dojova {

// Builds the Family value that gathers what the academies code offers: a function that makes its
// route table, a demo seeding function with its rank, and the French and English texts behind its
// message codes. Nothing runs while the value is being built, since both functions are only stored
// for a later call. The texts tie this table to the other code by plain strings: the picture
// routes name academy_not_found, and the public page looks up its headings, day names and role
// words here. Renaming a code therefore means changing each place that spells it.
Family family_academies() {
  Family f;
  f.name = "academies";
  // The lambda captures nothing and gets its context as an argument, so the family can be built
  // before any AppContext exists. The context has to outlive the table it returns, because
  // handlers such as those of picture_routes and public_page_routes keep a reference to it.
  f.routes = [](AppContext& ctx) {
    // One flat table collects the routes of all five groups, in the order of the loops below. A
    // new group of routes stays unreachable through this family until it gets a loop here too.
    RouteTable t;
    for (auto& r : academies::routes(ctx)) t.push_back(std::move(r));
    for (auto& r : academies::member_routes(ctx)) t.push_back(std::move(r));
    for (auto& r : academies::invitation_routes(ctx)) t.push_back(std::move(r));
    // picture_routes returns its table by value. The range-for keeps that temporary alive until
    // the loop ends, so each route can be moved out of it instead of copied.
    for (auto& r : academies::picture_routes(ctx)) t.push_back(std::move(r));
    // This group answers with HTML under /academies/{slug}, outside the /api/ prefix that the
    // picture routes use.
    for (auto& r : academies::public_page_routes(ctx)) t.push_back(std::move(r));
    return t;
  };
  // Only the function is handed over, so no demo data is written at this point.
  f.seed = academies::seed_demo;
  f.seed_rank = 20;
  // Each entry maps a code to its French text first and its English text second; swapping the two
  // would compile and show the wrong language. Words in braces, such as {max} or {link}, are
  // placeholders and must be spelled alike in both texts. Some limits are written out instead: 20
  // addresses in too_many_addresses, 3 to 60 characters in slug_invalid, so a changed limit needs
  // new wording in both languages. The public_page_day_ codes run from 0 for Monday to 6 for
  // Sunday, and the page builds them by appending the weekday number.
  f.messages = {
      {"academy_not_found", {"Académie introuvable.", "Academy not found."}},
      {"invalid_code",
       {"Code invalide. Vérifiez-le et réessayez.", "Invalid code. Check it and try again."}},
      {"already_member",
       {"Vous êtes déjà membre de cette académie.", "You are already a member of this academy."}},
      {"draft_pending",
       {"Vous avez déjà une demande de création d'académie en cours d'examen.",
        "You already have an academy creation request under review."}},
      {"not_draft",
       {"Cette académie est déjà validée.", "This academy has already been approved."}},
      {"academy_is_draft",
       {"Cette académie attend encore sa validation.", "This academy is still awaiting approval."}},
      {"member_not_found",
       {"Ce membre n'appartient pas à l'académie.", "This member does not belong to the academy."}},
      {"invalid_transition",
       {"Cette action n'est pas possible pour ce membre dans son état actuel.",
        "This action is not possible for this member in their current state."}},
      {"main_owner_protected",
       {"Le propriétaire principal de l'académie ne peut pas être modifié ainsi.",
        "The academy's main owner cannot be changed this way."}},
      {"main_owner_only",
       {"Seul le propriétaire principal peut gérer les propriétaires.",
        "Only the main owner can manage the owners."}},
      {"protected_member",
       {"Les propriétaires et les administrateurs ne peuvent pas être exclus.",
        "Owners and administrators cannot be excluded."}},
      {"already_invited",
       {"Une invitation est déjà en attente pour cette adresse.",
        "An invitation is already pending for this address."}},
      {"invitation_not_found", {"Invitation introuvable.", "Invitation not found."}},
      {"invitation_used",
       {"Cette invitation a déjà été utilisée.", "This invitation has already been used."}},
      {"address_not_found", {"Adresse introuvable.", "Address not found."}},
      {"last_address",
       {"Une académie doit garder au moins une adresse.",
        "An academy must keep at least one address."}},
      {"too_many_addresses",
       {"Une académie ne peut pas avoir plus de 20 adresses.",
        "An academy cannot have more than 20 addresses."}},
      {"primary_required",
       {"Choisissez une autre adresse principale plutôt que de retirer celle-ci.",
        "Choose another primary address instead of removing this one."}},
      {"invalid_query",
       {"Les paramètres de la requête sont invalides.", "The query parameters are invalid."}},
      {"invalid_url", {"Adresse web invalide.", "Invalid URL."}},
      {"slug_invalid",
       {"L'adresse de la page ne peut contenir que des lettres minuscules sans accent, des "
        "chiffres et des tirets (3 à 60 caractères).",
        "The page address may only hold lower-case letters without accents, digits and hyphens "
        "(3 to 60 characters)."}},
      {"slug_reserved",
       {"Cette adresse est réservée au site.", "This address is reserved for the site."}},
      {"slug_taken",
       {"Une autre académie utilise déjà cette adresse.",
        "Another academy already uses this address."}},
      {"public_page_about", {"À propos", "About"}},
      {"public_page_info", {"Informations", "Information"}},
      {"public_page_team", {"Équipe", "Team"}},
      {"public_page_schedule", {"Cours de la semaine", "Classes this week"}},
      {"public_page_day_0", {"Lundi", "Monday"}},
      {"public_page_day_1", {"Mardi", "Tuesday"}},
      {"public_page_day_2", {"Mercredi", "Wednesday"}},
      {"public_page_day_3", {"Jeudi", "Thursday"}},
      {"public_page_day_4", {"Vendredi", "Friday"}},
      {"public_page_day_5", {"Samedi", "Saturday"}},
      {"public_page_day_6", {"Dimanche", "Sunday"}},
      {"public_page_map", {"Voir sur la carte", "View on the map"}},
      {"public_page_role_owner", {"fondateur", "founder"}},
      {"public_page_not_found_title", {"Page introuvable", "Page not found"}},
      {"public_page_not_found_body",
       {"Cette académie n'a pas de page publique.", "This academy has no public page."}},
      {"invalid_phone", {"Numéro de téléphone invalide.", "Invalid phone number."}},
      {"at_least_one_link_required",
       {"Indiquez au moins un lien : site web, Instagram ou Facebook.",
        "Enter at least one link: website, Instagram or Facebook."}},
      {"multiple_primary",
       {"Une seule adresse peut être principale.", "Only one address can be the primary one."}},
      {"too_many", {"Trop d'éléments (au plus {max}).", "Too many items (at most {max})."}},
      {"min_length",
       {"Le code doit contenir au moins {min} caractères.",
        "Code must be at least {min} characters."}},
      {"unknown_sport", {"Sport inconnu.", "Unknown sport."}},
      {"role_professor", {"professeur", "professor"}},
      {"role_student", {"élève", "student"}},
      {"mail_academy_validated_subject",
       {"Votre académie {academy} est validée", "Your academy {academy} has been approved"}},
      {"mail_academy_validated_body",
       {"Bonjour {name},\n\nBonne nouvelle : votre académie {academy} a été validée. Vous pouvez "
        "dès maintenant la configurer et inviter vos membres :\n{link}\n\nL'équipe Dojova\n",
        "Hello {name},\n\nGood news: your academy {academy} has been approved. You can now set it "
        "up and invite your members:\n{link}\n\nThe Dojova team\n"}},
      {"mail_invitation_subject",
       {"Invitation à rejoindre {academy} sur Dojova", "Invitation to join {academy} on Dojova"}},
      {"mail_invitation_body",
       {"Bonjour,\n\n{academy} vous invite à le rejoindre sur Dojova en tant que {role}. Ouvrez ce "
        "lien pour rejoindre l'académie :\n{link}\n\nOu saisissez le code {code} dans "
        "l'application.\n\nL'équipe Dojova\n",
        "Hello,\n\n{academy} invites you to join it on Dojova as a {role}. Open this link to join "
        "the academy:\n{link}\n\nOr enter the code {code} in the app.\n\nThe Dojova team\n"}},
  };
  return f;
}

}  // namespace dojova
