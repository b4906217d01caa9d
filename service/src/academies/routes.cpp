// academiesApi: listing, reading, creating (directly by administrators, or as a draft that the
// platform approves), joining by code, updating and deleting academies.
#include "academies/routes.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "academies/access.hpp"
#include "academies/record.hpp"
#include "academies/slug.hpp"
#include "addresses/addresses.hpp"
#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "auth/routes.hpp"
#include "server/fields.hpp"
#include "server/validate.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "users/users.hpp"

namespace dojova::academies {

namespace {

constexpr std::size_t kMaxAddresses = 20;
// Lower bound for a typed code, checked before the database is asked; the codes generated below
// have 6 to 8 characters.
constexpr std::size_t kMinCodeLength = 4;
// No 0/O, 1/I/L: codes are read aloud and typed from posters.
constexpr const char* kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

// Draws random codes until one is unused: 20 tries at length 6, then 20 at 7 and 20 at 8. The
// alphabet has 31 characters, so length 6 alone gives 31^6, about 887 million codes, and the
// longer lengths matter only when the short ones are crowded. After 60 collisions the request
// fails with a 500 instead of looping on.
std::string new_join_code(soci::session& s) {
  const std::uint32_t n = static_cast<std::uint32_t>(std::char_traits<char>::length(kCodeAlphabet));
  for (std::size_t length = 6; length <= 8; ++length) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::string code;
      for (std::size_t i = 0; i < length; ++i) code += kCodeAlphabet[crypto::random_below(n)];
      int taken = 0;
      s << "SELECT COUNT(*) FROM academies WHERE join_code = :c", soci::use(code),
          soci::into(taken);
      if (taken == 0) return code;
    }
  }
  throw ApiError(500, "internal_error");
}

// Replaces the academy's whole set of sports. An empty list therefore removes them all, while
// callers skip the call when the form sent no list, which leaves the set as it was.
void set_sports(soci::session& s, std::int64_t academy_id, const std::vector<std::int64_t>& ids,
                Body& b) {
  // All ids are checked first, so one answer names every unknown sport; `done()` then has to come
  // before the DELETE, or a bad list would reach the stored set.
  for (auto id : ids) {
    int found = 0;
    s << "SELECT COUNT(*) FROM sports WHERE id = :id", soci::use(id), soci::into(found);
    if (found == 0) b.fail("sportIds", "unknown_sport", {{"id", std::to_string(id)}});
  }
  b.done();
  s << "DELETE FROM academy_sports WHERE academy_id = :a", soci::use(academy_id);
  for (auto id : ids)
    s << "INSERT INTO academy_sports (academy_id, sport_id) VALUES (:a, :s)", soci::use(academy_id),
        soci::use(id);
}

// The fields an academy form sends, read and checked (every failure collected on `b`).
struct AcademyInput {
  // An unset member means "not sent, leave the column alone". An empty text is a different case:
  // it was sent, and `apply` clears the column for it.
  std::optional<std::string> name, description, address, phone, email, website, instagram, facebook,
      size, slug, time_zone;
  // `apply` doesn't write this one; the handlers pass it to `set_sports` after the row has been
  // updated.
  std::optional<std::vector<std::int64_t>> sport_ids;
  std::optional<bool> has_landing_page, show_description, show_info, show_schedule, show_team,
      show_pricing, onboarding_completed, competition_filtering;
};

