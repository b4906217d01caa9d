// WebSocket channels: the server in-process with a channel mounted the way the attendance and
// competition families will mount theirs; a Beast client authenticates with "Bearer-<token>".
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/beast/websocket.hpp>

#include <thread>

#include "app/commands.hpp"
#include "app/context.hpp"
#include "auth/crypto.hpp"
#include "auth/tokens.hpp"
#include "server/router.hpp"
#include "server/server.hpp"
#include "support.hpp"
#include "users/users.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// The server runs on a second thread of the test process, so the test can drive it over a real
// socket and also look into its hub directly.
TEST(Realtime, AuthenticatedChannelReceivesPublishedFrames) {
  auto dir = dojova::test::temp_dir("dojova-ws");
  const dojova::test::TestDatabase store;
  dojova::Settings st;
  st.data_dir = dir;
  st.database_url = store.url();
  // Port 0 lets the system pick a free one, so parallel runs do not collide; the number is read
  // back from the server below.
  st.listen_port = 0;
  st.threads = 2;
  st.argon2_ops = 1;
  st.argon2_mem = 8u << 20;
  dojova::AppContext ctx(st, true);
  // The user has to exist before a session can be opened for its id. Opening the session directly
  // skips the password login, which is why any text will do as the stored hash.
  std::string token = ctx.db->write([&](soci::session& s) {
    dojova::users::NewUser u;
    u.email = "ws@example.com";
    u.password_hash = "x";
    u.first_name = "W";
    auto id = dojova::users::create(s, u);
    return dojova::auth::open_session(s, ctx.settings, id).access;
  });
  dojova::Router router(ctx);
  dojova::build_router(ctx, router);
  router.mount_ws({"/api/test/{room}/ws",
                   [&ctx](std::shared_ptr<dojova::WsConnection> c, const dojova::Request& req) {
                     // Subscribing comes before the welcome, so a client that has read the welcome
                     // is already in the room and cannot miss a frame published afterwards.
                     ctx.hub.subscribe("room:" + req.params.at("room"), c);
                     c->send(R"({"event":"welcome","data":{"user":)" +
                             std::to_string(c->caller.user_id) + "}}");
                   },
                   [&ctx](std::shared_ptr<dojova::WsConnection>, const std::string& text) {
                     // The reply goes through the hub to the room, not straight back on the
                     // connection, so the client receives it only if its subscription works.
                     ctx.hub.publish("room:7", "echo", boost::json::value(text));
                   }});
  dojova::Server server(ctx, router);
  std::thread runner([&] { server.run(); });
  // run() blocks on its own thread and the port stays 0 until the server listens. The loop waits
  // 200 times 10 ms, about two seconds at most.
  for (int i = 0; i < 200 && server.port() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_NE(server.port(), 0);

  net::io_context ioc;
  // Browser scripts cannot set an Authorization header on a WebSocket, so the token travels as the
  // offered subprotocol. Handshake errors land in `ec` instead of being thrown, and the HTTP
  // answer is returned even when the upgrade is refused.
  auto connect = [&](const std::string& proto, websocket::stream<tcp::socket>& ws,
                     boost::system::error_code& ec) {
    ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
    ws.set_option(websocket::stream_base::decorator([proto](websocket::request_type& r) {
      r.set(beast::http::field::sec_websocket_protocol, proto);
    }));
    websocket::response_type res;
    ws.handshake(res, "127.0.0.1", "/api/test/7/ws", ec);
    return res;
  };
  {
    websocket::stream<tcp::socket> ws(ioc);
    boost::system::error_code ec;
    auto res = connect("Bearer-" + token, ws, ec);
    ASSERT_FALSE(ec) << ec.message();
    // The server has to name the offered subprotocol in its answer, as a browser drops a
    // connection whose offer was not taken up.
    EXPECT_EQ(res[beast::http::field::sec_websocket_protocol], "Bearer-" + token);
    beast::flat_buffer buf;
    ws.read(buf);
    auto welcome = boost::json::parse(beast::buffers_to_string(buf.data()));
    EXPECT_EQ(welcome.at("event").as_string(), "welcome");
    // read() appends to the buffer, so without this the welcome and the echo would be parsed as
    // one text.
    buf.consume(buf.size());
    ws.write(net::buffer(std::string("hello")));
    ws.read(buf);
    auto echo = boost::json::parse(beast::buffers_to_string(buf.data()));
    EXPECT_EQ(echo.at("event").as_string(), "echo");
    EXPECT_EQ(echo.at("data").as_string(), "hello");
    // Checked before the close, while the connection is still subscribed.
    EXPECT_EQ(ctx.hub.subscribers("room:7"), 1u);
    ws.close(websocket::close_code::normal);
  }
  {
    websocket::stream<tcp::socket> ws(ioc);
    boost::system::error_code ec;
    // A bad token is refused during the handshake with a plain HTTP 401, so no WebSocket is ever
    // opened.
    auto res = connect("Bearer-wrong", ws, ec);
    EXPECT_TRUE(ec);
    EXPECT_EQ(res.result_int(), 401);
  }
  // stop() lets run() return so that join() can finish. The thread uses the server by reference,
  // so it must end before the server and the context are destroyed and before the data directory
  // is removed.
  server.stop();
  runner.join();
  std::filesystem::remove_all(dir);
}
