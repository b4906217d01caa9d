/*
 * Runs SQL through statements that are compiled once per connection and found again by their exact
 * text, with one interface over SQLite and PostgreSQL. A query is constructed, bound by name,
 * stepped or run, and read by column name; its destructor hands a kept SQLite statement back ready
 * for the next use. On PostgreSQL the placeholders are renumbered first, values travel as text,
 * and the whole result is fetched at the first step. The maps of connections are shared between
 * threads under a lock, while the entry of one connection relies on a single user at a time.
 * forget_queries has to run before a connection closes, and after the queries on it are gone.
 */
#include "storage/query.hpp"

#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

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
  // Pointers this thread has already looked up, which spare it the lock on later queries.
  thread_local std::unordered_map<sqlite3*, Kept*> found;
  thread_local std::uint64_t found_generation = 0;
  const std::uint64_t generation = kept_generation.load(std::memory_order_acquire);
  // A changed generation means some connection was forgotten, so a remembered pointer may lead to
  // an erased entry, or a new connection may have been given the old address. Dropping them all
  // forces a fresh lookup under the lock.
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
  // The static_cast below is valid only for a SQLite session, so the name is checked before it.
  if (s.get_backend_name() != "sqlite3") throw soci::soci_error("kept queries need sqlite3");
  return static_cast<soci::sqlite3_session_backend*>(s.get_backend())->conn_;
}

// PostgreSQL: the statement text with :name placeholders becomes $1..$n (one number per name),
// prepared once per connection under a name of its own.
struct PgKept {
  std::string name;
  std::vector<std::string> params;  // params[i] is the name bound as $(i+1)
};

struct PgConnKept {
  std::unordered_map<std::string, PgKept> by_text;
};

std::mutex pg_kept_mutex;
std::unordered_map<PGconn*, PgConnKept> pg_kept;
// Shared by all connections, so a statement name is never handed out twice in this process.
std::atomic<std::uint64_t> pg_statement_counter{0};

PGconn* pg_connection(soci::session& s) {
  return static_cast<soci::postgresql_session_backend*>(s.get_backend())->conn_;
}

// ':name' outside quotes and comments becomes '$n'; '::type' casts stay.
std::string pg_numbered(const std::string& sql, std::vector<std::string>& params) {
  // For example "a = :x AND b = :y OR c = :x" becomes "a = $1 AND b = $2 OR c = $1", with params
  // {x, y}. The text is scanned once, left to right, and a name gets its number where it first
  // appears.
  std::string out;
  out.reserve(sql.size() + 8);
  const auto is_name = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (!first && c >= '0' && c <= '9');
  };
  bool in_single = false, in_double = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // A line comment is copied through to its newline untouched, so an apostrophe or colon inside
    // it neither opens a string nor becomes a parameter.
    if (!in_single && !in_double && c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') out += sql[i++];
      if (i < sql.size()) out += sql[i];
      continue;
    }
    // A doubled quote inside a string ('it''s') flips the flag twice and so leaves the scan inside
    // the string, as it should be.
    if (c == '\'' && !in_double) in_single = !in_single;
    if (c == '"' && !in_single) in_double = !in_double;
    if (c == ':' && !in_single && !in_double) {
      if (i + 1 < sql.size() && sql[i + 1] == ':') {
        out += "::";
        // Skips the second colon, otherwise "::text" would be read as a colon followed by a
        // parameter named text.
        ++i;
        continue;
      }
      if (i + 1 < sql.size() && is_name(sql[i + 1], true)) {
        std::size_t e = i + 1;
        while (e < sql.size() && is_name(sql[e], false)) ++e;
        const std::string name = sql.substr(i + 1, e - i - 1);
        std::size_t n = 0;
        while (n < params.size() && params[n] != name) ++n;
        if (n == params.size()) params.push_back(name);
        out += "$" + std::to_string(n + 1);
        // The loop's own ++i then lands on the first character after the name.
        i = e - 1;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// `state` points into `r`, so the result must stay alive until the exception has been built from
// it. The connection's message is used when there is no result or it carries no text.
[[noreturn]] void pg_throw(PGconn* conn, const PGresult* r, const std::string& what) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string msg = r ? PQresultErrorMessage(r) : "";
  if (msg.empty()) msg = PQerrorMessage(conn);
  // A lost connection carries no SQLSTATE from the server: class 08 says what happened.
  if (!state && PQstatus(conn) == CONNECTION_BAD) state = "08006";
  throw soci::postgresql_soci_error(what + ": " + msg, state ? state : "XX000");
}

}  // namespace

