-- Academies' places.
-- requires: academies/0003
CREATE TABLE academy_addresses (
  id INTEGER PRIMARY KEY,
  academy_id BIGINT NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  place_id TEXT NOT NULL,
  description TEXT,
  is_primary INTEGER NOT NULL DEFAULT 0,
  formatted_address TEXT,
  latitude REAL,
  longitude REAL,
  street_number TEXT,
  street_name TEXT,
  city TEXT,
  postal_code TEXT,
  country TEXT,
  country_code TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);

CREATE INDEX academy_addresses_academy ON academy_addresses(academy_id);

-- At most one primary place per academy, whatever races the writers run.
CREATE UNIQUE INDEX academy_addresses_primary ON academy_addresses(academy_id) WHERE is_primary = 1;
