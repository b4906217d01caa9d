// usersApi: the signed-in user's own photo (presign, attach, remove).
#include "app/context.hpp"
#include "pictures/pictures.hpp"
#include "server/validate.hpp"
#include "users/users.hpp"

namespace dojova::users {

using namespace pictures;  // NOLINT: the picture slot operations this file strings together

// The handlers keep ctx by reference, so the context must outlive the returned table. The user id
// comes from the signed-in request and not from the body, so a caller has no way to name somebody
// else's photo.
RouteTable photo_routes(AppContext& ctx) {
  RouteTable t;
  // getPresignedPhotoUrl
  t.push_back({"POST", "/api/users/me/photo/presign", Policy::self, [&ctx](Request& req) {
                 Body body(req, {});
                 body.done();
                 const auto me = req.user().user_id;
                 return Response::data(ctx.db->write(
                     [&](soci::session& s) { return presign(ctx, s, me, kUserPhoto, me); }));
               }});
  // saveProfilePhoto: the previous photo is released with the same write.
  t.push_back({"POST", "/api/users/me/photo", Policy::self, [&ctx](Request& req) {
                 Body body(req, {"photoId"});
                 // The write below dereferences photo without testing it, so it relies on the
                 // field being required here and on done() turning a bad body away first.
                 const auto photo = body.id("photoId", true);
                 body.done();
                 const auto me = req.user().user_id;
                 auto user = ctx.db->write([&](soci::session& s) {
                   const std::string url = attach(ctx, s, *photo, me, kUserPhoto, me);
                   const std::int64_t now = now_s();
                   s << "UPDATE users SET profile_picture_url = :u, updated_at = :t WHERE id = :id",
                       soci::use(url), soci::use(now), soci::use(me);
                   // Read on the same session after the UPDATE, so the answer carries the new URL
                   // and updated_at.
                   return users::to_json(s, me);
                 });
                 // Runs once the write has returned, and is skipped when the write throws.
                 collect_released(ctx);
                 return Response::data(json::object{{"user", std::move(user)}});
               }});
  // deleteProfilePhoto
  t.push_back({"DELETE", "/api/users/me/photo", Policy::self, [&ctx](Request& req) {
                 Body body(req, {});
                 body.done();
                 const auto me = req.user().user_id;
                 auto user = ctx.db->write([&](soci::session& s) {
                   // No test for an existing photo is made here: without one, the UPDATE sets NULL
                   // again and still moves updated_at.
                   release_slot(ctx, s, kUserPhoto, me);
                   const std::int64_t now = now_s();
                   s << "UPDATE users SET profile_picture_url = NULL, updated_at = :t WHERE id = "
                        ":id",
                       soci::use(now), soci::use(me);
                   return users::to_json(s, me);
                 });
                 collect_released(ctx);
                 return Response::data(json::object{{"user", std::move(user)}});
               }});
  return t;
}

}  // namespace dojova::users
