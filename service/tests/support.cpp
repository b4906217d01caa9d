/*
 * Runs the real service binary as a child process and talks to it over loopback HTTP, as a client
 * would. A Service makes a data directory, chooses its store, records the pair in a shared map and
 * polls the health address until the child answers; run_cli consults that map so that a command on
 * the same directory reaches the same store. Calls pass through request, which builds the bytes,
 * to raw, which sends them and reads the reply. Mail is read back from files in the outbox, and
 * signup depends on it to verify an address.
 */
#include "support.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "auth/crypto.hpp"
#include "auth/totp.hpp"
#include "server/http.hpp"

namespace dojova::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Names are stored in lower case by Service::request, so ask for "content-type"; a missing header
// gives "".
std::string Res::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? "" : it->second;
}

// Looks inside "data" first and then at the top level, so it serves both shapes of reply. A value
// that is not a string, such as a numeric id, gives "".
std::string Res::str(const std::string& name) const {
  if (!json.is_object()) return "";
  const auto& o = json.as_object();
  if (auto d = o.if_contains("data"); d && d->is_object())
    if (auto v = d->as_object().if_contains(name); v && v->is_string())
      return std::string(v->as_string());
  if (auto v = o.if_contains(name); v && v->is_string()) return std::string(v->as_string());
  return "";
}

std::string Res::code() const {
  if (!json.is_object()) return "";
  auto e = json.as_object().if_contains("error");
  if (!e || !e->is_object()) return "";
  auto c = e->as_object().if_contains("code");
  return c && c->is_string() ? std::string(c->as_string()) : "";
}

// The six X's are replaced in place by mkdtemp, which also creates the directory, so two callers
// never share one. Removing it is left to the caller.
fs::path temp_dir(const std::string& prefix) {
  std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// The process id separates test processes that run side by side, the counter separates calls
// within one, and the random part helps when a process id comes round again.
std::string unique_email(const std::string& tag) {
  static std::atomic<int> n{0};
  static std::mt19937 rng(
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return tag + "." + std::to_string(getpid()) + "." + std::to_string(n++) + "." +
         std::to_string(rng() % 100000) + "@example.com";
}

// Binding to port 0 lets the kernel choose, and getsockname tells which port it was. The socket is
// closed again before the service starts, so the port is not reserved; the Service constructor
// tries again with a new one.
static std::uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Starts the program at args[0], which must be a path since execv does not search PATH, and
// returns its process id. The caller has to reap it with waitpid.
static int spawn(const std::vector<std::string>& args, const fs::path& out_file,
                 const fs::path& err_file) {
  int pid = fork();
  if (pid == 0) {
    int o = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Appended, not truncated, so the messages of a failed start survive the next attempt on the
    // same log.
    int e = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, which would otherwise run or be written twice.
    _exit(127);
  }
  return pid;
}

// The store of each running test service, by its data directory: a command run on that
// directory (admin create, config) must reach the same store.
namespace {
// Guards the map below. An empty address in the map stands for a service on its SQLite file.
std::mutex stores_mutex;
std::map<std::string, std::string> store_of_data_dir;
}  // namespace

// Runs the binary to its end and returns its exit code, or -1 if a signal ended it. Only standard
// output is handed back.
int run_cli(const std::vector<std::string>& args, std::string* out) {
  auto dir = temp_dir("dojova-cli");
  std::vector<std::string> full{DOJOVA_SERVICE_BIN};
  full.insert(full.end(), args.begin(), args.end());
  const auto data_dir = std::find(args.begin(), args.end(), "--data-dir");
  // The address is added only when the caller names a data directory and gives no --database-url,
  // so an explicit choice is left alone.
  if (data_dir != args.end() && data_dir + 1 != args.end() &&
      std::find(args.begin(), args.end(), "--database-url") == args.end()) {
    std::lock_guard lock(stores_mutex);
    if (auto it = store_of_data_dir.find(*(data_dir + 1));
        it != store_of_data_dir.end() && !it->second.empty())
      full.insert(full.end(), {"--database-url", it->second});
  }
  int pid = spawn(full, dir / "out", dir / "err");
  int status = 0;
  // Waiting comes before reading, so the output file is complete.
  waitpid(pid, &status, 0);
  if (out) {
    std::ifstream in(dir / "out");
    std::stringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
  }
  fs::remove_all(dir);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool on_postgresql() {
  const char* v = std::getenv("DOJOVA_TEST_BACKEND");
  return v && std::string(v) == "postgresql";
}

namespace {

std::string pg_url() {
  const char* v = std::getenv("DOJOVA_TEST_DATABASE_URL");
  if (!v || !*v)
    throw std::runtime_error(
        "DOJOVA_TEST_BACKEND=postgresql needs DOJOVA_TEST_DATABASE_URL (scripts/lib/postgres.sh)");
  return v;
}

// The same address naming another database.
std::string with_database(const std::string& url, const std::string& name) {
  // The search starts after "://" so that its slashes are not taken for the path. With the name
  // t1, a path of /postgres?sslmode=disable becomes /t1?sslmode=disable: the options are kept.
  const auto scheme = url.find("://");
  const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  const auto query = url.find('?', slash == std::string::npos ? 0 : slash);
  const std::string rest = query == std::string::npos ? "" : url.substr(query);
  return (slash == std::string::npos ? url : url.substr(0, slash)) + "/" + name + rest;
}

// Opens a connection for this one call. PQconnectdb hands back an object even when connecting
// fails, so PQfinish is needed on both ways out. CREATE DATABASE cannot run inside a transaction,
// so it must be sent as the sole statement.
void pg_exec(const std::string& url, const std::string& sql) {
  std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(url.c_str()), &PQfinish);
  if (PQstatus(c.get()) != CONNECTION_OK)
    throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(c.get()));
  std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c.get(), sql.c_str()), &PQclear);
  const auto st = PQresultStatus(r.get());
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
    throw std::runtime_error("PostgreSQL: " + std::string(PQresultErrorMessage(r.get())) +
                             " in: " + sql);
}

}  // namespace

