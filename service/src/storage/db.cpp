/*
 * Opens a pool of sessions on SQLite or PostgreSQL, brings the schema up to date and converts row
 * values whatever type the driver reports. Each constructor settles the backend first, then opens
 * every session and passes it through setup_session. The templates in the header lease a session
 * and call back into ensure_connected, reconnect_if_lost and should_retry, which return at once on
 * SQLite. migrate goes through write_locked instead, because it takes its own turn and must see
 * what others committed meanwhile.
 */
#include "storage/db.hpp"

#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "storage/dialect.hpp"
#include "storage/migrations.hpp"
#include "storage/query.hpp"

namespace dojova::storage {

namespace {

// rfind with position 0 can only match at the start, which makes it a prefix test. It is
// case-sensitive.
bool is_postgresql_url(const std::string& url) {
  return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

// The SQLSTATE of a PostgreSQL failure, empty for anything else.
std::string sqlstate_of(std::exception_ptr e) {
  // Rethrowing is the way to look at the type behind an exception_ptr. The empty result for other
  // errors matches no retryable state, so should_retry refuses them.
  try {
    std::rethrow_exception(e);
  } catch (const soci::postgresql_soci_error& pe) {
    return pe.sqlstate();
  } catch (...) {
    return {};
  }
}

// SOCI reads its connection string as keyword=value pairs, which a postgresql:// URL is not: the
// URL is turned into libpq's keyword form first (libpq parses it, so every URL libpq accepts
// works).
std::string keyword_form(const std::string& url) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(url.c_str(), &err);
  if (!opts) {
    // The message is copied before PQfreemem releases libpq's buffer.
    std::string why = err ? err : "not a connection address";
    PQfreemem(err);
    throw std::invalid_argument("--database-url: " + why);
  }
  std::string out;
  // The option array ends with an entry whose keyword is null. Options the URL leaves unset have
  // no value and are skipped, so libpq's own defaults still apply.
  for (PQconninfoOption* o = opts; o->keyword; ++o) {
    if (!o->val || !*o->val) continue;
    std::string v;
    for (const char* c = o->val; *c; ++c) {
      // Values are written in single quotes, so quotes and backslashes inside them need a
      // backslash: a'b becomes 'a\'b'.
      if (*c == '\\' || *c == '\'') v += '\\';
      v += *c;
    }
    out += std::string(out.empty() ? "" : " ") + o->keyword + "='" + v + "'";
  }
  PQconninfoFree(opts);
  return out;
}

// The cast is unchecked, so callers must have made sure that backend_ is PostgreSQL.
PGconn* pg_conn(soci::session& s) {
  return static_cast<soci::postgresql_session_backend*>(s.get_backend())->conn_;
}

}  // namespace

Db::Db(const std::filesystem::path& data_dir, std::size_t pool_size)
    : Db(data_dir, std::string(), pool_size) {}

Db::Db(const std::filesystem::path& data_dir, const std::string& database_url,
       std::size_t pool_size)
    : pool_size_(pool_size == 0 ? 1 : pool_size) {
  if (!database_url.empty() && !is_postgresql_url(database_url))
    throw std::invalid_argument("--database-url must start with postgresql://");
  // Must be set before any session is opened, since setup_session chooses its statements by it. On
  // PostgreSQL the constructor returns early and file_ stays empty.
  backend_ = database_url.empty() ? Backend::sqlite : Backend::postgresql;
  pool_ = std::make_unique<soci::connection_pool>(pool_size_);
  if (backend_ == Backend::postgresql) {
    for (std::size_t i = 0; i < pool_size_; ++i) {
      soci::session& s = pool_->at(i);
      s.open(soci::postgresql, keyword_form(database_url));
      setup_session(s, i == 0);
    }
    return;
  }
  file_ = data_dir / "dojova.sqlite3";
  std::filesystem::create_directories(data_dir);
  open_sqlite();
}

Db::Db(const SqliteFile& file, std::size_t pool_size)
    : file_(file.path), pool_size_(pool_size == 0 ? 1 : pool_size) {
  // SQLite would by default create a missing file, and a mistyped path would then look like an
  // empty store.
  if (!std::filesystem::is_regular_file(file_))
    throw std::runtime_error("no SQLite store at " + file_.string());
  pool_ = std::make_unique<soci::connection_pool>(pool_size_);
  open_sqlite();
}

void Db::open_sqlite() {
  // The quotes keep a path with spaces in one piece within SOCI's connection string.
  const std::string conn = "db=\"" + file_.string() + "\" timeout=10";
  for (std::size_t i = 0; i < pool_size_; ++i) {
    soci::session& s = pool_->at(i);
    s.open(soci::sqlite3, conn);
    setup_session(s, i == 0);
  }
}

// These settings belong to a connection, not to the database, so each pooled session needs them
// and reconnect_if_lost applies them again.
void Db::setup_session(soci::session& s, bool first) {
  if (backend_ == Backend::postgresql) {
    // A request stuck on a lock, or a lessee that never ends its transaction, must not hold
    // other instances' rows for long.
    s << "SET application_name = 'dojova-service'";
    // A serialisation failure at COMMIT ends the transaction: the ROLLBACK that follows only warns.
    s << "SET client_min_messages = error";
    s << "SET statement_timeout = '30s'";
    s << "SET idle_in_transaction_session_timeout = '60s'";
    return;
  }
  s << "PRAGMA foreign_keys = ON";
  s << "PRAGMA busy_timeout = 10000";
  if (first) {
    std::string mode;
    s << "PRAGMA journal_mode = WAL", soci::into(mode);
  }
  s << "PRAGMA synchronous = NORMAL";
}

void Db::ensure_connected(soci::session& s) {
  if (backend_ != Backend::postgresql) return;
  if (PQstatus(pg_conn(s)) == CONNECTION_OK) return;
  reconnect_if_lost(s);
}

// Returns true only when a new connection was made, which is how Db::read knows that running its
// lambda again makes sense. Queries kept for the session are dropped before the old connection
// goes.
bool Db::reconnect_if_lost(soci::session& s) {
  if (backend_ != Backend::postgresql || PQstatus(pg_conn(s)) == CONNECTION_OK) return false;
  spdlog::warn(R"({{"event":"database_reconnect"}})");
  forget_queries(s);
  s.reconnect();
  setup_session(s, false);
  return true;
}

bool Db::should_retry(std::exception_ptr e, int attempt) {
  if (backend_ != Backend::postgresql) return false;
  const std::string state = sqlstate_of(e);
  if (state != "40001" && state != "40P01") return false;
  // Many writers on one row (joins to one academy) can lose several rounds in a row.
  constexpr int kAttempts = 25;
  // Attempts count from 1, so a lambda runs at most 25 times before the error reaches the caller.
  if (attempt >= kAttempts) {
    spdlog::warn(R"({{"event":"transaction_gave_up","sqlstate":"{}","attempts":{}}})", state,
                 attempt);
    return false;
  }
  // Apart, so the transactions that collided do not collide again.
  thread_local std::mt19937 rng(std::random_device{}());
  // The longest wait doubles with each attempt and then levels off: 4 ms after the first, 8 ms
  // after the second, 256 ms from the seventh on. The actual wait is drawn at random from 1 ms up
  // to that cap.
  const int cap_ms = 2 << std::min(attempt, 7);
  std::this_thread::sleep_for(
      std::chrono::milliseconds(std::uniform_int_distribution<int>(1, cap_ms)(rng)));
  return true;
}

Db::~Db() {
  // Runs before pool_ is destroyed, while the sessions these queries belong to still exist.
  for (std::size_t i = 0; i < pool_size_; ++i) forget_queries(pool_->at(i));
}

void Db::begin(soci::session& s) {
  // Db::write calls this outside its try block, so a failure to begin goes straight to the caller,
  // without a rollback or a retry.
  s << begin_write(backend_);
}

std::vector<std::string> split_sql(const std::string& sql) {
  std::vector<std::string> out;
  std::string cur;
  bool in_single = false, in_double = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    // Comments are removed before quotes are examined, so an apostrophe or semicolon in a comment
    // has no effect. A newline takes the comment's place to keep the words around it apart.
    if (!in_single && !in_double && c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
      cur += '\n';
      continue;
    }
    // A doubled quote flips the flag twice and leaves it as it was, so 'it''s; fine' stays within
    // one statement.
    if (c == '\'' && !in_double) in_single = !in_single;
    if (c == '"' && !in_single) in_double = !in_double;
    if (c == ';' && !in_single && !in_double) {
      auto first = cur.find_first_not_of(" \t\r\n");
      if (first != std::string::npos) out.push_back(cur.substr(first));
      cur.clear();
      continue;
    }
    cur += c;
  }
  // The last statement may lack its semicolon. Pieces of pure whitespace are dropped, here and
  // above.
  auto first = cur.find_first_not_of(" \t\r\n");
  if (first != std::string::npos) out.push_back(cur.substr(first));
  return out;
}

