#pragma once
// A query compiled once per connection and kept for the connection's life (keyed by its text):
// compiling SQL costs more than running these short statements, so the requests served all day
// (the token check, the user record) bind and step a kept statement instead of compiling anew.
// Columns are read by name. On SQLite a kept statement is a prepared sqlite3_stmt; on PostgreSQL
// a statement prepared on the server under a name of its own, bound and executed through libpq.
#include <soci/soci.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sqlite_api {  // where SOCI's sqlite3 backend declares the SQLite API
struct sqlite3_stmt;
}

namespace dojova::storage {

class Query {
 public:
  struct Pg;  // the PostgreSQL side (query.cpp)

  // `sql` uses :name placeholders. Throws soci::soci_error when it does not compile.
  Query(soci::session& s, const std::string& sql);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& bind(const char* name, std::int64_t v);
  Query& bind(const char* name, const std::string& v);
  Query& bind_null(const char* name);

  // Steps to the next row; false once there is none.
  bool next();
  // Runs a statement that returns no rows.
  void run();

  bool is_null(std::string_view column) const;
  std::int64_t i64(std::string_view column, std::int64_t fallback = 0) const;
  std::optional<std::int64_t> opt_i64(std::string_view column) const;
  std::string str(std::string_view column, const std::string& fallback = {}) const;
  std::optional<std::string> opt_str(std::string_view column) const;
  std::optional<double> opt_f64(std::string_view column) const;

 private:
  int column(std::string_view name) const;
  int param(const char* name) const;
  void fail(const char* what) const;
  sqlite_api::sqlite3_stmt* stmt_ = nullptr;
  bool owned_ = false;  // compiled for this use only: the kept one was still running
  std::unique_ptr<Pg> pg_;
};

// Drops the statements kept for the connection of `s` (before it closes).
void forget_queries(soci::session& s);

}  // namespace dojova::storage