// With false the name and address stay empty, and the destructor has nothing to drop.
TestDatabase::TestDatabase(bool postgresql) {
  if (!postgresql) return;
  static std::atomic<int> n{0};
  static std::mt19937 rng(std::random_device{}());
  // Made of lower-case letters, digits and underscores, so it can stand unquoted in the SQL.
  name_ = "dojova_t" + std::to_string(getpid()) + "_" + std::to_string(n++) + "_" +
          std::to_string(rng() % 1000000);
  // The cluster was made with a C.UTF-8 locale; template0 keeps new databases free of anything
  // added to template1.
  pg_exec(pg_url(), "CREATE DATABASE " + name_ + " TEMPLATE template0");
  url_ = with_database(pg_url(), name_);
}

TestDatabase::~TestDatabase() {
  if (name_.empty() || std::getenv("DOJOVA_KEEP_TEST_DATA")) return;
  try {
    // FORCE ends sessions that are still connected, which would make a plain DROP fail.
    pg_exec(pg_url(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (const std::exception&) {
    // The cluster goes away with the test run.
  }
}

// Runs SQL directly on the store behind the service, for states the HTTP calls do not offer.
void Service::exec_sql(const std::string& sql) {
  if (!database_url_.empty()) {
    pg_exec(database_url_, sql);
    return;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open((dir_ / "dojova.sqlite3").c_str(), &db) != SQLITE_OK) {
    // A failed sqlite3_open can still leave a handle, which has to be closed.
    sqlite3_close(db);
    throw std::runtime_error("cannot open the store");
  }
  // The running service may hold the write lock; this waits up to five seconds for it before
  // giving up with a busy error.
  sqlite3_busy_timeout(db, 5000);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // Copied before the buffer is freed, because the exception below still needs the text.
  const std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("SQLite: " + msg + " in: " + sql);
}

// An address in extra wins, then a fresh database if the run is on PostgreSQL, and otherwise the
// SQLite file in the data directory. Returns once the health address answers 200.
Service::Service(std::vector<std::string> extra) {
  dir_ = temp_dir("dojova-service-test");
  if (auto given = std::find(extra.begin(), extra.end(), "--database-url");
      given != extra.end() && given + 1 != extra.end()) {
    // A database given by the caller is used but not owned, so it outlives this object.
    database_url_ = *(given + 1);
  } else if (on_postgresql()) {
    own_database_ = std::make_unique<TestDatabase>();
    database_url_ = own_database_->url();
    extra.insert(extra.end(), {"--database-url", database_url_});
  }
  {
    std::lock_guard lock(stores_mutex);
    store_of_data_dir[dir_.string()] = database_url_;
  }
  // Up to five starts, each on a new port. Each is given 200 polls 25 ms apart, about five seconds
  // plus the time the requests take.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = free_port();
    std::vector<std::string> args{
        DOJOVA_SERVICE_BIN, "serve",       "--listen",     "127.0.0.1:" + std::to_string(port_),
        "--data-dir",       dir_.string(), "--argon2-ops", "1",
        "--argon2-mem",     "8388608",     "--threads",    "4"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = spawn(args, dir_ / "stdout.log", dir_ / "stderr.log");
    for (int i = 0; i < 200; ++i) {
      std::this_thread::sleep_for(25ms);
      int status = 0;
      // The child has ended early, for instance because the port was taken. It is reaped here, so
      // the id is cleared to keep stop() from signalling a process that no longer belongs to us.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      try {
        // While nothing listens yet, raw throws "connect failed"; that is swallowed and the next
        // poll tries again.
        if (get("/api/health").status == 200) return;
      } catch (...) {
      }
    }
    stop();
  }
  // The destructor does not run for an object whose constructor throws, so the log named here is
  // still on disk.
  throw std::runtime_error("the service did not start; see " + (dir_ / "stderr.log").string());
}

// The process ends first, then its directory goes. An owned database is a member and is destroyed
// after this body, when the service no longer uses it.
Service::~Service() {
  stop();
  {
    std::lock_guard lock(stores_mutex);
    store_of_data_dir.erase(dir_.string());
  }
  std::error_code ec;
  if (!getenv("DOJOVA_KEEP_TEST_DATA")) fs::remove_all(dir_, ec);
}

// Asks politely with SIGTERM, waits up to 400 times 25 ms, which is ten seconds, and then kills. A
// second call does nothing. The exit status is recorded only when the process ended within that
// wait, and is -1 if a signal ended it.
void Service::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 400; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(25ms);
  }
  ::kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Sends the bytes exactly as given, so tests can also send malformed requests. Returns the HTTP
// status, or 0 when no usable status line came back; it throws only if connecting fails.
int Service::raw(const std::string& bytes, std::string* answer) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port_);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    throw std::runtime_error("connect failed");
  }
  timeval tv{10, 0};
  // The limit holds for each single recv, so it means ten seconds of silence and not ten seconds
  // in total.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The service may close before it has read everything. MSG_NOSIGNAL turns that into an error
    // instead of a SIGPIPE that would end the test process, and the answer is still read
    // afterwards.
    auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string in;
  char buf[65536];
  for (;;) {
    auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
    // Stop once a complete answer (by Content-Length) arrived.
    auto he = in.find("\r\n\r\n");
    if (he != std::string::npos) {
      std::smatch m;
      std::string head = in.substr(0, he);
      std::regex cl("[Cc]ontent-[Ll]ength: *([0-9]+)");
      // With the header end at 100 and a length of 20, the answer is complete at 124 bytes, the 4
      // being the blank line. Without a length, reading goes on until the connection closes or
      // falls silent.
      if (std::regex_search(head, m, cl) && in.size() >= he + 4 + std::stoul(m[1].str())) break;
    }
  }
  ::close(fd);
  if (answer) *answer = in;
  // "HTTP/1.1 200" is 12 characters long and its status starts at position 9.
  if (in.size() < 12 || in.compare(0, 5, "HTTP/") != 0) return 0;
  return std::stoi(in.substr(9, 3));
}

