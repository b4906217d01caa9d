// The PostgreSQL migrations (service/migrations/postgresql/) build the schema the service builds
// on SQLite: same migration names, tables, columns, keys, indexes and seeded rows. SQLite's side
// is read from a fresh store made by the real binary's `migrate`; PostgreSQL's from the migrations
// applied, statement by statement as the service's runner splits them, to a schema of their own
// in the throw-away cluster.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "postgres_support.hpp"
#include "storage/db.hpp"
#include "storage/migrations.hpp"
#include "support.hpp"

namespace dojova::test {
namespace {

namespace fs = std::filesystem;

// What both dialects must agree on, each fact written as a comparable line.
struct SchemaFacts {
  std::map<std::string, std::vector<std::string>> columns;  // table -> "name type-family null?"
  std::set<std::string> primary_keys;                       // "table(a,b)"
  std::set<std::string> named_indexes;                      // "table.name(a,b) unique partial"
  std::set<std::string> unique_keys;                        // "table(a,b)"
  std::set<std::string> foreign_keys;  // "table.col -> other.col ON DELETE action"
  std::map<std::string, long long> rows;
};

std::string family_of(std::string type) {
  std::transform(type.begin(), type.end(), type.begin(), ::toupper);
  if (type.find("INT") != std::string::npos) return "integer";
  if (type == "TEXT") return "text";
  if (type == "REAL" || type == "DOUBLE PRECISION") return "real";
  return "other:" + type;
}

std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
  return out;
}

// ---- SQLite, through its own catalogue pragmas ----

class Lite {
 public:
  explicit Lite(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + file.string());
  }
  ~Lite() { sqlite3_close(db_); }
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    std::vector<std::vector<std::string>> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      out.emplace_back();
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        auto t = sqlite3_column_text(st, i);
        out.back().push_back(t ? reinterpret_cast<const char*>(t) : "\\N");
      }
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

SchemaFacts sqlite_facts(const fs::path& file) {
  Lite db(file);
  SchemaFacts f;
  for (const auto& t : db.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                               "LIKE 'sqlite_%' AND name NOT IN ('schema_migrations', "
                               "'applied_migrations')")) {
    const std::string table = t[0], q = "\"" + table + "\"";
    std::map<int, std::string> pk;
    for (const auto& c : db.rows("PRAGMA table_info(" + q + ")")) {
      // cid, name, type, notnull, dflt_value, pk. SQLite lets a primary key other than INTEGER
      // hold NULL; both dialects are compared on what the service relies on: keys are not null.
      const bool is_pk = c[5] != "0";
      if (is_pk) pk[std::stoi(c[5])] = c[1];
      f.columns[table].push_back(c[1] + " " + family_of(c[2]) +
                                 (c[3] != "0" || is_pk ? " not-null" : " null"));
    }
    std::vector<std::string> pk_cols;
    for (const auto& [_, name] : pk) pk_cols.push_back(name);
    if (!pk_cols.empty()) f.primary_keys.insert(table + "(" + join(pk_cols) + ")");
    for (const auto& i : db.rows("PRAGMA index_list(" + q + ")")) {
      // seq, name, unique, origin (c: CREATE INDEX, u: UNIQUE, pk), partial
      std::vector<std::string> cols;
      for (const auto& c : db.rows("PRAGMA index_info(\"" + i[1] + "\")")) cols.push_back(c[2]);
      if (i[3] == "c")
        f.named_indexes.insert(table + "." + i[1] + "(" + join(cols) + ")" +
                               (i[2] != "0" ? " unique" : "") + (i[4] != "0" ? " partial" : ""));
      else if (i[3] == "u")
        f.unique_keys.insert(table + "(" + join(cols) + ")");
    }
    for (const auto& k : db.rows("PRAGMA foreign_key_list(" + q + ")"))
      // id, seq, table, from, to, on_update, on_delete, match
      f.foreign_keys.insert(table + "." + k[3] + " -> " + k[2] + "." + k[4] + " ON DELETE " + k[6]);
    f.rows[table] = std::stoll(db.rows("SELECT COUNT(*) FROM " + q)[0][0]);
  }
  return f;
}

