// The demo members' sporting records: looked up first, so running the seed again changes
// nothing and never overwrites what a demo user changed since.
#include <ostream>

#include "app/context.hpp"
#include "sport_records/routes.hpp"
#include "storage/db.hpp"
#include "users/users.hpp"

namespace dojova::sport_records {

void seed_demo(AppContext& ctx, std::ostream& out) {
  // The counter lives inside the lambda, so a repeated transaction starts again from zero instead
  // of counting twice.
  int added = ctx.db->write([&](soci::session& s) {
    int n = 0;
    const std::int64_t now = now_s();
    if (auto student = users::id_by_email(s, "student1@demo.dojova.app")) {
      int has = 0;
      // A profile in any sport counts, so a demo member who already has one gets no second profile
      // from the seed.
      s << "SELECT COUNT(*) FROM sport_profiles WHERE user_id = :u", soci::use(*student),
          soci::into(has);
      if (!has) {
        // The sport's id is taken from its slug within the INSERT, so the seed depends on no fixed
        // id.
        s << "INSERT INTO sport_profiles (user_id, sport_id, description, gameplan, game_style, "
             "updated_at) SELECT :u, id, 'Competes in the adult blue belt division.', 'Pull "
             "guard, sweep, pass and settle in mount.', 'Guard player', :t FROM sports WHERE "
             "slug = 'jjb'",
            soci::use(*student), soci::use(now);
        ++n;
      }
      s << "SELECT COUNT(*) FROM federation_licenses WHERE user_id = :u", soci::use(*student),
          soci::into(has);
      if (!has) {
        s << "INSERT INTO federation_licenses (user_id, federation_id, primary_identifier, "
             "expires_at, created_at, updated_at) SELECT :u, id, '20240117', '2027-08-31', :c, :t "
             "FROM federations WHERE slug = 'cfjjb'",
            soci::use(*student), soci::use(now), soci::use(now);
        ++n;
      }
      // The IS NULL condition does the work of the lookups above: a condition already set stays.
      // This update is not part of the count.
      s << "UPDATE users SET physical_condition = 'healthy', updated_at = :t WHERE id = :u AND "
           "physical_condition IS NULL",
          soci::use(now), soci::use(*student);
    }
    // Condition and description are written together, and only while the condition is still NULL.
    if (auto student = users::id_by_email(s, "student2@demo.dojova.app")) {
      s << "UPDATE users SET physical_condition = 'injured', condition_description = 'Sprained "
           "ankle, back in two weeks', updated_at = :t WHERE id = :u AND physical_condition IS "
           "NULL",
          soci::use(now), soci::use(*student);
    }
    return n;
  });
  // Printed after the write has returned, so a repeated transaction still reports once.
  out << "sport records: " << added << " added\n";
}

}  // namespace dojova::sport_records
