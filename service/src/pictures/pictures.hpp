#pragma once
// Pictures of the records (user photo, academy logo and cover, ...): the presigned upload slot,
// the signed PUT address that receives the JPEG bytes, attaching an uploaded picture to its
// record, releasing the picture a record no longer shows, serving attached pictures, and the
// sweep of what was abandoned. Families call presign/attach/release inside their own write
// transaction and `collect_released` once it committed.
#include <soci/soci.h>

#include <cstdint>
#include <optional>
#include <string>

#include "server/http.hpp"
#include "server/router.hpp"

namespace dojova {
struct AppContext;
}

namespace dojova::pictures {

// What a picture is for. Purposes sharing a `slot` show in the same place of one record (a
// user's own photo and the photo his academy set for him), so attaching one releases the
// other.
inline constexpr const char* kUserPhoto = "user_photo";
inline constexpr const char* kManagedPhoto = "managed_photo";
inline constexpr const char* kAcademyLogo = "academy_logo";
inline constexpr const char* kAcademyCover = "academy_cover";

// Largest width and height accepted, in pixels.
inline constexpr int kMaxSide = 8000;

// Reserves an upload slot for `purpose` (of record `target_id`) and answers what the client
// needs: {presignedUrl, fields: {}, photoId, method, headers, expiresAt, maxBytes}.
// Refuses with 429 when the uploader already holds too many pictures not yet attached.
json::object presign(AppContext& ctx, soci::session& s, std::int64_t uploader_id,
                     const std::string& purpose, std::optional<std::int64_t> target_id);

// Attaches an uploaded picture and answers its public address. Refuses a picture another user
// presigned (403), one not uploaded yet (409 picture_not_uploaded), one asked for another
// purpose or record (409 picture_wrong_purpose), and one already attached or released (409
// picture_already_used). Any other picture attached to the same slot is released.
std::string attach(AppContext& ctx, soci::session& s, std::int64_t photo_id, std::int64_t caller_id,
                   const std::string& purpose, std::optional<std::int64_t> target_id);

// Marks a picture released: it stops being served, and its file is removed once the
// transaction committed (collect_released) or by the sweep. Unknown ids are ignored.
void release(AppContext& ctx, soci::session& s, std::int64_t photo_id);
// Releases whatever picture of `purpose`'s slot is attached to `target_id`.
void release_slot(AppContext& ctx, soci::session& s, const std::string& purpose,
                  std::int64_t target_id);

// Removes the files of released pictures and forgets them. Call after the releasing
// transaction committed; failures are logged and left to the sweep.
void collect_released(AppContext& ctx) noexcept;
// Forgets expired slots that never received bytes, releases uploads never attached within a
// day and pictures whose record is gone, drops stale staging files, then collects.
void sweep(AppContext& ctx) noexcept;

// The public address of a picture key.
std::string public_url(const AppContext& ctx, const std::string& key);
// "5" or "4.5": a byte count in MiB for messages.
std::string mebibytes(std::size_t bytes);

// The storage routes: PUT of the bytes to a presigned address, GET of attached pictures.
RouteTable routes(AppContext& ctx);

}  // namespace dojova::pictures
