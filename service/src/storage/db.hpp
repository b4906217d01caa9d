#pragma once
// Storage: a pool of SOCI sessions over one SQLite file (WAL, foreign keys on).
// Every write runs through Db::write, i.e. inside one transaction.
#include <soci/soci.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dojova::storage {

class Db {
 public:
  // Opens (creating) <data_dir>/dojova.sqlite3 with `pool_size` connections.
  Db(const std::filesystem::path& data_dir, std::size_t pool_size);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Applies the embedded migrations not yet applied; returns how many ran.
  int migrate();

  // A read: a session leased from the pool for the duration of `fn`.
  template <class F>
  auto read(F&& fn) {
    soci::session s(*pool_);
    return fn(s);
  }

  // A write: `fn` runs inside one transaction, committed when it returns, rolled back when
  // it throws (the exception propagates).
  template <class F>
  auto write(F&& fn) {
    soci::session s(*pool_);
    begin(s);
    try {
      if constexpr (std::is_void_v<decltype(fn(s))>) {
        fn(s);
        s << "COMMIT";
      } else {
        auto r = fn(s);
        s << "COMMIT";
        return r;
      }
    } catch (...) {
      try {
        s << "ROLLBACK";
      } catch (...) {
      }
      throw;
    }
  }

  const std::filesystem::path& file() const { return file_; }

 private:
  void begin(soci::session& s);
  std::filesystem::path file_;
  std::size_t pool_size_;
  std::unique_ptr<soci::connection_pool> pool_;
};

// Row helpers that accept whatever integer type the backend reports.
std::int64_t get_i64(const soci::row& r, std::size_t i, std::int64_t fallback = 0);
std::optional<std::int64_t> get_opt_i64(const soci::row& r, std::size_t i);
std::string get_str(const soci::row& r, std::size_t i, const std::string& fallback = {});
std::optional<std::string> get_opt_str(const soci::row& r, std::size_t i);

// Splits a migration file into statements (semicolon at end of statement; quotes/comments aware).
std::vector<std::string> split_sql(const std::string& sql);

}  // namespace dojova::storage
