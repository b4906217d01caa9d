/*
 * Moves each picture through the states of its row. presign() inserts a 'presigned' row and signs
 * an address, upload() checks that address and the JPEG and sets 'uploaded', attach() sets
 * 'attached', and a release sets 'released'. serve() answers for attached rows alone, and
 * collect_released() removes the file and then the row of released ones. presign(), attach() and
 * the release functions work on the caller's session, so their changes commit or roll back with
 * the caller's own; the other operations open theirs through ctx.db. presign() and upload() share
 * signed_message() and the key in ctx, so the address itself proves its expiry and size limit.
 */
#include "pictures/pictures.hpp"

#include <sodium.h>
#include <spdlog/spdlog.h>

#include <array>
#include <vector>

#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "pictures/jpeg.hpp"
#include "pictures/store.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"

namespace dojova::pictures {

namespace {

// One stored picture, as far as the slot operations read it.
struct Picture {
  // read() fetches these columns by name, so a column added to one must be added to the other.
  static constexpr const char* kColumns =
      "id, uploader_id, purpose, target_id, state, public_key, file_name";
  std::int64_t id = 0;
  std::optional<std::int64_t> uploader_id, target_id;
  std::string purpose, state, public_key;
  std::optional<std::string> file_name;

  static Picture read(const storage::Query& q) {
    Picture p;
    p.id = q.i64("id");
    p.uploader_id = q.opt_i64("uploader_id");
    p.purpose = q.str("purpose");
    p.target_id = q.opt_i64("target_id");
    p.state = q.str("state");
    p.public_key = q.str("public_key");
    p.file_name = q.opt_str("file_name");
    return p;
  }
};

// `where` is pasted into the SQL as it stands: pass fixed text and bind the values by name. It may
// carry a tail as well, as the LIMIT in collect_released() does.
std::string select_pictures(const char* where) {
  return std::string("SELECT ") + Picture::kColumns + " FROM pictures WHERE " + where;
}

// A user may hold this many pictures that are reserved or uploaded but not attached; each can
// weigh the largest picture, so this bounds what one account can leave on disk.
constexpr int kMaxPending = 20;
// Uploaded pictures nobody attached within this time are dropped.
constexpr std::int64_t kUnattachedLifetime = 86400;
// Upload addresses a little past their expiry may still be receiving their bytes.
constexpr std::int64_t kExpiredGrace = 120;
constexpr std::size_t kKeyBytes = 24;  // 32 URL-safe characters
constexpr const char* kUploadPath = "/api/pictures/uploads/";
constexpr const char* kServePath = "/pictures/";

struct Purpose {
  const char* name;
  // Purposes showing in the same place of one record; empty for pictures that may coexist.
  std::vector<const char*> slot;
};

// Built on the first call and kept for the life of the process, so the references purpose_of()
// hands out stay valid.
const std::vector<Purpose>& purposes() {
  static const std::vector<Purpose> list = {
      {kUserPhoto, {kUserPhoto, kManagedPhoto}},
      {kManagedPhoto, {kUserPhoto, kManagedPhoto}},
      {kAcademyLogo, {kAcademyLogo}},
      {kAcademyCover, {kAcademyCover}},
  };
  return list;
}

// Compares the text, not the pointers, so a purpose that arrived in a request or from a row
// matches too. An unknown one throws.
const Purpose& purpose_of(const std::string& name) {
  for (const auto& p : purposes())
    if (name == p.name) return p;
  throw std::invalid_argument("unknown picture purpose: " + name);
}

bool valid_key(std::string_view k) {
  // The macro counts the terminating zero, hence the - 1: 24 bytes give 33 - 1 = 32 characters.
  // safe_name() tolerates one ".jpg" ending, so the dot is refused separately; otherwise 28 key
  // characters plus ".jpg" would also make 32.
  return k.size() ==
             sodium_base64_ENCODED_LEN(kKeyBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING) - 1 &&
         safe_name(k) && k.find('.') == std::string_view::npos;
}

// Both sides must build exactly this text or no signature matches. Neither a valid key nor a
// decimal number holds a newline, so two different sets of values cannot run together into the
// same message.
std::string signed_message(const std::string& key, std::int64_t expires, std::uint64_t max) {
  return "PUT\n" + key + "\n" + std::to_string(expires) + "\n" + std::to_string(max);
}

std::string sign(const AppContext& ctx, const std::string& message) {
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
  crypto_auth_hmacsha256(mac.data(), reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), ctx.picture_key.data());
  return crypto::hex(mac.data(), mac.size());
}

bool signature_ok(const AppContext& ctx, const std::string& message, const std::string& hex) {
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
  std::size_t len = 0;
  // The 32-byte code is 64 hex digits. Checking the length first keeps the decoded bytes within
  // `mac`, and sodium_hex2bin then refuses a character that is not a hex digit. The verify call
  // recomputes the code and compares in constant time.
  if (hex.size() != mac.size() * 2 ||
      sodium_hex2bin(mac.data(), mac.size(), hex.data(), hex.size(), nullptr, &len, nullptr) != 0 ||
      len != mac.size())
    return false;
  return crypto_auth_hmacsha256_verify(mac.data(),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), ctx.picture_key.data()) == 0;
}

