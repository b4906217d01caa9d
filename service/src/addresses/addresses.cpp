// addressesApi: validated members read an academy's places, owners change them. An academy
// always keeps at least one place and exactly one primary place.
#include "addresses/addresses.hpp"

#include <array>

#include "app/context.hpp"
#include "server/fields.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"
#include "tenancy/tenancy.hpp"

namespace dojova::addresses {

namespace {

// A missing value is sent as an explicit null, so the JSON of a place has the same keys whatever
// is filled in.
json::value text_or_null(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

json::value number_or_null(const std::optional<double>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

}  // namespace

// Shared by the queries whose rows go to Address::read, which looks values up by column name: a
// column read there must be listed here.
const char* const Address::kColumns =
    "id, name, place_id, description, is_primary, formatted_address, latitude, longitude, "
    "street_number, street_name, city, postal_code, country, country_code";

// Expects q to stand on a row, so call it after next() has returned true. The opt_ columns may be
// NULL; the others are read as always present.
Address Address::read(const storage::Query& q) {
  Address a;
  a.id = q.i64("id");
  a.name = q.str("name");
  a.place_id = q.str("place_id");
  a.description = q.opt_str("description");
  a.is_primary = q.i64("is_primary") != 0;
  a.formatted_address = q.opt_str("formatted_address");
  a.latitude = q.opt_f64("latitude");
  a.longitude = q.opt_f64("longitude");
  a.street_number = q.opt_str("street_number");
  a.street_name = q.opt_str("street_name");
  a.city = q.opt_str("city");
  a.postal_code = q.opt_str("postal_code");
  a.country = q.opt_str("country");
  a.country_code = q.opt_str("country_code");
  return a;
}

json::object Address::to_json() const {
  return json::object{
      {"id", id},
      {"name", name},
      {"place_id", place_id},
      {"description", text_or_null(description)},
      {"is_primary", is_primary},
      {"formatted_address", text_or_null(formatted_address)},
      {"latitude", number_or_null(latitude)},
      {"longitude", number_or_null(longitude)},
      {"street_number", text_or_null(street_number)},
      {"street_name", text_or_null(street_name)},
      {"city", text_or_null(city)},
      {"postal_code", text_or_null(postal_code)},
      {"country", text_or_null(country)},
      {"country_code", text_or_null(country_code)},
  };
}

// The primary place comes first, the rest by ascending id. An academy without places gives an
// empty array.
json::array list_json(soci::session& s, std::int64_t academy_id) {
  json::array out;
  storage::Query q(s, std::string("SELECT ") + Address::kColumns +
                          " FROM academy_addresses WHERE academy_id = :a ORDER BY is_primary "
                          "DESC, id");
  q.bind("a", academy_id);
  while (q.next()) out.push_back(Address::read(q).to_json());
  return out;
}

namespace {

// The member names handed to Body for create, update and nested addresses. A new field has to be
// added here and in read, insert, the update tables, kColumns and Address.
const std::initializer_list<const char*> kMembers = {
    "name",        "place_id",  "description",   "is_primary",  "formatted_address",
    "latitude",    "longitude", "street_number", "street_name", "city",
    "postal_code", "country",   "country_code"};

// A detail text: empty means none.
std::optional<std::string> detail(Body& b, const char* name, std::size_t max) {
  // Absent and empty stay apart: absent gives nullopt, which an update leaves alone, while "" is
  // kept and later stored as NULL.
  auto v = b.text(name, false, max);
  if (!v) return std::nullopt;
  return trim(*v);
}

}  // namespace

// With `full` set, name and place_id are required; without it they are checked just when sent,
// which is what a partial update needs. Problems are collected in b, so the caller must settle
// them through done() or errors() before using the result. `o` is the same object as b's body,
// needed by the helpers that take the raw JSON.
AddressInput read(const json::object& o, Body& b, bool full) {
  AddressInput a;
  if (full || b.has("name")) {
    a.name = b.text("name", true, 150);
    if (a.name) a.name = trim(*a.name);
  }
  if (full || b.has("place_id")) {
    a.place_id = b.text("place_id", true, 255);
    if (a.place_id) a.place_id = trim(*a.place_id);
  }
  a.description = multiline(o, b, "description", 1000);
  if (a.description) a.description = trim(*a.description);
  a.is_primary = b.boolean("is_primary", false);
  a.formatted_address = detail(b, "formatted_address", 500);
  a.street_number = detail(b, "street_number", 50);
  a.street_name = detail(b, "street_name", 255);
  a.city = detail(b, "city", 150);
  a.postal_code = detail(b, "postal_code", 30);
  a.country = detail(b, "country", 100);
  a.country_code = detail(b, "country_code", 10);
  // Degrees: latitude from -90 to 90, longitude from -180 to 180.
  a.latitude = number(o, b, "latitude", -90, 90);
  a.longitude = number(o, b, "longitude", -180, 180);
  return a;
}

// Reads an address that sits inside a larger body, under the same rules as a full create. The
// value is wrapped in a Request of its own so that Body can parse it, and each error is copied to
// `outer` under the prefix: with prefix "address", a bad name is reported as "address.name". The
// result may be incomplete, so check outer's errors before inserting it.
AddressInput read_nested(const json::value& value, Body& outer, const std::string& prefix) {
  if (!value.is_object()) {
    outer.fail(prefix, "wrong_type");
    return {};
  }
  Request nested;
  nested.body = json::serialize(value);
  try {
    Body b(nested, kMembers);
    AddressInput a = read(value.as_object(), b, true);
    for (const auto& [field, list] : b.errors().fields)
      for (const auto& e : list) outer.fail(prefix + "." + field, e.code, e.vars);
    return a;
  } catch (const ApiError&) {
    // An ApiError thrown during the nested parse becomes a single error on the prefix, so the
    // outer body can still report its other fields together with it.
    outer.fail(prefix, "wrong_type");
    return {};
  }
}

namespace {

// Optional texts bound with their NULL indicators, kept alive for the statement.
struct Bound {
  // soci::use keeps a reference to the value and indicator, so a Bound must be a named variable
  // that lives until the statement has run. Both an absent and an empty text become NULL.
  std::string value;
  soci::indicator ind = soci::i_null;
  explicit Bound(const std::optional<std::string>& o) {
    if (o && !o->empty()) {
      value = *o;
      ind = soci::i_ok;
    }
  }
};

// Unlike the texts, no value is treated as empty: 0 is a real coordinate and is stored, and just
// an absent number becomes NULL.
struct BoundNumber {
  double value = 0;
  soci::indicator ind = soci::i_null;
  explicit BoundNumber(const std::optional<double>& o) {
    if (o) {
      value = *o;
      ind = soci::i_ok;
    }
  }
};

// Matches on the academy as well as the id, so the id of another academy's place finds nothing and
// the handlers answer 404. Later statements that filter by id alone rely on this check having
// passed.
std::optional<Address> find(soci::session& s, std::int64_t academy_id, std::int64_t id) {
  storage::Query q(s, std::string("SELECT ") + Address::kColumns +
                          " FROM academy_addresses WHERE id = :id AND academy_id = :a");
  q.bind("id", id).bind("a", academy_id);
  if (!q.next()) return std::nullopt;
  return Address::read(q);
}

int count(soci::session& s, std::int64_t academy_id) {
  int n = 0;
  s << "SELECT COUNT(*) FROM academy_addresses WHERE academy_id = :a", soci::use(academy_id),
      soci::into(n);
  return n;
}

// Enforced by the POST handler; insert itself does not look at it.
constexpr int kMaxAddresses = 20;

}  // namespace

// Stores one place and returns its new id. The primary mark comes from the `primary` argument and
// a.is_primary is ignored; an existing primary is not cleared, so the caller must do that first.
// An absent name or place_id is stored as an empty string.
std::int64_t insert(soci::session& s, std::int64_t academy_id, const AddressInput& a,
                    bool primary) {
  Bound description(a.description), formatted(a.formatted_address), number(a.street_number),
      street(a.street_name), city(a.city), postal(a.postal_code), country(a.country),
      code(a.country_code);
  BoundNumber lat(a.latitude), lng(a.longitude);
  std::string name = a.name.value_or(""), place = a.place_id.value_or("");
  int is_primary = primary ? 1 : 0;
  std::int64_t now = now_s(), id = 0;
  // The values bind by position, so the order of the soci::use calls must follow the placeholders.
  // `now` is bound twice, for created_at and updated_at.
  s << "INSERT INTO academy_addresses (academy_id, name, place_id, description, is_primary, "
       "formatted_address, latitude, longitude, street_number, street_name, city, postal_code, "
       "country, country_code, created_at, updated_at) VALUES (:a, :n, :p, :d, :pr, :f, :la, "
       ":lo, :sn, :st, :c, :pc, :co, :cc, :ca, :ua) RETURNING id",
      soci::use(academy_id), soci::use(name), soci::use(place),
      soci::use(description.value, description.ind), soci::use(is_primary),
      soci::use(formatted.value, formatted.ind), soci::use(lat.value, lat.ind),
      soci::use(lng.value, lng.ind), soci::use(number.value, number.ind),
      soci::use(street.value, street.ind), soci::use(city.value, city.ind),
      soci::use(postal.value, postal.ind), soci::use(country.value, country.ind),
      soci::use(code.value, code.ind), soci::use(now), soci::use(now), soci::into(id);
  return id;
}

// The handlers capture ctx by reference, so it must outlive the returned table. They parse the
// path and body first, then check the caller's rights to this academy inside the same database
// call that does the work.
RouteTable routes(AppContext& ctx) {
  using tenancy::path_id;
  RouteTable t;
  // getAddressesByAcademy
  t.push_back({"GET", "/api/academies/{a}/addresses", Policy::academy_member, [&ctx](Request& req) {
                 auto academy_id = path_id(req, "a", "academy_not_found");
                 return Response::data(ctx.db->read([&](soci::session& s) {
                   tenancy::require_academy_member(s, academy_id, req.user());
                   return list_json(s, academy_id);
                 }));
               }});
  // getAddress
  t.push_back(
      {"GET", "/api/academies/{a}/addresses/{id}", Policy::academy_member, [&ctx](Request& req) {
         auto academy_id = path_id(req, "a", "academy_not_found");
         auto id = path_id(req, "id", "address_not_found");
         return Response::data(ctx.db->read([&](soci::session& s) {
           tenancy::require_academy_member(s, academy_id, req.user());
           auto a = find(s, academy_id, id);
           if (!a) throw ApiError(404, "address_not_found");
           return a->to_json();
         }));
       }});
  // createAddress: the first place, or one marked primary, becomes the primary place.
  t.push_back({"POST", "/api/academies/{a}/addresses", Policy::manager, [&ctx](Request& req) {
                 auto academy_id = path_id(req, "a", "academy_not_found");
                 Body b(req, kMembers);
                 auto raw = raw_object(req);
                 // A full read: name and place_id are required. done() comes before the write, so
                 // body errors are settled before the database is touched.
                 auto input = read(raw, b, true);
                 b.done();
                 auto created = ctx.db->write([&](soci::session& s) {
                   tenancy::require_academy_manager(s, academy_id, req.user());
                   // One count serves both rules: at 20 the request is refused with 409, and at 0
                   // the place becomes primary even if the body says is_primary false.
                   int n = count(s, academy_id);
                   if (n >= kMaxAddresses) throw ApiError(409, "too_many_addresses");
                   bool primary = n == 0 || input.is_primary.value_or(false);
                   // The old mark is cleared before the insert; in the other order the statement
                   // would clear the new place's mark too.
                   if (primary)
                     s << "UPDATE academy_addresses SET is_primary = 0 WHERE academy_id = :a",
                         soci::use(academy_id);
                   auto id = insert(s, academy_id, input, primary);
                   // The row is read back so the answer shows what was stored, for example null
                   // for a text sent as "".
                   return find(s, academy_id, id)->to_json();
                 });
                 return Response::data(std::move(created), 201);
               }});
  // updateAddress: a partial body; {is_primary: true} alone moves the primary mark here.
  t.push_back(
      {"PUT", "/api/academies/{a}/addresses/{id}", Policy::manager, [&ctx](Request& req) {
         auto academy_id = path_id(req, "a", "academy_not_found");
         auto id = path_id(req, "id", "address_not_found");
         Body b(req, kMembers);
         auto raw = raw_object(req);
         // A partial read: fields that were not sent stay nullopt and are skipped by the loops
         // below.
         auto input = read(raw, b, false);
         b.done();
         auto updated = ctx.db->write([&](soci::session& s) {
           tenancy::require_academy_manager(s, academy_id, req.user());
           auto current = find(s, academy_id, id);
           if (!current) throw ApiError(404, "address_not_found");
           bool was_primary = current->is_primary;
           // Taking the mark off the primary place would leave the academy without one, so the
           // owner has to mark another place instead. False on a secondary place, or true on the
           // current primary, changes nothing.
           if (input.is_primary && !*input.is_primary && was_primary)
             throw ApiError(409, "primary_required");
           if (input.is_primary && *input.is_primary && !was_primary) {
             // Clear all, then set one: the first statement covers this place too, so the order
             // cannot be swapped.
             s << "UPDATE academy_addresses SET is_primary = 0 WHERE academy_id = :a",
                 soci::use(academy_id);
             s << "UPDATE academy_addresses SET is_primary = 1 WHERE id = :id", soci::use(id);
           }
           // Column names come from this fixed table, never from the request.
           const std::array<std::pair<const char*, const std::optional<std::string>*>, 10> texts{
               {{"name", &input.name},
                {"place_id", &input.place_id},
                {"description", &input.description},
                {"formatted_address", &input.formatted_address},
                {"street_number", &input.street_number},
                {"street_name", &input.street_name},
                {"city", &input.city},
                {"postal_code", &input.postal_code},
                {"country", &input.country},
                {"country_code", &input.country_code}}};
           for (const auto& [column, value] : texts) {
             if (!*value) continue;
             // Bound turns an empty text into NULL, so sending "city": "" clears the city, while
             // leaving city out keeps it.
             Bound v(*value);
             s << std::string("UPDATE academy_addresses SET ") + column + " = :v WHERE id = :id",
                 soci::use(v.value, v.ind), soci::use(id);
           }
           const std::array<std::pair<const char*, const std::optional<double>*>, 2> numbers{
               {{"latitude", &input.latitude}, {"longitude", &input.longitude}}};
           for (const auto& [column, value] : numbers) {
             if (!*value) continue;
             // `value` points to an optional: the first star reaches the optional, the second its
             // number.
             double v = **value;
             s << std::string("UPDATE academy_addresses SET ") + column + " = :v WHERE id = :id",
                 soci::use(v), soci::use(id);
           }
           std::int64_t now = now_s();
           // Runs even when no other column was changed, so an empty body still moves updated_at.
           s << "UPDATE academy_addresses SET updated_at = :t WHERE id = :id", soci::use(now),
               soci::use(id);
           return find(s, academy_id, id)->to_json();
         });
         return Response::data(std::move(updated));
       }});
  // deleteAddress: never the last place; when the primary goes, the oldest remaining place
  // takes its mark.
  t.push_back(
      {"DELETE", "/api/academies/{a}/addresses/{id}", Policy::manager, [&ctx](Request& req) {
         auto academy_id = path_id(req, "a", "academy_not_found");
         auto id = path_id(req, "id", "address_not_found");
         // This route accepts no body members, hence the empty list.
         Body b(req, {});
         b.done();
         ctx.db->write([&](soci::session& s) {
           tenancy::require_academy_manager(s, academy_id, req.user());
           auto current = find(s, academy_id, id);
           if (!current) throw ApiError(404, "address_not_found");
           // Counted before the delete: with one place left the request is refused, with two the
           // delete goes ahead and one remains.
           if (count(s, academy_id) <= 1) throw ApiError(409, "last_address");
           s << "DELETE FROM academy_addresses WHERE id = :id", soci::use(id);
           // `current` was read before the delete, so its flag is still known here. The count
           // check guarantees a remaining row for MIN(id): with places 4 (primary), 7 and 9,
           // deleting 4 makes 7 the primary.
           if (current->is_primary) {
             long long next = 0;
             s << "SELECT MIN(id) FROM academy_addresses WHERE academy_id = :a",
                 soci::use(academy_id), soci::into(next);
             s << "UPDATE academy_addresses SET is_primary = 1 WHERE id = :id", soci::use(next);
           }
         });
         return Response::data(nullptr);
       }});
  return t;
}

}  // namespace dojova::addresses
