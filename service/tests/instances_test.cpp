// Two service instances on one PostgreSQL database behave as one service: what one instance
// counted, recorded or rotated holds on the other, and a real-time event published through one
// reaches the WebSocket clients of the other; with SMTP on both, each message is sent once.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/beast/websocket.hpp>

#include <future>
#include <memory>
#include <thread>

#include "app/commands.hpp"
#include "app/context.hpp"
#include "auth/tokens.hpp"
#include "fake_smtp.hpp"
#include "postgres_support.hpp"
#include "server/router.hpp"
#include "server/server.hpp"
#include "support.hpp"
#include "users/users.hpp"

using namespace dojova::test;
namespace json = boost::json;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

namespace {

// Keys every instance of one deployment shares.
const std::vector<std::string> kSharedKeys = {"--secret-key", std::string(64, 'a'),
                                              "--picture-signing-key", std::string(64, 'b')};

// Instance one on a fresh database, instance two on the same one, both with `extra`.
struct Pair {
  explicit Pair(std::vector<std::string> extra = {}) {
    database = std::make_unique<TestDatabase>(true);
    extra.insert(extra.end(), kSharedKeys.begin(), kSharedKeys.end());
    extra.insert(extra.end(), {"--database-url", database->url()});
    one = std::make_unique<Service>(extra);
    two = std::make_unique<Service>(extra);
  }
  std::unique_ptr<TestDatabase> database;
  std::unique_ptr<Service> one, two;
};

}  // namespace

class Instances : public ::testing::Test {
 protected:
  void SetUp() override { DOJOVA_REQUIRE_POSTGRES(); }
};

TEST_F(Instances, ALoginLimitReachedThroughOneHoldsOnTheOther) {
  Pair p({"--rate-limit", "login=3/900"});
  const std::string email = unique_email("shared-limit");
  p.one->signup(email, kPassword);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.one->login(email, "Wr0ng-pass!").status, 401);
  auto limited = p.two->login(email, kPassword);
  EXPECT_EQ(limited.status, 429) << limited.body;
  EXPECT_EQ(limited.code(), "rate_limited");
}

TEST_F(Instances, OneIdempotencyKeySentToBothAppliesOnce) {
  Pair p;
  const std::string email = unique_email("shared-idem");
  const std::string body = json::serialize(json::object{
      {"email", email}, {"password", kPassword}, {"firstName", "I"}, {"lastname", "D"}});
  const std::map<std::string, std::string> h{{"Idempotency-Key", "signup-" + email}};
  auto first = p.one->post_raw("/api/auth/signup", body, h);
  auto second = p.two->post_raw("/api/auth/signup", body, h);
  ASSERT_EQ(first.status, 201) << first.body;
  EXPECT_EQ(second.status, 201) << second.body;
  EXPECT_EQ(second.body, first.body);
  EXPECT_EQ(second.header("idempotent-replayed"), "true");
  // The account exists once: without the key the address is taken, on either instance.
  EXPECT_EQ(p.two->post_raw("/api/auth/signup", body).status, 409);
  EXPECT_EQ(p.one->post_raw("/api/auth/signup", body).status, 409);
}

TEST_F(Instances, ARefreshTokenReusedOnTheOtherInstanceIsRefused) {
  Pair p({"--refresh-reuse-grace", "1"});
  const std::string email = unique_email("shared-refresh");
  p.one->signup(email, kPassword);
  auto login = p.one->login(email, kPassword);
  ASSERT_EQ(login.status, 200) << login.body;
  const std::string r0 = login.str("refresh_token");
  auto renewed = p.one->post("/api/auth/refresh", json::object{}, r0);
  ASSERT_EQ(renewed.status, 200) << renewed.body;
  const std::string r1 = renewed.str("refresh_token");
  EXPECT_EQ(p.two->get("/api/users/me", renewed.str("access_token")).status, 200);
  std::this_thread::sleep_for(2200ms);
  auto reuse = p.two->post("/api/auth/refresh", json::object{}, r0);
  EXPECT_EQ(reuse.status, 401);
  EXPECT_EQ(reuse.code(), "refresh_token_reused");
  // The reuse revoked the whole session, on both instances.
  EXPECT_EQ(p.one->post("/api/auth/refresh", json::object{}, r1).status, 401);
  EXPECT_EQ(p.one->get("/api/users/me", renewed.str("access_token")).status, 401);
}

TEST_F(Instances, ConcurrentRenewalsOfOneTokenOnBothInstancesNeverFail) {
  // Within the grace window a token renewed on both instances at once renews on both (a client
  // with two tabs behind a balancer); neither answer is an error of the store.
  Pair p({"--refresh-reuse-grace", "30"});
  const std::string email = unique_email("shared-race");
  p.one->signup(email, kPassword);
  auto login = p.one->login(email, kPassword);
  ASSERT_EQ(login.status, 200) << login.body;
  const std::string r0 = login.str("refresh_token");
  std::vector<Res> results(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      Service& s = i % 2 ? *p.two : *p.one;
      results[i] = s.post("/api/auth/refresh", json::object{}, r0);
    });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r.status, 200) << r.body;
}

