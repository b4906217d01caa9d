// federationsApi and federationLicensesApi: the federations a member may hold a licence at, and
// his licences, one per federation, with their numbers and expiry.
#include <ctime>

#include "app/context.hpp"
#include "server/fields.hpp"
#include "sport_records/access.hpp"
#include "sport_records/records.hpp"
#include "sport_records/routes.hpp"
#include "storage/db.hpp"

namespace dojova::sport_records {
namespace {

// How a federation writes its licence numbers; any federation not listed: at most 128
// characters of ordinary text.
struct NumberRule {
  // A view, not a copy: it must point at text that outlives the rule, as the literals below do.
  std::string_view slug;
  std::size_t max_chars;
  bool digits_only;
};
constexpr NumberRule kDefaultRule{"", 128, false};
constexpr NumberRule kNumberRules[] = {{"cfjjb", 128, true}};

// Returns a reference, which stays valid because both the table and the default rule have static
// lifetime. The default's empty slug is never compared.
const NumberRule& rule_for(const std::string& slug) {
  for (const auto& r : kNumberRules)
    if (r.slug == slug) return r;
  return kDefaultRule;
}

std::string today_utc() {
  std::time_t now = static_cast<std::time_t>(now_s());
  std::tm t{};
  gmtime_r(&now, &t);
  // Ten characters and the terminator fit in 16 bytes.
  char out[16];
  std::strftime(out, sizeof out, "%Y-%m-%d", &t);
  return out;
}

// Ends inside the WHERE clause so that callers can append " AND ..." or " ORDER BY ..." using the
// aliases l and f. Each of them must bind :u.
const std::string kSelect =
    std::string("SELECT ") + FederationLicense::kColumns +
    " FROM federation_licenses l JOIN federations f ON f.id = l.federation_id WHERE l.user_id = :u";

Federation federation_or_404(soci::session& s, const std::string& slug) {
  storage::Query q(
      s, std::string("SELECT ") + Federation::kColumns + " FROM federations WHERE slug = :s");
  q.bind("s", slug);
  if (!q.next()) throw ApiError(404, "federation_not_found");
  return Federation::read(q);
}

Response federations(AppContext& ctx) {
  return Response::data(ctx.db->read([&](soci::session& s) {
    json::array out;
    storage::Query q(s, std::string("SELECT ") + Federation::kColumns +
                            " FROM federations ORDER BY sort_order, id");
    while (q.next()) out.push_back(Federation::read(q).to_json());
    return out;
  }));
}

Response list(AppContext& ctx, Request& req) {
  // Taken once before the query, so every licence in the answer is rendered against the same UTC
  // day, even around midnight.
  const std::string today = today_utc();
  return Response::data(ctx.db->read([&](soci::session& s) {
    const auto member = target_user(s, req);
    require(may_edit(s, req.user(), member));
    json::array out;
    storage::Query q(s, kSelect + " ORDER BY f.sort_order, f.id");
    q.bind("u", member);
    while (q.next()) out.push_back(FederationLicense::read(q).to_json(today));
    return out;
  }));
}

// Creates or replaces the member's licence at one federation. Validation has two stages: the
// body's shape before the database is touched, then the number against the federation's own rule,
// known only once its row is read.
Response upsert(AppContext& ctx, Request& req) {
  Body b(req, {"primaryIdentifier", "expiresAt"});
  // 1000 is only a coarse bound for the first stage; the federation's limit, 128 in both present
  // rules, is applied below.
  auto number = b.text("primaryIdentifier", true, 1000);
  auto expires = b.date("expiresAt", false);
  b.done();
  const std::string today = today_utc();

  return Response::data(ctx.db->write([&](soci::session& s) {
    const auto member = target_user(s, req);
    require(may_edit(s, req.user(), member));
    const auto federation = federation_or_404(s, req.params.at("federationSlug"));
    const NumberRule& rule = rule_for(federation.slug);
    if (utf8_length(*number) > rule.max_chars)
      b.fail("primaryIdentifier", "too_long", {{"max", std::to_string(rule.max_chars)}});
    else if (rule.digits_only && number->find_first_not_of("0123456789") != std::string::npos)
      b.fail("primaryIdentifier", "digits_only");
    // Throws before any row is written. It is needed a second time because the first call could
    // not see the failures just added.
    b.done();

    // Keeps the day only: "2000-07-15T00:00:00.000Z" is stored as "2000-07-15". Without expiresAt
    // the column is set to null, so leaving it out of an update clears the earlier expiry.
    std::string expiry = expires ? expires->substr(0, 10) : std::string();
    soci::indicator expiry_ind = expires ? soci::i_ok : soci::i_null;
    const std::int64_t now = now_s();
    int found = 0;
    // The count picks between update and insert, keeping one licence per member and federation; an
    // update leaves created_at untouched.
    s << "SELECT COUNT(*) FROM federation_licenses WHERE user_id = :u AND federation_id = :f",
        soci::use(member), soci::use(federation.id), soci::into(found);
    // The soci::use values are given in placeholder order, and both branches must keep to it. The
    // insert passes `now` twice, for :t and then :c.
    if (found)
      s << "UPDATE federation_licenses SET primary_identifier = :n, expires_at = :e, updated_at = "
           ":t WHERE user_id = :u AND federation_id = :f",
          soci::use(*number), soci::use(expiry, expiry_ind), soci::use(now), soci::use(member),
          soci::use(federation.id);
    else
      s << "INSERT INTO federation_licenses (primary_identifier, expires_at, updated_at, "
           "created_at, user_id, federation_id) VALUES (:n, :e, :t, :c, :u, :f)",
          soci::use(*number), soci::use(expiry, expiry_ind), soci::use(now), soci::use(now),
          soci::use(member), soci::use(federation.id);

    // Reads the row back through the same select as the list, so both answers have the same shape
    // and show what was stored.
    storage::Query q(s, kSelect + " AND l.federation_id = :f");
    q.bind("u", member).bind("f", federation.id);
    if (!q.next()) throw ApiError(500, "internal_error");
    return FederationLicense::read(q).to_json(today);
  }));
}

Response remove(AppContext& ctx, Request& req) {
  // With no allowed names, an empty body or {} passes and any member is refused as unknown_field.
  Body b(req, {});
  b.done();
  ctx.db->write([&](soci::session& s) {
    const auto member = target_user(s, req);
    require(may_edit(s, req.user(), member));
    const auto federation = federation_or_404(s, req.params.at("federationSlug"));
    // A DELETE that matches no row succeeds silently, so the count is what lets a missing licence
    // be answered with 404.
    int found = 0;
    s << "SELECT COUNT(*) FROM federation_licenses WHERE user_id = :u AND federation_id = :f",
        soci::use(member), soci::use(federation.id), soci::into(found);
    if (!found) throw ApiError(404, "license_not_found");
    s << "DELETE FROM federation_licenses WHERE user_id = :u AND federation_id = :f",
        soci::use(member), soci::use(federation.id);
  });
  return Response::data(nullptr);
}

}  // namespace

// The handlers capture ctx by reference, so the context must outlive the returned table.
RouteTable license_routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"GET", "/api/federations", Policy::public_,
               [&ctx](Request&) { return federations(ctx); }, RouteOptions{Access::open, true}});
  // Declared for the member's academy; the handlers narrow it to the member himself, the owners
  // of an academy he belongs to and administrators.
  t.push_back({"GET", "/api/users/{userId}/federation-licenses", Policy::academy_member,
               [&ctx](Request& req) { return list(ctx, req); }});
  t.push_back({"PUT", "/api/users/{userId}/federation-licenses/{federationSlug}",
               Policy::academy_member, [&ctx](Request& req) { return upsert(ctx, req); }});
  t.push_back({"DELETE", "/api/users/{userId}/federation-licenses/{federationSlug}",
               Policy::academy_member, [&ctx](Request& req) { return remove(ctx, req); }});
  return t;
}

}  // namespace dojova::sport_records
