// Migrations kept by each family: the order they run in, a store made when they were one global
// numbered sequence, and an applied migration changed afterwards.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "storage/db.hpp"
#include "storage/migrations.hpp"
#include "support.hpp"

using namespace dojova::test;
namespace storage = dojova::storage;
namespace fs = std::filesystem;

namespace {

void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
}

// A store as the service made it when migrations were numbered 0001..0004 in one folder and
// recorded by number in schema_migrations: the same tables, plus one account.
fs::path legacy_store(int up_to) {
  auto dir = temp_dir("dojova-legacy");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open((dir / "dojova.sqlite3").c_str(), &db), SQLITE_OK);
  exec(db,
       "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
       "applied_at BIGINT NOT NULL)");
  const char* names[] = {"0001_foundation", "0002_sports_grades", "0003_academies",
                         "0004_pictures"};
  for (const auto* m : storage::ordered_migrations(storage::embedded_migrations()))
    if (m->number <= up_to) exec(db, m->sql);
  for (int v = 1; v <= up_to; ++v)
    exec(db, "INSERT INTO schema_migrations VALUES (" + std::to_string(v) + ", '" + names[v - 1] +
                 "', 1700000000)");
  exec(db,
       "INSERT INTO users (email, password_hash, first_name, last_name, created_at, updated_at) "
       "VALUES ('kept@example.com', 'x', 'Kept', 'Account', 1700000000, 1700000000)");
  sqlite3_close(db);
  return dir;
}

long long count(const fs::path& dir, const std::string& sql) {
  storage::Db db(dir, 1);
  return db.read([&](soci::session& s) {
    long long n = 0;
    s << sql, soci::into(n);
    return n;
  });
}

}  // namespace

TEST(Migrations, RequirementsComeFirstAndIdentitiesAreFamilyAndNumber) {
  const auto order = storage::ordered_migrations(storage::embedded_migrations());
  ASSERT_EQ(order.size(), storage::embedded_migrations().size());
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < order.size(); ++i) at[order[i]->identity()] = i;
  EXPECT_EQ(at.size(), order.size());
  for (const auto* m : order)
    for (const auto& r : m->requirements()) {
      ASSERT_TRUE(at.count(r)) << m->identity() << " requires " << r;
      EXPECT_LT(at[r], at[m->identity()]) << m->identity() << " runs before " << r;
    }
  EXPECT_TRUE(at.count("users/0001"));
  EXPECT_TRUE(at.count("academies/0003"));

  const std::vector<storage::Migration> circle = {
      {"a", 1, "0001_a", "-- requires: b/0001\nSELECT 1;"},
      {"b", 1, "0001_b", "-- requires: a/0001\nSELECT 1;"}};
  EXPECT_THROW(storage::ordered_migrations(circle), std::runtime_error);
  const std::vector<storage::Migration> missing = {
      {"a", 1, "0001_a", "-- requires: nobody/0009\nSELECT 1;"}};
  EXPECT_THROW(storage::ordered_migrations(missing), std::runtime_error);
}

TEST(Migrations, BothDialectsApplyTheSameMigrationsInTheSameOrder) {
  // PostgreSQL checks a foreign key's table when the key is created, SQLite only when it is used:
  // a PostgreSQL form missing its requirement fails on a fresh database only.
  std::vector<std::string> lite, pg;
  for (const auto* m : storage::ordered_migrations(storage::embedded_migrations()))
    lite.push_back(m->identity() + " " + m->name);
  for (const auto* m : storage::ordered_migrations(storage::embedded_migrations_postgresql()))
    pg.push_back(m->identity() + " " + m->name);
  EXPECT_EQ(pg, lite);
}

// How many family migrations came after the numbered sequence's `n` first numbers.
std::size_t newer_than(int n) {
  std::size_t count = 0;
  for (const auto& m : storage::embedded_migrations()) count += m.number > n ? 1 : 0;
  return count;
}

TEST(Migrations, StoreOfTheNumberedSequenceIsRecognisedAsMigrated) {
  const auto all = storage::embedded_migrations().size();
  // An old store is adopted by number: a family migration written later with one of the old
  // numbers would be taken as applied there and never run.
  const std::set<std::string> old_sequence = {
      "academies/0003", "addresses/0003", "auth/0001",   "config/0001", "grades/0002",
      "mail/0001",      "pictures/0004",  "server/0001", "sports/0002", "users/0001"};
  for (const auto& m : storage::embedded_migrations()) {
    if (m.number > 4) continue;
    EXPECT_TRUE(old_sequence.count(m.identity()))
        << m.identity() << " takes a number of the old sequence";
  }
  {
    // Nothing of what the old sequence applied runs again; only what came after it does.
    auto dir = legacy_store(4);
    std::string out;
    ASSERT_EQ(run_cli({"migrate", "--data-dir", dir.string()}, &out), 0) << out;
    EXPECT_NE(out.find("migrations applied: " + std::to_string(newer_than(4))), std::string::npos)
        << out;
    EXPECT_EQ(count(dir, "SELECT COUNT(*) FROM applied_migrations"), static_cast<long long>(all));
    EXPECT_EQ(count(dir, "SELECT COUNT(*) FROM users WHERE email = 'kept@example.com'"), 1);
    EXPECT_EQ(count(dir, "SELECT COUNT(*) FROM rate_hits"), 0);
    EXPECT_EQ(count(dir, "SELECT COUNT(*) FROM idempotency_keys WHERE owner IS NOT NULL"), 0);
    fs::remove_all(dir);
  }
  {
    // A store from before pictures existed gets the pictures migration and what came after.
    auto dir = legacy_store(3);
    std::string out;
    ASSERT_EQ(run_cli({"migrate", "--data-dir", dir.string()}, &out), 0) << out;
    EXPECT_NE(out.find("migrations applied: " + std::to_string(newer_than(3))), std::string::npos)
        << out;
    EXPECT_EQ(count(dir, "SELECT COUNT(*) FROM pictures"), 0);
    ASSERT_EQ(run_cli({"migrate", "--data-dir", dir.string()}, &out), 0) << out;
    EXPECT_NE(out.find("migrations applied: 0"), std::string::npos) << out;
    fs::remove_all(dir);
  }
}

TEST(Migrations, AChangedAppliedMigrationStopsTheStart) {
  auto dir = temp_dir("dojova-changed");
  ASSERT_EQ(run_cli({"migrate", "--data-dir", dir.string()}), 0);
  {
    storage::Db db(dir, 1);
    db.write([](soci::session& s) {
      s << "UPDATE applied_migrations SET checksum = 'edited' WHERE identity = 'users/0001'";
    });
    try {
      db.migrate();
      ADD_FAILURE() << "a changed migration was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("users/0001"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("changed after it was applied"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_NE(run_cli({"migrate", "--data-dir", dir.string()}), 0);
  fs::remove_all(dir);
}