// Fills the struct from the request without touching the academies table. Failures are only
// recorded on `b`, so the caller must call `b.done()` before using the result. With
// `name_required` a missing name is a failure, as for a creation; without it an update may leave
// the name out.
AcademyInput read_academy(const json::object& raw, Body& b, bool name_required) {
  AcademyInput in;
  if (name_required || b.has("name")) {
    in.name = b.text("name", true, 150);
    if (in.name) in.name = trim(*in.name);
  }
  in.description = multiline(raw, b, "description", 2000);
  if (in.description) in.description = trim(*in.description);
  in.address = b.text("address", false, 500);
  if (in.address) in.address = trim(*in.address);
  in.phone = phone(b, "phone");
  in.email = optional_email(raw, b, "email");
  // Links arrive normalised by the profile form; only a full http(s) address is stored, so a
  // "javascript:" or any other scheme never reaches the public page.
  in.website = web_link(b, "website");
  in.instagram = web_link(b, "instagram_url");
  in.facebook = web_link(b, "facebook_url");
  // The slug is trimmed and lowercased before it is judged, so "Dojo-Nord" is checked and stored
  // as "dojo-nord". Whether another academy holds it is a question for the database and is left to
  // `apply`.
  if (b.has("slug")) {
    in.slug = b.text("slug", true, 200);
    if (in.slug) {
      std::string typed = trim(*in.slug);
      std::transform(typed.begin(), typed.end(), typed.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (auto problem = slug_problem(typed)) {
        b.fail("slug", *problem);
        // The rejected value is dropped, so the struct carries only a slug that passed the check.
        in.slug.reset();
      } else {
        in.slug = typed;
      }
    }
  }
  in.size = b.choice("size", false, {"0-10", "10-50", "50-100", "100+"});
  // The timetable's zone: a name the tz database knows; an empty text goes back to the default.
  if (b.has("time_zone")) {
    // The limit of 64 matches the longest name `known_time_zone` accepts. The empty text is let
    // through without a lookup because it is the way to clear the choice.
    in.time_zone = b.text("time_zone", false, 64);
    if (in.time_zone) {
      in.time_zone = trim(*in.time_zone);
      if (!in.time_zone->empty() && !known_time_zone(*in.time_zone)) {
        b.fail("time_zone", "invalid_time_zone");
        in.time_zone.reset();
      }
    }
  }
  // Only the shape of the list is read here; whether each sport exists is checked by `set_sports`
  // inside the write.
  in.sport_ids = id_list(raw, b, "sportIds");
  in.has_landing_page = b.boolean("has_landing_page", false);
  in.show_description = b.boolean("show_description", false);
  in.show_info = b.boolean("show_info", false);
  in.show_schedule = b.boolean("show_schedule", false);
  in.show_team = b.boolean("show_team", false);
  in.show_pricing = b.boolean("show_pricing", false);
  in.onboarding_completed = b.boolean("onboarding_completed", false);
  in.competition_filtering = b.boolean("enableCompetitionFiltering", false);
  // The flag is accepted under two spellings. The test is for presence, not for the value: a
  // camel-case false is already an answer, and the snake-case member is then not consulted.
  if (!in.competition_filtering)
    in.competition_filtering = b.boolean("enable_competition_filtering", false);
  return in;
}

// Writes the members present in `in` (column names from this fixed table only).
void apply(soci::session& s, std::int64_t academy_id, const AcademyInput& in) {
  // Each entry pairs a column name with a pointer into `in`. The name is pasted into the SQL text,
  // which is acceptable only because it is a literal from this table; the values themselves are
  // always bound. A new text field needs a row here as well as in `AcademyInput`, `read_academy`
  // and `kAcademyMembers`.
  const std::array<std::pair<const char*, const std::optional<std::string>*>, 10> texts{{
      {"time_zone", &in.time_zone},
      {"name", &in.name},
      {"description", &in.description},
      {"address", &in.address},
      {"phone", &in.phone},
      {"email", &in.email},
      {"website", &in.website},
      {"instagram_url", &in.instagram},
      {"facebook_url", &in.facebook},
      {"size", &in.size},
  }};
  for (const auto& [column, value] : texts) {
    // The first `*` reaches the optional, the second its text; an unset optional skips the column.
    if (!*value) continue;
    std::string v = **value;
    // An empty text is stored as NULL, so "cleared" and "never set" look the same to a reader of
    // the row.
    soci::indicator ind = v.empty() ? soci::i_null : soci::i_ok;
    s << std::string("UPDATE academies SET ") + column + " = :v WHERE id = :id", soci::use(v, ind),
        soci::use(academy_id);
  }
  // Same scheme for the flags, which are stored as 0 or 1. A flag sent as false is written as 0;
  // only an absent one is skipped.
  const std::array<std::pair<const char*, const std::optional<bool>*>, 8> flags{{
      {"has_landing_page", &in.has_landing_page},
      {"show_description", &in.show_description},
      {"show_info", &in.show_info},
      {"show_schedule", &in.show_schedule},
      {"show_team", &in.show_team},
      {"show_pricing", &in.show_pricing},
      {"onboarding_completed", &in.onboarding_completed},
      {"enable_competition_filtering", &in.competition_filtering},
  }};
  for (const auto& [column, value] : flags) {
    if (!*value) continue;
    int v = **value ? 1 : 0;
    s << std::string("UPDATE academies SET ") + column + " = :v WHERE id = :id", soci::use(v),
        soci::use(academy_id);
  }
  // The slug is handled apart from the other texts because it must be free first. A conflict
  // answers 409 and also names the `slug` field, so that a form can show the message next to its
  // input.
  if (in.slug) {
    if (slug_taken(s, *in.slug, academy_id)) {
      ApiError e(409, "slug_taken");
      e.fields["slug"].push_back({"slug_taken", {}});
      throw e;
    }
    s << "UPDATE academies SET slug = :v WHERE id = :id", soci::use(*in.slug),
        soci::use(academy_id);
  }
  // A published page needs an address; an academy approved before slugs existed gets its own now.
  if (in.has_landing_page.value_or(false)) {
    // Runs after the slug block on purpose: a slug sent in the same form is already stored, the
    // column is no longer NULL, and the typed one is kept instead of being replaced by one made
    // from the name.
    storage::Query q(s, "SELECT name, slug FROM academies WHERE id = :id");
    q.bind("id", academy_id);
    if (q.next() && q.is_null("slug")) {
      const std::string slug = unique_slug(s, q.str("name"), academy_id);
      s << "UPDATE academies SET slug = :v WHERE id = :id", soci::use(slug), soci::use(academy_id);
    }
  }
  // The time is moved even when no other member was sent.
  std::int64_t now = now_s();
  s << "UPDATE academies SET updated_at = :t WHERE id = :id", soci::use(now), soci::use(academy_id);
}

// A new academy row with its name and join code; the rest comes through `apply`.
std::int64_t insert_academy(soci::session& s, const std::string& name, bool draft,
                            std::optional<std::int64_t> owner_id) {
  // The code is picked before the INSERT, since the row is created with it.
  std::string code = new_join_code(s);
  // `owner` needs some value to bind even without an owner. The 0 is a placeholder that is never
  // stored, because the indicator then says NULL.
  std::int64_t now = now_s(), id = 0, owner = owner_id.value_or(0);
  soci::indicator owner_ind = owner_id ? soci::i_ok : soci::i_null;
  int is_draft = draft ? 1 : 0;
  s << "INSERT INTO academies (name, join_code, is_draft, owner_id, created_at, updated_at) "
       "VALUES (:n, :c, :d, :o, :ca, :ua) RETURNING id",
      soci::use(name), soci::use(code), soci::use(is_draft), soci::use(owner, owner_ind),
      soci::use(now), soci::use(now), soci::into(id);
  return id;
}

// Writes the role and status exactly as given and doesn't look for an existing membership. `join`
// checks for one beforehand, and `create_draft` calls this for an academy it has just inserted.
void add_membership(soci::session& s, std::int64_t academy_id, std::int64_t user_id,
                    const std::string& role, const std::string& status) {
  std::int64_t now = now_s();
  s << "INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
       "VALUES (:u, :a, :r, :s, :c, :m)",
      soci::use(user_id), soci::use(academy_id), soci::use(role), soci::use(status), soci::use(now),
      soci::use(now);
}

// Takes the academy out of draft state and makes sure it has a slug. It serves both the approval
// of a draft and the direct creation by an administrator, where the row is already no draft and
// only the slug matters.
void publish(soci::session& s, std::int64_t academy_id) {
  std::string name;
  s << "SELECT name FROM academies WHERE id = :id", soci::use(academy_id), soci::into(name);
  std::string slug = unique_slug(s, name, academy_id);
  std::int64_t now = now_s();
  // COALESCE keeps a slug that is already there: if `apply` stored "dojo-nord", the one generated
  // from the name is discarded. Only a NULL column takes the generated one.
  s << "UPDATE academies SET is_draft = 0, slug = COALESCE(slug, :s), updated_at = :t "
       "WHERE id = :id",
      soci::use(slug), soci::use(now), soci::use(academy_id);
}

// The members accepted by both the administrators' creation and the update. The draft form has its
// own, shorter list in `create_draft`, without the flags, the slug or the time zone.
const std::initializer_list<const char*> kAcademyMembers = {"name",
                                                            "description",
                                                            "address",
                                                            "phone",
                                                            "email",
                                                            "website",
                                                            "instagram_url",
                                                            "facebook_url",
                                                            "size",
                                                            "sportIds",
                                                            "has_landing_page",
                                                            "show_description",
                                                            "show_info",
                                                            "show_schedule",
                                                            "show_team",
                                                            "show_pricing",
                                                            "onboarding_completed",
                                                            "enableCompetitionFiltering",
                                                            "enable_competition_filtering",
                                                            "slug",
                                                            "time_zone"};

// Files a request for a new academy. The whole form is checked before the write begins, so the
// applicant gets all its failures at once; the write then adds the row, its fields, sports and
// places, and the applicant's membership.
Response create_draft(AppContext& ctx, Request& req) {
  Body b(req, {"name", "description", "size", "website", "instagram_url", "facebook_url", "phone",
               "email", "sportIds", "addresses"});
  auto raw = raw_object(req);
  AcademyInput in = read_academy(raw, b, true);
  // `read_academy` treats the size as optional because the other forms do, so the draft's stricter
  // rule is added here.
  if (!b.has("size")) b.fail("size", "required");
  bool any_link = (in.website && !in.website->empty()) ||
                  (in.instagram && !in.instagram->empty()) ||
                  (in.facebook && !in.facebook->empty());
  // A link that was sent but rejected has its own failure already. Without this test a form whose
  // only link is a bad `instagram_url` would also be told that `website` lacks a link.
  bool link_failed = b.errors().fields.count("website") ||
                     b.errors().fields.count("instagram_url") ||
                     b.errors().fields.count("facebook_url");
  if (!any_link && !link_failed) b.fail("website", "at_least_one_link_required");

  std::vector<addresses::AddressInput> places;
  auto it = raw.find("addresses");
  // An explicit null counts as a missing list, not as a wrong type.
  if (it == raw.end() || it->value().is_null()) {
    b.fail("addresses", "required");
  } else if (!it->value().is_array()) {
    b.fail("addresses", "wrong_type");
  } else {
    const auto& list = it->value().as_array();
    if (list.empty())
      b.fail("addresses", "required");
    else if (list.size() > kMaxAddresses)
      b.fail("addresses", "too_many", {{"max", std::to_string(kMaxAddresses)}});
    else
      for (std::size_t i = 0; i < list.size(); ++i)
        places.push_back(addresses::read_nested(list[i], b, "addresses." + std::to_string(i)));
    // Only places that were read are counted; an empty or overlong list leaves `places` empty and
    // adds no second failure here.
    auto primaries = std::count_if(places.begin(), places.end(),
                                   [](const auto& p) { return p.is_primary.value_or(false); });
    if (primaries > 1) b.fail("addresses", "multiple_primary");
  }
  // Nothing below this line checks the form again: `*in.name` counts on the name having been
  // required above.
  b.done();

  const Caller caller = req.user();
  json::object created = ctx.db->write([&](soci::session& s) {
    // One open request per person: a repeated submit must not file a second academy.
    int open = 0;
    // Only drafts count, so someone whose earlier request was approved can file another one.
    s << "SELECT COUNT(*) FROM academies WHERE owner_id = :u AND is_draft = 1",
        soci::use(caller.user_id), soci::into(open);
    if (open > 0) throw ApiError(409, "draft_pending");
    auto id = insert_academy(s, *in.name, true, caller.user_id);
    apply(s, id, in);
    if (in.sport_ids) set_sports(s, id, *in.sport_ids, b);
    // Without a marked primary place, the first one listed is the primary place.
    bool marked = std::any_of(places.begin(), places.end(),
                              [](const auto& p) { return p.is_primary.value_or(false); });
    // With three places and none marked, the flags are true, false, false; with the second marked,
    // they are false, true, false. Together with the check for several marks above, exactly one
    // place ends up primary.
    for (std::size_t i = 0; i < places.size(); ++i)
      addresses::insert(s, id, places[i], marked ? places[i].is_primary.value_or(false) : i == 0);
    // The applicant is an owner from the start and waits for no one, while the academy itself
    // stays a draft until it is validated.
    add_membership(s, id, caller.user_id, "owner", "validated");
    // Built last, after the rows it describes have been written.
    return academy_json(s, id, caller, req.lang);
  });
  return Response::data(std::move(created), 201);
}

}  // namespace

