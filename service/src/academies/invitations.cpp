// invitationsApi: owners invite people by e-mail. The message carries the academy's join link;
// whoever joins with it from the invited address comes in with the invited role, already
// approved (see the join route).
#include "academies/access.hpp"
#include "academies/routes.hpp"
#include "app/context.hpp"
#include "server/fields.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"

namespace dojova::academies {

namespace {

// One stored invitation.
struct Invitation {
  // Invitation::read fetches its values by column name, so a column it reads must be listed here.
  // accepted_by is left out, so it never reaches the client through to_json.
  static constexpr const char* kColumns =
      "id, academy_id, email, role, status, invited_by, created_at, updated_at";
  std::int64_t id = 0, academy_id = 0, created_at = 0, updated_at = 0;
  // role holds "Professor" or "Student" with a capital, unlike the lower-case roles that the
  // membership queries compare against. status is "pending", "accepted" or "cancelled".
  std::string email, role, status;
  std::optional<std::int64_t> invited_by;

  // Reads the row the query stands on, so the caller must have had a true next() first.
  static Invitation read(const storage::Query& q) {
    Invitation i;
    i.id = q.i64("id");
    i.academy_id = q.i64("academy_id");
    i.email = q.str("email");
    i.role = q.str("role");
    i.status = q.str("status");
    i.invited_by = q.opt_i64("invited_by");
    i.created_at = q.i64("created_at");
    i.updated_at = q.i64("updated_at");
    return i;
  }

