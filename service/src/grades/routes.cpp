// gradesApi.getGradesBySport and the graduations of graduationsApi.
#include "grades/routes.hpp"

#include <charconv>
#include <ctime>

#include "app/context.hpp"
#include "server/validate.hpp"
#include "sports/routes.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"

namespace dojova::grades {
namespace {

// Upper bound for any belt, checked before the database is consulted; save then applies the
// tighter limit of the belt itself.
constexpr int kMaxStripes = 4;

// Reads a positive decimal id from a path segment. Empty text, "12a", "0", "-5" and a number too
// large for 64 bits all give nullopt. Since 0 can never come out, save is free to use it to mean
// creation.
std::optional<std::int64_t> parse_id(const std::string& text) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it cannot use and still reports success, so the end
  // pointer must be compared too: "12a" would otherwise read as 12.
  if (ec != std::errc() || end != text.data() + text.size() || v <= 0) return std::nullopt;
  return v;
}

// Throws from inside the caller's read or write block, so the handlers never deal with an absent
// sport.
sports::Sport sport_or_404(soci::session& s, const std::string& slug) {
  auto sport = sports::by_slug(s, slug);
  if (!sport) throw ApiError(404, "not_found");
  return *sport;
}

// The member a path's {userId} names; 404 user_not_found when there is none.
std::int64_t target_user(soci::session& s, const Request& req) {
  auto id = parse_id(req.params.at("userId"));
  // A malformed id answers exactly like an unknown one.
  if (!id) throw ApiError(404, "user_not_found");
  int users = 0;
  s << "SELECT COUNT(*) FROM users WHERE id = :u", soci::use(*id), soci::into(users);
  if (users == 0) throw ApiError(404, "user_not_found");
  return *id;
}

// Whether the caller holds a validated membership with one of `roles` in an academy the member
// belongs to. A manager keeps the belts of his own academy's members, never anyone else's.
bool shares_academy_as(soci::session& s, const Caller& caller, std::int64_t member,
                       const char* roles) {
  // Joins user_roles to itself on the academy: c is the caller's row, t the member's. `roles` is
  // pasted into the SQL as a quoted, comma-separated list, so it must be a literal from this code
  // and never request text; the two ids are bound. The caller's row must be validated, while the
  // member's may also be owner_managed.
  storage::Query q(s, std::string("SELECT c.academy_id AS academy_id FROM user_roles c JOIN "
                                  "user_roles t ON t.academy_id = c.academy_id WHERE c.user_id = "
                                  ":c AND c.status = 'validated' AND c.role IN (") +
                          roles +
                          ") AND t.user_id = :t AND t.status IN ('validated', 'owner_managed')");
  q.bind("c", caller.user_id).bind("t", member);
  // One matching row is enough, however many academies the two share.
  return q.next();
}

// Also true for administrators acting on someone else, which lets both callers skip the academy
// query for them.
bool is_self(const Caller& caller, std::int64_t member) {
  return caller.user_id == member || caller.is_admin;
}

// The member himself, administrators and the owners of an academy he belongs to.
std::int64_t keepable_user(soci::session& s, const Request& req) {
  // The member is looked up before the rights are checked, so an unknown id gives 404 and only an
  // existing member can give 403.
  const auto member = target_user(s, req);
  const auto& caller = req.user();
  if (!is_self(caller, member) && !shares_academy_as(s, caller, member, "'owner'"))
    throw ApiError(403, "forbidden");
  return member;
}

// Those who keep it, plus the teaching team and fellow members of his academies, who see his
// belts on his profile anyway.
std::int64_t readable_user(soci::session& s, const Request& req) {
  const auto member = target_user(s, req);
  const auto& caller = req.user();
  if (!is_self(caller, member) &&
      !shares_academy_as(s, caller, member, "'owner', 'professor', 'student'"))
    throw ApiError(403, "forbidden");
  return member;
}

// The latest day a belt may be dated: tomorrow in UTC, so that "today" picked anywhere east of
// Greenwich still passes while a date typed a year ahead does not.
std::string latest_award_day() {
  // At 2024-05-10 20:00 UTC this gives "2024-05-11". The year-month-day form with fixed widths
  // makes plain string comparison follow date order, which save relies on.
  std::time_t t = static_cast<std::time_t>(now_s() + 86400);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[16];
  std::strftime(out, sizeof out, "%Y-%m-%d", &tm);
  return out;
}

// One stored step of a member's belt history.
struct Graduation {
  // Every column that read fetches by name must be listed here, as select_graduations builds its
  // queries from this list.
  static constexpr const char* kColumns =
      "id, sport_id, belt_color, stripes, date_awarded, awarded_by, notes";
  std::int64_t id = 0, sport_id = 0, stripes = 0;
  std::string belt_color, date_awarded;
  // Null in the table stays nullopt here and becomes null in the JSON.
  std::optional<std::string> awarded_by, notes;

