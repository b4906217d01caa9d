// Abuse cases found against the running service: who may claim an invitation, what anonymous
// callers can make the service do, how it holds up when clients or crashes misbehave.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "auth/crypto.hpp"
#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

// A draft filed by `owner`, approved by a fresh administrator.
Academy academy(Service& s, const Person& owner) {
  // The owner's email is part of the name, so academies of different owners in one test are named
  // apart.
  return dojova::test::academy(s, owner, admin(s), "Dojo " + owner.email);
}

// A socket to the service from a chosen loopback address (127.0.0.X), -1 when refused.
int connect_from(std::uint16_t port, const std::string& from = "127.0.0.1") {
  // Close-on-exec keeps these sockets out of a service started later by fork and exec. An
  // inherited copy would hold the connection open after the test closed its own.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in src{};
  // Only the address is chosen. The port stays zero, so the kernel picks a free one for each
  // connection.
  src.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &src.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
    ::close(fd);
    return -1;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  // A read that gets nothing for ten seconds returns -1 instead of hanging the test. An orderly
  // close by the service returns 0, so callers can tell the two apart.
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// One request over a fresh connection from `from`; status 0 when no answer came.
Res call(std::uint16_t port, const std::string& method, const std::string& target,
         const std::string& body = "", const std::string& from = "127.0.0.1",
         const std::map<std::string, std::string>& headers = {}) {
  Res r;
  int fd = connect_from(port, from);
  if (fd < 0) return r;
  // Asking for the connection to be closed matters: the read loop below takes the end of the
  // stream, not Content-Length, as the end of the answer.
  std::string req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (const auto& [k, v] : headers) req += k + ": " + v + "\r\n";
  if (!body.empty()) req += "Content-Type: application/json\r\n";
  req += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string in;
  char buf[16384];
  // Stops at 0, when the service closed, or at -1, on an error or the receive time-out. Whatever
  // arrived before that is still parsed.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
    in.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  // Twelve characters are the least that hold a status: in "HTTP/1.1 200 OK" the code is the three
  // characters from offset 9. Anything shorter or not HTTP leaves the status at 0.
  if (in.size() < 12 || in.compare(0, 5, "HTTP/") != 0) return r;
  r.status = std::stoi(in.substr(9, 3));
  auto he = in.find("\r\n\r\n");
  std::istringstream hs(in.substr(0, he));
  std::string line;
  while (std::getline(hs, line)) {
    // getline removes only the "\n" of each "\r\n", so the "\r" has to go here or it would end up
    // in the header values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto c = line.find(':');
    // The status line has no colon in its usual form and is skipped here like any other line that
    // is not a header.
    if (c == std::string::npos) continue;
    std::string k = line.substr(0, c), v = line.substr(c + 1);
    // Header names are case-insensitive in HTTP. Storing them in lower case lets tests ask for
    // "retry-after" however the service spells it. The cast avoids passing tolower a negative
    // value, which is undefined.
    for (auto& ch : k) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // For a value that is blank or empty the search gives npos, and erasing from 0 to npos leaves
    // an empty string.
    v.erase(0, v.find_first_not_of(' '));
    r.headers.emplace(k, v);
  }
  r.body = he == std::string::npos ? "" : in.substr(he + 4);
  boost::system::error_code ec;
  // The error-code form does not throw on an empty or non-JSON body; such an answer keeps its text
  // in body and has a null json.
  r.json = json::parse(r.body, ec);
  if (ec) r.json = nullptr;
  return r;
}

std::string login_body(const std::string& email, const std::string& password) {
  return json::serialize(json::object{{"login", email}, {"password", password}});
}

// The service on a data directory the test keeps across restarts, optionally with a lower
// descriptor limit.
class Process {
 public:
  // Returns only once the health route answers 200, so a test can send requests straight away.
  // When five attempts fail it throws. The directory must already exist, since the child opens its
  // log there before the service runs.
  Process(const std::filesystem::path& dir, std::vector<std::string> extra = {},
          rlim_t nofile = 0) {
    port_ = 0;
    // Another process can take the port between the probe and the service's own bind, so a failed
    // start is tried again on a new port. A negative pid_ means that no child is left from the
    // previous attempt.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
      // Binding to port 0 makes the kernel assign a free port, getsockname reads it back, and
      // closing the probe releases it for the service.
      int probe = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
      socklen_t len = sizeof a;
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
      ::close(probe);
      port_ = ntohs(a.sin_port);
      std::vector<std::string> args{
          DOJOVA_SERVICE_BIN, "serve",      "--listen",     "127.0.0.1:" + std::to_string(port_),
          "--data-dir",       dir.string(), "--argon2-ops", "1",
          "--argon2-mem",     "8388608",    "--threads",    "2",
          "--hash-threads",   "1"};
      args.insert(args.end(), extra.begin(), extra.end());
      int pid = ::fork();
      if (pid == 0) {
        // The limit is set in the child, after the fork, so the test process keeps its own. It
        // survives execv and therefore holds for the service.
        if (nofile) {
          rlimit rl{nofile, nofile};
          ::setrlimit(RLIMIT_NOFILE, &rl);
        }
        // Opened for appending, so a restart on the same directory adds to the log of the run
        // before it.
        int e = ::open((dir / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        int o = ::open("/dev/null", O_WRONLY);
        ::dup2(o, 1);
        ::dup2(e, 2);
        // execv wants a null-terminated array of writable strings. The pointers refer to the
        // child's own copy of args, which lives until the program is replaced.
        std::vector<char*> argv;
        for (auto& x : args) argv.push_back(x.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
      }
      pid_ = pid;
      // Up to 200 rounds with a 25 ms pause, so about five seconds plus the time the health calls
      // take.
      for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        int status = 0;
        // Notices a child that has already exited, for example because its port was taken, and
        // reaps it. Resetting pid_ ends the polling early and lets the outer loop start another.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        if (call(port_, "GET", "/api/health").status == 200) return;
      }
      // Ends a child that runs but never became healthy. After an early exit pid_ is already -1
      // and this does nothing.
      kill(SIGKILL);
    }
    throw std::runtime_error("the service did not start");
  }
  ~Process() { kill(SIGTERM); }
  // Sends the signal and waits for the process to be gone, so that the caller may then open its
  // store or delete its directory. A second call returns at once, which lets a test stop the
  // service itself before the destructor runs.
  void kill(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    int status = 0;
    // Polls for about ten seconds (400 times 25 ms). In the last round it turns to SIGKILL and a
    // blocking wait, so no zombie or running service is left behind.
    for (int i = 0; i < 400 && ::waitpid(pid_, &status, WNOHANG) != pid_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      if (i == 399) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
    pid_ = -1;
  }
  // CPU seconds the process used so far.
  double cpu_seconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself contain spaces or parentheses, so
    // counting starts after the last ")". Skipping two characters lands on field 3, the process
    // state.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string f;
    double ticks = 0;
    // Fields 14 and 15 of the proc stat line are the user and system time, both in clock ticks.
    for (int i = 3; i <= 15 && rest >> f; ++i)
      if (i == 14 || i == 15) ticks += std::stod(f);
    // With 100 ticks a second, for instance, 30 user and 20 system ticks make 0.5 seconds.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  std::uint16_t port() const { return port_; }
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  std::uint16_t port_ = 0;
};

// Gives role and status as one string, such as "professor/validated", so that one comparison
// checks both. A missing member makes at() throw, which fails the test.
std::string membership_status(const Res& join_answer) {
  const auto& m = join_answer.json.at("data").at("membership");
  return std::string(m.at("role").as_string()) + "/" + std::string(m.at("status").as_string());
}

}  // namespace

// ---- invitations go to verified mailboxes only ----

TEST(Hardening, AnUnverifiedAccountCannotClaimAnInvitationUntilItsAddressIsVerified) {
  Service s(kFastLimits);
  auto owner = person(s, "owner");
  auto a = academy(s, owner);
  const std::string invited = unique_email("invited");
  // The invitation has to exist before the account does, so that signing up with the invited
  // address is what could wrongly claim it.
  ASSERT_EQ(send(s, "POST", a.base + "/invitations", owner,
                 json::object{{"email", invited}, {"role", "Professor"}})
                .status,
            201);

  // Someone signs up with the invited address without reading its mailbox.
  auto squatter = person(s, "squatter", {invited, false});
  ASSERT_FALSE(squatter.token.empty());
  // The academy code alone is enough to ask for membership, but it gives the default student role
  // awaiting approval, not the invited Professor role.
  auto joined = send(s, "POST", "/api/academies/join", squatter, json::object{{"code", a.code}});
  ASSERT_EQ(joined.status, 201) << joined.body;
  EXPECT_EQ(membership_status(joined), "student/pending_for_approval");
  // A pending member does not even learn the academy's roster exists.
  EXPECT_EQ(send(s, "GET", a.base + "/users", squatter).status, 404);
  // Still one pending invitation: neither the signup nor the join has used it up.
  auto pending = send(s, "GET", a.base + "/invitations?status=pending", owner);
  ASSERT_EQ(pending.json.at("data").as_array().size(), 1u);

  // Following the verification link proves the mailbox: the invitation is claimed then.
  std::string l = s.link(invited, "/verify-email?");
  ASSERT_EQ(s.get("/api/auth/verify-email?id=" + query_param(l, "id") +
                  "&token=" + query_param(l, "token"))
                .status,
            200);
  // The same request gave 404 before. Nobody approved the member in between, so the verification
  // alone turned the pending membership into a validated one.
  auto me = send(s, "GET", a.base + "/users", squatter);
  EXPECT_EQ(me.status, 200) << me.body;
  auto accepted = send(s, "GET", a.base + "/invitations?status=accepted", owner);
  EXPECT_EQ(accepted.json.at("data").as_array().size(), 1u);

  // A verified invitee joining by code still gets the invited role at once.
  const std::string second = unique_email("second");
  ASSERT_EQ(send(s, "POST", a.base + "/invitations", owner,
                 json::object{{"email", second}, {"role", "Professor"}})
                .status,
            201);
  auto invitee = person(s, "second", {second});
  auto r = send(s, "POST", "/api/academies/join", invitee, json::object{{"code", a.code}});
  ASSERT_EQ(r.status, 201) << r.body;
  // The same call gave the unverified account "student/pending_for_approval".
  EXPECT_EQ(membership_status(r), "professor/validated");
}

// ---- anonymous requests and password hashing ----

TEST(Hardening, HashingRoutesRefuseBeyondTheirQueueAndBadLinksCostNoHash) {
  // One hashing thread and one waiting place: a burst of simultaneous logins cannot all wait.
  Service s({"--hash-threads", "1", "--hash-queue", "1", "--rate-limit",
             "login=100000/60,login_ip=100000/60,reset_ip=3/900"});
  // Far more clients than the two that can be hashing or waiting, so that some are refused even if
  // the threads do not run quite together.
  constexpr int kClients = 24;
  std::atomic<int> ready{0}, ok{0}, refused{0}, other{0};
  std::atomic<bool> retry_after_missing{false};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] {
      // A starting line: each thread counts itself in and spins until all 24 have arrived, so the
      // logins go out nearly at once.
      ready++;
      while (ready.load() < kClients) std::this_thread::yield();
      // The names belong to no account, yet each attempt that gets through is answered 401. With
      // the login limits set at 100000, a 429 here can only come from the full hashing queue.
      auto r = s.login("nobody" + std::to_string(i) + "@example.com", "Wr0ng-pass!");
      if (r.status == 401)
        ok++;
      else if (r.status == 429 && r.code() == "rate_limited") {
        refused++;
        if (r.header("retry-after").empty()) retry_after_missing = true;
      } else
        other++;
    });
  for (auto& t : clients) t.join();
  // How many get through depends on timing, so only the bounds are checked: at least one served,
  // at least one refused, and nothing but 401 or 429.
  EXPECT_GE(ok.load(), 1);
  EXPECT_GE(refused.load(), 1);
  EXPECT_EQ(other.load(), 0);
  EXPECT_FALSE(retry_after_missing.load());
  EXPECT_EQ(s.get("/api/health").status, 200);

  // Made-up reset and activation tokens are refused before any hashing, and limited per client.
  const json::object reset{{"email", "a@example.com"}, {"token", "bogus"}, {"password", kPassword}};
  // The reset_ip limit is 3 per 900 seconds. This request, the account transfer below and the next
  // reset use it up, so the fourth request gets 429. The two routes therefore share one allowance.
  EXPECT_EQ(s.post("/api/auth/reset-password", reset).status, 400);
  EXPECT_EQ(s.post("/api/auth/transfer-managed-account/complete?id=1",
                   json::object{{"token", "bogus"}, {"password", kPassword}})
                .status,
            400);
  EXPECT_EQ(s.post("/api/auth/reset-password", reset).status, 400);
  auto r = s.post("/api/auth/reset-password", reset);
  EXPECT_EQ(r.status, 429);
  EXPECT_FALSE(r.header("retry-after").empty());
}

