// dojova_service_bench: starts dojova-service on a free loopback port with a fresh data
// directory, then measures with keep-alive connections:
//   1. GET /api/health            (baseline)
//   2. GET /api/users/me + bearer  (token look-up + user read)   -> ratio to 1, same run
//   3. POST /api/auth/login        (argon2id verification; parameters printed)
//   4. GET /api/academies/{a}/users, a filtered and ordered page of 20, from academies of 100,
//      1,000 and 10,000 members (written straight into the store) -> p50 ratio to 100

// Only loopback traffic; every phase is bounded in time and stops by itself.
#include <sqlite3.h>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "bench_support.hpp"

namespace http = boost::beast::http;
namespace json = boost::json;

using namespace dojova::bench;

namespace {

// Starts the service on a temporary data directory, signs up one account and times four kinds of
// request against it, printing rates and percentiles. main() turns the command line into Options,
// whose service values stay strings because they are passed on as arguments. The token from the
// first login is used by the later bearer requests, and that account becomes the owner of each
// academy seed_academy() writes while the service runs. Seeding comes before the timed run of each
// size, so its cost stays out of the numbers.
struct Options {
  int connections = 64;
  double seconds = 5;
  int login_connections = 8;
  double login_seconds = 5;
  int threads = 2;
  std::string argon2_ops = "2";
  std::string argon2_mem = std::to_string(64 * 1024 * 1024);
  std::string service_threads = "0";
  int list_connections = 8;
  double list_seconds = 3;
};

// An academy of `members` members (plus `owner` as its main owner) written into the store
// directly: signing thousands of people up through the service would time argon2id instead.
long long seed_academy(const std::filesystem::path& dir, long long owner, int members) {
  // No tables are created here, so the service must already have set up its store in `dir`. The
  // return value is the new academy's id.
  sqlite3* db = nullptr;
  if (sqlite3_open((dir / "dojova.sqlite3").c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("cannot open the store");
  // The service uses the same file, so a lock it holds is waited for up to 10,000 ms instead of
  // failing the insert at once.
  sqlite3_busy_timeout(db, 10000);
  auto exec = [&](const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      // SQLite allocates the message, so it is copied before sqlite3_free() and the copy is
      // thrown.
      std::string what = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(what);
    }
  };
  const std::string n = std::to_string(members), o = std::to_string(owner);
  // One transaction covers all the inserts: about 20,000 rows at the largest size need a single
  // commit instead of one each. IMMEDIATE takes the write lock here rather than at the first
  // insert.
  exec("BEGIN IMMEDIATE");
  exec(
      "INSERT INTO academies (name, join_code, owner_id, created_at, updated_at) VALUES "
      "('Bench " +
      n + "', 'B" + n + "', " + o + ", 1700000000, 1700000000)");
  // Read before the next insert, which replaces the last row id.
  const std::string a = std::to_string(sqlite3_last_insert_rowid(db));
  exec(
      "INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
      "VALUES (" +
      o + ", " + a + ", 'owner', 'validated', 1700000000, 1700000000)");
  static const char* belts[] = {"White", "Blue", "Purple", "Brown", "Black"};
  for (int i = 0; i < members; ++i) {
    const std::string k = std::to_string(i);
    // The primes 7919 and 104729 do not divide the member counts, so each i gets its own name
    // number, in scattered order: with 100 members, i = 1 gives First19 and Last29. The largest i
    // in use, 9999, makes 1,047,185,271, which fits a 32-bit int; from i = 20,506 on the product
    // would not. The academy id in the email keeps member 0 of one academy apart from member 0 of
    // the next.
    exec(
        "INSERT INTO users (email, first_name, last_name, birthday, gender, belt_color, "
        "created_at, updated_at) VALUES ('m" +
        k + "." + a + "@bench.example', 'First" + std::to_string((i * 7919) % members) +
        "', 'Last" + std::to_string((i * 104729) % members) + "', '" +
        std::to_string(1970 + i % 40) + "-01-01', '" + (i % 2 ? "male" : "female") + "', '" +
        belts[i % 5] + "', 1700000000, 1700000000)");
    // Each tenth student stays pending, so 100 members hold 90 validated students, enough to fill
    // page 2 of 20 even at the smallest size. The user id is that of the row just inserted above.
    exec(
        "INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
        "VALUES (" +
        std::to_string(sqlite3_last_insert_rowid(db)) + ", " + a + ", 'student', '" +
        (i % 10 ? "validated" : "pending_for_approval") + "', " + std::to_string(1700000000 + i) +
        ", 1700000000)");
  }
  exec("COMMIT");
  sqlite3_close(db);
  return std::stoll(a);
}

void print(const char* name, const PhaseResult& r) {
  std::cout << name << ": " << r.requests << " requests, " << r.errors << " errors, "
            << static_cast<long>(r.rps()) << " req/s, p50 " << r.pct(0.50) << " ms, p99 "
            << r.pct(0.99) << " ms\n";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--connections")
      o.connections = std::stoi(v);
    else if (k == "--seconds")
      o.seconds = std::stod(v);
    else if (k == "--login-connections")
      o.login_connections = std::stoi(v);
    else if (k == "--login-seconds")
      o.login_seconds = std::stod(v);
    else if (k == "--client-threads")
      o.threads = std::stoi(v);
    else if (k == "--argon2-ops")
      o.argon2_ops = v;
    else if (k == "--argon2-mem")
      o.argon2_mem = v;
    else if (k == "--service-threads")
      o.service_threads = v;
    else if (k == "--list-connections")
      o.list_connections = std::stoi(v);
    else if (k == "--list-seconds")
      o.list_seconds = std::stod(v);
    else {
      std::cerr << "unknown option " << k << "\n";
      return 2;
    }
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "dojova-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  std::filesystem::path dir = tmpl;
  const std::uint16_t port = free_port();
  int rc = 0;
  try {
    // The process object lives in the try block, so it is destroyed before remove_all() deletes
    // its directory, also when an exception ends the block.
    const ServiceProcess service(
        port, {"--data-dir", dir.string(), "--argon2-ops", o.argon2_ops, "--argon2-mem",
               o.argon2_mem, "--threads", o.service_threads, "--log-level", "warn", "--rate-limit",
               "login=1000000000/60,login_ip=1000000000/60,signup=1000/60"});
    const std::string email = "bench@example.com", pw = "Passw0rd!";
    call(port, "POST", "/api/auth/signup",
         json::serialize(json::object{
             {"email", email}, {"password", pw}, {"firstName", "B"}, {"lastname", "B"}}));
    auto login = call(port, "POST", "/api/auth/login",
                      json::serialize(json::object{{"login", email}, {"password", pw}}));
    // at() and as_string() throw if the reply has no token, so a failed signup or login ends in
    // the handler below before anything is timed.
    std::string token(json::parse(login.second).at("access_token").as_string());

    std::cout << "dojova-service benchmark: " << o.connections << " keep-alive connections, "
              << o.seconds << " s per phase, loopback\n";
    // This phase and the next use the same connections, duration and threads, one after the other,
    // so their rates can be divided.
    auto health = run_phase({port}, o.connections, o.seconds, o.threads,
                            [](std::size_t) { return request(http::verb::get, "/api/health"); });
    auto me = run_phase({port}, o.connections, o.seconds, o.threads, [&](std::size_t) {
      return request(http::verb::get, "/api/users/me", token);
    });
    print("GET /api/health        ", health);
    print("GET /api/users/me      ", me);
    std::cout << "ratio users/me : health (req/s) = " << me.rps() / health.rps() << "\n";

    // Serialized once, outside the request callback, so the JSON work is not repeated for each
    // login.
    const std::string credentials =
        json::serialize(json::object{{"login", email}, {"password", pw}});
    auto logins = run_phase(
        {port}, o.login_connections, o.login_seconds, o.threads,
        [&](std::size_t) { return request(http::verb::post, "/api/auth/login", "", credentials); });
    std::cout << "argon2id: opslimit " << o.argon2_ops << ", memlimit " << o.argon2_mem
              << " bytes, parallelism 1"
              << " (libsodium crypto_pwhash_ALG_ARGON2ID13)\n";
    std::cout << "POST /api/auth/login on " << o.login_connections << " connections: ";
    print("", logins);
    if (health.errors || me.errors || logins.errors) rc = 1;

    // The member list: the same filtered, ordered page from ever larger academies.
    auto me_record = json::parse(call(port, "GET", "/api/users/me", "", token).second);
    const long long owner = me_record.at("data").at("id").as_int64();
    std::cout << "member list, page 2 of 20 validated members ordered by last name, "
              << o.list_connections << " connections, " << o.list_seconds << " s per size:\n";
    // Set by the first pass, so 100 must stay first in the list. A p50 of 0.4 ms there and 0.6 ms
    // at 10,000 prints a ratio of 1.5; a base of 0 prints 0.
    double base_p50 = 0;
    for (int members : {100, 1000, 10000}) {
      const long long academy = seed_academy(dir, owner, members);
      const std::string target = "/api/academies/" + std::to_string(academy) +
                                 "/users?status=validated&orderBy=lastName&limit=20&page=2";
      auto list = run_phase({port}, o.list_connections, o.list_seconds, o.threads,
                            [&](std::size_t) { return request(http::verb::get, target, token); });
      const double p50 = list.pct(0.5);
      if (members == 100) base_p50 = p50;
      std::string label = std::to_string(members) + " members";
      label.resize(23, ' ');
      print(label.c_str(), list);
      std::cout << "  p50 ratio to 100 members = " << (base_p50 > 0 ? p50 / base_p50 : 0) << "\n";
      if (list.errors) rc = 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "benchmark failed: " << e.what() << "\n";
    rc = 1;
  }
  std::filesystem::remove_all(dir);
  return rc;
}
