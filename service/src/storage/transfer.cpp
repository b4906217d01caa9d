/*
 * Moves all application rows from a SQLite store into a freshly migrated PostgreSQL one. It first
 * refuses unsuitable pairs of stores, then empties the target's tables and fills them one after
 * another in foreign key order, reading rows from the source and inserting them as text. The table
 * and column lists come from the target's catalog and are used for both sides, so the two schemas
 * must agree on names. Afterwards the id sequences are moved on, so that new rows do not collide
 * with copied ones.
 */
#include "storage/transfer.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "storage/query.hpp"

namespace dojova::storage {

namespace {

// The runner's own bookkeeping: the target records its own migrations.
bool is_bookkeeping(const std::string& table) {
  return table == "applied_migrations" || table == "schema_migrations";
}

// Returned as a set, so two stores match whatever order their migrations were applied in.
std::set<std::string> applied_identities(Db& db) {
  return db.read([](soci::session& s) {
    std::set<std::string> out;
    soci::rowset<soci::row> rs = (s.prepare << "SELECT identity FROM applied_migrations");
    for (const auto& r : rs) out.insert(get_str(r, 0));
    return out;
  });
}

// The target's tables, parents before the tables whose foreign keys name them.
std::vector<std::string> tables_in_key_order(soci::session& s) {
  std::vector<std::string> tables;
  {
    soci::rowset<soci::row> rs =
        (s.prepare << "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                      "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name");
    for (const auto& r : rs)
      if (!is_bookkeeping(get_str(r, 0))) tables.push_back(get_str(r, 0));
  }
  // A multimap, because a table may refer to several parents; a pair listed twice does no harm.
  std::multimap<std::string, std::string> parents;  // child -> parent
  {
    soci::rowset<soci::row> rs =
        (s.prepare
         << "SELECT c.relname, p.relname FROM pg_constraint k "
            "JOIN pg_class c ON c.oid = k.conrelid JOIN pg_class p ON p.oid = k.confrelid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE k.contype = 'f' AND n.nspname = current_schema()");
    // A table that refers to itself is left out, since it would otherwise wait for itself forever.
    for (const auto& r : rs)
      if (get_str(r, 0) != get_str(r, 1)) parents.emplace(get_str(r, 0), get_str(r, 1));
  }
  std::vector<std::string> out;
  std::set<std::string> placed;
  // Each pass places the tables whose parents are all placed. If "a" refers to "b", the first pass
  // skips "a" and places "b", and the second places "a". A table without parents has an empty
  // range, for which all_of is true.
  while (out.size() < tables.size()) {
    bool progressed = false;
    for (const auto& t : tables) {
      if (placed.count(t)) continue;
      auto [b, e] = parents.equal_range(t);
      if (std::all_of(b, e, [&](const auto& kv) { return placed.count(kv.second) > 0; })) {
        out.push_back(t);
        placed.insert(t);
        progressed = true;
      }
    }
    // A pass that places nothing would repeat without end, so the remaining tables must be waiting
    // on each other.
    if (!progressed) throw std::runtime_error("the tables' foreign keys form a circle");
  }
  return out;
}

// The order matters to copy_store, which matches a source value to its parameter by position
// alone.
std::vector<std::string> columns_of(soci::session& s, const std::string& table) {
  std::vector<std::string> out;
  soci::rowset<soci::row> rs =
      (s.prepare << "SELECT column_name FROM information_schema.columns WHERE table_schema = "
                    "current_schema() AND table_name = :t ORDER BY ordinal_position",
       soci::use(table));
  for (const auto& r : rs) out.push_back(get_str(r, 0));
  return out;
}

bool has_identity_id(soci::session& s, const std::string& table) {
  int n = 0;
  s << "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() "
       "AND table_name = :t AND column_name = 'id' AND is_identity = 'YES'",
      soci::use(table), soci::into(n);
  return n > 0;
}

// A value read from SQLite, as the text PostgreSQL parses into the column's type.
std::optional<std::string> as_text(const soci::row& r, std::size_t i) {
  if (r.get_indicator(i) == soci::i_null) return std::nullopt;
  if (r.get_properties(i).get_data_type() == soci::dt_double) {
    char buf[32];
    // Seventeen significant digits are enough to give back the same double: 0.1 is written as
    // 0.10000000000000001 and parses to the original value.
    std::snprintf(buf, sizeof buf, "%.17g", r.get<double>(i));
    return std::string(buf);
  }
  return get_str(r, i);
}

}  // namespace

std::map<std::string, std::int64_t> copy_store(Db& from, Db& to) {
  if (from.backend() != Backend::sqlite || to.backend() != Backend::postgresql)
    throw std::runtime_error("stores are moved from SQLite to PostgreSQL");
  // Equal migrations are what allows the target's column names to be used in the query on the
  // source.
  if (applied_identities(from) != applied_identities(to))
    throw std::runtime_error("the two stores are at different migrations");

  std::map<std::string, std::int64_t> copied;
  to.write_locked([&](soci::session& dst) {
    long long accounts = 0;
    dst << "SELECT COUNT(*) FROM users", soci::into(accounts);
    // This has to come before the deletes below, which would otherwise wipe the accounts of a
    // store in use.
    if (accounts > 0)
      throw std::runtime_error(
          "the PostgreSQL database already holds accounts; move into a new one");
    // Used in both directions: backwards to delete children before their parents, forwards to
    // insert parents first.
    const auto order = tables_in_key_order(dst);
    // Rows the migrations seeded (sports, grades, …) come again from the source.
    for (auto it = order.rbegin(); it != order.rend(); ++it) dst << "DELETE FROM " + *it;
    for (const auto& table : order) {
      const auto cols = columns_of(dst, table);
      std::string list, params;
      // For the columns id and name this yields "id, name" and ":p0, :p1".
      for (std::size_t i = 0; i < cols.size(); ++i) {
        list += (i ? ", " : "") + cols[i];
        params += (i ? ", :p" : ":p") + std::to_string(i);
      }
      const std::string insert = "INSERT INTO " + table + " (" + list + ") VALUES (" + params + ")";
      // Ids in ascending order, so a row that names an earlier row of its own table follows it.
      const std::string select =
          "SELECT " + list + " FROM " + table +
          (std::find(cols.begin(), cols.end(), "id") != cols.end() ? " ORDER BY id"
                                                                   : std::string());
      std::int64_t n = 0;
      from.read([&](soci::session& src) {
        soci::rowset<soci::row> rows = (src.prepare << select);
        for (const auto& r : rows) {
          // Built anew for each row, yet prepared only once, because the text is the same and the
          // connection keeps the statement.
          Query q(dst, insert);
          for (std::size_t i = 0; i < cols.size(); ++i) {
            const std::string name = "p" + std::to_string(i);
            if (auto v = as_text(r, i))
              q.bind(name.c_str(), *v);
            else
              q.bind_null(name.c_str());
          }
          q.run();
          ++n;
        }
      });
      // With a highest id of 41 the sequence is set to 42, and `false` makes 42 itself the next id
      // handed out. An empty table gives 0 + 1, so its ids start at 1.
      if (has_identity_id(dst, table))
        dst << "SELECT setval(pg_get_serial_sequence('" + table +
                   "', 'id'), "
                   "COALESCE((SELECT MAX(id) FROM " +
                   table + "), 0) + 1, false)";
      // Tables without rows are recorded too, with a count of 0.
      copied[table] = n;
      spdlog::info(R"({{"event":"table_copied","table":"{}","rows":{}}})", table, n);
    }
  });
  return copied;
}

}  // namespace dojova::storage