  static Graduation read(const storage::Query& q) {
    Graduation g;
    g.id = q.i64("id");
    g.sport_id = q.i64("sport_id");
    g.belt_color = q.str("belt_color");
    g.stripes = q.i64("stripes");
    g.date_awarded = q.str("date_awarded");
    g.awarded_by = q.opt_str("awarded_by");
    g.notes = q.opt_str("notes");
    return g;
  }

  json::object to_json() const {
    return json::object{
        {"id", id},
        {"sportId", sport_id},
        {"beltColor", belt_color},
        {"stripes", stripes},
        {"dateAwarded", date_awarded},
        {"awardedBy", awarded_by ? json::value(*awarded_by) : json::value(nullptr)},
        {"notes", notes ? json::value(*notes) : json::value(nullptr)},
    };
  }
};

// `where` is pasted in as it stands and may carry an ORDER BY after the condition. Values belong
// in named placeholders that the caller binds.
std::string select_graduations(const char* where) {
  return std::string("SELECT ") + Graduation::kColumns + " FROM user_graduations WHERE " + where;
}

// One level of a sport's grade catalogue.
struct Grade {
  // Must stay in step with the names used in read; the grades route selects exactly these columns.
  static constexpr const char* kColumns =
      "id, code, name_fr, name_en, stripes, sort_order, primary_color, secondary_color, "
      "is_child, is_adult";
  std::int64_t id = 0, stripes = 0, sort_order = 0;
  std::string code, name_fr, name_en, primary_color;
  std::optional<std::string> secondary_color;
  bool is_child = false, is_adult = false;

  static Grade read(const storage::Query& q) {
    Grade g;
    g.id = q.i64("id");
    g.code = q.str("code");
    g.name_fr = q.str("name_fr");
    g.name_en = q.str("name_en");
    g.stripes = q.i64("stripes");
    g.sort_order = q.i64("sort_order");
    g.primary_color = q.str("primary_color");
    g.secondary_color = q.opt_str("secondary_color");
    g.is_child = q.i64("is_child") != 0;
    g.is_adult = q.i64("is_adult") != 0;
    return g;
  }

