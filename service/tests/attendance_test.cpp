// Attendance against the real service: marks by hand, QR codes and their validation refusals,
// one scan per member under concurrency, the live scan count channel and its authorisation,
// statistics on a small known calendar, and a client that stops reading its socket.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/commands.hpp"
#include "app/context.hpp"
#include "auth/tokens.hpp"
#include "realtime/channels.hpp"
#include "server/router.hpp"
#include "server/server.hpp"
#include "support.hpp"
#include "users/users.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

namespace {

std::string rules_path(const World& w) {
  return w.a.base + "/recurrence-rules";
}

// Creates the weekly rule whose stored classes the tests move around. It starts on Monday
// 2027-01-04, and the days passed to class_at are Mondays, Wednesdays and Fridays from then on.
// The 90 minutes matter too: the statistics test multiplies them by the classes attended. A failed
// creation is recorded and yields 0.
long long make_rule(Service& s, const World& w) {
  auto r = send(s, "POST", rules_path(w), w.main_owner,
                json::object{{"title", "Fundamentals"},
                             {"frequency", "weekly"},
                             {"interval", 1},
                             {"start_date", "2027-01-04T18:00:00.000Z"},
                             {"by_day", json::array{"MO", "WE", "FR"}},
                             {"duration_min", 90},
                             {"professor_id", w.professor.id}});
  EXPECT_EQ(r.status, 201) << r.body;
  return r.status == 201 ? r.json.at("data").at("id").as_int64() : 0;
}

// A stored class of the rule, moved to start at `start` (unix seconds).
long long class_at(Service& s, const World& w, long long rule, const std::string& day,
                   long long start) {
  // The day only picks which stored class to work on, so each class of a test needs a different
  // day.
  auto r = send(s, "PUT", rules_path(w) + "/" + std::to_string(rule) + "/classes", w.main_owner,
                json::object{{"class_date", day}});
  EXPECT_TRUE(r.status == 200 || r.status == 201) << r.body;
  const long long id = r.json.at("data").at("id").as_int64();
  // The start is written straight into the table, which lets a test place a class in the past or a
  // few hours ahead. Clearing actual_date leaves original_date as the only start time on the row.
  s.exec_sql("UPDATE classes SET original_date = " + std::to_string(start) +
             ", actual_date = NULL WHERE id = " + std::to_string(id));
  return id;
}

long long now_s() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string cls(long long id) {
  return "/api/classes/" + std::to_string(id);
}

// Issues a QR token for the class, which retires the one before it, so the order of calls decides
// which token still works. On failure the object is empty, and bare() then throws on the missing
// key.
json::object token_of(Service& s, long long class_id, const Person& who, int minutes = 10) {
  auto r = send(s, "POST", cls(class_id) + "/attendance/qr-token", who,
                json::object{{"expires_in_minutes", minutes}});
  EXPECT_EQ(r.status, 201) << r.body;
  return r.status == 201 ? r.json.at("data").as_object() : json::object{};
}

std::string bare(const json::object& token) {
  return std::string(token.at("token").as_string());
}

// The language is fixed to English because the refusal cases look for English words in the
// message.
Res validate(Service& s, const Person& who, const std::string& token) {
  return send(s, "POST", "/api/classes/attendance/validate?lang=en", who,
              json::object{{"token", token}});
}

// Reads the mark from the attendance sheet as the main owner sees it. An empty string means the
// member has no row on the sheet at all, which the tests use to prove that nobody was enrolled or
// marked by accident.
std::string status_of(Service& s, const World& w, long long class_id, long long user) {
  auto r = send(s, "GET", cls(class_id) + "/attendance", w.main_owner);
  EXPECT_EQ(r.status, 200) << r.body;
  for (const auto& row : r.json.at("data").at("students").as_array())
    if (row.at("student").at("id").as_int64() == user)
      return std::string(row.at("enrollment_status").as_string());
  return "";
}

// A WebSocket to the attendance channel of a class as `token` ("" = no sub-protocol).
struct Listener {
  // The stream is built on this context, so it has to be declared first. Only blocking calls are
  // used, so nothing ever runs the context.
  net::io_context ioc;
  websocket::stream<tcp::socket> ws{ioc};
  websocket::response_type res;
  // Holds the handshake result, so a refused upgrade does not throw and the test can read the HTTP
  // status from res. A failed TCP connect still throws from the constructor.
  boost::system::error_code ec;

