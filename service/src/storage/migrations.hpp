#pragma once
#include <string>
#include <vector>

namespace dojova::storage {

struct Migration {
  int version;
  const char* name;
  const char* sql;
};

// Every migrations/NNNN_name.sql, embedded at build time, ordered by number.
const std::vector<Migration>& embedded_migrations();

}  // namespace dojova::storage