TEST_F(Instances, WithSmtpOnBothEachMessageIsDeliveredOnce) {
  // A slow relay keeps each send in flight while the other instance's worker runs its pass over
  // the same unsent rows: a message both of them took would arrive twice.
  FakeSmtp smtp(400ms);
  Pair p({"--smtp-url", "smtp://127.0.0.1:" + std::to_string(smtp.port()), "--smtp-from",
          "Dojova <noreply@dojova.test>"});
  const std::vector<std::string> emails = {unique_email("once-a"), unique_email("once-b"),
                                           unique_email("once-c"), unique_email("once-d")};
  for (std::size_t i = 0; i < emails.size(); ++i)
    (i % 2 ? *p.two : *p.one).signup(emails[i], kPassword, false);
  const auto copies = [&](const std::string& email) {
    int n = 0;
    for (const auto& m : smtp.messages()) n += m.find("To: " + email) != std::string::npos;
    return n;
  };
  for (int i = 0; i < 400; ++i) {
    bool all = true;
    for (const auto& e : emails) all = all && copies(e) > 0;
    if (all) break;
    std::this_thread::sleep_for(25ms);
  }
  // Stopping lets each worker finish the pass it is in, so whatever it was about to send is sent.
  p.one->stop();
  p.two->stop();
  for (const auto& e : emails) EXPECT_EQ(copies(e), 1) << e;
}

namespace {

struct InProcess {
  explicit InProcess(const std::string& database_url) : dir(temp_dir("dojova-instance")) {
    dojova::Settings st;
    st.data_dir = dir;
    st.database_url = database_url;
    st.listen_port = 0;
    st.threads = 2;
    st.argon2_ops = 1;
    st.argon2_mem = 8u << 20;
    st.secret_key_hex = std::string(64, 'a');
    st.picture_signing_key_hex = std::string(64, 'b');
    ctx = std::make_unique<dojova::AppContext>(st, true);
    router = std::make_unique<dojova::Router>(*ctx);
    dojova::build_router(*ctx, *router);
    dojova::AppContext* c = ctx.get();
    router->mount_ws({"/api/test/{room}/ws",
                      [c](std::shared_ptr<dojova::WsConnection> conn, const dojova::Request& req) {
                        c->hub.subscribe("room:" + req.params.at("room"), conn);
                        conn->send(R"({"event":"welcome","data":null})");
                      },
                      [c](std::shared_ptr<dojova::WsConnection>, const std::string& text) {
                        c->hub.publish("room:7", "echo", json::value(text));
                      }});
    server = std::make_unique<dojova::Server>(*ctx, *router);
    runner = std::thread([this] { server->run(); });
    for (int i = 0; i < 200 && server->port() == 0; ++i) std::this_thread::sleep_for(10ms);
  }
  ~InProcess() {
    server->stop();
    runner.join();
    server.reset();
    router.reset();
    ctx.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<dojova::AppContext> ctx;
  std::unique_ptr<dojova::Router> router;
  std::unique_ptr<dojova::Server> server;
  std::thread runner;
};

std::string open_session(dojova::AppContext& ctx, const std::string& email) {
  return ctx.db->write([&](soci::session& s) {
    dojova::users::NewUser u;
    u.email = email;
    u.password_hash = "x";
    u.first_name = "W";
    auto id = dojova::users::create(s, u);
    return dojova::auth::open_session(s, ctx.settings, id).access;
  });
}

// A client on `port` subscribed to room 7, past its welcome frame.
void join(websocket::stream<tcp::socket>& ws, std::uint16_t port, const std::string& token) {
  ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  ws.set_option(websocket::stream_base::decorator([token](websocket::request_type& r) {
    r.set(beast::http::field::sec_websocket_protocol, "Bearer-" + token);
  }));
  ws.handshake("127.0.0.1", "/api/test/7/ws");
  beast::flat_buffer buf;
  ws.read(buf);
}

}  // namespace

TEST_F(Instances, ARealTimeEventPublishedThroughOneReachesAClientOfTheOther) {
  const TestDatabase database(true);
  InProcess one(database.url()), two(database.url());
  ASSERT_NE(one.server->port(), 0);
  ASSERT_NE(two.server->port(), 0);
  const std::string sender = open_session(*one.ctx, unique_email("ws-one"));
  const std::string receiver = open_session(*two.ctx, unique_email("ws-two"));

  net::io_context ioc;
  websocket::stream<tcp::socket> a(ioc), b(ioc);
  join(b, two.server->port(), receiver);
  join(a, one.server->port(), sender);
  // The listening connections come up in the background: send until the other side hears.
  beast::flat_buffer buf;
  auto hears = std::async(std::launch::async, [&] {
    boost::system::error_code ec;
    b.read(buf, ec);
    return !ec;
  });
  for (int i = 0; i < 100 && hears.wait_for(50ms) != std::future_status::ready; ++i)
    a.write(net::buffer(std::string("hello ") + std::to_string(i)));
  if (hears.wait_for(1s) != std::future_status::ready) b.next_layer().close();
  const bool heard = hears.get();
  ASSERT_TRUE(heard) << "no event reached the client of the second instance";
  auto frame = json::parse(beast::buffers_to_string(buf.data()));
  EXPECT_EQ(frame.at("event").as_string(), "echo");
  EXPECT_EQ(std::string(frame.at("data").as_string()).rfind("hello ", 0), 0u);
}