  // Sends a single name in the caller's language, French for anything but English.
  json::object to_json(Lang lang) const {
    return json::object{
        {"id", id},
        {"code", code},
        {"name", lang == Lang::en ? name_en : name_fr},
        {"stripes", stripes},
        {"sortOrder", sort_order},
        {"primaryColor", primary_color},
        {"secondaryColor", secondary_color ? json::value(*secondary_color) : json::value(nullptr)},
        {"isChildGrade", is_child},
        {"isAdultGrade", is_adult},
    };
  }
};

// An integer member of the body: absent -> required error, other types -> wrong_type.
std::optional<std::int64_t> integer(const json::object& obj, Body& b, const char* name) {
  auto it = obj.find(name);
  // An explicit null counts as absent.
  if (it == obj.end() || it->value().is_null()) {
    b.fail(name, "required");
    return std::nullopt;
  }
  if (it->value().is_int64()) return it->value().as_int64();
  // Boost.JSON's parser stores whole numbers as int64 when they fit and as uint64 only beyond
  // that, so an oversized number ends as wrong_type. So does 2.0, which is parsed as a double.
  if (it->value().is_uint64() && it->value().as_uint64() <= 1'000'000)
    return static_cast<std::int64_t>(it->value().as_uint64());
  b.fail(name, "wrong_type");
  return std::nullopt;
}

// Creates (graduation_id 0) or replaces one step of a member's belt history.
Response save(AppContext& ctx, Request& req, std::int64_t graduation_id) {
  // Checks run in two stages: the shape of the body first, without the database, then the rules
  // that need stored data, inside the write. Failures are collected with fail and raised by done,
  // so one answer can name several fields.
  Body b(req, {"sportId", "beltColor", "stripes", "dateAwarded", "awardedBy", "notes"});
  json::object raw;
  // Body has already refused what is not a JSON object; blank bodies read as {} there too.
  boost::system::error_code ec;
  // Parsed a second time because integer works on the JSON object itself. The error code keeps a
  // blank body from throwing here; raw then stays empty and both integers are reported as
  // required.
  if (auto parsed = json::parse(req.body, ec); !ec && parsed.is_object()) raw = parsed.as_object();
  auto sport_id = integer(raw, b, "sportId");
  auto stripes = integer(raw, b, "stripes");
  auto belt = b.text("beltColor", true, 32);
  auto date = b.date("dateAwarded", true);
  auto by = b.text("awardedBy", false, 100);
  auto notes = b.text("notes", false, 500);
  if (stripes && (*stripes < 0 || *stripes > kMaxStripes)) b.fail("stripes", "invalid_value");
  // Only the day part is compared, so a value with a time after the date is judged by its first
  // ten characters.
  if (date && date->substr(0, 10) > latest_award_day()) b.fail("dateAwarded", "invalid_value");
  // Nothing below may run after a failure: the required values are dereferenced from here on
  // without another test.
  b.done();

  // Rights, ownership and catalogue checks share the transaction of the change they allow, so what
  // they found still holds when the row is written.
  json::object saved = ctx.db->write([&](soci::session& s) {
    const auto user_id = keepable_user(s, req);
    std::optional<sports::Sport> sport;
    if (graduation_id == 0) {
      // On creation the path names the sport, and sportId in the body must agree with it below.
      sport = sport_or_404(s, req.params.at("ref"));
    } else {
      int found = 0;
      // Matching the user as well as the id stops a caller with rights over one member from
      // reaching another member's graduation through that member's path. The UPDATE filters on id
      // alone and depends on this check.
      s << "SELECT COUNT(*) FROM user_graduations WHERE id = :id AND user_id = :u",
          soci::use(graduation_id), soci::use(user_id), soci::into(found);
      if (found == 0) throw ApiError(404, "not_found");
      // On replacement the path holds the graduation id, so the sport comes from the body and may
      // differ from the stored one. Its id is turned into a slug because by_slug does the loading.
      storage::Query slug(s, "SELECT slug FROM sports WHERE id = :id");
      slug.bind("id", *sport_id);
      if (slug.next()) sport = sports::by_slug(s, slug.str("slug"));
      if (!sport) {
        b.fail("sportId", "invalid_value");
        b.done();
      }
    }
    // Posting under a sport whose id is 3 with sportId 5 in the body fails here, as does a sport
    // without graduations.
    if (!sport->can_graduate || *sport_id != sport->id) {
      b.fail("sportId", "invalid_value");
      b.done();
    }
    // The belt must be on the sport's ladder, with no more stripes than it carries.
    soci::indicator ind = soci::i_null;
    int max_stripes = 0;
    s << "SELECT MAX(stripes) FROM grades WHERE sport_id = :s AND code = :c", soci::use(sport->id),
        soci::use(*belt), soci::into(max_stripes, ind);
    if (ind == soci::i_null)
      b.fail("beltColor", "invalid_value");
    else if (*stripes > max_stripes)
      b.fail("stripes", "invalid_value");
    b.done();
    std::int64_t now = now_s();
    // Absent and empty texts are both stored as NULL. As a PUT replaces the whole step, leaving
    // out notes or awardedBy clears the stored value. These are named locals because soci::use
    // keeps a reference until the statement runs.
    std::string by_text = by.value_or("");
    std::string notes_text = notes.value_or("");
    soci::indicator by_ind = by_text.empty() ? soci::i_null : soci::i_ok;
    soci::indicator notes_ind = notes_text.empty() ? soci::i_null : soci::i_ok;
    // Holds the given id for an update and is filled by RETURNING for an insert, so the query
    // after both branches serves either case.
    std::int64_t id = graduation_id;
    if (id == 0) {
      s << "INSERT INTO user_graduations (user_id, sport_id, belt_color, stripes, date_awarded, "
           "awarded_by, notes, created_at, updated_at) VALUES (:u, :s, :b, :st, :d, :by, :n, :c, "
           ":m) RETURNING id",
          soci::use(user_id), soci::use(sport->id), soci::use(*belt), soci::use(*stripes),
          soci::use(*date), soci::use(by_text, by_ind), soci::use(notes_text, notes_ind),
          soci::use(now), soci::use(now), soci::into(id);
    } else {
      // created_at is left out, so the row keeps its original creation time.
      s << "UPDATE user_graduations SET sport_id = :s, belt_color = :b, stripes = :st, "
           "date_awarded = :d, awarded_by = :by, notes = :n, updated_at = :m WHERE id = :id",
          soci::use(sport->id), soci::use(*belt), soci::use(*stripes), soci::use(*date),
          soci::use(by_text, by_ind), soci::use(notes_text, notes_ind), soci::use(now),
          soci::use(id);
    }
    // Reads the row back within the same transaction, so the answer shows what was stored, in the
    // same form as the list route.
    storage::Query q(s, select_graduations("id = :id"));
    q.bind("id", id);
    if (!q.next()) throw ApiError(500, "internal_error");
    return Graduation::read(q).to_json();
  });
  return Response::data(std::move(saved), graduation_id == 0 ? 201 : 200);
}

}  // namespace