// ---- the data directory is private ----

namespace {
// A path that cannot be read gives 0, which matches neither 0700 nor 0600, so a missing file fails
// the check instead of passing it. The mask drops the file type and special bits.
unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}
}  // namespace

TEST(Hardening, DataDirectoryAndItsFilesAreOwnerOnlyWhateverTheUmask) {
  // A started service inherits the umask, so it is set first. With 022, files and directories
  // created with the usual default modes would come out as 0644 and 0755. It applies to the whole
  // test process and is put back further down.
  const mode_t old_mask = ::umask(022);
  {
    Service s(kFastLimits);
    // A signup makes the service write a message, so the outbox has a file to check.
    s.signup(unique_email("modes"), kPassword);
    const auto& d = s.data_dir();
    EXPECT_EQ(mode_of(d), 0700u);
    for (const char* sub : {"outbox", "pictures"}) EXPECT_EQ(mode_of(d / sub), 0700u) << sub;
    // Counted so that the loop cannot pass by finding nothing to check.
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d)) {
      const auto name = e.path().filename().string();
      if (!e.is_regular_file() || name == "stdout.log" || name == "stderr.log") continue;
      EXPECT_EQ(mode_of(e.path()), 0600u) << e.path();
      ++files;
    }
    // Keys and a message, plus the store and its journal when it is SQLite.
    EXPECT_GE(files, s.database_url().empty() ? 4 : 2 + 1);
  }
  // A directory left readable by everyone is tightened at start.
  auto dir = temp_dir("dojova-modes");
  std::filesystem::create_directories(dir / "outbox");
  { std::ofstream(dir / "outbox" / "000001.eml") << "To: a@example.com\r\n\r\nlink"; }
  ::chmod(dir.c_str(), 0755);
  ::chmod((dir / "outbox").c_str(), 0755);
  ::chmod((dir / "outbox" / "000001.eml").c_str(), 0644);
  // Running migrate alone has to tighten the modes; no server is started on this directory.
  EXPECT_EQ(run_cli({"migrate", "--data-dir", dir.string()}), 0);
  ::umask(old_mask);
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir / "outbox"), 0700u);
  EXPECT_EQ(mode_of(dir / "outbox" / "000001.eml"), 0600u);
  // This file did not exist before migrate, so it shows the mode of a newly created store under
  // umask 022, while the others show existing modes being corrected.
  EXPECT_EQ(mode_of(dir / "dojova.sqlite3"), 0600u);
  std::filesystem::remove_all(dir);
}