// Decimal digits only (no sign, no spaces), at most 18 of them.
std::optional<std::int64_t> number(const std::optional<std::string>& t) {
  // Eighteen nines are still below the 64-bit maximum of about 9.22e18, so stoll cannot overflow.
  // The result is never negative, which lets upload() cast `max` to an unsigned type.
  if (!t || t->empty() || t->size() > 18) return std::nullopt;
  for (char c : *t)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(*t);
}

std::string media_type(std::string v) {
  // Cuts the parameters, trims and lowers: " Image/JPEG ; q=1" becomes "image/jpeg". A missing or
  // blank value ends up empty and so matches no type.
  v = v.substr(0, v.find(';'));
  auto b = v.find_first_not_of(" \t"), e = v.find_last_not_of(" \t");
  v = b == std::string::npos ? "" : v.substr(b, e - b + 1);
  for (auto& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return v;
}

void log_warn(const char* event, const std::string& what) {
  // The serializer adds the quotes around `what` and escapes its content, so the format has none
  // there. `event` is written raw and must be a plain word.
  spdlog::warn(R"({{"event":"{}","what":{}}})", event, json::serialize(json::value(what)));
}

Response upload(AppContext& ctx, Request& req) {
  const std::string key = req.params["key"];
  const auto expires = number(req.q("expires"));
  const auto max = number(req.q("max"));
  const auto sig = req.q("signature");
  // Checked before the expiry, so only an address that was really signed here is told that it
  // expired. Malformed and forged addresses get the same answer.
  if (!valid_key(key) || !expires || !max || !sig ||
      !signature_ok(ctx, signed_message(key, *expires, static_cast<std::uint64_t>(*max)), *sig))
    throw ApiError(403, "picture_url_invalid");
  if (*expires < now_s()) throw ApiError(403, "picture_url_expired");
  if (media_type(req.header("content-type")) != "image/jpeg")
    throw ApiError(415, "picture_wrong_content_type");
  // The smaller of the signed limit and the current setting wins: an address signed for 10 MiB
  // accepts 5 MiB once the setting has been lowered to 5.
  const std::size_t limit =
      std::min(static_cast<std::size_t>(*max), ctx.settings.picture_max_bytes);
  if (req.body.size() > limit) {
    ApiError e(413, "picture_too_large");
    e.vars["max"] = mebibytes(limit);
    throw e;
  }
  const JpegInfo jpeg = inspect_jpeg(req.body, kMaxSide);
  if (!jpeg.ok) {
    ApiError e(400,
               jpeg.problem == "too_many_pixels" ? "picture_too_many_pixels" : "picture_not_jpeg");
    e.vars["max"] = std::to_string(kMaxSide);
    e.fields["body"].push_back({jpeg.problem, {}});
    throw e;
  }

  PictureStore& store = *ctx.pictures;
  // Staged before the transaction opens, so writing and syncing the file does not prolong it.
  const std::string staged = store.stage(req.body);
  const std::string file = key + ".jpg";
  bool published = false;
  std::int64_t id = 0;
  try {
    ctx.db->write([&](soci::session& s) {
      storage::Query q(s, select_pictures("public_key = :k"));
      q.bind("k", key);
      if (!q.next()) throw ApiError(404, "picture_not_found");
      const Picture picture = Picture::read(q);
      // A later PUT to an address already used stops here, before publish(), so only its own
      // staged bytes are dropped and the accepted file stays.
      if (picture.state != "presigned") throw ApiError(409, "picture_url_used");
      id = picture.id;
      // Once only: a repeated transaction finds the file already in place.
      if (!published) store.publish(staged, file);
      published = true;
      const std::int64_t now = now_s();
      const long long size = static_cast<long long>(req.body.size());
      // file_name is first filled in here; a row that never got this far has none, unless sweep()
      // sets it. If this update fails, the handler below takes the published file away again.
      s << "UPDATE pictures SET state = 'uploaded', byte_size = :b, width = :w, height = :h, "
           "file_name = :f, uploaded_at = :t WHERE id = :id",
          soci::use(size), soci::use(jpeg.width), soci::use(jpeg.height), soci::use(file),
          soci::use(now), soci::use(id);
    });
  } catch (...) {
    // The row still says "not uploaded": the bytes must not stay under its name.
    if (published)
      store.remove(file);
    else
      store.discard(staged);
    // Rethrown so that the 404 or 409 raised inside the transaction still reaches the client.
    throw;
  }
  return Response::data(json::object{{"photoId", id},
                                     {"size", static_cast<std::int64_t>(req.body.size())},
                                     {"width", jpeg.width},
                                     {"height", jpeg.height}});
}

Response serve(AppContext& ctx, Request& req) {
  const std::string file = req.params["file"];
  // The size test refuses a bare ".jpg" and keeps size() - 4 from wrapping below zero.
  if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".jpg") != 0)
    throw ApiError(404, "picture_not_found");
  const std::string key = file.substr(0, file.size() - 4);
  if (!valid_key(key)) throw ApiError(404, "picture_not_found");
  // The state is part of the query, so a released picture answers 404 at once, even while its file
  // still waits for collect_released(). The file name to read comes from the row.
  auto name = ctx.db->read([&](soci::session& s) -> std::optional<std::string> {
    storage::Query q(s, select_pictures("public_key = :k AND state = 'attached'"));
    q.bind("k", key);
    if (!q.next()) return std::nullopt;
    return Picture::read(q).file_name;
  });
  if (!name) throw ApiError(404, "picture_not_found");
  // The bytes behind a key never change: a new picture always gets a new key.
  const std::string etag = "\"" + key + "\"";
  Response res;
  // 31536000 seconds is 365 days. Copies cached under this header outlive a release, which only
  // stops new answers from here.
  res.header("Cache-Control", "public, max-age=31536000, immutable");
  res.header("ETag", etag);
  const std::string inm = req.header("if-none-match");
  // The header may list several tags or carry a W/ prefix, so a search is enough; the quotes in
  // `etag` keep a key from matching part of a longer one. This comes after the lookup, so a 304 is
  // given for attached pictures only, without reading the file.
  if (!inm.empty() && (inm.find(etag) != std::string::npos || inm == "*")) {
    res.status = 304;
    res.content_type.clear();
    return res;
  }
  auto bytes = ctx.pictures->read(*name);
  // The row named a file that is not there. A release and collection between the lookup above and
  // this read can also lead here.
  if (!bytes) {
    log_warn("picture_file_missing", *name);
    throw ApiError(404, "picture_not_found");
  }
  res.content_type = "image/jpeg";
  res.body = std::move(*bytes);
  return res;
}

}  // namespace