// An invitation goes to a mailbox, so only an account that proved it holds that mailbox may
// claim it: anyone can sign up with an address, and an unverified account would otherwise
// inherit the invited role.
void claim_invitations(soci::session& s, std::int64_t user_id,
                       std::optional<std::int64_t> academy_id) {
  // Declared outside the block because the address is used again for the lookup and the updates
  // below, after the query object is gone.
  std::string email;
  {
    storage::Query q(s, "SELECT email, email_verified_at FROM users WHERE id = :u");
    q.bind("u", user_id);
    // An unknown user or an unverified address ends the call without an error. Nothing is lost:
    // the pending membership stays, and the callback registered below tries again once the address
    // is verified.
    if (!q.next() || q.is_null("email_verified_at")) return;
    email = q.str("email");
  }
  // The matches are collected first and updated afterwards, so the updates don't change rows the
  // query is still stepping through.
  std::vector<std::pair<std::int64_t, std::string>> claims;
  {
    // An invitation alone gives no membership. It takes effect only where the user already has one
    // waiting for approval, so someone invited to two academies who has joined one gets the role
    // in that one only. Memberships already validated are not matched and keep their role.
    storage::Query q(s, std::string("SELECT i.academy_id AS academy_id, i.role AS role FROM "
                                    "invitations i JOIN user_roles m ON m.academy_id = "
                                    "i.academy_id AND m.user_id = :u WHERE i.email = :e AND "
                                    "i.status = 'pending' AND m.status = 'pending_for_approval'") +
                            (academy_id ? " AND i.academy_id = :a" : ""));
    q.bind("u", user_id).bind("e", email);
    // `:a` exists in the SQL only when an academy was given, so it may be bound only then.
    if (academy_id) q.bind("a", *academy_id);
    while (q.next()) claims.emplace_back(q.i64("academy_id"), q.str("role"));
  }
  const std::int64_t now = now_s();
  for (const auto& [a, invited_role] : claims) {
    // The comparison is exact: "Professor" gives the role "professor", any other invited role
    // gives "student".
    std::string role = invited_role == "Professor" ? "professor" : "student";
    s << "UPDATE user_roles SET role = :r, status = 'validated', updated_at = :t WHERE "
         "academy_id = :a AND user_id = :u",
        soci::use(role), soci::use(now), soci::use(a), soci::use(user_id);
    s << "UPDATE invitations SET status = 'accepted', accepted_by = :u, updated_at = :t "
         "WHERE academy_id = :a AND email = :e",
        soci::use(user_id), soci::use(now), soci::use(a), soci::use(email);
  }
}

