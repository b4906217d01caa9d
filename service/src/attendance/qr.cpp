// QR codes: the teaching team shows a short-lived token; a member who scans it opens the
// validation link, which marks him present. Only a hash of the token is looked up; the token
// itself is kept sealed with the service's secret key so the display can show it again.
#include "app/context.hpp"
#include "attendance/attendance.hpp"
#include "auth/crypto.hpp"
#include "classes/service.hpp"
#include "server/fields.hpp"
#include "server/i18n.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::attendance {

namespace {

using tenancy::path_id;

// 32 bytes are 256 bits, and at 6 bits a character that makes 42.67, rounded up to 43. Changing
// the size means changing the lengths accepted by bare_token_shape too.
constexpr std::size_t kTokenBytes = 32;  // 43 characters of URL-safe base64
// A scan is accepted from this long before the class starts until this long after it ends,
// whatever the token's remaining life: a photo of the code is worth nothing at home later.
constexpr std::int64_t kWindowSlack = 30 * 60;

// One row of attendance_qr_tokens. It is filled by position, both in read and after a new token is
// inserted, so reordering the fields can swap two integers without a compile error.
struct Token {
  std::int64_t id = 0, class_id = 0, expires_at = 0, usage_count = 0;
  std::optional<std::int64_t> retired_at, last_scan_at;
  std::string sealed;

