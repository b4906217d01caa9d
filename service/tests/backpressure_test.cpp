// Handlers run on a bounded storage pool: when it is busy and its queue is full, a request is
// answered 503 with Retry-After at once instead of waiting without bound, and the queued ones
// still complete once the pool frees up.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;

namespace {

// Another process holding the store's write lock (SQLite) or the users table (PostgreSQL) until
// release().
class ForeignLock {
 public:
  explicit ForeignLock(const Service& s) {
    if (!s.database_url().empty()) {
      pg_ = PQconnectdb(s.database_url().c_str());
      ok_ = PQstatus(pg_) == CONNECTION_OK && exec_pg("BEGIN") &&
            exec_pg("LOCK TABLE users IN ACCESS EXCLUSIVE MODE");
      return;
    }
    ok_ = sqlite3_open((s.data_dir() / "dojova.sqlite3").c_str(), &lite_) == SQLITE_OK &&
          sqlite3_exec(lite_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~ForeignLock() {
    if (pg_) PQfinish(pg_);
    if (lite_) sqlite3_close(lite_);
  }
  bool ok() const { return ok_; }
  bool release() {
    if (pg_) return exec_pg("ROLLBACK");
    return sqlite3_exec(lite_, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
  }

 private:
  bool exec_pg(const char* sql) {
    PGresult* r = PQexec(pg_, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
  }
  PGconn* pg_ = nullptr;
  sqlite3* lite_ = nullptr;
  bool ok_ = false;
};

}  // namespace
using namespace std::chrono_literals;

TEST(BackPressure, AFullStoragePoolAnswers503WithRetryAfter) {
  Service s({"--storage-threads", "1", "--storage-queue", "1"});
  const Person p = person(s, "pressure");

  // Another process holds the store's write lock: the pool's only thread blocks in the first
  // write it runs, the next request waits in the queue, and the one after finds it full.
  ForeignLock lock(s);
  ASSERT_TRUE(lock.ok());

  auto blocked = std::async(std::launch::async,
                            [&] { return send(s, "DELETE", "/api/users/me/photo", p).status; });
  std::this_thread::sleep_for(300ms);
  auto queued =
      std::async(std::launch::async, [&] { return send(s, "GET", "/api/users/me", p).status; });
  std::this_thread::sleep_for(300ms);
  auto refused = send(s, "GET", "/api/users/me", p);
  EXPECT_EQ(refused.status, 503) << refused.body;
  EXPECT_EQ(refused.header("retry-after"), "1");
  EXPECT_EQ(refused.code(), "server_busy");

  ASSERT_TRUE(lock.release());
  EXPECT_EQ(blocked.get(), 200);
  EXPECT_EQ(queued.get(), 200);
  EXPECT_EQ(send(s, "GET", "/api/users/me", p).status, 200);
  EXPECT_EQ(s.get("/api/health").status, 200);
}