namespace {

// Registers the callback during static initialization. The call sits in a comma expression whose
// value is `true`, so the variable serves only to have it run. Without an academy id the claim
// covers every academy the user has a pending membership in, which catches those who joined before
// verifying their address.
[[maybe_unused]] const bool claims_on_verification =
    (auth::provide_on_address_verified(
         [](soci::session& s, std::int64_t user_id) { claim_invitations(s, user_id); }),
     true);

// Joins the caller to an academy by its code. The membership starts as a student's, pending
// approval, and may be raised at once by an invitation; the answer shows the state after that.
Response join(AppContext& ctx, Request& req) {
  Body b(req, {"code"});
  auto text = b.text("code", true, 64);
  std::string code;
  if (text) {
    // Generated codes are upper case, so " abc234 " typed with spaces and in lower case still
    // finds "ABC234".
    code = trim(*text);
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The text may hold nothing but spaces, which shows only after trimming; it is then reported
    // as missing, not as too short.
    if (code.empty())
      b.fail("code", "required");
    else if (utf8_length(code) < kMinCodeLength)
      b.fail("code", "min_length", {{"min", std::to_string(kMinCodeLength)}});
  }
  b.done();
  const Caller caller = req.user();
  json::object answer = ctx.db->write([&](soci::session& s) {
    std::int64_t academy_id = 0;
    {
      // The query lives in its own block, so it is finished before the writes that follow.
      storage::Query q(s, "SELECT id, is_draft FROM academies WHERE join_code = :c");
      q.bind("c", code);
      // A draft's code is not usable yet; say so exactly as for an unknown code.
      if (!q.next() || q.i64("is_draft") != 0) throw ApiError(404, "invalid_code");
      academy_id = q.i64("id");
    }
    // A membership of any status stops here, a pending one included, so entering the code twice
    // doesn't add a second row.
    if (membership(s, academy_id, caller.user_id)) throw ApiError(409, "already_member");

    // Someone invited by e-mail comes in with the invited role, already approved; everyone
    // else waits for an owner's approval.
    add_membership(s, academy_id, caller.user_id, "student", "pending_for_approval");
    // Must follow `add_membership`: the claim looks for a membership pending approval and would
    // find none before it. The academy id limits it to the one being joined.
    claim_invitations(s, caller.user_id, academy_id);
    // Read back instead of reusing the values inserted above, because the claim may have turned
    // student and pending into professor and validated.
    storage::Query m(s,
                     "SELECT role, status, created_at, updated_at FROM user_roles WHERE "
                     "academy_id = :a AND user_id = :u");
    m.bind("a", academy_id).bind("u", caller.user_id);
    if (!m.next()) throw ApiError(500, "internal_error");
    json::object membership_entry = users::role_entry(academy_id, m.str("role"), m.str("status"),
                                                      m.i64("created_at"), m.i64("updated_at"));
    return json::object{
        {"membership", std::move(membership_entry)},
        {"academy", academy_json(s, academy_id, caller, req.lang)},
    };
  });
  return Response::data(std::move(answer), 201);
}

}  // namespace

