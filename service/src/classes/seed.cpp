// The demo academy's timetable: a handful of weekly rules across the week, so the schedule
// screens have something real to show.
#include <optional>
#include <ostream>

#include "academies/record.hpp"
#include "app/context.hpp"
#include "classes/recurrence.hpp"
#include "classes/routes.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "users/users.hpp"

namespace dojova::classes {

namespace {

struct DemoRule {
  const char* title;
  const char* by_day;
  // The hour and minute are wall-clock time in the academy's zone, and the duration is in minutes.
  int hour, minute, duration;
  const char* sport;
  // An empty value is stored as NULL. Only the competition camp has a count, so it alone is
  // limited to 8 occurrences.
  std::optional<std::int64_t> capacity, count;
  const char* difficulty;
};

}  // namespace

// Finds the demo academy by name, then inserts the whole list in one write call. It can be run
// again: once the academy has any recurrence rule, nothing more is added.
void seed_demo(AppContext& ctx, std::ostream& out) {
  const DemoRule rules[] = {
      {"Jiu-jitsu fundamentals", "MO,WE", 19, 0, 90, "jjb", 20, std::nullopt, "beginner"},
      {"No-gi lunch class", "TU,TH", 12, 30, 60, "jjb", 16, std::nullopt, "all_levels"},
      {"Judo kids", "WE,SA", 10, 0, 60, "judo", 15, std::nullopt, "beginner"},
      {"Advanced jiu-jitsu", "FR", 19, 0, 90, "jjb", 20, std::nullopt, "advanced"},
      {"Competition camp", "SA", 14, 0, 120, "jjb", 12, 8, "intermediate"},
  };
  const int created = ctx.db->write([&](soci::session& s) {
    std::optional<std::int64_t> academy;
    {
      storage::Query q(s,
                       "SELECT id FROM academies WHERE name = 'Dojova Demo Academy' ORDER BY id "
                       "LIMIT 1");
      if (q.next()) academy = q.i64("id");
    }
    // The rules hang off the academy's id, so without that row there is nothing to attach them to
    // and no insert is tried.
    if (!academy) return 0;
    {
      // One existing rule of any kind is enough to stop, even one that is not in the list above. A
      // partly filled timetable is therefore not topped up.
      storage::Query q(s, "SELECT id FROM recurrence_rules WHERE academy_id = :a LIMIT 1");
      q.bind("a", *academy);
      if (q.next()) return 0;
    }
    const auto professor = users::id_by_email(s, "professor@demo.dojova.app");
    std::optional<std::int64_t> place;
    {
      // The primary address sorts first and the lowest id breaks ties. An academy without an
      // address still gets its rules, with a NULL address_id.
      storage::Query q(s,
                       "SELECT id FROM academy_addresses WHERE academy_id = :a ORDER BY "
                       "is_primary DESC, id LIMIT 1");
      q.bind("a", *academy);
      if (q.next()) place = q.i64("id");
    }
    // Every rule starts on this week's Monday in the academy's zone.
    const auto* zone = find_time_zone(academies::academy_time_zone(s, *academy));
    if (!zone) zone = find_time_zone(academies::kDefaultTimeZone);
    const auto today = date::floor<date::days>(
        date::make_zoned(zone, Instant{std::chrono::seconds{now_s()}}).get_local_time());
    // Weekday subtraction wraps round the week and gives 0 to 6 days, so the result is never after
    // today. On Wednesday the 10th it takes off 2 days, on Sunday the 14th 6 days, and both give
    // Monday the 8th.
    const auto monday = today - (date::weekday{today} - date::Monday);
    const std::int64_t now = now_s();
    int n = 0;
    for (const auto& r : rules) {
      // The hours are added in local time and converted afterwards, so 19:00 means 19:00 on the
      // academy's clock. The start also carries the time of day, as no other column holds it: the
      // TU,TH rule starts on Monday at 12:30.
      const auto start =
          to_instant(monday + std::chrono::hours{r.hour} + std::chrono::minutes{r.minute}, *zone);
      // Selecting from sports turns the slug into the sport_id within the same statement, so the
      // list above needs no database ids.
      storage::Query q(
          s,
          "INSERT INTO recurrence_rules (academy_id, title, frequency, repeat_interval, "
          "start_date, by_day, occurrence_count, duration_min, max_capacity, professor_id, "
          "address_id, sport_id, difficulty, need_subscription, required_materials, created_at, "
          "updated_at) SELECT :a, :title, 'weekly', 1, :start, :days, :count, :duration, "
          ":capacity, :professor, :place, id, :difficulty, 0, :materials, :t, :t2 FROM sports "
          "WHERE slug = :sport");
      q.bind("a", *academy)
          .bind("title", std::string(r.title))
          .bind("start", std::int64_t{start.time_since_epoch().count()})
          .bind("days", std::string(r.by_day));
      if (r.count)
        q.bind("count", *r.count);
      else
        q.bind_null("count");
      q.bind("duration", std::int64_t{r.duration});
      if (r.capacity)
        q.bind("capacity", *r.capacity);
      else
        q.bind_null("capacity");
      if (professor)
        q.bind("professor", *professor);
      else
        q.bind_null("professor");
      if (place)
        q.bind("place", *place);
      else
        q.bind_null("place");
      q.bind("difficulty", std::string(r.difficulty))
          .bind("materials", std::string(R"(["Gi", "Water bottle"])"))
          .bind("t", now)
          .bind("t2", now)
          .bind("sport", std::string(r.sport))
          .run();
      ++n;
    }
    return n;
  });
  out << (created ? "created" : "exists ") << " timetable  " << created << " recurring classes\n";
}

}  // namespace dojova::classes