  Listener(std::uint16_t port, long long class_id, const std::string& token) {
    ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    // The decorator edits the upgrade request as it is being sent, so it must be set before the
    // handshake.
    if (!token.empty())
      ws.set_option(websocket::stream_base::decorator([token](websocket::request_type& r) {
        r.set(beast::http::field::sec_websocket_protocol, "Bearer-" + token);
      }));
    ws.handshake(res, "127.0.0.1", cls(class_id) + "/attendance/ws", ec);
  }
  // Blocks until one whole message has arrived and throws if the connection closes first. Frames
  // come in order, so a caller has to read the greeting before it can see a scan.
  json::value next() {
    beast::flat_buffer buf;
    ws.read(buf);
    return json::parse(beast::buffers_to_string(buf.data()));
  }
};

}  // namespace

TEST(Attendance, MarksByHandEnrolTheUnenrolledAndRefuseStrangersWholesale) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long rule = make_rule(s, w);
  // The class began an hour ago and lasts 90 minutes, so it is still running while it is marked.
  const long long c = class_at(s, w, rule, "2027-01-04", now_s() - 3600);
  ASSERT_EQ(send(s, "POST", cls(c) + "/join", w.student).status, 200);

  // Everybody present, then one absent: the last word wins, and the co-owner, who never
  // enrolled, gets an enrolment carrying his mark.
  auto bulk =
      send(s, "POST", cls(c) + "/attendance/bulk", w.professor,
           json::object{{"attendance",
                         json::array{
                             json::object{{"studentId", w.student.id}, {"status", "attended"}},
                             json::object{{"studentId", w.co_owner.id}, {"status", "attended"}},
                         }}});
  ASSERT_EQ(bulk.status, 200) << bulk.body;
  // The student was marked attended by the bulk call, so this single mark has to overwrite that
  // row rather than add a second one.
  auto one = send(s, "POST", cls(c) + "/students/" + std::to_string(w.student.id) + "/attendance",
                  w.professor, json::object{{"status", "absent"}});
  ASSERT_EQ(one.status, 200) << one.body;
  EXPECT_EQ(status_of(s, w, c, w.student.id), "absent");
  EXPECT_EQ(status_of(s, w, c, w.co_owner.id), "attended");

  // The class record pre-fills the sheet from its marks.
  const auto record = send(s, "GET", cls(c), w.professor).json.at("data");
  // Keyed by user id so that the order of the rows does not matter. Comparing whole maps also
  // fails on an unexpected third member.
  std::map<long long, std::string> marks;
  for (const auto& row : record.at("student_classes").as_array())
    marks[row.at("student").at("id").as_int64()] = std::string(row.at("status").as_string());
  EXPECT_EQ(marks, (std::map<long long, std::string>{{w.student.id, "absent"},
                                                     {w.co_owner.id, "attended"}}));

  // A stranger in the list refuses the whole sheet; nothing of it is written.
  auto stranger =
      send(s, "POST", cls(c) + "/attendance/bulk", w.professor,
           json::object{{"attendance",
                         json::array{
                             json::object{{"studentId", w.student.id}, {"status", "late"}},
                             json::object{{"studentId", w.student_b.id}, {"status", "attended"}},
                         }}});
  EXPECT_EQ(stranger.status, 400) << stranger.body;
  // The valid row came first in the refused sheet. Had rows been written one at a time, the
  // student would now be late instead of absent.
  EXPECT_EQ(status_of(s, w, c, w.student.id), "absent");
  EXPECT_EQ(status_of(s, w, c, w.student_b.id), "");

  struct Refusal {
    const char* what;
    const Person* who;
    std::string path;
    json::value body;
    int status;
  };
  const std::string single = cls(c) + "/students/" + std::to_string(w.student.id) + "/attendance";
  // The student gets 403 because he can see the class but may not mark it, while the other
  // academy's owner gets 404, as if the class did not exist. The last three rows come from a
  // permitted professor, so only the body can be at fault.
  const std::vector<Refusal> refusals = {
      {"a student marks", &w.student, single, json::object{{"status", "attended"}}, 403},
      {"another academy's owner", &w.owner_b, single, json::object{{"status", "attended"}}, 404},
      {"unknown status", &w.professor, single, json::object{{"status", "booked"}}, 400},
      {"empty sheet", &w.professor, cls(c) + "/attendance/bulk",
       json::object{{"attendance", json::array{}}}, 400},
      {"row without status", &w.professor, cls(c) + "/attendance/bulk",
       json::object{{"attendance", json::array{json::object{{"studentId", w.student.id}}}}}, 400},
  };
  for (const auto& r : refusals) {
    auto res = send(s, "POST", r.path, *r.who, r.body);
    EXPECT_EQ(res.status, r.status) << r.what << ": " << res.body;
  }
  // The refused requests included two attempts to mark him attended, and neither may have changed
  // the earlier mark.
  EXPECT_EQ(status_of(s, w, c, w.student.id), "absent");
}

