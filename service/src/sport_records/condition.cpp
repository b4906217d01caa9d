// userConditionApi: how the member feels today. It is health data: only the member, the
// owners and professors of his academies and administrators read it.
#include "app/context.hpp"
#include "server/fields.hpp"
#include "sport_records/access.hpp"
#include "sport_records/records.hpp"
#include "sport_records/routes.hpp"
#include "storage/db.hpp"

namespace dojova::sport_records {
namespace {

constexpr std::size_t kMaxDescription = 500;

json::value read_condition(soci::session& s, std::int64_t member) {
  storage::Query q(s,
                   std::string("SELECT ") + UserCondition::kColumns + " FROM users WHERE id = :u");
  q.bind("u", member);
  if (!q.next()) throw ApiError(404, "user_not_found");
  auto condition = UserCondition::read(q);
  return condition ? json::value(condition->to_json()) : json::value(nullptr);
}

Response get(AppContext& ctx, Request& req) {
  return Response::data(ctx.db->read([&](soci::session& s) {
    const auto member = target_user(s, req);
    require(may_see_condition(s, req.user(), member));
    return read_condition(s, member);
  }));
}

Response set(AppContext& ctx, Request& req) {
  Body b(req, {"condition", "description"});
  const json::object raw = raw_object(req);
  auto condition = b.choice("condition", true,
                            {"healthy", "top_condition", "tired", "very_tired", "injured", "sick"});
  auto description = multiline(raw, b, "description", kMaxDescription);
  b.done();
  // A description of blanks tells nothing: it is stored as none.
  std::string text = description ? trim(*description) : std::string();
  soci::indicator text_ind = text.empty() ? soci::i_null : soci::i_ok;

  return Response::data(ctx.db->write([&](soci::session& s) {
    const auto member = target_user(s, req);
    require(may_edit(s, req.user(), member));
    const std::int64_t now = now_s();
    s << "UPDATE users SET physical_condition = :c, condition_description = :d, updated_at = :t "
         "WHERE id = :u",
        soci::use(*condition), soci::use(text, text_ind), soci::use(now), soci::use(member);
    return read_condition(s, member);
  }));
}

}  // namespace

RouteTable condition_routes(AppContext& ctx) {
  RouteTable t;
  // Declared for the member's academy; the handlers narrow it to the member himself, his
  // academies' teaching team (reading) and owners (writing).
  t.push_back({"GET", "/api/users/{userId}/condition", Policy::academy_member,
               [&ctx](Request& req) { return get(ctx, req); }});
  t.push_back({"PUT", "/api/users/{userId}/condition", Policy::academy_member,
               [&ctx](Request& req) { return set(ctx, req); }});
  return t;
}

}  // namespace dojova::sport_records
