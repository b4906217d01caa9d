// invitationsApi: owners invite people by e-mail. The message carries the academy's join link;
// whoever joins with it from the invited address comes in with the invited role, already
// approved (see the join route).
#include "academies/access.hpp"
#include "academies/routes.hpp"
#include "app/context.hpp"
#include "server/fields.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"

namespace dojova::academies {

namespace {

using storage::get_i64;
using storage::get_opt_i64;
using storage::get_str;

constexpr const char* kColumns =
    "SELECT id, academy_id, email, role, status, invited_by, created_at, updated_at FROM "
    "invitations ";

json::object invitation_json(const soci::row& r) {
  auto by = get_opt_i64(r, 5);
  return json::object{{"id", get_i64(r, 0)},
                      {"academy_id", get_i64(r, 1)},
                      {"email", get_str(r, 2)},
                      {"role", get_str(r, 3)},
                      {"status", get_str(r, 4)},
                      {"invited_by", by ? json::value(*by) : json::value(nullptr)},
                      {"createdAt", iso8601(get_i64(r, 6))},
                      {"updatedAt", iso8601(get_i64(r, 7))}};
}

std::optional<json::object> find(soci::session& s, std::int64_t academy_id, std::int64_t id) {
  soci::rowset<soci::row> rs =
      (s.prepare << std::string(kColumns) + "WHERE id = :id AND academy_id = :a", soci::use(id),
       soci::use(academy_id));
  for (const auto& r : rs) return invitation_json(r);
  return std::nullopt;
}

void send(AppContext& ctx, soci::session& s, std::int64_t academy_id, const std::string& email,
          const std::string& role, Lang lang) {
  std::string name, code;
  s << "SELECT name, join_code FROM academies WHERE id = :a", soci::use(academy_id),
      soci::into(name), soci::into(code);
  std::map<std::string, std::string> vars{
      {"academy", name},
      {"code", code},
      {"role", tr(role == "Professor" ? "role_professor" : "role_student", lang)},
      {"link", ctx.link("/join-academy?code=" + url_encode(code))}};
  ctx.outbox->queue(s, email, tr("mail_invitation_subject", lang, vars),
                    tr("mail_invitation_body", lang, vars), "academy_invitation");
}

Response create(AppContext& ctx, Request& req) {
  auto academy_id = path_id(req, "a", "academy_not_found");
  Body b(req, {"email", "role"});
  auto email = b.email("email", true);
  auto role = b.choice("role", true, {"Professor", "Student"});
  b.done();
  const Caller caller = req.user();
  auto created = ctx.db->write([&](soci::session& s) {
    require_academy_manager(s, academy_id, caller);
    int draft = 0;
    s << "SELECT is_draft FROM academies WHERE id = :a", soci::use(academy_id), soci::into(draft);
    // A draft's code does not work yet; the invitation would lead nowhere.
    if (draft != 0) throw ApiError(409, "academy_is_draft");
    int member = 0;
    s << "SELECT COUNT(*) FROM user_roles m JOIN users u ON u.id = m.user_id WHERE "
         "m.academy_id = :a AND u.email = :e",
        soci::use(academy_id), soci::use(*email), soci::into(member);
    if (member > 0) throw ApiError(409, "already_member");
    std::int64_t now = now_s();
    std::string status;
    soci::indicator found = soci::i_null;
    s << "SELECT status FROM invitations WHERE academy_id = :a AND email = :e",
        soci::use(academy_id), soci::use(*email), soci::into(status, found);
    if (s.got_data() && found == soci::i_ok) {
      if (status == "pending") throw ApiError(409, "already_invited");
      // An earlier invitation was cancelled or used by someone who later left: open it again.
      s << "UPDATE invitations SET role = :r, status = 'pending', invited_by = :by, "
           "accepted_by = NULL, updated_at = :t WHERE academy_id = :a AND email = :e",
          soci::use(*role), soci::use(caller.user_id), soci::use(now), soci::use(academy_id),
          soci::use(*email);
    } else {
      s << "INSERT INTO invitations (academy_id, email, role, status, invited_by, created_at, "
           "updated_at) VALUES (:a, :e, :r, 'pending', :by, :c, :u)",
          soci::use(academy_id), soci::use(*email), soci::use(*role), soci::use(caller.user_id),
          soci::use(now), soci::use(now);
    }
    send(ctx, s, academy_id, *email, *role, req.lang);
    soci::rowset<soci::row> rs =
        (s.prepare << std::string(kColumns) + "WHERE academy_id = :a AND email = :e",
         soci::use(academy_id), soci::use(*email));
    for (const auto& r : rs) return invitation_json(r);
    throw ApiError(500, "internal_error");
  });
  return Response::data(std::move(created), 201);
}

}  // namespace

RouteTable invitation_routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"POST", "/api/academies/{a}/invitations", Policy::manager,
               [&ctx](Request& req) { return create(ctx, req); }});
  // getInvitations, optionally of one status.
  t.push_back({"GET", "/api/academies/{a}/invitations", Policy::manager, [&ctx](Request& req) {
                 auto academy_id = path_id(req, "a", "academy_not_found");
                 std::string status = trim(req.q("status").value_or(""));
                 if (!status.empty() && status != "pending" && status != "accepted" &&
                     status != "cancelled") {
                   ApiError e(400, "invalid_query");
                   e.fields["status"].push_back({"invalid_value", {}});
                   throw e;
                 }
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   require_academy_manager(s, academy_id, req.user());
                   json::array out;
                   std::string all = status.empty() ? "1" : "0";
                   soci::rowset<soci::row> rs =
                       (s.prepare << std::string(kColumns) +
                                         "WHERE academy_id = :a AND (status = :s OR :all = '1') "
                                         "ORDER BY created_at DESC, id DESC",
                        soci::use(academy_id), soci::use(status), soci::use(all));
                   for (const auto& r : rs) out.push_back(invitation_json(r));
                   return out;
                 }));
               }});
  t.push_back({"GET", "/api/academies/{a}/invitations/{i}", Policy::manager, [&ctx](Request& req) {
                 auto academy_id = path_id(req, "a", "academy_not_found");
                 auto id = path_id(req, "i", "invitation_not_found");
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   require_academy_manager(s, academy_id, req.user());
                   auto inv = find(s, academy_id, id);
                   if (!inv) throw ApiError(404, "invitation_not_found");
                   return *inv;
                 }));
               }});
  // updateInvitation: the role of a pending invitation, or cancelling / reopening it.
  t.push_back({"PUT", "/api/academies/{a}/invitations/{i}", Policy::manager, [&ctx](Request& req) {
                 auto academy_id = path_id(req, "a", "academy_not_found");
                 auto id = path_id(req, "i", "invitation_not_found");
                 Body b(req, {"role", "status"});
                 auto role = b.choice("role", false, {"Professor", "Student"});
                 auto status = b.choice("status", false, {"pending", "cancelled"});
                 b.done();
                 return Response::data(ctx.db->write([&](soci::session& s) {
                   require_academy_manager(s, academy_id, req.user());
                   auto inv = find(s, academy_id, id);
                   if (!inv) throw ApiError(404, "invitation_not_found");
                   if (inv->at("status").as_string() == "accepted")
                     throw ApiError(409, "invitation_used");
                   std::int64_t now = now_s();
                   if (role)
                     s << "UPDATE invitations SET role = :r, updated_at = :t WHERE id = :id",
                         soci::use(*role), soci::use(now), soci::use(id);
                   if (status)
                     s << "UPDATE invitations SET status = :s, updated_at = :t WHERE id = :id",
                         soci::use(*status), soci::use(now), soci::use(id);
                   return *find(s, academy_id, id);
                 }));
               }});
  t.push_back(
      {"DELETE", "/api/academies/{a}/invitations/{i}", Policy::manager, [&ctx](Request& req) {
         auto academy_id = path_id(req, "a", "academy_not_found");
         auto id = path_id(req, "i", "invitation_not_found");
         Body b(req, {});
         b.done();
         ctx.db->write([&](soci::session& s) {
           require_academy_manager(s, academy_id, req.user());
           if (!find(s, academy_id, id)) throw ApiError(404, "invitation_not_found");
           s << "DELETE FROM invitations WHERE id = :id", soci::use(id);
         });
         return Response::data(nullptr);
       }});
  return t;
}

}  // namespace dojova::academies
