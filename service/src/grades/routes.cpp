// gradesApi.getGradesBySport and the graduations of graduationsApi.
#include "grades/routes.hpp"

#include <charconv>

#include "app/context.hpp"
#include "server/validate.hpp"
#include "sports/routes.hpp"
#include "storage/db.hpp"

namespace dojova::grades {
namespace {

constexpr int kMaxStripes = 4;

std::optional<std::int64_t> parse_id(const std::string& text) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v <= 0) return std::nullopt;
  return v;
}

sports::Sport sport_or_404(soci::session& s, const std::string& slug) {
  auto sport = sports::by_slug(s, slug);
  if (!sport) throw ApiError(404, "not_found");
  return *sport;
}

// A member's belt history is his own; platform administrators may keep anyone's.
std::int64_t writable_user(const Request& req) {
  auto id = parse_id(req.params.at("userId"));
  if (!id) throw ApiError(404, "user_not_found");
  const auto& caller = req.user();
  if (caller.user_id != *id && !caller.is_admin) throw ApiError(403, "forbidden");
  return *id;
}

json::object graduation_json(const soci::row& r) {
  json::object o{
      {"id", storage::get_i64(r, 0)},          {"sportId", storage::get_i64(r, 1)},
      {"beltColor", storage::get_str(r, 2)},   {"stripes", storage::get_i64(r, 3)},
      {"dateAwarded", storage::get_str(r, 4)},
  };
  auto by = storage::get_opt_str(r, 5);
  auto notes = storage::get_opt_str(r, 6);
  o["awardedBy"] = by ? json::value(*by) : json::value(nullptr);
  o["notes"] = notes ? json::value(*notes) : json::value(nullptr);
  return o;
}

constexpr const char* kGraduationColumns =
    "SELECT id, sport_id, belt_color, stripes, date_awarded, awarded_by, notes FROM "
    "user_graduations ";

// An integer member of the body: absent -> required error, other types -> wrong_type.
std::optional<std::int64_t> integer(const json::object& obj, Body& b, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end() || it->value().is_null()) {
    b.fail(name, "required");
    return std::nullopt;
  }
  if (it->value().is_int64()) return it->value().as_int64();
  if (it->value().is_uint64() && it->value().as_uint64() <= 1'000'000)
    return static_cast<std::int64_t>(it->value().as_uint64());
  b.fail(name, "wrong_type");
  return std::nullopt;
}

Response create(AppContext& ctx, Request& req) {
  auto user_id = writable_user(req);
  Body b(req, {"sportId", "beltColor", "stripes", "dateAwarded", "awardedBy", "notes"});
  json::object raw;
  // Body has already refused what is not a JSON object; blank bodies read as {} there too.
  boost::system::error_code ec;
  if (auto parsed = json::parse(req.body, ec); !ec && parsed.is_object()) raw = parsed.as_object();
  auto sport_id = integer(raw, b, "sportId");
  auto stripes = integer(raw, b, "stripes");
  auto belt = b.text("beltColor", true, 32);
  auto date = b.date("dateAwarded", true);
  auto by = b.text("awardedBy", false, 100);
  auto notes = b.text("notes", false, 500);
  if (stripes && (*stripes < 0 || *stripes > kMaxStripes)) b.fail("stripes", "invalid_value");
  b.done();

  json::object created = ctx.db->write([&](soci::session& s) {
    auto sport = sport_or_404(s, req.params.at("ref"));
    if (!sport.can_graduate || *sport_id != sport.id) {
      b.fail("sportId", "invalid_value");
      b.done();
    }
    int users = 0;
    s << "SELECT COUNT(*) FROM users WHERE id = :u", soci::use(user_id), soci::into(users);
    if (users == 0) throw ApiError(404, "user_not_found");
    // The belt must be on the sport's ladder, with no more stripes than it carries.
    soci::indicator ind = soci::i_null;
    int max_stripes = 0;
    s << "SELECT MAX(stripes) FROM grades WHERE sport_id = :s AND code = :c", soci::use(sport.id),
        soci::use(*belt), soci::into(max_stripes, ind);
    if (ind == soci::i_null)
      b.fail("beltColor", "invalid_value");
    else if (*stripes > max_stripes)
      b.fail("stripes", "invalid_value");
    b.done();
    std::int64_t now = now_s();
    std::string by_text = by.value_or("");
    std::string notes_text = notes.value_or("");
    soci::indicator by_ind = by_text.empty() ? soci::i_null : soci::i_ok;
    soci::indicator notes_ind = notes_text.empty() ? soci::i_null : soci::i_ok;
    std::int64_t id = 0;
    s << "INSERT INTO user_graduations (user_id, sport_id, belt_color, stripes, date_awarded, "
         "awarded_by, notes, "
         "created_at, updated_at) VALUES (:u, :s, :b, :st, :d, :by, :n, :c, :m) RETURNING id",
        soci::use(user_id), soci::use(sport.id), soci::use(*belt), soci::use(*stripes),
        soci::use(*date), soci::use(by_text, by_ind), soci::use(notes_text, notes_ind),
        soci::use(now), soci::use(now), soci::into(id);
    soci::rowset<soci::row> rs =
        (s.prepare << std::string(kGraduationColumns) + "WHERE id = :id", soci::use(id));
    for (const auto& r : rs) return graduation_json(r);
    throw ApiError(500, "internal_error");
  });
  return Response::data(std::move(created), 201);
}

}  // namespace

