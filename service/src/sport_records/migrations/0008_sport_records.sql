-- A member's sporting record: a profile per sport, and his licences at sports federations.
-- His physical condition lives on the user row (users.physical_condition), which the user
-- record already carries.
-- requires: sports/0002
-- requires: users/0001
CREATE TABLE sport_profiles (
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  sport_id BIGINT NOT NULL REFERENCES sports(id) ON DELETE CASCADE,
  description TEXT,
  gameplan TEXT,
  game_style TEXT,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (user_id, sport_id)
);

CREATE TABLE federations (
  id INTEGER PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  logo_url TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0
);

-- One licence per federation and member: the unique index is what keeps it so.
CREATE TABLE federation_licenses (
  id INTEGER PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  federation_id BIGINT NOT NULL REFERENCES federations(id) ON DELETE CASCADE,
  primary_identifier TEXT NOT NULL,
  expires_at TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  UNIQUE (user_id, federation_id)
);

INSERT INTO federations (id, slug, name, sort_order) VALUES (1, 'cfjjb', 'CFJJB', 1);
INSERT INTO federations (id, slug, name, sort_order) VALUES (2, 'ibjjf', 'IBJJF', 2);
INSERT INTO federations (id, slug, name, sort_order) VALUES (3, 'ffjda', 'FFJDA', 3);