TEST(Attendance, ValidationAcceptsOnlyEnrolledMembersInsideTheWindowOncePerMember) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long rule = make_rule(s, w);
  const long long now = now_s();
  // Twenty minutes after its start the class still accepts scans, while the one five hours ahead
  // does not yet. Both are set from the same reading of the clock.
  const long long live = class_at(s, w, rule, "2027-01-04", now - 20 * 60);
  const long long later = class_at(s, w, rule, "2027-01-06", now + 5 * 3600);
  const Person second = person(s, "second");
  join(s, w.a, second, w.main_owner, {"validate"});
  const Person dropped = person(s, "dropped");
  join(s, w.a, dropped, w.main_owner, {"validate"});
  for (const Person* p : {&w.student, &second, &dropped})
    ASSERT_EQ(send(s, "POST", cls(live) + "/join", *p).status, 200);
  ASSERT_EQ(send(s, "POST", cls(later) + "/join", w.student).status, 200);
  // Dropped has joined only the live class, so matching on the user alone touches a single
  // enrolment. It comes after the join because the join is what creates the row.
  s.exec_sql("UPDATE class_enrolments SET status = 'canceled' WHERE user_id = " +
             std::to_string(dropped.id));

  // Kept only to show that it stops working once the next call issues another token for the same
  // class.
  const std::string retired = bare(token_of(s, live, w.professor));
  const json::object token = token_of(s, live, w.professor, 20);  // retires the first
  const std::string expired = bare(token_of(s, later, w.main_owner));
  // The update hits every token the later class has at this point, so the token for the window
  // case must be issued after it or it would be expired as well.
  s.exec_sql("UPDATE attendance_qr_tokens SET expires_at = 1 WHERE class_id = " +
             std::to_string(later));
  const std::string future = bare(token_of(s, later, w.main_owner, 30));
  EXPECT_EQ(bare(token).size(), 43u);
  EXPECT_NE(std::string(token.at("qr_url").as_string()).find("/validate-attendance?token="),
            std::string::npos);

  struct Case {
    const char* what;
    const Person* who;
    std::string token;
    int status;
    const char* words;  // in the answer's message
  };
  // The cases run in order against the same class and depend on each other: the repeat is refused
  // with 409 only because the row above it was accepted. The forged token has the same length as a
  // real one, so it is not refused for its length. The expired token answers 410 even though a
  // newer one exists for its class and the window is not open.
  const std::vector<Case> cases = {
      {"forged", &w.student, std::string(43, 'A'), 404, "not found"},
      {"not a token at all", &w.student, "hello", 404, "not found"},
      {"retired by regeneration", &w.student, retired, 404, "not found"},
      {"expired", &w.student, expired, 410, "expired"},
      {"another academy's member", &w.student_b, bare(token), 403, "not enrolled"},
      {"member who never enrolled", &w.co_owner, bare(token), 403, "not enrolled"},
      {"canceled enrolment", &dropped, bare(token), 409, "canceled"},
      {"before the window opens", &w.student, future, 400, "window"},
      {"accepted", &w.student, bare(token), 200, ""},
      {"the same member again", &w.student, bare(token), 409, "already"},
      {"another member on the kept token", &second, bare(token), 200, ""},
  };
  // An accepted scan is checked for the class it was counted in, a refused one for the words that
  // tell its reason from others with the same status, such as the two 409s.
  for (const auto& k : cases) {
    auto r = validate(s, *k.who, k.token);
    EXPECT_EQ(r.status, k.status) << k.what << ": " << r.body;
    if (k.status == 200) {
      EXPECT_EQ(r.json.at("data").at("class_id").as_int64(), live) << k.what;
      EXPECT_EQ(r.json.at("data").at("class_title").as_string(), "Fundamentals") << k.what;
    } else {
      EXPECT_NE(r.str("message").find(k.words), std::string::npos) << k.what << ": " << r.body;
    }
  }
  EXPECT_EQ(status_of(s, w, live, w.student.id), "attended");
  EXPECT_EQ(status_of(s, w, live, second.id), "attended");
  EXPECT_EQ(status_of(s, w, live, dropped.id), "");  // canceled: off the sheet, never attended
  EXPECT_EQ(status_of(s, w, live, w.co_owner.id), "");
  auto active = send(s, "GET", cls(live) + "/attendance/qr-token", w.professor);
  ASSERT_EQ(active.status, 200) << active.body;
  EXPECT_TRUE(active.json.at("data").at("has_active_token").as_bool());
  // Of all the scans tried above only two were accepted, by the student and by second. Refused
  // scans do not count as uses, and a first use does not spend the token.
  EXPECT_EQ(active.json.at("data").at("token").at("usage_count").as_int64(), 2);
  EXPECT_EQ(active.json.at("data").at("token").at("token").as_string(), token.at("token"));

  // Disabled, the code is refused and no token is active any more.
  const std::string id = std::to_string(token.at("token_id").as_int64());
  // Students may neither look up the active code nor disable it, so both are tried before the
  // professor removes it.
  EXPECT_EQ(send(s, "GET", cls(live) + "/attendance/qr-token", w.student).status, 403);
  EXPECT_EQ(send(s, "DELETE", cls(live) + "/attendance/qr-token/" + id, w.student).status, 403);
  EXPECT_EQ(send(s, "DELETE", cls(live) + "/attendance/qr-token/" + id, w.professor).status, 200);
  // Disabling is not repeatable: the second call no longer finds an active token to disable.
  EXPECT_EQ(send(s, "DELETE", cls(live) + "/attendance/qr-token/" + id, w.professor).status, 404);
  EXPECT_FALSE(send(s, "GET", cls(live) + "/attendance/qr-token", w.professor)
                   .json.at("data")
                   .at("has_active_token")
                   .as_bool());
  // Second has already been counted, so a token that was still valid would answer 409. The 404
  // shows that the disabled token is turned away before his enrolment is looked at.
  EXPECT_EQ(validate(s, second, bare(token)).status, 404);
  // Earlier calls succeed with 10, 20 and 30 minutes, yet 15 is refused although it lies between
  // them. The lifetime is therefore checked against fixed choices and not against a range.
  for (int minutes : {0, 15, 60})
    EXPECT_EQ(send(s, "POST", cls(live) + "/attendance/qr-token", w.professor,
                   json::object{{"expires_in_minutes", minutes}})
                  .status,
              400)
        << minutes;
}