std::string mebibytes(std::size_t bytes) {
  // Rounds to the nearest tenth: 1 << 19 is half of the divisor 1 << 20. 4718592 bytes give
  // (47185920 + 524288) >> 20 = 45, printed "4.5"; 5 MiB gives 50, printed "5".
  const std::size_t tenths = (bytes * 10 + (1u << 19)) >> 20;
  std::string out = std::to_string(tenths / 10);
  if (tenths % 10) out += "." + std::to_string(tenths % 10);
  return out;
}

std::string public_url(const AppContext& ctx, const std::string& key) {
  // upload() stores the file as key + ".jpg" and serve() strips the same ending, so the three must
  // change together.
  return ctx.link(std::string(kServePath) + key + ".jpg");
}

json::object presign(AppContext& ctx, soci::session& s, std::int64_t uploader_id,
                     const std::string& purpose, std::optional<std::int64_t> target_id) {
  // Called for its exception: an unknown purpose stops here, before a row exists.
  purpose_of(purpose);
  const std::int64_t now = now_s();
  int pending = 0;
  // A 'presigned' slot stops counting as soon as it expires, without waiting for sweep(). With 19
  // pending pictures another is granted; with 20 it is refused.
  s << "SELECT COUNT(*) FROM pictures WHERE uploader_id = :u AND (state = 'uploaded' OR "
       "(state = 'presigned' AND presign_expires_at >= :t))",
      soci::use(uploader_id), soci::use(now), soci::into(pending);
  if (pending >= kMaxPending) throw ApiError(429, "too_many_pending_pictures");

  const std::string key = crypto::random_token(kKeyBytes);
  const std::int64_t expires = now + ctx.settings.picture_upload_ttl;
  const std::uint64_t max = ctx.settings.picture_max_bytes;
  long long target = target_id.value_or(0);
  // The indicator makes the column NULL when there is no target; the 0 above is never stored as an
  // id. attach() later reads that NULL back as nullopt.
  soci::indicator ti = target_id ? soci::i_ok : soci::i_null;
  long long id = 0;
  s << "INSERT INTO pictures (public_key, uploader_id, purpose, target_id, state, created_at, "
       "presign_expires_at) VALUES (:k, :u, :p, :t, 'presigned', :c, :e) RETURNING id",
      soci::use(key), soci::use(uploader_id), soci::use(purpose), soci::use(target, ti),
      soci::use(now), soci::use(expires), soci::into(id);

  // The key is made of URL-safe characters, so nothing needs escaping. If the caller's transaction
  // rolls back, the row goes with it and upload() answers 404 for this address.
  const std::string url =
      ctx.link(std::string(kUploadPath) + key + "?expires=" + std::to_string(expires) + "&max=" +
               std::to_string(max) + "&signature=" + sign(ctx, signed_message(key, expires, max)));
  return json::object{{"presignedUrl", url},
                      {"fields", json::object{}},
                      {"photoId", static_cast<std::int64_t>(id)},
                      {"method", "PUT"},
                      {"headers", json::object{{"Content-Type", "image/jpeg"}}},
                      {"expiresAt", iso8601(expires)},
                      {"maxBytes", max}};
}