  // Shared by the queries that load a token; read looks columns up by name, so a column it needs
  // must be listed here.
  static constexpr const char* kColumns =
      "id, class_id, token_sealed, expires_at, retired_at, usage_count, last_scan_at";
  // The values follow the order of the fields in the struct, which differs from the order in
  // kColumns.
  static Token read(const storage::Query& q) {
    return {q.i64("id"),          q.i64("class_id"),       q.i64("expires_at"),
            q.i64("usage_count"), q.opt_i64("retired_at"), q.opt_i64("last_scan_at"),
            q.str("token_sealed")};
  }
  // The bare token is recovered here from its sealed form, which needs the same ctx.secret_key
  // that sealed it. The result therefore carries a working code and is meant for the teaching
  // team's answers only.
  json::object to_json(const AppContext& ctx) const {
    const std::string bare = crypto::open(sealed, ctx.secret_key).value_or("");
    return {{"token_id", id},
            {"token", bare},
            {"qr_url", ctx.link("/validate-attendance?token=" + bare)},
            {"expires_at", iso8601(expires_at)},
            {"usage_count", usage_count}};
  }
};

// A token whose expiry equals now is already over, which agrees with the <= test in scan. If
// several qualify, the highest id wins.
std::optional<Token> active_token(soci::session& s, std::int64_t class_id, std::int64_t now) {
  storage::Query q(s, std::string("SELECT ") + Token::kColumns +
                          " FROM attendance_qr_tokens WHERE class_id = :c AND retired_at IS NULL "
                          "AND expires_at > :now ORDER BY id DESC LIMIT 1");
  q.bind("c", class_id).bind("now", now);
  if (!q.next()) return std::nullopt;
  return Token::read(q);
}

// Refusals of a scan: their texts carry the words the validation screen looks for.
[[noreturn]] void refuse(int status, const char* code) {
  throw ApiError(status, code);
}

// Turns away text of the wrong length or alphabet before it is hashed or looked up. The scan
// answers it with the same refusal as an unknown token.
bool bare_token_shape(const std::string& t) {
  if (t.size() != 43 && t.size() != 44) return false;
  // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
  for (char ch : t)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_') return false;
  return true;
}

// What the route needs once the transaction is over, held as plain values so that nothing refers
// back to the session.
struct Accepted {
  std::int64_t class_id = 0, token_id = 0, usage_count = 0, at = 0;
  std::string title;
};

// Records one scan, or throws the refusal. Runs inside the write transaction, so the status,
// the one-use row and the count move together or not at all.
Accepted scan(soci::session& s, const std::string& bare, const Caller& caller) {
  // One reading of the clock serves the expiry test, the class window, the scan row, the status
  // and the last scan time.
  const std::int64_t now = now_s();
  if (!bare_token_shape(bare)) refuse(404, "qr_token_not_found");
  storage::Query q(s, std::string("SELECT ") + Token::kColumns +
                          " FROM attendance_qr_tokens WHERE token_hash = :h");
  q.bind("h", crypto::hash_hex(bare));
  if (!q.next()) refuse(404, "qr_token_not_found");
  const Token token = Token::read(q);
  // Expiry is tested before retirement, so a token that is both gets the 410 answer and not the
  // 404.
  if (token.expires_at <= now) refuse(410, "qr_token_expired");
  if (token.retired_at) refuse(404, "qr_token_not_found");
  auto c = classes::find_class(s, token.class_id);
  if (!c) refuse(404, "qr_token_not_found");
  if (c->status == "canceled") refuse(409, "class_canceled");

  // The status stays empty when there is no enrolment row, which is different from a row that says
  // "canceled".
  storage::Query e(s, "SELECT status FROM class_enrolments WHERE class_id = :c AND user_id = :u");
  e.bind("c", c->id).bind("u", caller.user_id);
  std::optional<std::string> status;
  if (e.next()) status = e.str("status");
  // Membership is required even when an enrolment row exists, so someone who is no longer a member
  // of the academy is refused despite an old booking.
  const bool member = classes::member_of(s, c->academy_id, caller.user_id);
  // The list is consulted only when no row exists, so a canceled enrolment is not revived by it.
  // The "booked" set here is a local value; it lets the checks below pass and is not itself
  // stored.
  if (!status && member && c->recurrence_rule_id) {
    // Members on the rule's auto-enrolment list count as enrolled even before a row exists.
    storage::Query a(s,
                     "SELECT 1 AS one FROM recurrence_rule_auto_enrolments WHERE rule_id = :r AND "
                     "user_id = :u");
    a.bind("r", *c->recurrence_rule_id).bind("u", caller.user_id);
    if (a.next()) status = "booked";
  }
  if (!member || !status) refuse(403, "qr_not_enrolled");
  if (*status == "canceled") refuse(409, "qr_enrolment_canceled");
  // Other marks do not stop a scan: a member marked absent or excused by hand goes on and is set
  // to attended.
  if (*status == "attended" || *status == "late") refuse(409, "qr_already_validated");
  // A class starting at 18:00 and lasting 60 minutes accepts scans from 17:30 to 19:30, both ends
  // included.
  const std::int64_t start = c->start(), end = start + c->duration_min * 60;
  if (now < start - kWindowSlack || now > end + kWindowSlack) refuse(400, "qr_outside_window");

  // One scan per member and class: a concurrent second scan of the same member finds the row.
  storage::Query one(s,
                     "INSERT INTO attendance_qr_scans (class_id, user_id, token_id, scanned_at) "
                     "VALUES (:c, :u, :t, :at) ON CONFLICT DO NOTHING RETURNING user_id");
  one.bind("c", c->id).bind("u", caller.user_id).bind("t", token.id).bind("at", now);
  // RETURNING gives a row only if the insert took place, so no row means the member already has a
  // scan for this class. The status test above cannot catch two scans running at once; this does.
  if (!one.next()) refuse(409, "qr_already_validated");
  // Steps the statement to its end before the next one runs.
  while (one.next()) {
  }
  set_status(s, c->id, caller.user_id, "attended", now);
  // The addition is done by the database and not from the token read earlier, so scans by
  // different members at the same moment are each counted.
  storage::Query count(s,
                       "UPDATE attendance_qr_tokens SET usage_count = usage_count + 1, "
                       "last_scan_at = :at WHERE id = :id RETURNING usage_count");
  count.bind("at", now).bind("id", token.id);
  // The returned figure is preferred because it includes scans made since the token was loaded.
  const std::int64_t usage = count.next() ? count.i64("usage_count") : token.usage_count + 1;
  while (count.next()) {
  }
  return {c->id, token.id, usage, now, c->title};
}

}  // namespace