// ---- blank bodies ----

TEST(Hardening, ABlankBodyIsReadLikeAnEmptyOne) {
  Service s(kFastLimits);
  auto me = person(s, "blank");
  // The graduation route below takes the user's id in its path, so it is built for the signed-in
  // person.
  const std::string mine = "/api/users/" + std::to_string(me.id);
  struct Case {
    std::string method, path;
    bool signed_in;
  };
  const std::vector<Case> cases = {
      {"POST", "/api/auth/signup", false},       {"POST", "/api/auth/login", false},
      {"POST", mine + "/graduations/new", true}, {"POST", "/api/academies/draft", true},
      {"POST", "/api/academies/join", true},
  };
  for (const auto& c : cases)
    for (const std::string body : {"", " ", " \r\n\t "}) {
      // Built anew for each request, so the token of a signed-in case cannot leak into another.
      // Content-Type is sent even with a body of length zero, which leaves the body as the only
      // difference between the three variants.
      std::map<std::string, std::string> h{{"Content-Type", "application/json"}};
      if (c.signed_in) h["Authorization"] = "Bearer " + me.token;
      auto r = s.request(c.method, c.path, body, h);
      EXPECT_EQ(r.status, 400) << c.path << " [" << body << "] " << r.body;
    }
}

// ---- login limits: decided and counted at once, per account and client address ----