// One execution on PostgreSQL. `kept` is borrowed from the connection's entry, while `result`
// belongs to this object and is cleared with it. `row` starts at -1, before the first row, so
// reading a column ahead of next() throws.
struct Query::Pg {
  PGconn* conn = nullptr;
  const PgKept* kept = nullptr;
  std::vector<std::optional<std::string>> values;
  PGresult* result = nullptr;
  int row = -1;
  bool executed = false;

  ~Pg() {
    if (result) PQclear(result);
  }
  void execute() {
    std::vector<const char*> v;
    v.reserve(values.size());
    // The pointers borrow the strings in `values`, which stay unchanged during the call; a null
    // pointer is how libpq takes SQL NULL.
    for (const auto& x : values) v.push_back(x ? x->c_str() : nullptr);
    // The null lengths and formats and the final 0 select text for both parameters and results,
    // which is why the readers parse strings.
    result = PQexecPrepared(conn, kept->name.c_str(), static_cast<int>(v.size()), v.data(), nullptr,
                            nullptr, 0);
    executed = true;
    const auto st = PQresultStatus(result);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) pg_throw(conn, result, "execute");
  }
  int column(std::string_view name) const {
    // The server folds unquoted names to lower case.
    const int n = PQnfields(result);
    for (int i = 0; i < n; ++i) {
      const std::string_view f = PQfname(result, i);
      if (f.size() == name.size() &&
          std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
            // Folds the requested name, so asking for "MaxId" finds the column the server reports
            // as "maxid".
            return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
          }))
        return i;
    }
    throw soci::soci_error("no column " + std::string(name));
  }
  const char* value(std::string_view name) const {
    if (!result || row < 0 || row >= PQntuples(result)) throw soci::soci_error("no current row");
    const int c = column(name);
    return PQgetisnull(result, row, c) ? nullptr : PQgetvalue(result, row, c);
  }
};