RouteTable routes(AppContext& ctx) {
  RouteTable t;
  t.push_back(
      {"GET", "/api/sports/{slug}/grades", Policy::public_,
       [&ctx](Request& req) {
         const bool en = req.lang == Lang::en;
         json::array list = ctx.db->read([&](soci::session& s) {
           auto sport = sport_or_404(s, req.params.at("slug"));
           json::array out;
           soci::rowset<soci::row> rs =
               (s.prepare
                    << "SELECT id, code, name_fr, name_en, stripes, sort_order, primary_color, "
                       "secondary_color, is_child, is_adult FROM grades WHERE sport_id = :s "
                       "ORDER BY sort_order",
                soci::use(sport.id));
           for (const auto& r : rs) {
             auto secondary = storage::get_opt_str(r, 7);
             out.push_back(json::object{
                 {"id", storage::get_i64(r, 0)},
                 {"code", storage::get_str(r, 1)},
                 {"name", storage::get_str(r, en ? 3 : 2)},
                 {"stripes", storage::get_i64(r, 4)},
                 {"sortOrder", storage::get_i64(r, 5)},
                 {"primaryColor", storage::get_str(r, 6)},
                 {"secondaryColor", secondary ? json::value(*secondary) : json::value(nullptr)},
                 {"isChildGrade", storage::get_i64(r, 8) != 0},
                 {"isAdultGrade", storage::get_i64(r, 9) != 0},
             });
           }
           return out;
         });
         return Response::data(std::move(list));
       },
       RouteOptions{Access::open, true}});
  return t;
}

RouteTable graduation_routes(AppContext& ctx) {
  RouteTable t;
  // getGraduationsBySport: the member himself or an administrator until academies can share it.
  t.push_back({"GET", "/api/users/{userId}/graduations/{ref}", Policy::self, [&ctx](Request& req) {
                 auto user_id = writable_user(req);
                 json::array list = ctx.db->read([&](soci::session& s) {
                   auto sport = sport_or_404(s, req.params.at("ref"));
                   json::array out;
                   soci::rowset<soci::row> rs =
                       (s.prepare << std::string(kGraduationColumns) +
                                         "WHERE user_id = :u AND sport_id = :s ORDER BY "
                                         "date_awarded DESC, id DESC",
                        soci::use(user_id), soci::use(sport.id));
                   for (const auto& r : rs) out.push_back(graduation_json(r));
                   return out;
                 });
                 return Response::data(std::move(list));
               }});
  t.push_back({"POST", "/api/users/{userId}/graduations/{ref}", Policy::self,
               [&ctx](Request& req) { return create(ctx, req); }});
  t.push_back(
      {"DELETE", "/api/users/{userId}/graduations/{ref}", Policy::self, [&ctx](Request& req) {
         Body body(req, {});  // nothing is read from it, and nothing else is accepted
         body.done();
         auto user_id = writable_user(req);
         auto id = parse_id(req.params.at("ref"));
         if (!id) throw ApiError(404, "not_found");
         ctx.db->write([&](soci::session& s) {
           int found = 0;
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
