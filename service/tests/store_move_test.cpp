// The command line on PostgreSQL (migrate, seed --demo, admin create), and moving an SQLite store
// into PostgreSQL with `migrate --from`: every row of every table arrives as it was, and the
// service then runs on the moved store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "postgres_support.hpp"
#include "support.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every table of an SQLite store with its rows as text, sorted (order is not part of a store).
std::map<std::string, Rows> sqlite_tables(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::map<std::string, Rows> out;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("open " + file.string());
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  // SQLite's internal tables and the migration bookkeeping are left out, because what is compared
  // is the content of the store and not how its schema came about.
  sqlite3_prepare_v2(db,
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                     "'sqlite_%' AND name NOT IN ('applied_migrations', 'schema_migrations')",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const auto& t : tables) {
    Rows rows;
    // A table name cannot be bound as a parameter, so it is joined into the text; the names come
    // from the schema query above.
    sqlite3_prepare_v2(db, ("SELECT * FROM " + t).c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      rows.emplace_back();
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const auto* v = sqlite3_column_text(st, i);
        // A NULL is written as \N so that it stays distinct from an empty string when the two
        // stores are compared.
        rows.back().push_back(v ? reinterpret_cast<const char*>(v) : "\\N");
      }
    }
    sqlite3_finalize(st);
    std::sort(rows.begin(), rows.end());
    out[t] = rows;
  }
  sqlite3_close(db);
  return out;
}

// Columns are compared by position, so both stores must declare them in the same order. Sorting
// removes the row order, which SQL leaves open.
Rows pg_rows(Pg& pg, const std::string& table) {
  Rows rows = pg.query("SELECT * FROM " + table);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Sets the variable for as long as the object lives. Child processes inherit the environment, so
// it must exist before run_cli seeds the demo accounts.
struct DemoPassword {
  DemoPassword() { ::setenv("DOJOVA_DEMO_PASSWORD", "Dojo-Move-Test-7A!", 1); }
  ~DemoPassword() { ::unsetenv("DOJOVA_DEMO_PASSWORD"); }
};

}  // namespace

class StoreMove : public ::testing::Test {
 protected:
  void SetUp() override { DOJOVA_REQUIRE_POSTGRES(); }
};

// Runs the commands one after another against a single empty database, then starts the service on
// it and signs in with the accounts they made.
TEST_F(StoreMove, TheCommandLineWorksOnPostgreSQL) {
  const DemoPassword password;
  // The argument asks for a PostgreSQL database whatever backend the rest of the test run uses.
  const TestDatabase database(true);
  const auto dir = temp_dir("dojova-pg-cli");
  const std::vector<std::string> on = {"--data-dir", dir.string(), "--database-url",
                                       database.url()};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), on.begin(), on.end());
    return args;
  };
  std::string out;
  ASSERT_EQ(run_cli(with({"migrate"}), &out), 0) << out;
  EXPECT_NE(out.find("migrations applied: "), std::string::npos) << out;
  // Migrating again must find nothing left to do.
  ASSERT_EQ(run_cli(with({"migrate"}), &out), 0);
  EXPECT_NE(out.find("migrations applied: 0"), std::string::npos) << out;
  ASSERT_EQ(run_cli(with({"seed", "--demo"}), &out), 0);
  EXPECT_NE(out.find("join code: "), std::string::npos) << out;
  ASSERT_EQ(run_cli(with({"admin", "create", "--email", "root@example.com", "--password",
                          "Adm1n-Passw0rd!"}),
                    &out),
            0);
  EXPECT_NE(out.find("administrator created: root@example.com"), std::string::npos) << out;
  // Nothing of the store went to the data directory.
  EXPECT_FALSE(std::filesystem::exists(dir / "dojova.sqlite3"));

  // This service has a data directory of its own, so the accounts can come only from the database.
  Service s({"--database-url", database.url()});
  EXPECT_EQ(s.login("root@example.com", "Adm1n-Passw0rd!").status, 200);
  EXPECT_EQ(s.login("owner@demo.dojova.app", "Dojo-Move-Test-7A!").status, 200);
  std::filesystem::remove_all(dir);
}

TEST_F(StoreMove, EveryRowOfTheDemoStoreArrives) {
  const DemoPassword password;
  const auto from = temp_dir("dojova-move-from");
  const auto to = temp_dir("dojova-move-to");
  // Without --database-url, and with a directory that no running Service has registered, run_cli
  // adds no address and the store is an SQLite file.
  ASSERT_EQ(run_cli({"seed", "--demo", "--data-dir", from.string()}), 0);
  ASSERT_EQ(run_cli({"admin", "create", "--data-dir", from.string(), "--email", "root@example.com",
                     "--password", "Adm1n-Passw0rd!"}),
            0);
  const auto file = from / "dojova.sqlite3";
  // Taken before the move, so the copy is measured against the source as it was.
  const auto before = sqlite_tables(file);

  const TestDatabase database(true);
  std::string out;
  ASSERT_EQ(run_cli({"migrate", "--data-dir", to.string(), "--database-url", database.url(),
                     "--from", file.string()},
                    &out),
            0)
      << out;
  EXPECT_NE(out.find("rows copied: "), std::string::npos) << out;

  Pg pg(database.url());
  std::size_t rows = 0;
  for (const auto& [table, expected] : before) {
    EXPECT_EQ(pg_rows(pg, table), expected) << "table " << table;
    rows += expected.size();
  }
  // Without a minimum, an empty snapshot would pass the loop above without comparing a single row.
  EXPECT_GT(rows, 20u);
  EXPECT_GT(before.at("users").size(), 4u);

  // The moved store serves, and new rows get ids past the copied ones.
  Service s({"--database-url", database.url()});
  EXPECT_EQ(s.login("student1@demo.dojova.app", "Dojo-Move-Test-7A!").status, 200);
  // Rows copied with explicit ids do not advance a PostgreSQL sequence. Unless the move does that
  // itself, this signup would run into an id already taken.
  const long long id = s.signup(unique_email("after-move"), kPassword);
  long long highest = 0;
  // The first column of users is taken as its id.
  for (const auto& r : before.at("users")) highest = std::max(highest, std::stoll(r.at(0)));
  EXPECT_GT(id, highest);

  // A second move into a store that holds accounts is refused and changes nothing.
  EXPECT_NE(run_cli({"migrate", "--data-dir", to.string(), "--database-url", database.url(),
                     "--from", file.string()}),
            0);
  // The one extra account is the signup made after the move.
  EXPECT_EQ(pg.query("SELECT COUNT(*) FROM users").at(0).at(0),
            std::to_string(before.at("users").size() + 1));
  std::filesystem::remove_all(from);
  std::filesystem::remove_all(to);
}