// ---- PostgreSQL, through pg_catalog ----

SchemaFacts postgres_facts(Pg& pg, const std::string& schema) {
  SchemaFacts f;
  const std::string delete_action =
      "CASE c.confdeltype WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL' WHEN 'r' THEN "
      "'RESTRICT' WHEN 'd' THEN 'SET DEFAULT' ELSE 'NO ACTION' END";
  for (const auto& t : pg.query("SELECT table_name FROM information_schema.tables WHERE "
                                "table_schema = $1 AND table_type = 'BASE TABLE'",
                                {schema})) {
    const std::string table = t[0];
    for (const auto& c : pg.query("SELECT column_name, data_type, is_nullable FROM "
                                  "information_schema.columns WHERE table_schema = $1 AND "
                                  "table_name = $2 ORDER BY ordinal_position",
                                  {schema, table}))
      f.columns[table].push_back(c[0] + " " + family_of(c[1]) +
                                 (c[2] == "NO" ? " not-null" : " null"));
    // name, unique, primary, partial, has expressions, plain key columns in order
    for (const auto& i : pg.query(
             "SELECT i.relname, ix.indisunique, ix.indisprimary, ix.indpred IS NOT NULL, "
             "ix.indexprs IS NOT NULL, array_to_string(ARRAY(SELECT a.attname FROM "
             "unnest(ix.indkey) WITH ORDINALITY k(n, o) LEFT JOIN pg_attribute a ON a.attrelid = "
             "ix.indrelid AND a.attnum = k.n ORDER BY k.o), ',', '\\N') FROM pg_index ix JOIN "
             "pg_class "
             "i ON i.oid = ix.indexrelid JOIN pg_class t ON t.oid = ix.indrelid JOIN "
             "pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = $1 AND t.relname = $2",
             {schema, table})) {
      const bool unique = i[1] == "t", primary = i[2] == "t", partial = i[3] == "t",
                 expressions = i[4] == "t";
      if (primary) {
        f.primary_keys.insert(table + "(" + i[5] + ")");
        continue;
      }
      if (unique && !partial && !expressions) f.unique_keys.insert(table + "(" + i[5] + ")");
      // Indexes of constraints are named by PostgreSQL; the ones the migrations name are
      // compared by name with SQLite's.
      f.named_indexes.insert(table + "." + i[0] + "(" + i[5] + ")" + (unique ? " unique" : "") +
                             (partial ? " partial" : ""));
    }
    for (const auto& k : pg.query(
             "SELECT a.attname, r.relname, ra.attname, " + delete_action +
                 " FROM pg_constraint c JOIN pg_class t ON t.oid = c.conrelid JOIN pg_namespace "
                 "n ON n.oid = t.relnamespace JOIN pg_class r ON r.oid = c.confrelid JOIN "
                 "LATERAL unnest(c.conkey, c.confkey) AS k(col, rcol) ON true JOIN pg_attribute "
                 "a ON a.attrelid = c.conrelid AND a.attnum = k.col JOIN pg_attribute ra ON "
                 "ra.attrelid = c.confrelid AND ra.attnum = k.rcol WHERE c.contype = 'f' AND "
                 "n.nspname = $1 AND t.relname = $2",
             {schema, table}))
      f.foreign_keys.insert(table + "." + k[0] + " -> " + k[1] + "." + k[2] + " ON DELETE " + k[3]);
    f.rows[table] = std::stoll(pg.query("SELECT COUNT(*) FROM \"" + table + "\"")[0][0]);
  }
  return f;
}

