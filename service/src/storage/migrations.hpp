#pragma once
// Schema migrations: each family keeps its own in src/<family>/migrations/NNNN_name.sql, embedded
// at build time. Identity: <family>/<NNNN>. They run ordered by number, then family, except that a
// migration runs after those it names on `-- requires: <family>/<NNNN>` lines.
#include <string>
#include <vector>

namespace dojova::storage {

struct Migration {
  const char* family;
  int number;
  const char* name;  // the file name without .sql
  const char* sql;

  std::string identity() const;                   // "academies/0003"
  std::vector<std::string> requirements() const;  // its `-- requires:` lines
  std::string checksum() const;                   // of the text, as recorded when applied
};

// Every family's migrations, embedded at build time: the SQLite forms, and the PostgreSQL forms
// (src/<family>/migrations/postgresql/, same numbers and names).
const std::vector<Migration>& embedded_migrations();
const std::vector<Migration>& embedded_migrations_postgresql();

// The order they apply in. Throws std::runtime_error on an unknown or circular requirement.
std::vector<const Migration*> ordered_migrations(const std::vector<Migration>& all);

}  // namespace dojova::storage
