#pragma once
// Storage: a pool of SOCI sessions over one SQLite file (WAL, foreign keys on) or one PostgreSQL
// database. Every write runs through Db::write, i.e. inside one transaction.
//
// Transactions are serialisable on both: SQLite's writers queue behind BEGIN IMMEDIATE, and
// PostgreSQL's run at SERIALIZABLE, where a transaction that lost a race fails with SQLSTATE
// 40001 (or 40P01, a deadlock) and the whole `write` lambda runs again on a fresh transaction.
// A lambda therefore only touches the store; files and other effects outside it happen after
// `write` returns.
#include <soci/soci.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "storage/dialect.hpp"

namespace dojova::storage {

class Db {
 public:
  // Opens (creating) <data_dir>/dojova.sqlite3 with `pool_size` connections.
  Db(const std::filesystem::path& data_dir, std::size_t pool_size);
  // A postgresql://… (or postgres://…) `database_url` opens that database instead; empty keeps
  // SQLite in `data_dir`.
  Db(const std::filesystem::path& data_dir, const std::string& database_url, std::size_t pool_size);
  // An SQLite file by its own name (moving a store elsewhere).
  struct SqliteFile {
    std::filesystem::path path;
  };
  Db(const SqliteFile& file, std::size_t pool_size);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Applies the embedded migrations not yet applied; returns how many ran.
  int migrate();

  // A read: a session leased from the pool for the duration of `fn`. On PostgreSQL a read that
  // failed because the connection was lost (the server restarted) runs once more on a new one.
  template <class F>
  auto read(F&& fn) {
    soci::session s(*pool_);
    ensure_connected(s);
    if (backend_ == Backend::sqlite) return fn(s);
    try {
      return fn(s);
    } catch (const soci::soci_error&) {
      if (!reconnect_if_lost(s)) throw;
    }
    return fn(s);
  }

  // A write: `fn` runs inside one transaction, committed when it returns, rolled back when
  // it throws (the exception propagates). On PostgreSQL a serialisation failure runs `fn`
  // again (see above).
  template <class F>
  auto write(F&& fn) {
    soci::session s(*pool_);
    ensure_connected(s);
    for (int attempt = 1;; ++attempt) {
      begin(s);
      try {
        if constexpr (std::is_void_v<decltype(fn(s))>) {
          fn(s);
          s << "COMMIT";
          return;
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
        if (!should_retry(std::current_exception(), attempt)) throw;
      }
    }
  }

  // Like `write`, at the store's weakest isolation and without retries: for work that takes
  // its own locks and must see what others committed while it waited (migrations).
  template <class F>
  void write_locked(F&& fn) {
    soci::session s(*pool_);
    ensure_connected(s);
    s << (backend_ == Backend::sqlite ? begin_write(backend_) : std::string("BEGIN"));
    try {
      fn(s);
      s << "COMMIT";
    } catch (...) {
      try {
        s << "ROLLBACK";
      } catch (...) {
      }
      throw;
    }
  }

  Backend backend() const { return backend_; }
  // The SQLite file (empty on PostgreSQL).
  const std::filesystem::path& file() const { return file_; }

 private:
  void begin(soci::session& s);
  void open_sqlite();
  void setup_session(soci::session& s, bool first);
  void ensure_connected(soci::session& s);
  bool reconnect_if_lost(soci::session& s);
  bool should_retry(std::exception_ptr e, int attempt);
  Backend backend_ = Backend::sqlite;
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