TEST(Attendance, TenConcurrentScansOfOneMemberCountOnce) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long rule = make_rule(s, w);
  const long long c = class_at(s, w, rule, "2027-01-04", now_s());
  ASSERT_EQ(send(s, "POST", cls(c) + "/join", w.student).status, 200);
  const std::string token = bare(token_of(s, c, w.professor));

  // Sized up front so that each thread writes only its own element and no lock is needed. The
  // results are read after every thread has been joined.
  std::vector<int> statuses(10);
  std::vector<std::thread> scans;
  // The index is captured by value because the loop changes it while earlier threads may still be
  // starting.
  for (int i = 0; i < 10; ++i)
    scans.emplace_back([&, i] { statuses[i] = validate(s, w.student, token).status; });
  for (auto& t : scans) t.join();
  // One success and nine conflicts make up all ten requests, so none may end in a server error or
  // some other refusal.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 9);
  // The stored counter is checked as well, since the answers could be right while the count had
  // been raised twice.
  EXPECT_EQ(send(s, "GET", cls(c) + "/attendance/qr-token", w.professor)
                .json.at("data")
                .at("token")
                .at("usage_count")
                .as_int64(),
            1);
}

TEST(Attendance, TheChannelPushesTheCountToTheTeachingTeamOnly) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long rule = make_rule(s, w);
  const long long c = class_at(s, w, rule, "2027-01-04", now_s());
  ASSERT_EQ(send(s, "POST", cls(c) + "/join", w.student).status, 200);
  const json::object token = token_of(s, c, w.professor);

  // A second login opens a newer session for the professor, and MAX(id) then picks that one. Only
  // its token is expired; the token in w.professor.token stays valid and is used for a listener
  // below.
  auto again = s.login(w.professor.email, kPassword);
  ASSERT_EQ(again.status, 200) << again.body;
  const std::string stale = again.str("access_token");
  s.exec_sql(
      "UPDATE access_tokens SET expires_at = 1 WHERE session_id = (SELECT MAX(id) FROM "
      "sessions WHERE user_id = " +
      std::to_string(w.professor.id) + ")");

  struct Refused {
    const char* what;
    std::string token;
    int status;
  };
  // The refusals come as plain HTTP statuses during the upgrade, so no socket is opened for these
  // callers. A bad or missing token gives 401, a member without the right gives 403, and an
  // outsider gets 404 as for a class that does not exist.
  for (const auto& r : std::vector<Refused>{{"no token", "", 401},
                                            {"expired token", stale, 401},
                                            {"a student", w.student.token, 403},
                                            {"another academy's owner", w.owner_b.token, 404}}) {
    Listener l(s.port(), c, r.token);
    EXPECT_TRUE(l.ec) << r.what;
    EXPECT_EQ(l.res.result_int(), r.status) << r.what;
  }

  Listener owner(s.port(), c, w.main_owner.token);
  ASSERT_FALSE(owner.ec) << owner.ec.message();
  // The accepted handshake returns the requested sub-protocol unchanged, token included.
  EXPECT_EQ(owner.res[beast::http::field::sec_websocket_protocol], "Bearer-" + w.main_owner.token);
  auto hello = owner.next();
  EXPECT_EQ(hello.at("event").as_string(), "connected");
  Listener professor(s.port(), c, w.professor.token);
  ASSERT_FALSE(professor.ec) << professor.ec.message();
  // Takes the greeting off the socket, so that the next frame this listener reads is the scan.
  professor.next();

  ASSERT_EQ(validate(s, w.student, bare(token)).status, 200);
  // Both listeners must receive the same event from the one scan, with the count as it stands
  // after it.
  for (Listener* l : {&owner, &professor}) {
    auto pushed = l->next();
    EXPECT_EQ(pushed.at("event").as_string(), "qr_scan_count_updated");
    const auto& data = pushed.at("data");
    EXPECT_EQ(data.at("classId").as_int64(), c);
    EXPECT_EQ(data.at("tokenId").as_int64(), token.at("token_id").as_int64());
    EXPECT_EQ(data.at("usageCount").as_int64(), 1);
    EXPECT_FALSE(data.at("lastScanAt").as_string().empty());
  }
  // A refused scan pushes nothing: the next frame is the next accepted scan's.
  EXPECT_EQ(validate(s, w.student, bare(token)).status, 409);
  ASSERT_EQ(send(s, "POST", cls(c) + "/join", w.co_owner).status, 200);
  ASSERT_EQ(validate(s, w.co_owner, bare(token)).status, 200);
  // Had the refused scan pushed a frame, it would be read here first and would still carry a count
  // of 1.
  EXPECT_EQ(owner.next().at("data").at("usageCount").as_int64(), 2);
}