// The PostgreSQL form of each embedded migration sits beside it, in its family's
// migrations/postgresql/, and applies in the same order.
std::vector<fs::path> postgres_migrations() {
  std::vector<fs::path> files;
  for (const auto* m : storage::ordered_migrations(storage::embedded_migrations())) {
    fs::path f = fs::path(DOJOVA_PG_MIGRATIONS) / m->family / "migrations" / "postgresql" /
                 (std::string(m->name) + ".sql");
    if (fs::exists(f)) files.push_back(f);
  }
  return files;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A schema of its own per test, so runs in parallel (and leftovers of a crashed run) never meet.
class PostgresSchema : public ::testing::Test {
 protected:
  void SetUp() override {
    DOJOVA_REQUIRE_POSTGRES();
    pg_ = std::make_unique<Pg>(postgres_url());
    std::mt19937 rng(std::random_device{}());
    schema_ = "schema_test_" + std::to_string(getpid()) + "_" + std::to_string(rng() % 1000000);
    pg_->query("CREATE SCHEMA " + schema_);
    pg_->query("SET search_path TO " + schema_);
    pg_->query("SET client_min_messages TO warning");
    for (const auto& file : postgres_migrations())
      for (const auto& stmt : storage::split_sql(read_file(file))) {
        std::string state = pg_->sqlstate(stmt);
        ASSERT_EQ(state, "") << file.filename() << ": " << stmt.substr(0, 200);
      }
  }
  void TearDown() override {
    if (pg_ && !schema_.empty()) pg_->sqlstate("DROP SCHEMA " + schema_ + " CASCADE");
  }

  std::unique_ptr<Pg> pg_;
  std::string schema_;
};

TEST_F(PostgresSchema, MigrationsMirrorTheSqliteOnesTableForTable) {
  std::vector<std::string> sqlite_names, postgres_names;
  for (const auto* m : storage::ordered_migrations(storage::embedded_migrations()))
    sqlite_names.push_back(m->name);
  for (const auto& f : postgres_migrations()) postgres_names.push_back(f.stem().string());
  EXPECT_EQ(postgres_names, sqlite_names) << "each migration needs its PostgreSQL form";

  auto dir = temp_dir("dojova-schema");
  ASSERT_EQ(run_cli({"migrate", "--data-dir", dir.string()}), 0);
  SchemaFacts lite = sqlite_facts(dir / "dojova.sqlite3");
  fs::remove_all(dir);
  SchemaFacts pg = postgres_facts(*pg_, schema_);

  ASSERT_FALSE(lite.columns.empty());
  std::set<std::string> lite_tables, pg_tables;
  for (const auto& [t, _] : lite.columns) lite_tables.insert(t);
  for (const auto& [t, _] : pg.columns) pg_tables.insert(t);
  EXPECT_EQ(pg_tables, lite_tables);
  for (const auto& [t, cols] : lite.columns) EXPECT_EQ(pg.columns[t], cols) << "table " << t;
  EXPECT_EQ(pg.primary_keys, lite.primary_keys);
  EXPECT_EQ(pg.foreign_keys, lite.foreign_keys);
  EXPECT_EQ(pg.rows, lite.rows) << "seeded rows differ";
  // PostgreSQL may add unique keys (case-insensitive e-mails), never lose one of SQLite's.
  for (const auto& u : lite.unique_keys) EXPECT_TRUE(pg.unique_keys.count(u)) << u;
  for (const auto& i : lite.named_indexes) EXPECT_TRUE(pg.named_indexes.count(i)) << i;
}

TEST_F(PostgresSchema, EveryAcademyScopedTableIsIndexedByAcademy) {
  auto scoped = pg_->query(
      "SELECT table_name FROM information_schema.columns WHERE table_schema = $1 AND "
      "column_name = 'academy_id'",
      {schema_});
  EXPECT_GE(scoped.size(), 4u);
  for (const auto& t : scoped) {
    auto leading = pg_->query(
        "SELECT count(*) FROM pg_index ix JOIN pg_class t ON t.oid = ix.indrelid JOIN "
        "pg_namespace n ON n.oid = t.relnamespace JOIN pg_attribute a ON a.attrelid = t.oid AND "
        "a.attnum = ix.indkey[0] WHERE n.nspname = $1 AND t.relname = $2 AND a.attname = "
        "'academy_id' AND ix.indpred IS NULL",
        {schema_, t[0]});
    EXPECT_NE(leading[0][0], "0") << t[0] << " has no index that starts with academy_id";
  }
}

// What the dialect translation must keep (or add) in behaviour, in the order a service would
// meet it; each step names the SQLSTATE it expects ("" = accepted).
TEST_F(PostgresSchema, KeysAndCascadesHoldAsOnSqlite) {
  const std::string user = "INSERT INTO users (email, created_at, updated_at) VALUES ($1, 1, 1)";
  struct Step {
    const char* what;
    std::string sql;
    std::vector<std::string> params;
    std::string sqlstate;
  } steps[] = {
      {"first account", user, {"ana@example.com"}, ""},
      {"same address in another case", user, {"Ana@Example.COM"}, "23505"},
      {"a sport added after the seeded ones",
       "INSERT INTO sports (slug, name_fr, name_en) VALUES ('boxe', 'Boxe', 'Boxing')",
       {},
       ""},
      {"an academy owned by the account",
       "INSERT INTO academies (name, join_code, owner_id, created_at, updated_at) SELECT 'A', "
       "'ABC234', id, 1, 1 FROM users",
       {},
       ""},
      {"membership",
       "INSERT INTO user_roles (user_id, academy_id, role, status, created_at, "
       "updated_at) SELECT u.id, a.id, 'owner', 'validated', 1, 1 FROM users u, "
       "academies a",
       {},
       ""},
      {"first primary place",
       "INSERT INTO academy_addresses (academy_id, name, place_id, is_primary, created_at, "
       "updated_at) SELECT id, 'Dojo', 'p1', 1, 1, 1 FROM academies",
       {},
       ""},
      {"second primary place",
       "INSERT INTO academy_addresses (academy_id, name, place_id, is_primary, created_at, "
       "updated_at) SELECT id, 'Annex', 'p2', 1, 1, 1 FROM academies",
       {},
       "23505"},
      {"second place, not primary",
       "INSERT INTO academy_addresses (academy_id, name, place_id, is_primary, created_at, "
       "updated_at) SELECT id, 'Annex', 'p2', 0, 1, 1 FROM academies",
       {},
       ""},
      {"invitation",
       "INSERT INTO invitations (academy_id, email, role, created_at, updated_at) "
       "SELECT id, 'bo@example.com', 'student', 1, 1 FROM academies",
       {},
       ""},
      {"same invitation in another case",
       "INSERT INTO invitations (academy_id, email, role, created_at, updated_at) SELECT id, "
       "'BO@example.com', 'student', 1, 1 FROM academies",
       {},
       "23505"},
      {"a session",
       "INSERT INTO sessions (user_id, created_at, expires_at) SELECT id, 1, 2 FROM "
       "users",
       {},
       ""},
      {"unknown sport",
       "INSERT INTO academy_sports (academy_id, sport_id) SELECT id, 999 FROM "
       "academies",
       {},
       "23503"},
      {"account deleted", "DELETE FROM users", {}, ""},
  };
  for (const auto& s : steps) EXPECT_EQ(pg_->sqlstate(s.sql, s.params), s.sqlstate) << s.what;

  // The academy outlives its owner's account; what belonged to the account went with it.
  EXPECT_EQ(pg_->query("SELECT count(*), count(owner_id) FROM academies")[0],
            (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(pg_->query("SELECT (SELECT count(*) FROM sessions) + (SELECT count(*) FROM "
                       "user_roles)")[0][0],
            "0");
  EXPECT_EQ(pg_->query("SELECT id FROM sports WHERE slug = 'boxe'")[0][0], "5");
}

}  // namespace
}  // namespace dojova::test