int Db::migrate() {
  const auto order = ordered_migrations(
      backend_ == Backend::postgresql ? embedded_migrations_postgresql() : embedded_migrations());
  // Instances starting together on one PostgreSQL database take turns: each migration runs
  // under a transaction-scoped advisory lock, and whoever waited re-reads what the other applied.
  // (SQLite's BEGIN IMMEDIATE already lets one writer in at a time.)
  const auto take_turn = [&](soci::session& s) {
    if (backend_ == Backend::postgresql) s << "SELECT pg_advisory_xact_lock(7236802541962553088)";
  };
  const auto read_applied = [&](soci::session& s, std::map<std::string, std::string>& out) {
    out.clear();
    soci::rowset<soci::row> rs = (s.prepare << "SELECT identity, checksum FROM applied_migrations");
    for (const auto& r : rs) out[get_str(r, 0)] = get_str(r, 1);
  };
  std::map<std::string, std::string> applied;  // identity -> checksum
  write_locked([&](soci::session& s) {
    take_turn(s);
    s << "CREATE TABLE IF NOT EXISTS applied_migrations (identity TEXT PRIMARY KEY, "
         "name TEXT NOT NULL, checksum TEXT NOT NULL, applied_at BIGINT NOT NULL)";
    read_applied(s, applied);
    // Returning early still commits, so the table created above is kept.
    if (!applied.empty()) return;
    // A store made before families kept their own migrations records the old global numbers in
    // schema_migrations; each number stands for the migrations of every family that carry it.
    int legacy = 0;
    const std::string legacy_table = "schema_migrations";
    s << table_exists(backend_), soci::into(legacy), soci::use(legacy_table);
    if (legacy == 0) return;
    std::set<int> numbers;
    soci::rowset<soci::row> old = (s.prepare << "SELECT version FROM schema_migrations");
    for (const auto& r : old) numbers.insert(static_cast<int>(get_i64(r, 0)));
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (const auto* m : order) {
      // Adopted migrations are recorded without being run. If the old table holds 3, every
      // migration numbered 3 is marked as applied, with its present checksum.
      if (!numbers.count(m->number)) continue;
      std::string id = m->identity(), name = m->name, sum = m->checksum();
      s << "INSERT INTO applied_migrations (identity, name, checksum, applied_at) VALUES "
           "(:i, :n, :c, :t)",
          soci::use(id), soci::use(name), soci::use(sum), soci::use(now);
      applied[id] = sum;
    }
    spdlog::info(R"({{"event":"migrations_adopted","count":{}}})", applied.size());
  });

  const auto check_unchanged = [&]() {
    for (const auto* m : order) {
      auto it = applied.find(m->identity());
      if (it != applied.end() && it->second != m->checksum())
        throw std::runtime_error("migration " + m->identity() + " (" + m->name +
                                 ") was changed after it was applied to this store; restore it "
                                 "and put the change in a new migration");
    }
  };
  // Checked before anything new runs, so a store whose history no longer matches is left without
  // further migrations.
  check_unchanged();

  int count = 0;
  for (const auto* m : order) {
    if (applied.count(m->identity())) continue;
    bool ran = false;
    write_locked([&](soci::session& s) {
      take_turn(s);
      if (backend_ == Backend::postgresql) {
        // Another instance may have applied this migration during the wait for the lock. The fresh
        // list then ends the lambda with ran still false, and the migration is not counted here.
        read_applied(s, applied);
        check_unchanged();
        if (applied.count(m->identity())) return;
      }
      // The statements and the row recording them share one transaction, so a failure part way
      // leaves the migration unrecorded and it is tried again at the next start.
      for (const auto& stmt : split_sql(m->sql)) s << stmt;
      const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
      std::string id = m->identity(), name = m->name, sum = m->checksum();
      s << "INSERT INTO applied_migrations (identity, name, checksum, applied_at) VALUES "
           "(:i, :n, :c, :t)",
          soci::use(id), soci::use(name), soci::use(sum), soci::use(now);
      ran = true;
    });
    if (!ran) continue;
    ++count;
    spdlog::info(R"({{"event":"migration_applied","identity":"{}","name":"{}"}})", m->identity(),
                 m->name);
  }
  return count;
}