Res Service::request(const std::string& method, const std::string& target, const std::string& body,
                     const std::map<std::string, std::string>& headers) {
  std::string req = method + " " + target +
                    " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                    "\r\nConnection: close\r\n";
  bool has_ct = false;
  for (const auto& [k, v] : headers) {
    req += k + ": " + v + "\r\n";
    // The spelling is compared exactly, so a caller that sets its own type must write it this way
    // to suppress the JSON default.
    if (k == "Content-Type") has_ct = true;
  }
  if (!body.empty() && !has_ct) req += "Content-Type: application/json\r\n";
  // A POST, PUT or PATCH without a body still announces a length of 0, so the service need not
  // guess whether one follows.
  if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH")
    req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  req += "\r\n" + body;
  std::string answer;
  Res r;
  r.status = raw(req, &answer);
  auto he = answer.find("\r\n\r\n");
  if (he == std::string::npos) return r;
  std::istringstream hs(answer.substr(0, he));
  std::string line;
  // Drops the status line, which raw has already read.
  std::getline(hs, line);
  while (std::getline(hs, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto c = line.find(':');
    if (c == std::string::npos) continue;
    std::string k = line.substr(0, c), v = line.substr(c + 1);
    for (auto& ch : k) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    v.erase(0, v.find_first_not_of(' '));
    r.headers.emplace(k, v);
  }
  r.body = answer.substr(he + 4);
  boost::system::error_code ec;
  r.json = json::parse(r.body, ec);
  // A body that is not JSON leaves null here, which str and code answer with "".
  if (ec) r.json = nullptr;
  return r;
}

// An empty token sends no Authorization header at all, which is how a test calls as an anonymous
// client.
Res Service::get(const std::string& target, const std::string& token) {
  std::map<std::string, std::string> h;
  if (!token.empty()) h["Authorization"] = "Bearer " + token;
  return request("GET", target, "", h);
}

Res Service::post(const std::string& target, const json::value& body, const std::string& token) {
  std::map<std::string, std::string> h;
  if (!token.empty()) h["Authorization"] = "Bearer " + token;
  return request("POST", target, json::serialize(body), h);
}

Res Service::post_raw(const std::string& target, const std::string& body,
                      const std::map<std::string, std::string>& h) {
  return request("POST", target, body, h);
}

Res Service::del(const std::string& target, const std::string& token) {
  std::map<std::string, std::string> h;
  if (!token.empty()) h["Authorization"] = "Bearer " + token;
  return request("DELETE", target, "", h);
}

namespace {
struct Mail {
  std::string to, body;
};
// A missing outbox counts as no mail. The files are sorted by path, and link and code take the
// last one as the newest, so both depend on names that sort by age.
std::vector<Mail> read_outbox(const fs::path& dir) {
  std::vector<fs::path> files;
  if (fs::exists(dir / "outbox"))
    for (const auto& e : fs::directory_iterator(dir / "outbox"))
      if (e.path().extension() == ".eml") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<Mail> out;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string eml = ss.str();
    Mail m;
    std::smatch mt;
    std::regex to_re("\r\nTo: ([^\r\n]*)");
    if (std::regex_search(eml, mt, to_re)) m.to = mt[1].str();
    auto he = eml.find("\r\n\r\n");
    m.body = he == std::string::npos ? "" : eml.substr(he + 4);
    out.push_back(m);
  }
  return out;
}
}  // namespace

