#include "storage/db.hpp"

#include <soci/sqlite3/soci-sqlite3.h>
#include <spdlog/spdlog.h>

#include <ctime>
#include <map>
#include <set>
#include <stdexcept>

#include "storage/dialect.hpp"
#include "storage/migrations.hpp"
#include "storage/query.hpp"

namespace dojova::storage {

Db::Db(const std::filesystem::path& data_dir, std::size_t pool_size)
    : file_(data_dir / "dojova.sqlite3"), pool_size_(pool_size == 0 ? 1 : pool_size) {
  std::filesystem::create_directories(data_dir);
  pool_ = std::make_unique<soci::connection_pool>(pool_size_);
  const std::string conn = "db=\"" + file_.string() + "\" timeout=10";
  for (std::size_t i = 0; i < pool_size_; ++i) {
    soci::session& s = pool_->at(i);
    s.open(soci::sqlite3, conn);
    s << "PRAGMA foreign_keys = ON";
    s << "PRAGMA busy_timeout = 10000";
    if (i == 0) {
      std::string mode;
      s << "PRAGMA journal_mode = WAL", soci::into(mode);
    }
    s << "PRAGMA synchronous = NORMAL";
  }
}

Db::~Db() {
  for (std::size_t i = 0; i < pool_size_; ++i) forget_queries(pool_->at(i));
}

void Db::begin(soci::session& s) {
  s << begin_write(backend_of(s));
}

std::vector<std::string> split_sql(const std::string& sql) {
  std::vector<std::string> out;
  std::string cur;
  bool in_single = false, in_double = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (!in_single && !in_double && c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
      cur += '\n';
      continue;
    }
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
  auto first = cur.find_first_not_of(" \t\r\n");
  if (first != std::string::npos) out.push_back(cur.substr(first));
  return out;
}

int Db::migrate() {
  const auto order = ordered_migrations(embedded_migrations());
  std::map<std::string, std::string> applied;  // identity -> checksum
  write([&](soci::session& s) {
    const Backend backend = backend_of(s);
    s << "CREATE TABLE IF NOT EXISTS applied_migrations (identity TEXT PRIMARY KEY, "
         "name TEXT NOT NULL, checksum TEXT NOT NULL, applied_at BIGINT NOT NULL)";
    soci::rowset<soci::row> rs = (s.prepare << "SELECT identity, checksum FROM applied_migrations");
    for (const auto& r : rs) applied[get_str(r, 0)] = get_str(r, 1);
    if (!applied.empty()) return;
    // A store made before families kept their own migrations records the old global numbers in
    // schema_migrations; each number stands for the migrations of every family that carry it.
    int legacy = 0;
    const std::string legacy_table = "schema_migrations";
    s << table_exists(backend), soci::into(legacy), soci::use(legacy_table);
    if (legacy == 0) return;
    std::set<int> numbers;
    soci::rowset<soci::row> old = (s.prepare << "SELECT version FROM schema_migrations");
    for (const auto& r : old) numbers.insert(static_cast<int>(get_i64(r, 0)));
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (const auto* m : order) {
      if (!numbers.count(m->number)) continue;
      std::string id = m->identity(), name = m->name, sum = m->checksum();
      s << "INSERT INTO applied_migrations (identity, name, checksum, applied_at) VALUES "
           "(:i, :n, :c, :t)",
          soci::use(id), soci::use(name), soci::use(sum), soci::use(now);
      applied[id] = sum;
    }
    spdlog::info(R"({{"event":"migrations_adopted","count":{}}})", applied.size());
  });

  for (const auto* m : order) {
    auto it = applied.find(m->identity());
    if (it != applied.end() && it->second != m->checksum())
      throw std::runtime_error("migration " + m->identity() + " (" + m->name +
                               ") was changed after it was applied to this store; restore it "
                               "and put the change in a new migration");
  }

  int count = 0;
  for (const auto* m : order) {
    if (applied.count(m->identity())) continue;
    write([&](soci::session& s) {
      for (const auto& stmt : split_sql(m->sql)) s << stmt;
      const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
      std::string id = m->identity(), name = m->name, sum = m->checksum();
      s << "INSERT INTO applied_migrations (identity, name, checksum, applied_at) VALUES "
           "(:i, :n, :c, :t)",
          soci::use(id), soci::use(name), soci::use(sum), soci::use(now);
    });
    ++count;
    spdlog::info(R"({{"event":"migration_applied","identity":"{}","name":"{}"}})", m->identity(),
                 m->name);
  }
  return count;
}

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
      return std::to_string(get_i64(r, i));
  }
}

std::string get_str(const soci::row& r, std::size_t i, const std::string& fallback) {
  auto v = get_opt_str(r, i);
  return v ? *v : fallback;
}

}  // namespace dojova::storage
