// sportProfilesApi: a member's description, game plan and game style per sport.
#include "app/context.hpp"
#include "server/fields.hpp"
#include "sport_records/access.hpp"
#include "sport_records/records.hpp"
#include "sport_records/routes.hpp"
#include "sports/routes.hpp"
#include "storage/db.hpp"

namespace dojova::sport_records {
namespace {

// Both limits go to the body readers in update, ahead of the trimming in blank_to_none.
constexpr std::size_t kMaxLongText = 2000;
constexpr std::size_t kMaxGameStyle = 200;

// Ends inside an open WHERE clause, so callers can append " AND ..." or " ORDER BY ..." directly.
// The aliases p and sp must stay, because SportProfile::kColumns names its columns through them.
const std::string kSelect = std::string("SELECT ") + SportProfile::kColumns +
                            " FROM sport_profiles p JOIN sports sp ON sp.id = p.sport_id WHERE "
                            "p.user_id = :u";

// An optional text: blank counts as not set.
std::optional<std::string> blank_to_none(std::optional<std::string> v) {
  // An unset value passes through unchanged. Set text is stored trimmed: "  Guard " becomes
  // "Guard", and "   " becomes nullopt.
  if (!v) return v;
  std::string t = trim(*v);
  if (t.empty()) return std::nullopt;
  return t;
}

Response list(AppContext& ctx, Request& req) {
  json::array out = ctx.db->read([&](soci::session& s) {
    // The member is resolved and the access check made before the profile query. A member without
    // profiles yields an empty array.
    const auto member = target_user(s, req);
    require(may_see_profiles(s, req.user(), member));
    json::array list;
    storage::Query q(s, kSelect + " ORDER BY sp.sort_order, sp.id");
    q.bind("u", member);
    while (q.next()) list.push_back(SportProfile::read(q).to_json());
    return list;
  });
  return Response::data(std::move(out));
}

// Replaces the three texts together instead of merging them: a field that ends up as nullopt here
// is written as NULL over what was stored.
Response update(AppContext& ctx, Request& req) {
  Body b(req, {"description", "gameplan", "gameStyle"});
  const json::object raw = raw_object(req);
  auto description = blank_to_none(multiline(raw, b, "description", kMaxLongText));
  auto gameplan = blank_to_none(multiline(raw, b, "gameplan", kMaxLongText));
  auto game_style = blank_to_none(b.text("gameStyle", false, kMaxGameStyle));
  b.done();

  // The body is read before the transaction starts. On PostgreSQL the lambda may run again after a
  // collision, so it works from these unchanged values and builds its own copies.
  json::object saved = ctx.db->write([&](soci::session& s) {
    const auto member = target_user(s, req);
    require(may_edit(s, req.user(), member));
    auto sport = sports::by_slug(s, req.params.at("sportSlug"));
    if (!sport) throw ApiError(404, "not_found");
    // A profile is kept for the sports the member's academies teach, not for any sport.
    storage::Query taught(s,
                          "SELECT x.academy_id AS academy_id FROM academy_sports x JOIN user_roles "
                          "m ON m.academy_id = x.academy_id WHERE x.sport_id = :s AND m.user_id = "
                          ":u AND m.status IN ('validated', 'owner_managed')");
    taught.bind("s", sport->id).bind("u", member);
    // One matching academy is enough, so only the first row is looked for.
    if (!taught.next()) throw ApiError(400, "sport_not_in_academy");
    const std::int64_t sport_id = sport->id, now = now_s();

    // SOCI binds a NULL through an indicator beside the variable. The empty strings are only
    // placeholders, and i_null is what makes the column NULL.
    std::string d = description.value_or(""), g = gameplan.value_or(""),
                st = game_style.value_or("");
    soci::indicator di = description ? soci::i_ok : soci::i_null,
                    gi = gameplan ? soci::i_ok : soci::i_null,
                    sti = game_style ? soci::i_ok : soci::i_null;
    // Counting and then writing relies on the surrounding transaction. If two first saves collide
    // on PostgreSQL, the loser runs again, finds the row and takes the UPDATE branch.
    int found = 0;
    s << "SELECT COUNT(*) FROM sport_profiles WHERE user_id = :u AND sport_id = :s",
        soci::use(member), soci::use(sport_id), soci::into(found);
    if (found)
      s << "UPDATE sport_profiles SET description = :d, gameplan = :g, game_style = :st, "
           "updated_at = :t WHERE user_id = :u AND sport_id = :s",
          soci::use(d, di), soci::use(g, gi), soci::use(st, sti), soci::use(now), soci::use(member),
          soci::use(sport_id);
    else
      s << "INSERT INTO sport_profiles (description, gameplan, game_style, updated_at, user_id, "
           "sport_id) VALUES (:d, :g, :st, :t, :u, :s)",
          soci::use(d, di), soci::use(g, gi), soci::use(st, sti), soci::use(now), soci::use(member),
          soci::use(sport_id);

    // Reads the row back within the same transaction, so the answer has the same form as an entry
    // of list. Throwing here also rolls the save back.
    storage::Query q(s, kSelect + " AND p.sport_id = :s");
    q.bind("u", member).bind("s", sport_id);
    if (!q.next()) throw ApiError(500, "internal_error");
    return SportProfile::read(q).to_json();
  });
  return Response::data(std::move(saved));
}

}  // namespace

// The handlers hold ctx by reference, so it must outlive the returned table.
RouteTable profile_routes(AppContext& ctx) {
  RouteTable t;
  // Declared for the member's academy; the handlers narrow it to the member himself, his
  // academies' fellow members (reading) and owners (writing).
  t.push_back({"GET", "/api/users/{userId}/sport-profiles", Policy::academy_member,
               [&ctx](Request& req) { return list(ctx, req); }});
  t.push_back({"PUT", "/api/users/{userId}/sport-profiles/{sportSlug}", Policy::academy_member,
               [&ctx](Request& req) { return update(ctx, req); }});
  return t;
}

}  // namespace dojova::sport_records
