// Real-time fan-out through PostgreSQL: two PgFanout objects on one database stand for two
// service instances. Each test listens on a channel of its own, so parallel runs never meet.
#include "realtime/pg_fanout.hpp"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "postgres_support.hpp"

namespace dojova::test {
namespace {

namespace asio = boost::asio;
using realtime::PgFanout;
using realtime::PublishStatus;
using namespace std::chrono_literals;

// Joins prefix, process id and a random number below 1000000, as in "fanout_test_4242_98123". The
// process id separates parallel runs, and the generator is seeded once per process.
std::string unique_name(const std::string& prefix) {
  static std::mt19937 rng(std::random_device{}());
  return prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(rng() % 1000000);
}

// What one instance's callbacks saw, waited on from the test thread.
struct Inbox {
  std::mutex mu;
  std::condition_variable cv;
  // Each event is flattened to one line of text, so a test can compare whole events, data
  // included, as plain strings.
  std::vector<std::string> events;  // "topic event data"
  int listening = 0, lost = 0;

  PgFanout::EventHandler handler() {
    return
        [this](const std::string& topic, const std::string& event, const boost::json::value& data) {
          std::lock_guard lk(mu);
          events.push_back(topic + " " + event + " " + boost::json::serialize(data));
          cv.notify_all();
        };
  }
  std::function<void(bool)> state() {
    // Both counters only grow: listening counts how often the listener came up, not whether it is
    // up now. After one lost connection and one recovery they read lost 1, listening 2.
    return [this](bool up) {
      std::lock_guard lk(mu);
      (up ? listening : lost)++;
      cv.notify_all();
    };
  }
  template <class Pred>
  bool wait(Pred pred, std::chrono::seconds limit = 10s) {
    std::unique_lock lk(mu);
    // The predicate is checked under mu before the first sleep, so an event that came earlier
    // still counts. It must not call seen(), which would lock mu again. False means the limit
    // passed with the predicate still unmet.
    return cv.wait_for(lk, limit, [&] { return pred(*this); });
  }
  std::vector<std::string> seen() {
    std::lock_guard lk(mu);
    return events;
  }
};

class Fanout : public ::testing::Test {
 protected:
  void SetUp() override {
    DOJOVA_REQUIRE_POSTGRES();
    channel_ = unique_name("fanout_test");
    // guard_ already exists at this point; without it run() would find no work and return at once.
    thread_ = std::thread([this] { io_.run(); });
  }
  void TearDown() override {
    // The order matters: the fan-outs go while the io thread still runs, then the guard is
    // released so run() can return, and only then can join() finish.
    a_.reset();
    b_.reset();
    guard_.reset();
    if (thread_.joinable()) thread_.join();
  }

  // Every instance made here shares channel_, which is what lets a_ and b_ hear each other. The
  // short backoffs keep a reconnect well within the 10 s that Inbox::wait allows. start() does not
  // wait for the listener, so tests wait for listening == 1 themselves.
  std::unique_ptr<PgFanout> instance(Inbox& inbox, const std::string& app,
                                     const std::string& url = postgres_url()) {
    PgFanout::Options o;
    o.channel = channel_;
    o.application_name = app;
    o.min_backoff = 50ms;
    o.max_backoff = 400ms;
    o.on_listening = inbox.state();
    auto f = std::make_unique<PgFanout>(io_.get_executor(), url, inbox.handler(), o);
    f->start();
    return f;
  }

  // Declared first and so destroyed last, since the guard and the fan-outs hold its executor.
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_{io_.get_executor()};
  std::thread thread_;
  std::string channel_;
  std::unique_ptr<PgFanout> a_, b_;
};

TEST_F(Fanout, EventsReachEveryInstanceOnceAndInOrder) {
  Inbox in_a, in_b;
  a_ = instance(in_a, "fanout-a");
  b_ = instance(in_b, "fanout-b");
  // PostgreSQL keeps no notification for sessions that are not listening yet, so both listeners
  // must be up before the first publish.
  ASSERT_TRUE(in_a.wait([](Inbox& i) { return i.listening == 1; }));
  ASSERT_TRUE(in_b.wait([](Inbox& i) { return i.listening == 1; }));

  for (int n = 1; n <= 3; ++n)
    ASSERT_TRUE(a_->publish("academy:7", "member_joined", boost::json::object{{"n", n}}));
  ASSERT_TRUE(b_->publish("academy:7", "member_left", boost::json::object{{"n", 4}}));

  const std::vector<std::string> expected{
      R"(academy:7 member_joined {"n":1})", R"(academy:7 member_joined {"n":2})",
      R"(academy:7 member_joined {"n":3})", R"(academy:7 member_left {"n":4})"};
  // The publisher's own events come back through the database like everyone else's.
  for (Inbox* in : {&in_a, &in_b}) {
    // Waiting for at least 4 lets a duplicate end the wait and show up in the comparison, instead
    // of running into the time limit.
    EXPECT_TRUE(in->wait([](Inbox& i) { return i.events.size() >= 4; }));
    EXPECT_EQ(in->seen(), expected);
  }
  // Nothing is delivered a second time, locally or otherwise.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(in_a.seen().size(), 4u);
  EXPECT_EQ(in_b.seen().size(), 4u);
}

TEST_F(Fanout, PayloadsOverTheNotifyLimitAreRefused) {
  Inbox in_a;
  a_ = instance(in_a, "fanout-limit");
  ASSERT_TRUE(in_a.wait([](Inbox& i) { return i.listening == 1; }));

  // The envelope around the text is {"topic":"t","event":"e","data":"..."}: size the text so
  // the payload lands exactly on the limit, then one byte past it.
  const std::size_t envelope = PgFanout::encode("t", "e", "")->size();
  const std::string at_limit(PgFanout::kMaxPayloadBytes - envelope, 'x');
  struct Case {
    std::string text;
    PublishStatus expected;
  } cases[] = {{at_limit, PublishStatus::sent},
               {at_limit + "x", PublishStatus::too_large},
               {std::string(100000, 'y'), PublishStatus::too_large}};
  for (const auto& c : cases) {
    auto out = a_->publish("t", "e", boost::json::string(c.text));
    EXPECT_EQ(out.status, c.expected) << c.text.size() << ": " << out.message;
    if (c.expected == PublishStatus::too_large) {
      EXPECT_NE(out.message.find("bytes"), std::string::npos);
    }
  }
  // This last event closes the sequence: had a refused payload gone out, it would have arrived
  // before "after" and made the count larger than 2.
  ASSERT_TRUE(a_->publish("t", "after", nullptr));
  ASSERT_TRUE(in_a.wait([](Inbox& i) { return i.events.size() >= 2; }));
  auto seen = in_a.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].size(), std::string("t e \"\"").size() + at_limit.size());
  EXPECT_EQ(seen[1], "t after null");
}

