// The attendance family: what it registers with the service.
#include "app/family.hpp"
#include "attendance/attendance.hpp"

namespace dojova {

// Routes and channels are given as functions that receive the context later, so nothing is opened
// here. Each message pair holds French first, then English. The keys are the codes thrown by the
// attendance routes, except "attendance_validated", which the validation route translates itself;
// renaming a code means changing both places.
Family family_attendance() {
  Family f;
  f.name = "attendance";
  f.routes = [](AppContext& ctx) {
    RouteTable t = attendance::mark_routes(ctx);
    // The returned table lives until its loop ends, so its routes can be moved out instead of
    // copied. The order is marks, QR codes, then statistics.
    for (auto& r : attendance::qr_routes(ctx)) t.push_back(std::move(r));
    for (auto& r : attendance::stats_routes(ctx)) t.push_back(std::move(r));
    return t;
  };
  // The channels take the same context as the routes, so the live listeners and the publishing
  // route share one hub.
  f.channels = [](AppContext& ctx) { return attendance::channels(ctx); };
  // The validation screen matches these texts on their words (not found, expired, not
  // enrolled, already, window, canceled; introuvable, inscrit in French).
  f.messages = {
      {"attendance_not_member",
       {"Ce membre n'appartient pas à l'académie de ce cours.",
        "This member does not belong to the class's academy."}},
      {"attendance_validated", {"Présence validée.", "Attendance validated."}},
      {"qr_token_not_found", {"QR code introuvable.", "QR code not found."}},
      {"qr_token_expired", {"Ce QR code a expiré.", "This QR code has expired."}},
      {"qr_not_enrolled",
       {"Vous n'êtes pas inscrit à ce cours.", "You are not enrolled in this class."}},
      {"qr_enrolment_canceled",
       {"Votre inscription à ce cours a été annulée.",
        "Your enrollment in this class has been canceled."}},
      {"qr_already_validated",
       {"Votre présence à ce cours est déjà validée.",
        "Your attendance has already been validated."}},
      {"qr_outside_window",
       {"Le QR code n'est accepté que dans la fenêtre du cours, de 30 minutes avant son début "
        "à 30 minutes après sa fin.",
        "QR codes are accepted only within the class's time window, from 30 minutes before it "
        "starts to 30 minutes after it ends."}},
  };
  return f;
}

}  // namespace dojova