// The hub drops a client that stopped reading once its queue is full, and everybody else keeps
// receiving. In process, so frames can be large enough to fill the socket buffers quickly.
TEST(Attendance, AClientThatNeverReadsIsDroppedWithoutHoldingOthersUp) {
  auto dir = temp_dir("dojova-slow-ws");
  // The store plays no part here, and the PostgreSQL relay carries only frames under 8 KB.
  const TestDatabase store(false);
  dojova::Settings st;
  st.data_dir = dir;
  st.database_url = store.url();
  // Port 0 lets the system choose a free port, so the real one is known only once the server is
  // listening.
  st.listen_port = 0;
  st.threads = 2;
  st.argon2_ops = 1;
  st.argon2_mem = 8u << 20;
  dojova::AppContext ctx(st, true);
  // Creates the user and opens a session directly in the store, without the HTTP login. The
  // password hash is a mere placeholder because no password is ever checked here.
  std::string token = ctx.db->write([&](soci::session& s) {
    dojova::users::NewUser u;
    u.email = "slow@example.com";
    u.password_hash = "x";
    u.first_name = "S";
    return dojova::auth::open_session(s, ctx.settings, dojova::users::create(s, u)).access;
  });
  dojova::Router router(ctx);
  dojova::build_router(ctx, router);
  // An extra route for this test that only subscribes the connection to the "slow" channel, so the
  // test can publish to it without going through attendance.
  router.mount_ws({"/api/test/slow/ws",
                   [&ctx](std::shared_ptr<dojova::WsConnection> c, const dojova::Request&) {
                     ctx.hub.subscribe("slow", c);
                   },
                   nullptr});
  dojova::Server server(ctx, router);
  std::thread runner([&] { server.run(); });
  // The server binds on its own thread, so the port is polled for up to two seconds (200 waits of
  // 10 ms).
  for (int i = 0; i < 200 && server.port() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_NE(server.port(), 0);

  auto open = [&](websocket::stream<tcp::socket>& ws) {
    // The socket is opened by hand because the small receive buffer has to be set before
    // connecting, when TCP agrees on its window. With little room on the client side, unread
    // frames back up to the server sooner.
    ws.next_layer().open(tcp::v4());
    ws.next_layer().set_option(net::socket_base::receive_buffer_size(4096));
    ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& r) {
      r.set(beast::http::field::sec_websocket_protocol, "Bearer-" + token);
    }));
    ws.handshake("127.0.0.1", "/api/test/slow/ws");
  };
  net::io_context ioc;
  websocket::stream<tcp::socket> stalled(ioc), reader(ioc);
  open(stalled);
  open(reader);
  // A handshake can finish before the server has subscribed the connection. Publishing too early
  // would lose frames, and the reader could then never reach the full count.
  for (int i = 0; i < 200 && ctx.hub.subscribers("slow") < 2; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(ctx.hub.subscribers("slow"), 2u);

  constexpr int kFrames = 1500;
  std::atomic<int> received{0};
  std::thread reading([&] {
    beast::flat_buffer buf;
    boost::system::error_code ec;
    // A read error ends the loop early, so if the hub dropped the reader too, the join below still
    // returns and the count comes out short.
    while (received < kFrames) {
      reader.read(buf, ec);
      if (ec) break;
      // The buffer is emptied after each message, because a read appends to what is already there.
      buf.consume(buf.size());
      ++received;
    }
  });
  const std::string filler(16 * 1024, 'x');
  // Every hundredth frame waits, for at most ten seconds, until the reader has caught up. At i =
  // 199, with 200 frames sent, it waits for 100 to be received, so the reader is never much more
  // than two bursts behind.
  for (int i = 0; i < kFrames; ++i) {
    ctx.hub.publish("slow", "fill", json::value(filler));
    // A reading client keeps up with bursts of a hundred; only the stalled one falls behind.
    for (int k = 0; k < 1000 && i % 100 == 99 && received < i - 99; ++k)
      std::this_thread::sleep_for(10ms);
  }
  reading.join();
  EXPECT_EQ(received.load(), kFrames);
  // 1500 frames of 16 KiB are far more than the sockets hold: the stalled client overflowed
  // its queue and was let go.
  for (int i = 0; i < 500 && ctx.hub.subscribers("slow") > 1; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ctx.hub.subscribers("slow"), 1u);
  // The server is stopped before the join, since run() occupies that thread until then.
  server.stop();
  runner.join();
  std::filesystem::remove_all(dir);
}