Query::Query(soci::session& s, const std::string& sql) {
  if (s.get_backend_name() == "postgresql") {
    pg_ = std::make_unique<Pg>();
    pg_->conn = pg_connection(s);
    PgConnKept* kept_here = nullptr;
    {
      // The lock covers only the map lookup. Adding other connections does not move this entry, so
      // the pointer remains usable after the lock is released.
      std::lock_guard lock(pg_kept_mutex);
      kept_here = &pg_kept[pg_->conn];
    }
    // Only this connection's lessee touches its entry (see above).
    auto it = kept_here->by_text.find(sql);
    if (it == kept_here->by_text.end()) {
      PgKept k;
      const std::string numbered = pg_numbered(sql, k.params);
      k.name = "dojova_q" + std::to_string(pg_statement_counter.fetch_add(1) + 1);
      // With no parameter types given, the server infers each one from its place in the statement.
      PGresult* r = PQprepare(pg_->conn, k.name.c_str(), numbered.c_str(), 0, nullptr);
      const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      if (!ok) {
        // Frees the result while the exception leaves, after pg_throw has copied what it needs
        // from it.
        std::unique_ptr<PGresult, decltype(&PQclear)> guard(r, &PQclear);
        pg_throw(pg_->conn, r, "prepare");
      }
      PQclear(r);
      it = kept_here->by_text.emplace(sql, std::move(k)).first;
    }
    pg_->kept = &it->second;
    // Each use starts with every parameter NULL, so one left unbound is sent as NULL and not as an
    // earlier use's value.
    pg_->values.assign(pg_->kept->params.size(), std::nullopt);
    return;
  }
  sqlite3* db = connection(s);
  Kept& k = kept_for(db);
  auto it = k.by_text.find(sql);
  // Busy means the kept statement has been stepped and not yet finished or reset, as when a loop
  // over its rows runs the same text again. Reusing it would disturb the outer loop.
  if (it != k.by_text.end() && !sqlite3_stmt_busy(it->second)) {
    stmt_ = it->second;
    return;
  }
  // True only if a kept statement exists but is busy; this second copy is then finalized by the
  // destructor instead of being stored.
  owned_ = it != k.by_text.end();
  sqlite3_stmt* st = nullptr;
  // The length includes the terminating zero, which spares SQLite a copy of the text; the
  // persistent flag tells it that the statement will be held for long.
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
  if (pg_) return;
  if (owned_) {
    sqlite3_finalize(stmt_);
    return;
  }
  // Resetting ends the execution, so the kept statement is no longer busy, and clearing the
  // bindings keeps this use's values out of the next one.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void Query::fail(const char* what) const {
  if (pg_) pg_throw(pg_->conn, pg_->result, what);
  throw soci::soci_error(std::string(what) + ": " + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
}

// Returns a position from 0 in `values` for PostgreSQL but SQLite's own index, which starts at 1.
// A name absent from the SQL throws on both.
int Query::param(const char* name) const {
  if (pg_) {
    const auto& p = pg_->kept->params;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (p[i] == name) return static_cast<int>(i);
    throw soci::soci_error(std::string("no parameter :") + name);
  }
  std::string p = std::string(":") + name;
  int i = sqlite3_bind_parameter_index(stmt_, p.c_str());
  if (i == 0) throw soci::soci_error("no parameter " + p);
  return i;
}

Query& Query::bind(const char* name, std::int64_t v) {
  if (pg_) {
    pg_->values[static_cast<std::size_t>(param(name))] = std::to_string(v);
    return *this;
  }
  if (sqlite3_bind_int64(stmt_, param(name), v) != SQLITE_OK) fail("bind");
  return *this;
}

Query& Query::bind(const char* name, const std::string& v) {
  if (pg_) {
    pg_->values[static_cast<std::size_t>(param(name))] = v;
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before the
  // first step.
  if (sqlite3_bind_text(stmt_, param(name), v.data(), static_cast<int>(v.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    fail("bind");
  return *this;
}

Query& Query::bind_null(const char* name) {
  if (pg_) {
    pg_->values[static_cast<std::size_t>(param(name))] = std::nullopt;
    return *this;
  }
  if (sqlite3_bind_null(stmt_, param(name)) != SQLITE_OK) fail("bind");
  return *this;
}

bool Query::next() {
  if (pg_) {
    // The first call executes and fetches everything; later calls only advance `row`. With two
    // rows it goes 0, 1, 2, and the third call returns false.
    if (!pg_->executed) pg_->execute();
    ++pg_->row;
    return pg_->row < PQntuples(pg_->result);
  }
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail("step");
  return false;
}

void Query::run() {
  if (pg_) {
    if (!pg_->executed) pg_->execute();
    // Places `row` past the end, so a column read after run() throws instead of returning a row.
    pg_->row = PQntuples(pg_->result);
    return;
  }
  while (next()) {
  }
}

int Query::column(std::string_view name) const {
  const int n = sqlite3_column_count(stmt_);
  for (int i = 0; i < n; ++i)
    if (name == sqlite3_column_name(stmt_, i)) return i;
  // The match on SQLite is exact, including case, unlike the folded one for PostgreSQL.
  throw soci::soci_error("no column " + std::string(name));
}

bool Query::is_null(std::string_view c) const {
  if (pg_) return pg_->value(c) == nullptr;
  return sqlite3_column_type(stmt_, column(c)) == SQLITE_NULL;
}

std::optional<std::int64_t> Query::opt_i64(std::string_view c) const {
  if (pg_) {
    const char* v = pg_->value(c);
    if (!v) return std::nullopt;
    // The value arrives as text, so it has to begin with a number; std::stoll throws otherwise.
    return std::stoll(v);
  }
  const int i = column(c);
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(stmt_, i);
}

std::int64_t Query::i64(std::string_view c, std::int64_t fallback) const {
  return opt_i64(c).value_or(fallback);
}

std::optional<std::string> Query::opt_str(std::string_view c) const {
  if (pg_) {
    const char* v = pg_->value(c);
    if (!v) return std::nullopt;
    return std::string(v);
  }
  const int i = column(c);
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
  // The text is fetched before its length because the fetch may convert the value and change its
  // byte count. Using the length also keeps zero bytes inside the text.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

std::string Query::str(std::string_view c, const std::string& fallback) const {
  return opt_str(c).value_or(fallback);
}

std::optional<double> Query::opt_f64(std::string_view c) const {
  if (pg_) {
    const char* v = pg_->value(c);
    if (!v) return std::nullopt;
    return std::stod(v);
  }
  const int i = column(c);
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(stmt_, i);
}

void forget_queries(soci::session& s) {
  if (s.get_backend_name() == "postgresql") {
    // The server drops a connection's prepared statements with the connection.
    std::lock_guard lock(pg_kept_mutex);
    pg_kept.erase(pg_connection(s));
    return;
  }
  sqlite3* db = nullptr;
  try {
    db = connection(s);
  } catch (...) {
    return;
  }
  std::lock_guard lock(kept_mutex);
  auto it = kept.find(db);
  if (it == kept.end()) return;
  // SQLite does not fully close a connection that still has unfinalized statements, so they go
  // first.
  for (auto& [text, st] : it->second.by_text) sqlite3_finalize(st);
  kept.erase(it);
  // Tells every thread to discard its remembered pointers at its next lookup, since one may lead
  // to the entry just erased.
  kept_generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace dojova::storage
