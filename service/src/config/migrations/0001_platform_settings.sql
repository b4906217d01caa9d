-- Platform settings (maintenance, app versions), by name.
-- Portable SQL: BIGINT unix seconds for instants, INTEGER 0/1 for flags, TEXT for everything else.
CREATE TABLE platform_settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_at BIGINT NOT NULL
);
