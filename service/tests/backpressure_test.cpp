// Handlers run on a bounded storage pool: when it is busy and its queue is full, a request is
// answered 503 with Retry-After at once instead of waiting without bound, and the queued ones
// still complete once the pool frees up.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
using namespace std::chrono_literals;

TEST(BackPressure, AFullStoragePoolAnswers503WithRetryAfter) {
  Service s({"--storage-threads", "1", "--storage-queue", "1"});
  const Person p = person(s, "pressure");

  // Another process holds the store's write lock: the pool's only thread blocks in the first
  // write it runs, the next request waits in the queue, and the one after finds it full.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((s.data_dir() / "dojova.sqlite3").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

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

  ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(blocked.get(), 200);
  EXPECT_EQ(queued.get(), 200);
  EXPECT_EQ(send(s, "GET", "/api/users/me", p).status, 200);
  EXPECT_EQ(s.get("/api/health").status, 200);
}
