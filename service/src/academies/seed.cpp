// The demo academy of `seed --demo`: looked up by name first, so running it again changes
// nothing; missing memberships and places are added.
#include "academies/routes.hpp"
#include "addresses/addresses.hpp"
#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "users/users.hpp"

namespace dojova::academies {

namespace {
// The lookup goes by this exact name, so a changed value makes the next run create a second
// academy instead of finding the first.
constexpr const char* kDemoName = "Dojova Demo Academy";
// 23 letters and 8 digits, 31 characters in all; I, L, O, 0 and 1 are left out. seed_demo repeats
// the length as a literal, so the two must change together.
constexpr const char* kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
}  // namespace

// All reads and inserts go through one ctx.db->write call, and the line is printed only once it
// has returned, so a run that throws prints nothing.
void seed_demo(AppContext& ctx, std::ostream& out) {
  struct Result {
    bool created = false;
    std::string code;
  };
  Result res = ctx.db->write([&](soci::session& s) {
    Result r;
    // The owner's id is needed for academies.owner_id, so a missing account stops the run before
    // anything is inserted. The other demo accounts are optional.
    auto owner = users::id_by_email(s, "owner@demo.dojova.app");
    if (!owner) throw std::runtime_error("the demo owner account is missing");
    std::int64_t id = 0;
    bool found = false;
    {
      // If several academies carry the name, the lowest id wins, so each run settles on the same
      // one. The inner block ends the query before the inserts start.
      storage::Query q(s,
                       "SELECT id, join_code FROM academies WHERE name = :n ORDER BY id LIMIT 1");
      q.bind("n", std::string(kDemoName));
      if (q.next()) {
        found = true;
        id = q.i64("id");
        r.code = q.str("join_code");
      }
    }
    if (!found) {
      r.created = true;
      for (;;) {
        r.code.clear();
        // Six draws from 31 characters give 887,503,681 possible codes. A code already in use is
        // dropped whole and drawn again.
        for (int i = 0; i < 6; ++i) r.code += kCodeAlphabet[crypto::random_below(31)];
        int taken = 0;
        s << "SELECT COUNT(*) FROM academies WHERE join_code = :c", soci::use(r.code),
            soci::into(taken);
        if (taken == 0) break;
      }
      std::int64_t now = now_s();
      std::string name = kDemoName, slug = "dojova-demo-academy",
                  description = "Brazilian jiu-jitsu and judo in the heart of Paris.",
                  email = "contact@demo.dojova.app", website = "https://demo.dojova.app",
                  size = "10-50";
      soci::indicator slug_ind = soci::i_ok;
      int slug_taken = 0;
      s << "SELECT COUNT(*) FROM academies WHERE slug = :s", soci::use(slug),
          soci::into(slug_taken);
      // If another academy already holds the slug, this one is stored with a NULL slug, so the
      // seeding still goes through.
      if (slug_taken) slug_ind = soci::i_null;
      s << "INSERT INTO academies (name, description, email, website, size, join_code, is_draft, "
           "owner_id, slug, onboarding_completed, created_at, updated_at) VALUES (:n, :d, :e, "
           ":w, :sz, :c, 0, :o, :sl, 1, :ca, :ua) RETURNING id",
          soci::use(name), soci::use(description), soci::use(email), soci::use(website),
          soci::use(size), soci::use(r.code), soci::use(*owner), soci::use(slug, slug_ind),
          soci::use(now), soci::use(now), soci::into(id);
      // INSERT ... SELECT adds no row and raises no error when the sports table lacks the slug.
      // This runs just for a newly created academy, so sports removed later do not come back.
      for (const char* sport : {"jjb", "judo"}) {
        std::string slug_text = sport;
        s << "INSERT INTO academy_sports (academy_id, sport_id) SELECT :a, id FROM sports "
             "WHERE slug = :s",
            soci::use(id), soci::use(slug_text);
      }
    }
    int places = 0;
    s << "SELECT COUNT(*) FROM academy_addresses WHERE academy_id = :a", soci::use(id),
        soci::into(places);
    // Places are added when the academy has none at all; with one left, neither the main place nor
    // the annex is restored.
    if (places == 0) {
      addresses::AddressInput main;
      main.name = "Main Dojo";
      main.place_id = "MANUAL_1700000000000";
      main.formatted_address = "12 Rue de la Roquette, 75011 Paris, France";
      main.street_number = "12";
      main.street_name = "Rue de la Roquette";
      main.city = "Paris";
      main.postal_code = "75011";
      main.country = "France";
      main.country_code = "FR";
      main.latitude = 48.8553;
      main.longitude = 2.3736;
      addresses::insert(s, id, main, true);
      // The copy carries over city, postal code and country, so a field that differs for the annex
      // has to be set again below.
      addresses::AddressInput annex = main;
      annex.name = "Annex";
      annex.place_id = "MANUAL_1700000000001";
      annex.formatted_address = "5 Rue Oberkampf, 75011 Paris, France";
      annex.street_number = "5";
      annex.street_name = "Rue Oberkampf";
      annex.latitude = 48.8650;
      annex.longitude = 2.3690;
      annex.description = "Second mat room, entrance in the courtyard.";
      addresses::insert(s, id, annex, false);
    }
    const std::pair<const char*, const char*> members[] = {
        {"owner@demo.dojova.app", "owner"},
        {"professor@demo.dojova.app", "professor"},
        {"student1@demo.dojova.app", "student"},
        {"student2@demo.dojova.app", "student"},
    };
    for (const auto& [email, role] : members) {
      auto user = users::id_by_email(s, email);
      // A demo account that was not seeded is skipped, and a later run adds its membership once it
      // exists.
      if (!user) continue;
      int has = 0;
      s << "SELECT COUNT(*) FROM user_roles WHERE academy_id = :a AND user_id = :u", soci::use(id),
          soci::use(*user), soci::into(has);
      // An existing row of whatever role or status is left as it is, so a role changed by hand
      // survives another run.
      if (has) continue;
      std::int64_t now = now_s();
      std::string role_text = role;
      s << "INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
           "VALUES (:u, :a, :r, 'validated', :c, :m)",
          soci::use(*user), soci::use(id), soci::use(role_text), soci::use(now), soci::use(now);
    }
    return r;
  });
  // "exists " is padded to the seven characters of "created" so the output columns line up.
  out << (res.created ? "created" : "exists ") << " academy  " << kDemoName
      << "  join code: " << res.code << "\n";
}

}  // namespace dojova::academies
