// dojova_service_instances_bench: the same two request paths on three set-ups, one run:
//   A. one instance on SQLite (the data directory's file)
//   B. one instance on PostgreSQL
//   C. two instances on the same PostgreSQL database, the client's connections split evenly
// Paths: GET /api/users/me (token look-up + user read) and POST /api/academies/join (a write:
// each request is another user joining one academy by its code). Printed: requests per second
// and p50 per set-up and path, and the ratios B : A and C : B (same run, same machine).
//
// The PostgreSQL databases are created (and dropped) on the server named by --database-url or
// DOJOVA_TEST_DATABASE_URL; its role needs CREATEDB. For example:
//   scripts/lib/postgres.sh build/bench/service/dojova_service_instances_bench
// Only loopback traffic; every phase is bounded in time and stops by itself.
#include <libpq-fe.h>
#include <spdlog/spdlog.h>
#include <unistd.h>
#include <boost/beast/http.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "auth/tokens.hpp"
#include "bench_support.hpp"
#include "users/users.hpp"

namespace http = boost::beast::http;

using namespace dojova::bench;

namespace {

struct Options {
  std::string admin_url;
  int connections = 16;
  double seconds = 4;
  int joiners = 6000;  // users prepared for the join phase (each joins once)
  int client_threads = 2;
  std::string service_threads = "2";
};

std::string with_database(const std::string& url, const std::string& name) {
  const auto scheme = url.find("://");
  const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  const auto query = url.find('?', slash == std::string::npos ? 0 : slash);
  const std::string rest = query == std::string::npos ? "" : url.substr(query);
  return (slash == std::string::npos ? url : url.substr(0, slash)) + "/" + name + rest;
}

void pg_exec(const std::string& url, const std::string& sql) {
  std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(url.c_str()), &PQfinish);
  if (PQstatus(c.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c.get()));
  std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c.get(), sql.c_str()), &PQclear);
  const auto st = PQresultStatus(r.get());
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
    throw std::runtime_error(PQresultErrorMessage(r.get()));
}

// The store, prepared in-process before any service starts: a reader's session, an academy
// with a join code, and `joiners` users with sessions of their own.
struct Prepared {
  std::string reader;
  std::vector<std::string> joiners;
};

Prepared prepare(const std::filesystem::path& dir, const std::string& database_url, int joiners) {
  dojova::Settings st;
  st.data_dir = dir;
  st.database_url = database_url;
  st.threads = 1;
  st.storage_threads = 1;
  st.hash_threads = 1;
  st.secret_key_hex = std::string(64, 'a');
  st.picture_signing_key_hex = std::string(64, 'b');
  dojova::AppContext ctx(st, true);
  Prepared p;
  ctx.db->write([&](soci::session& s) {
    auto person = [&](const std::string& email) {
      dojova::users::NewUser u;
      u.email = email;
      u.password_hash = "x";
      u.first_name = "Bench";
      u.last_name = "User";
      u.status = "active";  // verified, as a joiner must be
      const auto id = dojova::users::create(s, u);
      return std::make_pair(id, dojova::auth::open_session(s, ctx.settings, id).access);
    };
    const auto [owner, token] = person("reader@bench.example");
    p.reader = token;
    s << "INSERT INTO academies (name, join_code, is_draft, owner_id, created_at, updated_at) "
         "VALUES ('Bench', 'BENCHJOIN', 0, :o, 1700000000, 1700000000)",
        soci::use(owner);
    for (int i = 0; i < joiners; ++i)
      p.joiners.push_back(person("j" + std::to_string(i) + "@bench.example").second);
  });
  return p;
}

class Instances {
 public:
  Instances(int count, const std::filesystem::path& base, const std::string& database_url,
            const Options& o) {
    for (int i = 0; i < count; ++i) {
      const auto dir = base / ("instance-" + std::to_string(i));
      std::vector<std::string> args{"--data-dir",
                                    i == 0 ? base.string() : dir.string(),
                                    "--threads",
                                    o.service_threads,
                                    "--log-level",
                                    "warn",
                                    "--secret-key",
                                    std::string(64, 'a'),
                                    "--picture-signing-key",
                                    std::string(64, 'b')};
      if (!database_url.empty()) args.insert(args.end(), {"--database-url", database_url});
      services_.push_back(std::make_unique<ServiceProcess>(free_port(), args));
      ports.push_back(services_.back()->port());
    }
  }
  std::vector<std::uint16_t> ports;

 private:
  std::vector<std::unique_ptr<ServiceProcess>> services_;
};