// NULL gives nullopt. Doubles lose their fraction, so 2.9 reads as 2, and text that does not start
// with a number makes std::stoll throw.
std::optional<std::int64_t> get_opt_i64(const soci::row& r, std::size_t i) {
  if (r.get_indicator(i) == soci::i_null) return std::nullopt;
  switch (r.get_properties(i).get_data_type()) {
    case soci::dt_integer:
      return r.get<int>(i);
    case soci::dt_long_long:
      return r.get<long long>(i);
    case soci::dt_unsigned_long_long:
      return static_cast<std::int64_t>(r.get<unsigned long long>(i));
    case soci::dt_double:
      return static_cast<std::int64_t>(r.get<double>(i));
    case soci::dt_string:
      return std::stoll(r.get<std::string>(i));
    default:
      throw std::runtime_error("column is not an integer");
  }
}

std::int64_t get_i64(const soci::row& r, std::size_t i, std::int64_t fallback) {
  auto v = get_opt_i64(r, i);
  return v ? *v : fallback;
}

std::optional<std::string> get_opt_str(const soci::row& r, std::size_t i) {
  if (r.get_indicator(i) == soci::i_null) return std::nullopt;
  switch (r.get_properties(i).get_data_type()) {
    case soci::dt_string:
    case soci::dt_xml:
    case soci::dt_blob:
      return r.get<std::string>(i);
    default:
      // Other types go through get_i64, so an integer 7 reads as "7", while a type that is not
      // numeric, such as a date, throws.
      return std::to_string(get_i64(r, i));
  }
}

std::string get_str(const soci::row& r, std::size_t i, const std::string& fallback) {
  auto v = get_opt_str(r, i);
  return v ? *v : fallback;
}

}  // namespace dojova::storage
