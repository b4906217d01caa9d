#include "storage/query.hpp"

#include <soci/sqlite3/soci-sqlite3.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace dojova::storage {

// SOCI includes the SQLite API inside this namespace.
using namespace sqlite_api;

namespace {

struct Kept {
  std::unordered_map<std::string, sqlite3_stmt*> by_text;
};

// Statements per connection. A connection is leased to one request at a time, so a
// connection's statements are only touched by its lessee; the map of connections is shared,
// hence the lock, which a thread takes only for a connection it has not met since the last
// time one was forgotten (each thread remembers the entries it found).
std::mutex kept_mutex;
std::unordered_map<sqlite3*, Kept> kept;
std::atomic<std::uint64_t> kept_generation{0};

Kept& kept_for(sqlite3* db) {
  thread_local std::unordered_map<sqlite3*, Kept*> found;
  thread_local std::uint64_t found_generation = 0;
  const std::uint64_t generation = kept_generation.load(std::memory_order_acquire);
  if (found_generation != generation) {
    found.clear();
    found_generation = generation;
  }
  if (auto it = found.find(db); it != found.end()) return *it->second;
  std::lock_guard lock(kept_mutex);
  Kept& k = kept[db];  // nodes never move: the pointer stays valid until forgotten
  found[db] = &k;
  return k;
}

sqlite3* connection(soci::session& s) {
  if (s.get_backend_name() != "sqlite3") throw soci::soci_error("kept queries need sqlite3");
  return static_cast<soci::sqlite3_session_backend*>(s.get_backend())->conn_;
}

}  // namespace

Query::Query(soci::session& s, const std::string& sql) {
  sqlite3* db = connection(s);
  Kept& k = kept_for(db);
  auto it = k.by_text.find(sql);
  if (it != k.by_text.end() && !sqlite3_stmt_busy(it->second)) {
    stmt_ = it->second;
    return;
  }
  owned_ = it != k.by_text.end();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size() + 1),
                         SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    throw soci::soci_error(msg);
  }
  stmt_ = st;
  if (!owned_) k.by_text.emplace(sql, st);
}

Query::~Query() {
  if (owned_) {
    sqlite3_finalize(stmt_);
    return;
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void Query::fail(const char* what) const {
  throw soci::soci_error(std::string(what) + ": " + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
}

int Query::param(const char* name) const {
  std::string p = std::string(":") + name;
  int i = sqlite3_bind_parameter_index(stmt_, p.c_str());
  if (i == 0) throw soci::soci_error("no parameter " + p);
  return i;
}

Query& Query::bind(const char* name, std::int64_t v) {
  if (sqlite3_bind_int64(stmt_, param(name), v) != SQLITE_OK) fail("bind");
  return *this;
}

Query& Query::bind(const char* name, const std::string& v) {
  if (sqlite3_bind_text(stmt_, param(name), v.data(), static_cast<int>(v.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    fail("bind");
  return *this;
}

Query& Query::bind_null(const char* name) {
  if (sqlite3_bind_null(stmt_, param(name)) != SQLITE_OK) fail("bind");
  return *this;
}

bool Query::next() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail("step");
  return false;
}

void Query::run() {
  while (next()) {
  }
}

int Query::column(std::string_view name) const {
  const int n = sqlite3_column_count(stmt_);
  for (int i = 0; i < n; ++i)
    if (name == sqlite3_column_name(stmt_, i)) return i;
  throw soci::soci_error("no column " + std::string(name));
}

bool Query::is_null(std::string_view c) const {
  return sqlite3_column_type(stmt_, column(c)) == SQLITE_NULL;
}

std::optional<std::int64_t> Query::opt_i64(std::string_view c) const {
  const int i = column(c);
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(stmt_, i);
}

std::int64_t Query::i64(std::string_view c, std::int64_t fallback) const {
  return opt_i64(c).value_or(fallback);
}

std::optional<std::string> Query::opt_str(std::string_view c) const {
  const int i = column(c);
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

std::string Query::str(std::string_view c, const std::string& fallback) const {
  return opt_str(c).value_or(fallback);
}

std::optional<double> Query::opt_f64(std::string_view c) const {
  const int i = column(c);
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(stmt_, i);
}

void forget_queries(soci::session& s) {
  sqlite3* db = nullptr;
  try {
    db = connection(s);
  } catch (...) {
    return;
  }
  std::lock_guard lock(kept_mutex);
  auto it = kept.find(db);
  if (it == kept.end()) return;
  for (auto& [text, st] : it->second.by_text) sqlite3_finalize(st);
  kept.erase(it);
  kept_generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace dojova::storage