// Counts what is there at this moment, without waiting for mail still on its way.
int Service::outbox_count(const std::string& to) {
  int n = 0;
  for (const auto& m : read_outbox(dir_))
    if (m.to == to) ++n;
  return n;
}

// Index 0 is the newest link, 1 the one before it: of three links, index 1 gives the second. It
// polls for about five seconds until enough mails match and then gives "". An earlier mail that
// matches is enough to end the wait.
std::string Service::link(const std::string& to, const std::string& marker, int newest_index) {
  for (int i = 0; i < 200; ++i) {
    std::vector<std::string> links;
    for (const auto& m : read_outbox(dir_)) {
      if (m.to != to || m.body.find(marker) == std::string::npos) continue;
      std::smatch mt;
      std::regex link_re("(https?://[^\\s]+)");
      if (std::regex_search(m.body, mt, link_re)) links.push_back(mt[1].str());
    }
    if (static_cast<int>(links.size()) > newest_index)
      return links[links.size() - 1 - newest_index];
    std::this_thread::sleep_for(25ms);
  }
  return "";
}

std::string Service::code(const std::string& to) {
  for (int i = 0; i < 200; ++i) {
    std::string found;
    for (const auto& m : read_outbox(dir_)) {
      std::smatch mt;
      // Exactly six digits, bounded by something else on both sides, so a longer number such as
      // 1234567 is not cut down to a code.
      std::regex code_re("(?:^|[^0-9])([0-9]{6})(?:[^0-9]|$)");
      if (m.to == to && std::regex_search(m.body, mt, code_re)) found = mt[1].str();
    }
    if (!found.empty()) return found;
    std::this_thread::sleep_for(25ms);
  }
  return "";
}

