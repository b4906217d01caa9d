#include "storage/db.hpp"

#include <soci/sqlite3/soci-sqlite3.h>
#include <spdlog/spdlog.h>

#include <ctime>
#include <stdexcept>

#include "storage/migrations.hpp"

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

Db::~Db() = default;

void Db::begin(soci::session& s) {
  // SQLite: take the write lock up front so concurrent writers queue instead of failing.
  if (s.get_backend_name() == "sqlite3")
    s << "BEGIN IMMEDIATE";
  else
    s << "BEGIN";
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
  {
    soci::session s(*pool_);
    s << "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
         "name TEXT NOT NULL, applied_at BIGINT NOT NULL)";
  }
  int applied = 0;
  for (const auto& m : embedded_migrations()) {
    bool ran = write([&](soci::session& s) {
      int count = 0;
      s << "SELECT COUNT(*) FROM schema_migrations WHERE version = :v", soci::into(count),
          soci::use(m.version);
      if (count > 0) return false;
      for (const auto& stmt : split_sql(m.sql)) s << stmt;
      std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
      std::string name = m.name;
      s << "INSERT INTO schema_migrations (version, name, applied_at) VALUES (:v, :n, :t)",
          soci::use(m.version), soci::use(name), soci::use(now);
      return true;
    });
    if (ran) {
      ++applied;
      spdlog::info(R"({{"event":"migration_applied","version":{},"name":"{}"}})", m.version,
                   m.name);
    }
  }
  return applied;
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