TEST_F(Fanout, ListenerComesBackAfterItsConnectionIsKilled) {
  Inbox in_a, in_b;
  // The name is unique because the kill below selects sessions by it; a fixed name could hit a
  // parallel run.
  const std::string app_b = unique_name("fanout-victim");
  a_ = instance(in_a, "fanout-a");
  b_ = instance(in_b, app_b);
  ASSERT_TRUE(in_a.wait([](Inbox& i) { return i.listening == 1; }));
  ASSERT_TRUE(in_b.wait([](Inbox& i) { return i.listening == 1; }));
  ASSERT_TRUE(a_->publish("academy:1", "before", nullptr));
  ASSERT_TRUE(in_b.wait([](Inbox& i) { return i.events.size() == 1; }));

  Pg admin(postgres_url());
  // The filter calls pg_terminate_backend for each matching session and counts the successes, so
  // "1" proves that exactly one was ended.
  auto killed = admin.query(
      "SELECT count(*) FILTER (WHERE pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
      "application_name = $1",
      {app_b});
  ASSERT_EQ(killed[0][0], "1");

  // Waiting for the second listening is needed before publishing "after", which would otherwise be
  // lost.
  ASSERT_TRUE(in_b.wait([](Inbox& i) { return i.lost == 1 && i.listening == 2; }))
      << "lost " << in_b.lost << ", listening " << in_b.listening;
  ASSERT_TRUE(a_->publish("academy:1", "after", nullptr));
  ASSERT_TRUE(in_b.wait([](Inbox& i) { return i.events.size() == 2; }));
  EXPECT_EQ(in_b.seen(),
            (std::vector<std::string>{"academy:1 before null", "academy:1 after null"}));
  EXPECT_EQ(in_a.lost, 0);
}

TEST_F(Fanout, PublisherReconnectsAfterItsConnectionIsKilled) {
  Inbox in_a;
  const std::string app = unique_name("fanout-pub");
  a_ = instance(in_a, app);
  ASSERT_TRUE(in_a.wait([](Inbox& i) { return i.listening == 1; }));
  ASSERT_TRUE(a_->publish("x", "first", nullptr));

  Pg admin(postgres_url());
  // Publishing uses a session of its own, named with the suffix "-publish". The exact match leaves
  // the listener connected, so it can still receive "second".
  ASSERT_EQ(admin.query("SELECT count(*) FILTER (WHERE pg_terminate_backend(pid)) FROM "
                        "pg_stat_activity WHERE application_name = $1",
                        {app + "-publish"})[0][0],
            "1");
  // The very first publish after the kill has to succeed; the caller does not retry.
  auto out = a_->publish("x", "second", nullptr);
  EXPECT_TRUE(out) << out.message;
  ASSERT_TRUE(in_a.wait([](Inbox& i) { return i.events.size() == 2; }));
  EXPECT_EQ(in_a.seen()[1], "x second null");
}

TEST_F(Fanout, UnreachableDatabaseIsReportedNotThrown) {
  // A port nothing listens on: the connection is refused at once.
  Inbox in_a;
  a_ = instance(in_a, "fanout-nowhere", "postgresql://nobody@127.0.0.1:1/none");
  auto out = a_->publish("x", "y", nullptr);
  EXPECT_EQ(out.status, PublishStatus::unavailable);
  EXPECT_NE(out.message.find("not published"), std::string::npos) << out.message;
  std::this_thread::sleep_for(300ms);  // a few retries of the listener
  EXPECT_EQ(in_a.listening, 0);
}

TEST(FanoutChannel, NamesPostgresWouldAlterAreRefused) {
  asio::io_context io;
  // In turn: empty, upper case (PostgreSQL folds unquoted names to lower case), leading digit,
  // dash, embedded quote. The constructor itself throws, with neither start() nor io.run() called.
  for (const char* bad : {"", "Upper", "9lives", "with-dash", "quote\"d"}) {
    PgFanout::Options o;
    o.channel = bad;
    EXPECT_THROW(PgFanout(io.get_executor(), "postgresql://x", nullptr, o), std::invalid_argument)
        << bad;
  }
}

}  // namespace
}  // namespace dojova::test
