/*
 * Keeps the platform's settings as name/value text rows in platform_settings and serves them as
 * one JSON object. Both the flag values given at start and the administrator's PUT replace rows by
 * deleting and inserting, while the public GET reads the table afresh on each request, so a stored
 * change shows on the next read. Rows exist only for settings that have been set; the defaults
 * live in the reading code. The setting names are repeated as plain strings on both sides and must
 * match exactly.
 */
#include "app/context.hpp"
#include "config/config.hpp"
#include "server/validate.hpp"

namespace dojova::config {

bool valid_version(const std::string& v) {
  // The empty case must leave first, because front() and back() below need at least one character.
  // "1.0.9" passes; ".1", "1." and "1.0b" do not.
  if (v.empty() || v.size() > 32) return false;
  for (char c : v)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return v.front() != '.' && v.back() != '.';
}

void set(storage::Db& db, const std::string& name, const std::string& value) {
  std::int64_t now = now_s();
  // Both statements share one write, so a reader never finds the setting missing between them.
  db.write([&](soci::session& s) {
    s << "DELETE FROM platform_settings WHERE name = :n", soci::use(name);
    s << "INSERT INTO platform_settings (name, value, updated_at) VALUES (:n, :v, :t)",
        soci::use(name), soci::use(value), soci::use(now);
  });
}

json::object current(storage::Db& db) {
  std::map<std::string, std::string> v = db.read([&](soci::session& s) {
    std::map<std::string, std::string> m;
    soci::rowset<soci::row> rs = (s.prepare << "SELECT name, value FROM platform_settings");
    for (const auto& r : rs) m[storage::get_str(r, 0)] = storage::get_str(r, 1);
    return m;
  });
  // A missing row falls back to the default given here, so an empty table still yields a complete
  // object.
  auto get = [&](const char* k, const char* d) { return v.count(k) ? v[k] : std::string(d); };
  json::object o;
  // Only the exact text "true" turns maintenance on, which is why the writers store "true" or
  // "false".
  o["maintenance"] = get("maintenance", "false") == "true";
  std::string msg = get("maintenanceMessage", "");
  // A stored empty message and a missing row both come out as null.
  o["maintenanceMessage"] = msg.empty() ? json::value(nullptr) : json::value(msg);
  o["androidAppLastVersion"] = get("androidAppLastVersion", "1.0.9");
  o["androidAppLastMandatoryVersion"] = get("androidAppLastMandatoryVersion", "0.0.0");
  o["serviceVersion"] = DOJOVA_VERSION;
  o["apiVersion"] = 1;
  return o;
}

void apply_settings(AppContext& ctx) {
  // Each setting is optional, and one that was not given keeps its stored value. Each call to set
  // is its own write.
  const auto& st = ctx.settings;
  if (st.maintenance) set(*ctx.db, "maintenance", *st.maintenance ? "true" : "false");
  if (st.maintenance_message) set(*ctx.db, "maintenanceMessage", *st.maintenance_message);
  if (st.android_last_version) set(*ctx.db, "androidAppLastVersion", *st.android_last_version);
  if (st.android_mandatory_version)
    set(*ctx.db, "androidAppLastMandatoryVersion", *st.android_mandatory_version);
}

RouteTable routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"GET", "/api/config", Policy::public_,
               [&ctx](Request&) { return Response::data(current(*ctx.db)); },
               RouteOptions{Access::open, true}});
  t.push_back(
      {"PUT", "/api/admin/config", Policy::platform_admin,
       [&ctx](Request& req) {
         Body b(req, {"maintenance", "maintenanceMessage", "androidAppLastVersion",
                      "androidAppLastMandatoryVersion"});
         auto maintenance = b.boolean("maintenance", false);
         auto msg = b.text("maintenanceMessage", false, 500);
         auto last = b.text("androidAppLastVersion", false, 32);
         auto mandatory = b.text("androidAppLastMandatoryVersion", false, 32);
         if (last && !valid_version(*last)) b.fail("androidAppLastVersion", "invalid_format");
         if (mandatory && !valid_version(*mandatory))
           b.fail("androidAppLastMandatoryVersion", "invalid_format");
         // Failures gathered above are reported here, before anything is stored.
         b.done();
         // One transaction for all the values.
         std::int64_t now = now_s();
         ctx.db->write([&](soci::session& s) {
           // Does the same replacement as set, but on the session already open, so the values are
           // stored together or not at all and share one timestamp.
           auto put = [&](const std::string& name, const std::string& value) {
             s << "DELETE FROM platform_settings WHERE name = :n", soci::use(name);
             s << "INSERT INTO platform_settings (name, value, updated_at) VALUES (:n, :v, :t)",
                 soci::use(name), soci::use(value), soci::use(now);
           };
           if (maintenance) put("maintenance", *maintenance ? "true" : "false");
           if (msg) put("maintenanceMessage", *msg);
           if (last) put("androidAppLastVersion", *last);
           if (mandatory) put("androidAppLastMandatoryVersion", *mandatory);
         });
         // Read back after the write, so the answer also carries the settings this request left
         // alone.
         return Response::data(current(*ctx.db), 200,
                               json::object{{"message", tr("config_updated", req.lang)}});
       },
       RouteOptions{Access::admin, true}});
  return t;
}

}  // namespace dojova::config