RouteTable routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"GET", "/api/sports/{slug}/grades", Policy::public_,
               [&ctx](Request& req) {
                 // The sport is resolved first, so an unknown slug answers 404 while a sport
                 // without grades gives an empty array.
                 json::array list = ctx.db->read([&](soci::session& s) {
                   auto sport = sport_or_404(s, req.params.at("slug"));
                   json::array out;
                   storage::Query q(s, std::string("SELECT ") + Grade::kColumns +
                                           " FROM grades WHERE sport_id = :s ORDER BY sort_order");
                   q.bind("s", sport.id);
                   while (q.next()) out.push_back(Grade::read(q).to_json(req.lang));
                   return out;
                 });
                 return Response::data(std::move(list));
               },
               RouteOptions{Access::open, true}});
  return t;
}

RouteTable graduation_routes(AppContext& ctx) {
  RouteTable t;
  // The member, administrators and the people of his academies (owners keep it, see
  // keepable_user); {ref} is a sport slug for reading and adding, a graduation id otherwise.
  t.push_back({"GET", "/api/users/{userId}/graduations/{ref}", Policy::academy_member,
               [&ctx](Request& req) {
                 json::array list = ctx.db->read([&](soci::session& s) {
                   // Rights come before the sport lookup, so a caller with no access gets 403
                   // whether or not the sport exists.
                   const auto user_id = readable_user(s, req);
                   auto sport = sport_or_404(s, req.params.at("ref"));
                   json::array out;
                   // Newest belt first; the id breaks ties, so of two steps dated the same day the
                   // one with the higher id comes first.
                   storage::Query q(s, select_graduations("user_id = :u AND sport_id = :s "
                                                          "ORDER BY date_awarded DESC, id DESC"));
                   q.bind("u", user_id).bind("s", sport.id);
                   while (q.next()) out.push_back(Graduation::read(q).to_json());
                   return out;
                 });
                 return Response::data(std::move(list));
               }});
  t.push_back({"POST", "/api/users/{userId}/graduations/{ref}", Policy::academy_member,
               [&ctx](Request& req) { return save(ctx, req, 0); }});
  t.push_back({"PUT", "/api/users/{userId}/graduations/{ref}", Policy::academy_member,
               [&ctx](Request& req) {
                 // An unusable id is refused before the body is looked at. parse_id yields only
                 // positive numbers, so a PUT can never slip into the creation branch of save.
                 auto id = parse_id(req.params.at("ref"));
                 if (!id) throw ApiError(404, "not_found");
                 return save(ctx, req, *id);
               }});
  t.push_back({"DELETE", "/api/users/{userId}/graduations/{ref}", Policy::academy_member,
               [&ctx](Request& req) {
                 Body body(req, {});  // nothing is read from it, and nothing else is accepted
                 body.done();
                 auto id = parse_id(req.params.at("ref"));
                 if (!id) throw ApiError(404, "not_found");
                 ctx.db->write([&](soci::session& s) {
                   // Deleting needs the same rights as adding or changing; being able to read the
                   // history is not enough.
                   const auto user_id = keepable_user(s, req);
                   int found = 0;
                   // Ties the graduation to the member in the path, as save does, because the
                   // DELETE below filters on id alone. A repeated delete finds nothing and answers
                   // 404.
                   s << "SELECT COUNT(*) FROM user_graduations WHERE id = :id AND user_id = :u",
                       soci::use(*id), soci::use(user_id), soci::into(found);
                   if (found == 0) throw ApiError(404, "not_found");
                   s << "DELETE FROM user_graduations WHERE id = :id", soci::use(*id);
                 });
                 return Response::data(nullptr);
               }});
  return t;
}

}  // namespace dojova::grades