// Creates a student account and returns its id, following the link in the mail unless verify is
// false. It throws on failure, so callers need no check.
long long Service::signup(const std::string& email, const std::string& password, bool verify) {
  auto r = post("/api/auth/signup", json::object{{"email", email},
                                                 {"password", password},
                                                 {"firstName", "Test"},
                                                 {"lastname", "User"},
                                                 {"category", "student"}});
  if (r.status != 201) throw std::runtime_error("signup failed: " + r.body);
  long long id = r.json.at("data").at("id").as_int64();
  if (verify) {
    // If no mail came, the link is "" and both parameters are empty; the status check below then
    // reports it.
    std::string l = link(email, "/verify-email?");
    auto v = get("/api/auth/verify-email?id=" + query_param(l, "id") +
                 "&token=" + query_param(l, "token"));
    if (v.status != 200) throw std::runtime_error("verification failed: " + v.body);
  }
  return id;
}

Res Service::login(const std::string& email, const std::string& password) {
  return post("/api/auth/login", json::object{{"login", email}, {"password", password}});
}

// Returns the first match as it stands in the address, without decoding percent signs, so signup
// can put it straight into the next address.
std::string query_param(const std::string& url, const std::string& name) {
  auto q = url.find('?');
  if (q == std::string::npos) return "";
  std::string rest = url.substr(q + 1);
  std::size_t pos = 0;
  while (pos < rest.size()) {
    auto amp = rest.find('&', pos);
    if (amp == std::string::npos) amp = rest.size();
    std::string part = rest.substr(pos, amp - pos);
    auto eq = part.find('=');
    // A part without "=" has eq at npos, and substr then takes the whole part as the name, so a
    // bare flag is found with the value "".
    if (part.substr(0, eq) == name) return eq == std::string::npos ? "" : part.substr(eq + 1);
    pos = amp + 1;
  }
  return "";
}

// Each step is 30 seconds: -1 gives the code of the step before, 1 the next, which lets a test try
// a clock that is off. The secret must be valid base32.
std::string totp_now(const std::string& secret_b32, int offset_steps) {
  auto key = crypto::base32_decode(secret_b32);
  return totp::code_at(*key, now_s() + 30LL * offset_steps);
}

}  // namespace dojova::test