  // The update route reads "status" back out of this object to refuse used invitations, so
  // renaming that key breaks the route as well as the client.
  json::object to_json() const {
    return json::object{
        {"id", id},
        {"academy_id", academy_id},
        {"email", email},
        {"role", role},
        {"status", status},
        {"invited_by", invited_by ? json::value(*invited_by) : json::value(nullptr)},
        {"createdAt", iso8601(created_at)},
        {"updatedAt", iso8601(updated_at)}};
  }
};

// The text is pasted in unescaped after WHERE, which also lets a caller append ORDER BY. Pass
// literals only and bind the values by name.
std::string select_invitations(const char* where) {
  return std::string("SELECT ") + Invitation::kColumns + " FROM invitations WHERE " + where;
}

// Matching on both ids makes an invitation of another academy look absent, which the routes answer
// with 404. The UPDATE and DELETE statements further down filter by id alone and depend on this
// lookup having run first.
std::optional<json::object> find(soci::session& s, std::int64_t academy_id, std::int64_t id) {
  storage::Query q(s, select_invitations("id = :id AND academy_id = :a"));
  q.bind("id", id).bind("a", academy_id);
  if (!q.next()) return std::nullopt;
  return Invitation::read(q).to_json();
}

// Works on the caller's session, and does not check that the academy exists; create has already
// done so through its own checks.
void send(AppContext& ctx, soci::session& s, std::int64_t academy_id, const std::string& email,
          const std::string& role, Lang lang) {
  std::string name, code;
  s << "SELECT name, join_code FROM academies WHERE id = :a", soci::use(academy_id),
      soci::into(name), soci::into(code);
  // The code goes in plain for the text of the mail and URL-encoded only inside the link. A role
  // other than "Professor" gets the student label.
  std::map<std::string, std::string> vars{
      {"academy", name},
      {"code", code},
      {"role", tr(role == "Professor" ? "role_professor" : "role_student", lang)},
      {"link", ctx.link("/join-academy?code=" + url_encode(code))}};
  // The language is that of the inviting request, since the invited address may have no account to
  // take one from.
  ctx.outbox->queue(s, email, tr("mail_invitation_subject", lang, vars),
                    tr("mail_invitation_body", lang, vars), "academy_invitation");
}

Response create(AppContext& ctx, Request& req) {
  auto academy_id = path_id(req, "a", "academy_not_found");
  Body b(req, {"email", "role"});
  auto email = b.email("email", true);
  auto role = b.choice("role", true, {"Professor", "Student"});
  // email and role are dereferenced below without a check, which relies on done() having refused a
  // body where either is missing or invalid.
  b.done();
  const Caller caller = req.user();
  auto created = ctx.db->write([&](soci::session& s) {
    require_academy_manager(s, academy_id, caller);
    int draft = 0;
    s << "SELECT is_draft FROM academies WHERE id = :a", soci::use(academy_id), soci::into(draft);
    // A draft's code does not work yet; the invitation would lead nowhere.
    if (draft != 0) throw ApiError(409, "academy_is_draft");
    // The membership's status is not looked at, so someone pending or blocked here also counts as
    // a member.
    int member = 0;
    s << "SELECT COUNT(*) FROM user_roles m JOIN users u ON u.id = m.user_id WHERE "
         "m.academy_id = :a AND u.email = :e",
        soci::use(academy_id), soci::use(*email), soci::into(member);
    if (member > 0) throw ApiError(409, "already_member");
    std::int64_t now = now_s();
    std::string status;
    // Starts as null, so together with got_data() only a row that was really read leads to the
    // reopening branch.
    soci::indicator found = soci::i_null;
    s << "SELECT status FROM invitations WHERE academy_id = :a AND email = :e",
        soci::use(academy_id), soci::use(*email), soci::into(status, found);
    if (s.got_data() && found == soci::i_ok) {
      // Reopening keeps the row, its id and its created_at. For example, a cancelled Student
      // invitation sent again as Professor becomes pending with the new role and a new updated_at,
      // but keeps its old place in the list, which sorts by created_at.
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
    // Looked up by address because neither branch above has the id at hand; the same query serves
    // a new row and a reopened one.
    storage::Query q(s, select_invitations("academy_id = :a AND email = :e"));
    q.bind("a", academy_id).bind("e", *email);
    if (!q.next()) throw ApiError(500, "internal_error");
    return Invitation::read(q).to_json();
  });
  return Response::data(std::move(created), 201);
}

}  // namespace

// The handlers keep a reference to ctx, so it must outlive the returned table.
RouteTable invitation_routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"POST", "/api/academies/{a}/invitations", Policy::manager,
               [&ctx](Request& req) { return create(ctx, req); }});
  // getInvitations, optionally of one status.
  t.push_back({"GET", "/api/academies/{a}/invitations", Policy::manager, [&ctx](Request& req) {
                 auto academy_id = path_id(req, "a", "academy_not_found");
                 // A missing status and a blank one both mean no filter.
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
                   // Lets one statement serve both cases. Without a filter :all is '1' and every
                   // row of the academy passes; with status=pending it is '0', so only the
                   // comparison with :s can match. The id in the ordering settles equal created_at
                   // values.
                   std::string all = status.empty() ? "1" : "0";
                   storage::Query q(
                       s, select_invitations("academy_id = :a AND (status = :s OR :all = '1') "
                                             "ORDER BY created_at DESC, id DESC"));
                   q.bind("a", academy_id).bind("s", status).bind("all", all);
                   while (q.next()) out.push_back(Invitation::read(q).to_json());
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
                 // "accepted" is not offered, so a client cannot mark an invitation as used from
                 // here.
                 auto status = b.choice("status", false, {"pending", "cancelled"});
                 b.done();
                 return Response::data(ctx.db->write([&](soci::session& s) {
                   require_academy_manager(s, academy_id, req.user());
                   auto inv = find(s, academy_id, id);
                   if (!inv) throw ApiError(404, "invitation_not_found");
                   if (inv->at("status").as_string() == "accepted")
                     throw ApiError(409, "invitation_used");
                   // Role and status are optional and written separately, with one shared time. A
                   // body with neither changes nothing and gets the current record back. Unlike
                   // create, this route queues no mail, so reopening an invitation here does not
                   // send the link again.
                   std::int64_t now = now_s();
                   if (role)
                     s << "UPDATE invitations SET role = :r, updated_at = :t WHERE id = :id",
                         soci::use(*role), soci::use(now), soci::use(id);
                   if (status)
                     s << "UPDATE invitations SET status = :s, updated_at = :t WHERE id = :id",
                         soci::use(*status), soci::use(now), soci::use(id);
                   // Read again because inv still holds the values from before the updates. The
                   // row was found above and nothing in between deletes it, hence the direct
                   // dereference.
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
           // The status does not matter here: accepted invitations can be deleted too. Once the
           // row is gone, inviting the same address inserts a fresh one, and a repeated DELETE
           // gets 404.
           if (!find(s, academy_id, id)) throw ApiError(404, "invitation_not_found");
           s << "DELETE FROM invitations WHERE id = :id", soci::use(id);
         });
         return Response::data(nullptr);
       }});
  return t;
}

}  // namespace dojova::academies
