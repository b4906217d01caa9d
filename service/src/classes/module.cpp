// The classes family: what it registers with the service.
#include "app/family.hpp"
#include "classes/routes.hpp"
#include "classes/service.hpp"

namespace dojova {

// Builds the family record by value, but calling it also has an effect beyond that record: the
// timetable hook is handed to the academies family on the way. A caller that skipped this function
// would lose the hook along with the routes, the seed and the messages.
Family family_classes() {
  Family f;
  f.name = "classes";
  // Stored here and run later with the context it is given. The lambda captures nothing, so it
  // does not depend on the local f, which is gone once the function has returned.
  f.routes = [](AppContext& ctx) {
    RouteTable t = classes::rule_routes(ctx);
    // The class routes are appended behind the rule routes, which keeps both groups in their own
    // order. Entries are moved out of the second table, which is not used again after the loop.
    for (auto& r : classes::class_routes(ctx)) t.push_back(std::move(r));
    return t;
  };
  // The public page shows the coming week through the academies family's hook.
  academies::provide_timetable(classes::week_timetable);
  // The function itself is stored, not called, so building the family writes no demo data.
  f.seed = classes::seed_demo;
  f.seed_rank = 30;  // after the demo academy and its members
  // Under each key the French text comes first and the English second; swapping them would answer
  // in the wrong language. Words in braces, such as {title} or {date}, are placeholders and must
  // be spelled the same in both texts. The cancellation mail has two bodies, so that a class
  // canceled without a reason does not need an empty "Reason:" line. The 45 days in
  // window_too_long are plain text and do not follow a changed limit.
  f.messages = {
      {"rule_not_found", {"Cours récurrent introuvable.", "Recurring class not found."}},
      {"class_not_found", {"Cours introuvable.", "Class not found."}},
      {"note_not_found", {"Note introuvable.", "Note not found."}},
      {"not_an_occurrence",
       {"Ce cours n'a pas lieu à cette date selon sa récurrence.",
        "This class does not take place on that date according to its recurrence."}},
      {"class_full", {"Ce cours est complet.", "This class is full."}},
      {"class_canceled", {"Ce cours est annulé.", "This class is canceled."}},
      {"class_not_canceled", {"Ce cours n'est pas annulé.", "This class is not canceled."}},
      {"already_enrolled",
       {"Vous êtes déjà inscrit à ce cours.", "You are already enrolled in this class."}},
      {"not_enrolled",
       {"Vous n'êtes pas inscrit à ce cours.", "You are not enrolled in this class."}},
      {"window_too_long",
       {"La période demandée dépasse 45 jours.", "The requested period exceeds 45 days."}},
      {"class_past", {"Ce cours est terminé.", "This class has ended."}},
      {"attendance_recorded",
       {"Votre présence à ce cours est déjà enregistrée.",
        "Your attendance in this class has already been recorded."}},
      {"subscription_required",
       {"Ce cours nécessite un abonnement actif.", "This class requires an active subscription."}},
      {"member_blocked",
       {"Ce membre est bloqué dans l'académie.", "This member is blocked in the academy."}},
      {"auto_enroll_full",
       {"La liste d'inscription automatique dépasse la capacité du cours.",
        "The auto enrollment list would exceed the class capacity."}},
      {"mail_class_canceled_subject", {"Cours annulé : {title}", "Class canceled: {title}"}},
      {"mail_class_canceled_body",
       {"Bonjour {name},\n\nLe cours « {title} » du {date} est annulé.\n\nL'équipe Dojova\n",
        "Hello {name},\n\nThe class \"{title}\" on {date} has been canceled.\n\nThe Dojova "
        "team\n"}},
      {"mail_class_canceled_reason_body",
       {"Bonjour {name},\n\nLe cours « {title} » du {date} est annulé.\nMotif : {reason}\n\n"
        "L'équipe Dojova\n",
        "Hello {name},\n\nThe class \"{title}\" on {date} has been canceled.\nReason: {reason}\n\n"
        "The Dojova team\n"}},
      {"mail_class_reactivated_subject",
       {"Cours rétabli : {title}", "Class back on the timetable: {title}"}},
      {"mail_class_reactivated_body",
       {"Bonjour {name},\n\nBonne nouvelle : le cours « {title} » du {date} a bien lieu.\n\n"
        "L'équipe Dojova\n",
        "Hello {name},\n\nGood news: the class \"{title}\" on {date} takes place after all.\n\n"
        "The Dojova team\n"}},
  };
  return f;
}

}  // namespace dojova
