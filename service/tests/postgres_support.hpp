#pragma once
// Test support for the PostgreSQL suites: the throw-away cluster's address (scripts/test starts
// one and sets DOJOVA_TEST_DATABASE_URL; scripts/lib/postgres.sh does it for a single command) and
// a small libpq connection for checks.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dojova::test {

inline std::string postgres_url() {
  const char* v = std::getenv("DOJOVA_TEST_DATABASE_URL");
  return v ? v : "";
}

// CI must not go green by skipping the PostgreSQL suites.
inline bool running_in_ci() {
  const char* v = std::getenv("CI");
  return v && (std::string(v) == "true" || std::string(v) == "1");
}

// Leaves the calling test (or SetUp) when there is no cluster: a failure under CI, else a skip.
#define DOJOVA_REQUIRE_POSTGRES()                                                                  \
  do {                                                                                             \
    if (::dojova::test::postgres_url().empty()) {                                                  \
      if (::dojova::test::running_in_ci())                                                         \
        FAIL() << "DOJOVA_TEST_DATABASE_URL is not set (scripts/test starts a cluster)";           \
      else                                                                                         \
        GTEST_SKIP() << "no PostgreSQL: run through scripts/lib/postgres.sh to include this test"; \
    }                                                                                              \
  } while (0)

// One libpq connection; every query returns its rows as text (NULL as "\N").
class Pg {
 public:
  explicit Pg(const std::string& url) : conn_(PQconnectdb(url.c_str()), &PQfinish) {
    if (PQstatus(conn_.get()) != CONNECTION_OK)
      throw std::runtime_error(std::string("connect: ") + PQerrorMessage(conn_.get()));
  }
  using Rows = std::vector<std::vector<std::string>>;

  // Runs `sql` with text parameters; throws with the server's message when it fails.
  Rows query(const std::string& sql, const std::vector<std::string>& params = {}) {
    std::string state;
    Rows rows = run(sql, params, &state);
    if (!state.empty()) throw std::runtime_error(state + " " + last_error_ + " in: " + sql);
    return rows;
  }
  // The SQLSTATE of the failure ("" when it succeeded).
  std::string sqlstate(const std::string& sql, const std::vector<std::string>& params = {}) {
    std::string state;
    run(sql, params, &state);
    return state;
  }
  PGconn* get() { return conn_.get(); }

 private:
  Rows run(const std::string& sql, const std::vector<std::string>& params, std::string* state) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                     values.data(), nullptr, nullptr, 0),
        &PQclear);
    auto st = PQresultStatus(r.get());
    Rows rows;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
      const char* code = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
      *state = code ? code : "?????";
      last_error_ = PQresultErrorMessage(r.get());
      return rows;
    }
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      rows.emplace_back();
      for (int j = 0; j < PQnfields(r.get()); ++j)
        rows.back().push_back(PQgetisnull(r.get(), i, j) ? "\\N" : PQgetvalue(r.get(), i, j));
    }
    return rows;
  }

  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
  std::string last_error_;
};

}  // namespace dojova::test