// Builds the table of endpoints. The handlers keep a reference to `ctx`, so it has to outlive the
// returned table. Each one reads and checks its request first and then does its database work in a
// single `read` or `write` call.
RouteTable routes(AppContext& ctx) {
  RouteTable t;
  // getAcademies: administrators see every academy (drafts included, for review); everyone
  // else the academies he holds a membership in, whatever its status.
  t.push_back({"GET", "/api/academies", Policy::signed_in, [&ctx](Request& req) {
                 const Caller caller = req.user();
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   std::vector<std::int64_t> ids;
                   // Only the ids are selected here; `academy_json` then builds each entry for
                   // this caller. Names can repeat, so the id settles their order and keeps it the
                   // same from one call to the next.
                   storage::Query q(
                       s, caller.is_admin
                              ? "SELECT id FROM academies ORDER BY name, id"
                              : "SELECT a.id AS id FROM academies a JOIN user_roles m ON "
                                "m.academy_id = a.id WHERE m.user_id = :u ORDER BY a.name, a.id");
                   // The administrators' statement has no `:u`, so binding it there would not
                   // match the SQL.
                   if (!caller.is_admin) q.bind("u", caller.user_id);
                   while (q.next()) ids.push_back(q.i64("id"));
                   json::array out;
                   for (auto id : ids) out.push_back(academy_json(s, id, caller, req.lang));
                   return out;
                 }));
               }});
  // getAcademyById: members (any status: a pending or blocked member still sees which academy
  // he waits for) and administrators. Everyone else gets 404, so an academy's existence is
  // never revealed.
  t.push_back({"GET", "/api/academies/{a}", Policy::membership, [&ctx](Request& req) {
                 auto id = path_id(req, "a", "academy_not_found");
                 const Caller caller = req.user();
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   // The code is the same one used elsewhere for an academy that doesn't exist, so
                   // the answer doesn't tell the two cases apart.
                   if (!caller.is_admin && !membership(s, id, caller.user_id))
                     throw ApiError(404, "academy_not_found");
                   return academy_json(s, id, caller, req.lang);
                 }));
               }});
  // createAcademy: administrators; a validated academy without owner until one is named.
  t.push_back({"POST", "/api/academies", Policy::platform_admin,
               [&ctx](Request& req) {
                 Body b(req, kAcademyMembers);
                 auto raw = raw_object(req);
                 AcademyInput in = read_academy(raw, b, true);
                 b.done();
                 const Caller caller = req.user();
                 auto created = ctx.db->write([&](soci::session& s) {
                   // Inserted as no draft and without an owner. The row has no slug yet at this
                   // point.
                   auto id = insert_academy(s, *in.name, false, std::nullopt);
                   apply(s, id, in);
                   if (in.sport_ids) set_sports(s, id, *in.sport_ids, b);
                   // Comes after `apply`, so a slug typed by the administrator is already in place
                   // and is kept; otherwise one is made from the name.
                   publish(s, id);
                   return academy_json(s, id, caller, req.lang);
                 });
                 return Response::data(std::move(created), 201);
               },
               RouteOptions{Access::admin}});
  // createDraftAcademy: any signed-in user; he becomes the main owner of the request.
  t.push_back({"POST", "/api/academies/draft", Policy::signed_in,
               [&ctx](Request& req) { return create_draft(ctx, req); }});
  // validateDraftAcademy: the platform approves the request and tells the owner.
  t.push_back({"POST", "/api/academies/draft/{a}/validate", Policy::platform_admin,
               [&ctx](Request& req) {
                 auto id = path_id(req, "a", "academy_not_found");
                 Body b(req, {});
                 b.done();
                 const Caller caller = req.user();
                 auto validated = ctx.db->write([&](soci::session& s) {
                   // Read before `publish`, because both the draft check and the mail need the row
                   // as it was. A second approval finds `is_draft` false and answers 409, so the
                   // owner doesn't get the mail twice.
                   auto academy = find_academy(s, id);
                   if (!academy) throw ApiError(404, "academy_not_found");
                   if (!academy->is_draft) throw ApiError(409, "not_draft");
                   publish(s, id);
                   // The mail depends on an owner being set and on that user still existing. If
                   // either is missing the approval goes through all the same, just without a
                   // mail.
                   if (academy->owner_id) {
                     storage::Query owner(s, "SELECT email, first_name FROM users WHERE id = :u");
                     owner.bind("u", *academy->owner_id);
                     if (owner.next()) {
                       const std::string email = owner.str("email");
                       std::map<std::string, std::string> vars{{"name", owner.str("first_name")},
                                                               {"academy", academy->name},
                                                               {"link", ctx.link("/")}};
                       // Queued through the session that publishes the academy, not sent from
                       // here.
                       ctx.outbox->queue(
                           s, email, tr("mail_academy_validated_subject", req.lang, vars),
                           tr("mail_academy_validated_body", req.lang, vars), "academy_validated");
                     }
                   }
                   return academy_json(s, id, caller, req.lang);
                 });
                 return Response::data(std::move(validated));
               },
               RouteOptions{Access::admin}});
  // joinAcademyWithCode
  t.push_back({"POST", "/api/academies/join", Policy::signed_in,
               [&ctx](Request& req) { return join(ctx, req); }});
  // updateAcademy: owners and administrators; only the members sent change.
  t.push_back({"PUT", "/api/academies/{a}", Policy::manager, [&ctx](Request& req) {
                 auto id = path_id(req, "a", "academy_not_found");
                 Body b(req, kAcademyMembers);
                 auto raw = raw_object(req);
                 // The name isn't required here; a form that leaves it out keeps the stored one.
                 AcademyInput in = read_academy(raw, b, false);
                 b.done();
                 const Caller caller = req.user();
                 auto updated = ctx.db->write([&](soci::session& s) {
                   // Checked against this academy, and before `apply`, so a caller who doesn't
                   // manage it is turned away before anything is written.
                   require_academy_manager(s, id, caller);
                   apply(s, id, in);
                   if (in.sport_ids) set_sports(s, id, *in.sport_ids, b);
                   return academy_json(s, id, caller, req.lang);
                 });
                 return Response::data(std::move(updated));
               }});
  // deleteAcademy: administrators; memberships, places, sports and invitations go with it.
  t.push_back({"DELETE", "/api/academies/{a}", Policy::platform_admin,
               [&ctx](Request& req) {
                 auto id = path_id(req, "a", "academy_not_found");
                 Body b(req, {});
                 b.done();
                 ctx.db->write([&](soci::session& s) {
                   // A DELETE that matches no row is no error in SQL, so without this check an
                   // unknown id would be answered as a success.
                   if (!exists(s, id)) throw ApiError(404, "academy_not_found");
                   s << "DELETE FROM academies WHERE id = :id", soci::use(id);
                 });
                 return Response::data(nullptr);
               },
               RouteOptions{Access::admin}});
  return t;
}

}  // namespace dojova::academies
