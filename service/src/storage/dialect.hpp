#pragma once
// What differs between the SQL of the stores the service runs on (SQLite today, PostgreSQL
// through SOCI's postgresql backend next): families write portable SQL and take the few
// differing pieces from here, so a new backend is a new branch here, never an edit of a family.
#include <soci/soci.h>

#include <string>

namespace dojova::storage {

enum class Backend { sqlite, postgresql };

Backend backend_of(soci::session& s);

// Opens a write transaction that behaves as if it ran alone (see Db::write).
std::string begin_write(Backend b);
// A query counting the tables named :name (one bound string).
std::string table_exists(Backend b);
// Case-insensitive comparison of a text column with a bound value: "<column> <op> :value".
std::string ci_equals(Backend b, const std::string& column, const std::string& param);
// Case-insensitive LIKE (the pattern bound as `param`, with ESCAPE '\').
std::string ci_like(Backend b, const std::string& column, const std::string& param);

// `expr` is one of the texts of a JSON array bound as `param` ("expr IN (...)" with one bind).
std::string in_json_list(Backend b, const std::string& expr, const std::string& param);

// The hidden column naming one row of a table without a key of its own (in one transaction).
std::string row_locator(Backend b);

// A join that keeps its left side as the outer loop, for reading a page in the order of an index
// on the left table ("a JOIN b" where the planner would otherwise start from b).
std::string join_left_first(Backend b);

// The year a text column starts with ("1990-04-01" -> 1990), NULL when it does not start with
// four digits.
std::string leading_year(Backend b, const std::string& column);

}  // namespace dojova::storage