std::string attach(AppContext& ctx, soci::session& s, std::int64_t photo_id, std::int64_t caller_id,
                   const std::string& purpose, std::optional<std::int64_t> target_id) {
  const Purpose& p = purpose_of(purpose);
  std::optional<Picture> found;
  {
    // The surrounding block destroys the query before the updates below run on the same session.
    storage::Query q(s, select_pictures("id = :id"));
    q.bind("id", photo_id);
    if (q.next()) found = Picture::read(q);
  }
  if (!found) {
    ApiError e(422, "picture_not_found");
    e.fields["photoId"].push_back({"picture_not_found", {}});
    throw e;
  }
  const Picture& picture = *found;
  // A row without an uploader belongs to nobody and is refused too. Ownership is tested first, so
  // another user learns neither the purpose nor the state.
  if (!picture.uploader_id || *picture.uploader_id != caller_id)
    throw ApiError(403, "picture_not_yours");
  // Optionals compare equal when both are empty, so a picture presigned without a target can only
  // be attached without one.
  if (picture.purpose != purpose || picture.target_id != target_id)
    throw ApiError(409, "picture_wrong_purpose");
  const std::string& state = picture.state;
  if (state == "presigned") throw ApiError(409, "picture_not_uploaded");
  if (state != "uploaded") throw ApiError(409, "picture_already_used");

  const std::int64_t now = now_s();
  // The old pictures must be released before this one is marked: in the other order the loop would
  // find the new picture attached to the same slot and release it as well. Attaching a
  // managed_photo to user 7 releases that user's attached user_photo and managed_photo. Without a
  // target there is no slot to empty.
  if (target_id) {
    long long target = *target_id;
    for (const char* other : p.slot) {
      std::string o = other;
      s << "UPDATE pictures SET state = 'released', released_at = :t WHERE purpose = :p AND "
           "target_id = :g AND state = 'attached'",
          soci::use(now), soci::use(o), soci::use(target);
    }
  }
  s << "UPDATE pictures SET state = 'attached', attached_at = :t WHERE id = :id", soci::use(now),
      soci::use(photo_id);
  return public_url(ctx, picture.public_key);
}

void release(AppContext&, soci::session& s, std::int64_t photo_id) {
  const std::int64_t now = now_s();
  // The state test keeps the first released_at when a picture is released twice. A slot still
  // 'presigned' can be released as well, and a PUT to its address then gets 409.
  s << "UPDATE pictures SET state = 'released', released_at = :t WHERE id = :id AND state <> "
       "'released'",
      soci::use(now), soci::use(photo_id);
}

void release_slot(AppContext&, soci::session& s, const std::string& purpose,
                  std::int64_t target_id) {
  const std::int64_t now = now_s();
  long long target = target_id;
  // Touches attached pictures only; one that is uploaded for the same target but not yet attached
  // remains usable. An unknown purpose throws.
  for (const char* other : purpose_of(purpose).slot) {
    std::string o = other;
    s << "UPDATE pictures SET state = 'released', released_at = :t WHERE purpose = :p AND "
         "target_id = :g AND state = 'attached'",
        soci::use(now), soci::use(o), soci::use(target);
  }
}

