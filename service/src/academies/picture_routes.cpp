// academiesApi: the academy's logo and the cover of its public page; usersApi: the photos of
// the academy's managed members. Managers of the academy (owners and co-owners) and platform
// administrators only.
#include "academies/access.hpp"
#include "academies/routes.hpp"
#include "app/context.hpp"
#include "pictures/pictures.hpp"
#include "server/validate.hpp"
#include "storage/query.hpp"
#include "users/users.hpp"

namespace dojova::academies {

using namespace pictures;  // NOLINT: the picture slot operations this file strings together

namespace {

// Where one kind of academy picture lives. Column names are fixed here, never taken from input.
struct AcademyPicture {
  const char* purpose;
  const char* select_id;  // SELECT <id column> AS picture_id FROM academies WHERE id = :a
  const char* set;        // UPDATE academies SET <id> = :p, <url> = :u, updated_at = :t ...
};

const AcademyPicture kLogo{
    kAcademyLogo, "SELECT profile_picture_id AS picture_id FROM academies WHERE id = :a",
    "UPDATE academies SET profile_picture_id = :p, profile_picture_url = :u, updated_at = :t "
    "WHERE id = :a"};
const AcademyPicture kCover{
    kAcademyCover, "SELECT cover_picture_id AS picture_id FROM academies WHERE id = :a",
    "UPDATE academies SET cover_picture_id = :p, cover_picture_url = :u, updated_at = :t WHERE "
    "id = :a"};

std::int64_t academy_of(const Request& req) {
  return path_id(req, "a", "academy_not_found");
}

// `academyId` may repeat the path's academy; naming another one is a mistake worth refusing.
void check_named_academy(Body& body, std::int64_t academy_id) {
  if (auto named = body.id("academyId", false); named && *named != academy_id)
    body.fail("academyId", "invalid_value");
}

// Releases whatever the record pointed to, in case it was set some other way than attach.
void release_current(AppContext& ctx, soci::session& s, const AcademyPicture& kind,
                     std::int64_t academy_id) {
  std::optional<std::int64_t> current;
  {
    storage::Query q(s, kind.select_id);
    q.bind("a", academy_id);
    if (q.next()) current = q.opt_i64("picture_id");
  }
  if (current) release(ctx, s, *current);
  release_slot(ctx, s, kind.purpose, academy_id);
}

void store(soci::session& s, const AcademyPicture& kind, std::int64_t academy_id,
           std::optional<std::int64_t> photo, const std::optional<std::string>& url) {
  long long p = photo.value_or(0);
  std::string u = url.value_or("");
  soci::indicator pi = photo ? soci::i_ok : soci::i_null, ui = url ? soci::i_ok : soci::i_null;
  const std::int64_t now = now_s();
  s << kind.set, soci::use(p, pi), soci::use(u, ui), soci::use(now), soci::use(academy_id);
}

Response presign_route(AppContext& ctx, Request& req, const AcademyPicture& kind, Body& body) {
  body.done();
  const std::int64_t academy_id = academy_of(req);
  const Caller caller = req.user();
  return Response::data(ctx.db->write([&](soci::session& s) {
    require_academy_manager(s, academy_id, caller);
    return presign(ctx, s, caller.user_id, kind.purpose, academy_id);
  }));
}

Response attach_route(AppContext& ctx, Request& req, const AcademyPicture& kind) {
  Body body(req, {"academyId", "photoId"});
  const std::int64_t academy_id = academy_of(req);
  check_named_academy(body, academy_id);
  const auto photo = body.id("photoId", true);
  body.done();
  const Caller caller = req.user();
  auto academy = ctx.db->write([&](soci::session& s) {
    require_academy_manager(s, academy_id, caller);
    release_current(ctx, s, kind, academy_id);
    // attach checks the picture was presigned by this caller for this academy and purpose.
    const std::string url = attach(ctx, s, *photo, caller.user_id, kind.purpose, academy_id);
    store(s, kind, academy_id, *photo, url);
    return academies::academy_json(s, academy_id, caller, req.lang);
  });
  collect_released(ctx);
  return Response::data(json::object{{"academy", std::move(academy)}});
}

Response delete_route(AppContext& ctx, Request& req, const AcademyPicture& kind) {
  Body body(req, {"academyId"});
  const std::int64_t academy_id = academy_of(req);
  check_named_academy(body, academy_id);
  body.done();
  const Caller caller = req.user();
  auto academy = ctx.db->write([&](soci::session& s) {
    require_academy_manager(s, academy_id, caller);
    release_current(ctx, s, kind, academy_id);
    store(s, kind, academy_id, std::nullopt, std::nullopt);
    return academies::academy_json(s, academy_id, caller, req.lang);
  });
  collect_released(ctx);
  return Response::data(json::object{{"academy", std::move(academy)}});
}

// A managed member (an account without login that the academy runs) of this academy; only
// such members' photos are the academy's to set.
void require_managed_member(soci::session& s, std::int64_t academy_id, std::int64_t user_id) {
  int n = 0;
  s << "SELECT COUNT(*) FROM users JOIN user_roles ON user_roles.user_id = users.id WHERE "
       "users.id = :u AND users.is_managed = 1 AND user_roles.academy_id = :a",
      soci::use(user_id), soci::use(academy_id), soci::into(n);
  if (n == 0) throw ApiError(404, "user_not_found");
}

// Runs `fn` for a manager of the academy on one of its managed members, then answers the
// member's `User` record.
template <class F>
Response managed_member_photo(AppContext& ctx, Request& req, Body& body, F fn) {
  const std::int64_t academy_id = academy_of(req);
  const std::int64_t user_id = path_id(req, "u", "user_not_found");
  body.done();
  const Caller caller = req.user();
  auto user = ctx.db->write([&](soci::session& s) {
    require_academy_manager(s, academy_id, caller);
    require_managed_member(s, academy_id, user_id);
    std::optional<std::string> url = fn(s, caller, user_id);
    const std::int64_t now = now_s();
    std::string u = url.value_or("");
    soci::indicator ui = url ? soci::i_ok : soci::i_null;
    s << "UPDATE users SET profile_picture_url = :u, updated_at = :t WHERE id = :id",
        soci::use(u, ui), soci::use(now), soci::use(user_id);
    return users::to_json(s, user_id);
  });
  collect_released(ctx);
  return Response::data(json::object{{"user", std::move(user)}});
}

}  // namespace

RouteTable picture_routes(AppContext& ctx) {
  RouteTable t;
  // getAcademyPhotoPresignUrl: no body.
  t.push_back({"POST", "/api/academies/{a}/photo/presign", Policy::manager, [&ctx](Request& req) {
                 Body body(req, {});
                 return presign_route(ctx, req, kLogo, body);
               }});
  // saveAcademyPhoto {academyId, photoId}
  t.push_back({"POST", "/api/academies/{a}/photo", Policy::manager,
               [&ctx](Request& req) { return attach_route(ctx, req, kLogo); }});
  // deleteAcademyPhoto {academyId}
  t.push_back({"DELETE", "/api/academies/{a}/photo", Policy::manager,
               [&ctx](Request& req) { return delete_route(ctx, req, kLogo); }});
  // getAcademyCoverPresignUrl {contentType: "image/jpeg"}: JPEG is the only kind stored.
  t.push_back({"POST", "/api/academies/{a}/cover/presign", Policy::manager, [&ctx](Request& req) {
                 Body body(req, {"contentType"});
                 body.choice("contentType", false, {"image/jpeg"});
                 return presign_route(ctx, req, kCover, body);
               }});
  // saveAcademyCover {photoId}
  t.push_back({"POST", "/api/academies/{a}/cover", Policy::manager,
               [&ctx](Request& req) { return attach_route(ctx, req, kCover); }});
  // deleteAcademyCover
  t.push_back({"DELETE", "/api/academies/{a}/cover", Policy::manager,
               [&ctx](Request& req) { return delete_route(ctx, req, kCover); }});

  // Managed members' photos (usersApi): getManagedUserPresignedPhotoUrl,
  // saveManagedUserProfilePhoto, deleteManagedUserProfilePhoto.
  t.push_back(
      {"POST", "/api/academies/{a}/users/{u}/photo/presign", Policy::manager, [&ctx](Request& req) {
         Body body(req, {});
         const std::int64_t academy_id = academy_of(req);
         const std::int64_t user_id = path_id(req, "u", "user_not_found");
         body.done();
         const Caller caller = req.user();
         return Response::data(ctx.db->write([&](soci::session& s) {
           require_academy_manager(s, academy_id, caller);
           require_managed_member(s, academy_id, user_id);
           return presign(ctx, s, caller.user_id, kManagedPhoto, user_id);
         }));
       }});
  t.push_back({"POST", "/api/academies/{a}/users/{u}/photo", Policy::manager, [&ctx](Request& req) {
                 Body body(req, {"photoId"});
                 const auto photo = body.id("photoId", true);
                 return managed_member_photo(
                     ctx, req, body,
                     [&](soci::session& s, const Caller& caller,
                         std::int64_t user_id) -> std::optional<std::string> {
                       return attach(ctx, s, *photo, caller.user_id, kManagedPhoto, user_id);
                     });
               }});
  t.push_back(
      {"DELETE", "/api/academies/{a}/users/{u}/photo", Policy::manager, [&ctx](Request& req) {
         Body body(req, {});
         return managed_member_photo(ctx, req, body,
                                     [&](soci::session& s, const Caller&,
                                         std::int64_t user_id) -> std::optional<std::string> {
                                       release_slot(ctx, s, kManagedPhoto, user_id);
                                       return std::nullopt;
                                     });
       }});
  return t;
}

}  // namespace dojova::academies