struct Setup {
  std::string name;
  int instances;
  bool postgresql;
  PhaseResult me, join;
};

void measure(Setup& setup, const Options& o, int serial) {
  char tmpl[] = "/tmp/dojova-bench-instances-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  const std::filesystem::path dir = tmpl;
  std::string db_name, url;
  if (setup.postgresql) {
    db_name = "dojova_bench_" + std::to_string(getpid()) + "_" + std::to_string(serial);
    pg_exec(o.admin_url, "CREATE DATABASE " + db_name + " TEMPLATE template0");
    url = with_database(o.admin_url, db_name);
  }
  try {
    const Prepared p = prepare(dir, url, o.joiners);
    Instances running(setup.instances, dir, url, o);
    setup.me = run_phase(
        running.ports, o.connections, o.seconds, o.client_threads,
        [&](std::size_t) { return request(http::verb::get, "/api/users/me", p.reader); }, 200);
    // Each prepared user joins once: the phase also ends when they are used up.
    setup.join = run_phase(
        running.ports, o.connections, o.seconds, o.client_threads,
        [&](std::size_t n) {
          return request(http::verb::post, "/api/academies/join", p.joiners[n],
                         R"({"code":"BENCHJOIN"})");
        },
        201, p.joiners.size());
    if (setup.join.requests >= p.joiners.size())
      std::cerr << "note: every prepared user joined before the phase's end (--joiners)\n";
  } catch (...) {
    if (!db_name.empty())
      pg_exec(o.admin_url, "DROP DATABASE IF EXISTS " + db_name + " WITH (FORCE)");
    std::filesystem::remove_all(dir);
    throw;
  }
  if (!db_name.empty())
    pg_exec(o.admin_url, "DROP DATABASE IF EXISTS " + db_name + " WITH (FORCE)");
  std::filesystem::remove_all(dir);
}

void print(const std::string& name, const PhaseResult& r) {
  std::cout << "  " << name << ": " << r.requests << " requests, " << r.errors << " errors, "
            << static_cast<long>(r.rps()) << " req/s, p50 " << r.pct(0.5) << " ms\n";
}

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::warn);
  Options o;
  if (const char* v = std::getenv("DOJOVA_TEST_DATABASE_URL")) o.admin_url = v;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--database-url")
      o.admin_url = v;
    else if (k == "--connections")
      o.connections = std::stoi(v);
    else if (k == "--seconds")
      o.seconds = std::stod(v);
    else if (k == "--joiners")
      o.joiners = std::stoi(v);
    else if (k == "--client-threads")
      o.client_threads = std::stoi(v);
    else if (k == "--service-threads")
      o.service_threads = v;
    else {
      std::cerr << "unknown option " << k << "\n";
      return 2;
    }
  }
  if (o.admin_url.empty()) {
    std::cerr << "give --database-url (a role with CREATEDB) or DOJOVA_TEST_DATABASE_URL\n";
    return 2;
  }
  std::vector<Setup> setups = {{"A. SQLite, one instance", 1, false, {}, {}},
                               {"B. PostgreSQL, one instance", 1, true, {}, {}},
                               {"C. PostgreSQL, two instances", 2, true, {}, {}}};
  std::cout << "dojova-service instances benchmark: " << o.connections << " connections, "
            << o.seconds << " s per phase, service --threads " << o.service_threads
            << ", loopback\n";
  int rc = 0;
  try {
    int serial = 0;
    for (auto& s : setups) {
      measure(s, o, serial++);
      std::cout << s.name << "\n";
      print("GET /api/users/me       ", s.me);
      print("POST /api/academies/join", s.join);
      if (s.me.errors || s.join.errors) rc = 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "benchmark failed: " << e.what() << "\n";
    return 1;
  }
  auto ratio = [](const PhaseResult& a, const PhaseResult& b) {
    return b.rps() > 0 ? a.rps() / b.rps() : 0;
  };
  std::cout << "ratios of requests per second (same run):\n"
            << "  users/me  B : A (PostgreSQL : SQLite)     = " << ratio(setups[1].me, setups[0].me)
            << "\n"
            << "  join      B : A (PostgreSQL : SQLite)     = "
            << ratio(setups[1].join, setups[0].join) << "\n"
            << "  users/me  C : B (two instances : one)     = " << ratio(setups[2].me, setups[1].me)
            << "\n"
            << "  join      C : B (two instances : one)     = "
            << ratio(setups[2].join, setups[1].join) << "\n";
  return rc;
}
