// usersApi: the operations on /api/users/... (this issue: GET and DELETE /api/users/me).
#include "app/context.hpp"
#include "pictures/pictures.hpp"
#include "server/validate.hpp"
#include "tenancy/tenancy.hpp"
#include "users/users.hpp"

namespace dojova::users {

RouteTable routes(AppContext& ctx) {
  RouteTable t;
  // getMe
  t.push_back({"GET", "/api/users/me", Policy::self, [&ctx](Request& req) {
                 auto id = req.user().user_id;
                 return Response::data(
                     ctx.db->read([&](soci::session& s) { return to_json(s, id); }));
               }});
  // deleteMe: the account and everything that hangs on it (sessions, tokens, codes) go.
  t.push_back(
      {"DELETE", "/api/users/me", Policy::self, [&ctx](Request& req) {
         Body body(req, {});
         body.done();
         auto id = req.user().user_id;
         ctx.db->write([&](soci::session& s) {
           auto me = credentials_by_id(s, id);
           if (!me) throw ApiError(404, "user_not_found");
           if (me->is_admin) {
             int admins = 0;
             s << "SELECT COUNT(*) FROM users WHERE is_admin = 1", soci::into(admins);
             if (admins <= 1) throw ApiError(409, "last_admin");
           }
           // An academy would be left without anyone able to run it.
           if (tenancy::main_owner_anywhere(s, id)) throw ApiError(409, "main_owner_account");
           pictures::release_slot(ctx, s, pictures::kUserPhoto, id);
           s << "DELETE FROM users WHERE id = :id", soci::use(id);
         });
         pictures::collect_released(ctx);
         json::object extra{{"message", tr("account_deleted", req.lang)}, {"success", true}};
         return Response::data(nullptr, 200, extra);
       }});
  return t;
}

}  // namespace dojova::users