// Files go first and rows after, with no transaction held during the disk work. A crash in between
// leaves rows whose file is already gone; the next run finds them again, and remove() counts an
// absent file as success.
void collect_released(AppContext& ctx) noexcept {
  try {
    std::vector<std::pair<std::int64_t, std::optional<std::string>>> rows;
    ctx.db->read([&](soci::session& s) {
      // At most 1000 rows a run; the rest wait for the next one.
      storage::Query q(s, select_pictures("state = 'released' LIMIT 1000"));
      while (q.next()) {
        const Picture picture = Picture::read(q);
        rows.emplace_back(picture.id, picture.file_name);
      }
    });
    std::vector<long long> gone;
    for (const auto& [id, file] : rows) {
      // A row without a file name never received bytes, so it can go straight away. A file that
      // could not be removed keeps its row and is tried again later.
      if (!file || ctx.pictures->remove(*file))
        gone.push_back(id);
      else
        log_warn("picture_remove_failed", *file);
    }
    if (gone.empty()) return;
    ctx.db->write([&](soci::session& s) {
      for (long long id : gone)
        s << "DELETE FROM pictures WHERE id = :id AND state = 'released'", soci::use(id);
    });
  } catch (const std::exception& e) {
    log_warn("picture_collect_failed", e.what());
  }
}

void sweep(AppContext& ctx) noexcept {
  try {
    const std::int64_t now = now_s();
    // With now = 100000, slots that expired before 99880 and uploads made before 13600 are
    // released.
    const std::int64_t expired = now - kExpiredGrace, stale = now - kUnattachedLifetime;
    ctx.db->write([&](soci::session& s) {
      // A crash between storing the bytes and recording them can leave a file under the name
      // of a slot that still reads "presigned": release the name too.
      s << "UPDATE pictures SET state = 'released', released_at = :t, file_name = public_key || "
           "'.jpg' WHERE state = 'presigned' AND presign_expires_at < :e",
          soci::use(now), soci::use(expired);
      s << "UPDATE pictures SET state = 'released', released_at = :t WHERE state = 'uploaded' "
           "AND uploaded_at < :s",
          soci::use(now), soci::use(stale);
      // Pictures whose record is gone (an account or an academy deleted).
      for (const char* p : {kUserPhoto, kManagedPhoto}) {
        // A NULL target_id equals no user id, so a picture attached without a target counts as
        // orphaned too.
        std::string purpose = p;
        s << "UPDATE pictures SET state = 'released', released_at = :t WHERE purpose = :p AND "
             "state = 'attached' AND NOT EXISTS (SELECT 1 FROM users WHERE users.id = "
             "pictures.target_id)",
            soci::use(now), soci::use(purpose);
      }
      // The purposes are written out here by table, so a new purpose needs its own place in one of
      // these loops or its orphans stay.
      for (const char* p : {kAcademyLogo, kAcademyCover}) {
        std::string purpose = p;
        s << "UPDATE pictures SET state = 'released', released_at = :t WHERE purpose = :p AND "
             "state = 'attached' AND NOT EXISTS (SELECT 1 FROM academies WHERE academies.id = "
             "pictures.target_id)",
            soci::use(now), soci::use(purpose);
      }
    });
  } catch (const std::exception& e) {
    log_warn("picture_sweep_failed", e.what());
  }
  // Runs even if the transaction above failed. The hour spares files that an upload is still
  // writing or about to publish.
  ctx.pictures->drop_stale_staging(3600);
  collect_released(ctx);
}

// The handlers keep a reference to `ctx`, so it must outlive the table.
RouteTable routes(AppContext& ctx) {
  RouteTable t;
  RouteOptions put_options{Access::open};
  // Same limit and error code as in upload(), so a client sees one answer whichever check refuses
  // the body.
  put_options.max_body = ctx.settings.picture_max_bytes;
  put_options.too_large_code = "picture_too_large";
  // Outside the API client: the signature in the address is the whole authorisation.
  t.push_back({"PUT", std::string(kUploadPath) + "{key}", Policy::public_,
               [&ctx](Request& req) { return upload(ctx, req); }, put_options});
  // No login: the key is unguessable, and <img> tags send no token.
  t.push_back({"GET", std::string(kServePath) + "{file}", Policy::public_,
               [&ctx](Request& req) { return serve(ctx, req); }, RouteOptions{Access::open}});
  return t;
}

}  // namespace dojova::pictures