RouteTable qr_routes(AppContext& ctx) {
  RouteTable t;
  // generateToken: {expires_in_minutes} 10, 20 or 30 (10 when absent); the class's earlier
  // token stops working.
  t.push_back({"POST", "/api/classes/{class}/attendance/qr-token", Policy::teaching_team,
               [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 Body b(req, {"expires_in_minutes"});
                 // The field is optional; when it is absent minutes stays empty and value_or(10)
                 // below supplies the default.
                 const auto minutes = integer(raw_object(req), b, "expires_in_minutes", false);
                 if (minutes && *minutes != 10 && *minutes != 20 && *minutes != 30)
                   b.fail("expires_in_minutes", "invalid_value");
                 b.done();
                 const Caller caller = req.user();
                 // The bare token is not stored: the row receives its hash, for finding it on a
                 // scan, and its sealed form, for showing it again.
                 const std::string bare = crypto::random_token(kTokenBytes);
                 const std::string sealed = crypto::seal(bare, ctx.secret_key);
                 return Response::data(ctx.db->write([&](soci::session& s) {
                   auto c = class_for_teacher(s, class_id, caller);
                   if (c.status == "canceled") throw ApiError(409, "class_canceled");
                   const std::int64_t now = now_s();
                   // Retiring the old tokens and inserting the new one share a transaction, so a
                   // failed insert leaves the earlier code working.
                   storage::Query retire(s,
                                         "UPDATE attendance_qr_tokens SET retired_at = :now "
                                         "WHERE class_id = :c AND retired_at IS NULL");
                   retire.bind("now", now).bind("c", c.id).run();
                   storage::Query ins(
                       s,
                       "INSERT INTO attendance_qr_tokens (class_id, token_hash, token_sealed, "
                       "expires_at, created_by, created_at) VALUES (:c, :h, :sealed, :exp, :u, "
                       ":now) RETURNING id");
                   // The hash must be made by the same function as in scan, or no scan would find
                   // the row.
                   ins.bind("c", c.id)
                       .bind("h", crypto::hash_hex(bare))
                       .bind("sealed", sealed)
                       .bind("exp", now + minutes.value_or(10) * 60)
                       .bind("u", caller.user_id)
                       .bind("now", now);
                   ins.next();
                   const std::int64_t id = ins.i64("id");
                   while (ins.next()) {
                   }
                   // Built from the values just inserted instead of being read back, so the expiry
                   // must be worked out exactly as in the binding above: with now at 1000 and no
                   // minutes given, both are 1600.
                   Token tk{id, c.id, now + minutes.value_or(10) * 60, 0, {}, {}, sealed};
                   return tk.to_json(ctx);
                 }),
                                       201);
               },
               RouteOptions{.store_idempotent_answer = false}});
  // getActiveToken
  t.push_back({"GET", "/api/classes/{class}/attendance/qr-token", Policy::teaching_team,
               [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 const Caller caller = req.user();
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   auto c = class_for_teacher(s, class_id, caller);
                   auto tk = active_token(s, c.id, now_s());
                   // Having no active token is a normal answer, with false and null, and not an
                   // error.
                   return json::object{
                       {"has_active_token", tk.has_value()},
                       {"token", tk ? json::value(tk->to_json(ctx)) : json::value(nullptr)}};
                 }));
               }});
  // deactivateToken
  t.push_back({"DELETE", "/api/classes/{class}/attendance/qr-token/{tokenId}",
               Policy::teaching_team, [&ctx](Request& req) {
                 const auto class_id = path_id(req, "class", "class_not_found");
                 const auto token_id = path_id(req, "tokenId", "qr_token_not_found");
                 Body b(req, {});
                 b.done();
                 const Caller caller = req.user();
                 ctx.db->write([&](soci::session& s) {
                   auto c = class_for_teacher(s, class_id, caller);
                   // The class id in the condition keeps a teacher from retiring another class's
                   // token through this path. A token already retired matches nothing, so deleting
                   // it twice gives a 404 the second time.
                   storage::Query q(s,
                                    "UPDATE attendance_qr_tokens SET retired_at = :now WHERE id = "
                                    ":id AND class_id = :c AND retired_at IS NULL RETURNING id");
                   q.bind("now", now_s()).bind("id", token_id).bind("c", c.id);
                   if (!q.next()) throw ApiError(404, "qr_token_not_found");
                   while (q.next()) {
                   }
                 });
                 return Response::data(nullptr);
               }});
  // validateAttendance: {token}. The count goes out to the class's listeners once the scan is
  // committed, never for a scan that was rolled back.
  t.push_back({"POST", "/api/classes/attendance/validate", Policy::signed_in, [&ctx](Request& req) {
                 Body b(req, {"token"});
                 // The limit only bounds the input; scan checks the exact shape. As in the other
                 // routes, b.done() must run before the value is dereferenced.
                 auto bare = b.text("token", true, 128);
                 b.done();
                 const Caller caller = req.user();
                 const Accepted done =
                     ctx.db->write([&](soci::session& s) { return scan(s, *bare, caller); });
                 // The path names no class, so the topic comes from the class the token belongs
                 // to. It is built by scan_topic, as in the channel's subscription, so the two
                 // match.
                 ctx.hub.publish(scan_topic(done.class_id), "qr_scan_count_updated",
                                 json::object{{"classId", done.class_id},
                                              {"tokenId", done.token_id},
                                              {"usageCount", done.usage_count},
                                              {"lastScanAt", iso8601(done.at)}});
                 return Response::data(
                     json::object{{"message", tr("attendance_validated", req.lang)},
                                  {"class_id", done.class_id},
                                  {"class_title", done.title}});
               }});
  return t;
}

}  // namespace dojova::attendance