TEST(Attendance, StatisticsFollowTheAcademysWeeksAndMonths) {
  Service s(kFastLimits);
  const World w = World::build(s);
  const long long rule = make_rule(s, w);
  // 18:00 UTC is 19:00 in Paris. ISO weeks of 2026: 2 March is a Monday of week 10.
  struct Mark {
    const char* day;
    long long start;
    const char* status;
  };
  const std::vector<Mark> fixture = {
      {"2027-01-04", 1772474400, "attended"},  // Mon 2026-03-02, W10
      {"2027-01-06", 1772647200, "late"},      // Wed 2026-03-04, W10
      {"2027-01-08", 1773079200, "attended"},  // Mon 2026-03-09, W11
      {"2027-01-11", 1775494800, "attended"},  // Mon 2026-04-06, W15 (19:00 CEST is 17:00 UTC)
      {"2027-01-13", 1775667600, "absent"},    // Wed 2026-04-08, W15
  };
  // The day selects the stored class and the start moves it into 2026. The student never joins
  // these classes; marking him creates each enrolment.
  for (const auto& m : fixture) {
    const long long c = class_at(s, w, rule, m.day, m.start);
    ASSERT_EQ(send(s, "POST", cls(c) + "/students/" + std::to_string(w.student.id) + "/attendance",
                   w.professor, json::object{{"status", m.status}})
                  .status,
              200);
  }
  const std::string a = std::to_string(w.a.id);
  // The same figures are reachable through "me" and through the member's id. The tests use the
  // first as the student and the second as other people looking at him.
  const std::string mine = "/api/users/me/attendance";
  const std::string theirs = "/api/users/" + std::to_string(w.student.id) + "/attendance";

  auto total = send(s, "GET", mine + "?academy_id=" + a, w.student);
  ASSERT_EQ(total.status, 200) << total.body;
  const auto& t = total.json.at("data");
  EXPECT_EQ(t.at("period").as_string(), "total");
  // A late arrival counts as attended and is also counted apart: three attended marks and one late
  // make 4. The absence adds no minutes, so the time is 4 × 90 = 360 minutes, or 6 hours.
  EXPECT_EQ(t.at("classesAttended").as_int64(), 4);
  EXPECT_EQ(t.at("classesLate").as_int64(), 1);
  EXPECT_EQ(t.at("classesAbsent").as_int64(), 1);
  EXPECT_EQ(t.at("classesExcused").as_int64(), 0);
  EXPECT_EQ(t.at("totalMinutes").as_int64(), 360);
  EXPECT_DOUBLE_EQ(t.at("totalHours").to_number<double>(), 6.0);

  auto weekly =
      send(s, "GET", theirs + "/timeseries/weekly?period=month&year=2026&month=3&academy_id=" + a,
           w.professor);
  ASSERT_EQ(weekly.status, 200) << weekly.body;
  std::map<long long, long long> by_week;
  for (const auto& p : weekly.json.at("data").at("dataPoints").as_array())
    by_week[p.at("weekNumber").as_int64()] = p.at("classesAttended").as_int64();
  // 1 March 2026 is a Sunday (week 9); 31 March a Tuesday (week 14).
  EXPECT_EQ(by_week,
            (std::map<long long, long long>{{9, 0}, {10, 2}, {11, 1}, {12, 0}, {13, 0}, {14, 0}}));
  // Two classes in week 10 and one in week 11. The weeks without classes are still returned as
  // zeros, which is why the summary counts six weeks.
  EXPECT_EQ(weekly.json.at("data").at("summary").at("totalClasses").as_int64(), 3);
  EXPECT_EQ(weekly.json.at("data").at("summary").at("totalWeeks").as_int64(), 6);

  auto year =
      send(s, "GET", mine + "/timeseries/weekly?period=year&year=2026&academy_id=" + a, w.student);
  ASSERT_EQ(year.status, 200) << year.body;
  EXPECT_EQ(year.json.at("data").at("dataPoints").as_array().size(), 53u);  // 2026 has 53

  auto monthly =
      send(s, "GET", mine + "/timeseries/monthly?period=year&year=2026&academy_id=" + a, w.student);
  ASSERT_EQ(monthly.status, 200) << monthly.body;
  const auto& months = monthly.json.at("data").at("dataPoints").as_array();
  // Every month gets an entry, empty ones included, so index 2 is March and index 3 is April.
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months[2].at("classesAttended").as_int64(), 3);
  EXPECT_EQ(months[2].at("minutesAttended").as_int64(), 270);
  EXPECT_EQ(months[3].at("classesAttended").as_int64(), 1);
  // Four classes over twelve months is 0.333, rounded to one decimal. The average divides by the
  // whole year and not by the two months that had classes.
  EXPECT_DOUBLE_EQ(monthly.json.at("data").at("summary").at("averagePerMonth").to_number<double>(),
                   0.3);

  auto custom = send(s, "GET",
                     mine +
                         "/timeseries/weekly?period=custom&startDate=2026-03-04&endDate=2026-"
                         "03-10&academy_id=" +
                         a,
                     w.student);
  ASSERT_EQ(custom.status, 200) << custom.body;
  // Only two attended classes, on 4 and 9 March, fall between the given dates. The total is 3
  // because the range is widened to whole weeks, which brings in Monday 2 March.
  EXPECT_EQ(custom.json.at("data").at("summary").at("totalClasses").as_int64(), 3);

  auto tags = send(s, "GET", mine + "/by-tag?academy_id=" + a, w.student);
  ASSERT_EQ(tags.status, 200) << tags.body;
  // The rule was created without tags, so the breakdown is an empty list and not an error.
  EXPECT_TRUE(tags.json.at("data").at("tags").as_array().empty());

  auto top = send(s, "GET", w.a.base + "/analytics/top-students", w.main_owner);
  ASSERT_EQ(top.status, 200) << top.body;
  const auto& first = top.json.at("data").at("students").as_array().at(0);
  EXPECT_EQ(first.at("user").at("id").as_int64(), w.student.id);
  // The ranking counts the late class as well, in line with the student's own total.
  EXPECT_EQ(first.at("classesAttended").as_int64(), 4);

  // The member's last class shows in the inactive list once he has stayed away a month.
  s.exec_sql("UPDATE user_roles SET created_at = 1700000000 WHERE user_id = " +
             std::to_string(w.student.id));
  auto inactive = send(s, "GET", w.a.base + "/users/inactive?days=30", w.main_owner);
  ASSERT_EQ(inactive.status, 200) << inactive.body;
  bool listed = false;
  for (const auto& row : inactive.json.at("data").as_array())
    if (row.at("user").at("id").as_int64() == w.student.id) {
      listed = true;
      // The last attended class is the one of 6 April. The absence on 8 April is later but does
      // not count as a visit.
      EXPECT_EQ(row.at("last_attended_at").as_string(), "2026-04-06T17:00:00Z");
    }
  EXPECT_TRUE(listed);

  struct Access {
    const char* what;
    const Person* who;
    std::string target;
    int status;
  };
  // The other academy's owner names his own academy and is still refused, because being an owner
  // there gives no right over a student from elsewhere. The professor may read one member's
  // figures but not the ranking, which the main owner could fetch above.
  const std::vector<Access> access = {
      {"the teaching team", &w.professor, theirs + "?academy_id=" + a, 200},
      {"an owner, monthly", &w.co_owner, theirs + "?period=month&academy_id=" + a, 200},
      {"a fellow student", &w.student,
       "/api/users/" + std::to_string(w.professor.id) + "/attendance?academy_id=" + a, 403},
      {"another academy's owner", &w.owner_b, theirs + "?academy_id=" + std::to_string(w.b.id),
       403},
      {"no academy named", &w.professor, theirs, 400},
      {"unknown period", &w.student, mine + "?period=week", 400},
      {"monthly series by month", &w.student,
       mine + "/timeseries/monthly?period=month&year=2026&month=3", 400},
      {"custom without its end", &w.student,
       mine + "/timeseries/weekly?period=custom&startDate=2026-03-01", 400},
      {"top students for a professor", &w.professor, w.a.base + "/analytics/top-students", 403},
  };
  for (const auto& k : access)
    EXPECT_EQ(send(s, "GET", k.target, *k.who).status, k.status) << k.what;
}