TEST(Hardening, SimultaneousWrongPasswordsAreEvaluatedNoMoreThanTheLimit) {
  // The per-address limit is set far above the 20 attempts, so only the limit of five can stop
  // them.
  Service s({"--rate-limit", "login=5/900,login_ip=1000/900"});
  const std::string email = unique_email("burst");
  s.signup(email, kPassword);
  constexpr int kClients = 20;
  std::atomic<int> ready{0}, denied{0}, limited{0}, other{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&] {
      ready++;
      while (ready.load() < kClients) std::this_thread::yield();
      auto r = s.login(email, "Wr0ng-pass!");
      (r.status == 401 ? denied : r.status == 429 ? limited : other)++;
    });
  for (auto& t : clients) t.join();
  // Exactly five, not about five. If the service checked the limit first and counted the failure
  // only after hashing, several of the simultaneous attempts could pass the check before any was
  // counted.
  EXPECT_EQ(denied.load(), 5);
  EXPECT_EQ(limited.load(), kClients - 5);
  EXPECT_EQ(other.load(), 0);
}

TEST(Hardening, FailuresFromOneAddressDoNotLockTheAccountElsewhere) {
  // Two failures are allowed per account and address, four per account over all addresses. The
  // failures below are two from .2, one from .4 and one from .5, so .6 meets the ceiling. The
  // success from .3 does not count, or .5 would have met it already.
  Service s({"--rate-limit", "login=2/900,login_account=4/900,login_ip=1000/900"});
  const std::string email = unique_email("target");
  s.signup(email, kPassword);
  const auto port = s.port();
  // Uses the raw client because each attempt must come from an address of its own choosing.
  auto login = [&](const std::string& from, const std::string& pw) {
    return call(port, "POST", "/api/auth/login", login_body(email, pw), from);
  };
  // A stranger at .2 spends his allowance and is stopped, even with the right password.
  EXPECT_EQ(login("127.0.0.2", "Wr0ng-pass!").status, 401);
  EXPECT_EQ(login("127.0.0.2", "Wr0ng-pass!").status, 401);
  auto stopped = login("127.0.0.2", kPassword);
  EXPECT_EQ(stopped.status, 429);
  EXPECT_FALSE(stopped.header("retry-after").empty());
  // The owner at .3 still gets in.
  EXPECT_EQ(login("127.0.0.3", kPassword).status, 200);
  // Past one address's allowance, the account makes every address wait a growing delay...
  EXPECT_EQ(login("127.0.0.4", "Wr0ng-pass!").status, 401);
  auto waiting = login("127.0.0.5", "Wr0ng-pass!");
  ASSERT_EQ(waiting.status, 429);
  // The first delay is short, so the 1.1 second pause below is enough for the same address to be
  // heard again.
  EXPECT_LE(std::stoi(waiting.header("retry-after")), 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(login("127.0.0.5", "Wr0ng-pass!").status, 401);
  // ...and the account's ceiling holds whatever the address.
  auto ceiling = login("127.0.0.6", kPassword);
  ASSERT_EQ(ceiling.status, 429);
  // A wait of more than a minute tells the 900-second ceiling from the short growing delay seen
  // above.
  EXPECT_GT(std::stoi(ceiling.header("retry-after")), 60);
}

// ---- after a crash ----

namespace {
// Runs SQL on a stopped service's store.
void sql(const std::filesystem::path& dir, const std::string& statement) {
  // The session is closed when the function returns, so the store is free again before the next
  // service starts on it.
  soci::session s(soci::sqlite3, "db=" + (dir / "dojova.sqlite3").string());
  s << statement;
}
}  // namespace

TEST(Hardening, AMessageCommittedWithoutItsFileGetsOneAndNoFileOutlivesItsRow) {
  // The first run is there to create the store and the outbox. It is stopped at once, and its
  // destructor waits for the exit, so the rows can then be written directly.
  auto dir = temp_dir("dojova-outbox");
  { Process first(dir); }
  // A crash between the commit and the file, and a file whose transaction never committed.
  sql(dir,
      "INSERT INTO outbox (id, to_address, subject, body_text, template, created_at) VALUES "
      "(41, 'left@example.com', 'Hello', 'Follow http://x/reset-password?token=t', 'reset', "
      "1700000000)");
  { std::ofstream(dir / "outbox" / "000042.eml") << "To: ghost@example.com\r\n\r\nhttp://x/y"; }
  Process again(dir);
  // The file is named after the row's id, padded to six digits: 41 becomes 000041.eml.
  const auto file = dir / "outbox" / "000041.eml";
  // The service may answer the health check before it has written the missing file, so the test
  // waits up to five seconds for it.
  for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  std::string eml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(eml.find("To: left@example.com"), std::string::npos);
  EXPECT_NE(eml.find("reset-password?token=t"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "outbox" / "000042.eml"));
  // New messages still arrive as files once their request committed.
  auto r = call(again.port(), "POST", "/api/auth/signup",
                json::serialize(json::object{{"email", "fresh@example.com"},
                                             {"password", kPassword},
                                             {"firstName", "F"},
                                             {"lastname", "L"}}));
  ASSERT_EQ(r.status, 201) << r.body;
  bool found = false;
  // The new message's id is not known here, so every file is searched for the recipient. A file
  // caught half written is simply read again in the next round.
  for (int i = 0; i < 200 && !found; ++i) {
    for (const auto& e : std::filesystem::directory_iterator(dir / "outbox")) {
      std::ifstream m(e.path());
      std::string text((std::istreambuf_iterator<char>(m)), std::istreambuf_iterator<char>());
      if (text.find("To: fresh@example.com") != std::string::npos) found = true;
    }
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(found);
  // Stopped by hand because the destructor would only run after the directory had been deleted
  // under the live service.
  again.kill(SIGTERM);
  std::filesystem::remove_all(dir);
}

TEST(Hardening, ARequestLeftRunningByAProcessThatIsGoneRunsAgainOnRetry) {
  auto dir = temp_dir("dojova-idem");
  { Process first(dir); }
  // This exact text is both hashed below and sent by the retries. If one byte differed, a retry
  // would no longer match the stored request.
  const std::string body = json::serialize(json::object{{"email", "retry@example.com"}});
  const std::string path = "/api/auth/forgot-password";
  const std::string hash = dojova::crypto::hash_hex("POST\n" + path + "\n\n" + body);
  // Linux gives each boot a random id, so a pid recorded together with it cannot be mistaken for
  // the same number after a reboot.
  std::ifstream boot("/proc/sys/kernel/random/boot_id");
  std::string boot_id;
  std::getline(boot, boot_id);
  const std::string now = std::to_string(::time(nullptr));
  // The owner goes into the statement as it stands, so callers add the SQL quotes themselves. That
  // is what allows a plain NULL.
  auto running = [&](const std::string& key, const std::string& owner) {
    sql(dir,
        "INSERT INTO idempotency_keys (scope, idem_key, method, path, request_hash, state, "
        "created_at, owner) VALUES ('anon', '" +
            key + "', 'POST', '" + path + "', '" + hash + "', 'running', " + now + ", " + owner +
            ")");
  };
  // Linux never hands out a pid this high, so the owner is sure not to be running.
  running("gone", "'" + boot_id + "/999999999/1'");     // killed mid-request
  // Pid 1 exists on every running system, so a check that only asked whether the pid is alive
  // would take this request for a running one and refuse the retry.
  running("gone-reused-pid", "'" + boot_id + "/1/1'");  // its pid now belongs to another process
  running("unknown", "NULL");                           // an older version's record
  Process again(dir);
  auto retry = [&](const std::string& key) {
    return call(again.port(), "POST", path, body, "127.0.0.1", {{"Idempotency-Key", key}});
  };
  EXPECT_EQ(retry("gone").status, 200);
  EXPECT_EQ(retry("gone-reused-pid").status, 200);
  // Without an owner the service cannot tell that the request died, so it still counts as running
  // and the retry is a conflict.
  EXPECT_EQ(retry("unknown").status, 409);
  again.kill(SIGTERM);
  std::filesystem::remove_all(dir);
}

// ---- places are for validated members ----

TEST(Hardening, MembersWhoAreNotValidatedSeeNoPlacesOnAnyRoute) {
  Service s(kFastLimits);
  auto owner = person(s, "powner");
  auto a = academy(s, owner);
  auto pending = person(s, "ppending");
  auto joined = send(s, "POST", "/api/academies/join", pending, json::object{{"code", a.code}});
  ASSERT_EQ(joined.status, 201);
  // Counts the entries of "addresses" and adds one for a non-null "address": two entries and a
  // main address make 3. Both keys must be present, or at() throws, so hidden places have to show
  // as an empty list and null.
  auto places_in = [](const json::value& academy) {
    return academy.at("addresses").as_array().size() + (academy.at("address").is_null() ? 0 : 1);
  };
  EXPECT_EQ(places_in(joined.json.at("data").at("academy")), 0u);
  auto one = send(s, "GET", a.base, pending);
  // A pending member may read the academy itself; only its places are held back.
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(places_in(one.json.at("data")), 0u);
  auto list = send(s, "GET", "/api/academies", pending);
  ASSERT_EQ(list.json.at("data").as_array().size(), 1u);
  EXPECT_EQ(places_in(list.json.at("data").at(0)), 0u);
  auto me = send(s, "GET", "/api/users/me", pending);
  ASSERT_EQ(me.status, 200);
  // The profile need not carry an academy at all, so places are checked only when it holds an
  // object.
  if (auto ac = me.json.at("data").as_object().if_contains("academy"); ac && ac->is_object()) {
    EXPECT_EQ(places_in(*ac), 0u);
  }
  EXPECT_EQ(send(s, "GET", a.base + "/addresses", pending).status, 404);
  // Once validated he sees them everywhere; the owner always does.
  ASSERT_EQ(
      send(s, "PUT", a.base + "/users/" + std::to_string(pending.id) + "/validate", owner).status,
      200);
  // At least one place now shows up, which proves that the zeros above came from hiding and not
  // from an academy without addresses.
  EXPECT_GE(places_in(send(s, "GET", a.base, pending).json.at("data")), 1u);
  EXPECT_GE(places_in(send(s, "GET", a.base, owner).json.at("data")), 1u);
}

// ---- connections ----

TEST(Hardening, ConnectionsAreCappedPerAddressAndSilentOnesTimeOut) {
  Service s({"--max-connections-per-address", "3", "--header-timeout", "1"});
  std::vector<int> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(connect_from(s.port(), "127.0.0.7"));
  // Gives the service time to accept and count the three connections before the fourth arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // A fourth from the same address is closed at once; other addresses are served.
  int extra = connect_from(s.port(), "127.0.0.7");
  char c;
  // A close shows as 0 and a reset as -1; either means that no data was served.
  EXPECT_LE(::recv(extra, &c, 1, 0), 0);
  ::close(extra);
  EXPECT_EQ(call(s.port(), "GET", "/api/health", "", "127.0.0.8").status, 200);
  // Connections that never send a request are closed after the header time-out, which frees
  // the address's places.
  for (int fd : idle) {
    auto t0 = std::chrono::steady_clock::now();
    // Must be exactly 0, the service's own close. The test socket's ten-second time-out would
    // return -1 instead.
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    ::close(fd);
  }
  // The client can see the close slightly before the service has given the place back.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(call(s.port(), "GET", "/api/health", "", "127.0.0.7").status, 200);
}

TEST(Hardening, OutOfDescriptorsTheServiceShedsWithoutSpinningAndRecovers) {
  auto dir = temp_dir("dojova-fds");
  // With the per-address option at 0 and 64 descriptors, the 100 connections from one address run
  // into the descriptor limit and not into the cap tested above.
  Process p(dir, {"--max-connections-per-address", "0"}, 64);
  std::vector<int> idle;
  // The kernel can complete a connection while it waits in the listen queue, so connecting may
  // succeed even when the service has no descriptor left to accept it. Refused ones are left out.
  for (int i = 0; i < 100; ++i)
    if (int fd = connect_from(p.port()); fd >= 0) idle.push_back(fd);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Out of descriptors, the accept loop pauses instead of retrying at full speed.
  const double before = p.cpu_seconds();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // Half a second of CPU over two seconds leaves room for ordinary work, while a loop retrying
  // without pause would use close to two.
  EXPECT_LT(p.cpu_seconds() - before, 0.5);
  // Closing the clients lets the service free its descriptors, which is all the help it gets to
  // recover.
  for (int fd : idle) ::close(fd);
  bool answered = false;
  for (int i = 0; i < 50 && !answered; ++i) {
    // A call that gets no answer has status 0 and is tried again, up to 50 times with 100 ms
    // between.
    answered = call(p.port(), "GET", "/api/health").status == 200;
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(answered);
  p.kill(SIGTERM);
  std::filesystem::remove_all(dir);
}
