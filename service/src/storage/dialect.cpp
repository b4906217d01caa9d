#include "storage/dialect.hpp"

namespace dojova::storage {

Backend backend_of(soci::session& s) {
  return s.get_backend_name() == "postgresql" ? Backend::postgresql : Backend::sqlite;
}

std::string begin_write(Backend b) {
  // SQLite: take the write lock up front so concurrent writers queue instead of failing.
  // PostgreSQL: run as if alone; a transaction that lost a race fails and Db::write repeats it.
  return b == Backend::sqlite ? "BEGIN IMMEDIATE" : "BEGIN ISOLATION LEVEL SERIALIZABLE";
}

std::string table_exists(Backend b) {
  return b == Backend::sqlite
             ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = :name"
             : "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = :name";
}

std::string ci_equals(Backend b, const std::string& column, const std::string& param) {
  return b == Backend::sqlite ? column + " = :" + param + " COLLATE NOCASE"
                              : "LOWER(" + column + ") = LOWER(:" + param + ")";
}

std::string ci_like(Backend b, const std::string& column, const std::string& param) {
  return b == Backend::sqlite ? column + " LIKE :" + param + " ESCAPE '\\'"
                              : column + " ILIKE :" + param + " ESCAPE '\\'";
}

std::string in_json_list(Backend b, const std::string& expr, const std::string& param) {
  return b == Backend::sqlite
             ? expr + " IN (SELECT value FROM json_each(:" + param + "))"
             : expr + " IN (SELECT jsonb_array_elements_text(CAST(:" + param + " AS jsonb)))";
}

std::string row_locator(Backend b) {
  return b == Backend::sqlite ? "rowid" : "ctid";
}

std::string join_left_first(Backend b) {
  // SQLite never reorders the tables of a CROSS JOIN; PostgreSQL plans from its statistics.
  return b == Backend::sqlite ? " CROSS JOIN " : " JOIN ";
}

std::string leading_year(Backend b, const std::string& column) {
  const std::string year = "CAST(SUBSTR(" + column + ", 1, 4) AS INTEGER)";
  return b == Backend::sqlite
             ? "(CASE WHEN " + column + " GLOB '[0-9][0-9][0-9][0-9]*' THEN " + year + " END)"
             : "(CASE WHEN " + column + " ~ '^[0-9]{4}' THEN " + year + " END)";
}

}  // namespace dojova::storage
