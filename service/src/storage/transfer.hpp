#pragma once
// Moving a whole store from SQLite to PostgreSQL: every row of every table, ids kept, identity
// sequences moved past the copied ids. Both stores must be at the same migrations.
#include <cstdint>
#include <map>
#include <string>

#include "storage/db.hpp"

namespace dojova::storage {

// Copies `from` (SQLite) into `to` (PostgreSQL) in one transaction of `to`; returns the rows
// copied per table. Refuses (std::runtime_error) a target that already holds accounts, and stores
// at different migrations.
std::map<std::string, std::int64_t> copy_store(Db& from, Db& to);

}  // namespace dojova::storage
