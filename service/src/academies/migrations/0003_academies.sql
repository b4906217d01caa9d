-- Academies, their sports and places, memberships (user_roles) and e-mail invitations.
-- An academy outlives its main owner's account (owner_id becomes NULL and an administrator
-- names a new one): deleting one account must never take every member's academy with it.
-- requires: users/0001
-- requires: sports/0002
CREATE TABLE academies (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  address TEXT,
  phone TEXT,
  email TEXT,
  website TEXT,
  instagram_url TEXT,
  facebook_url TEXT,
  size TEXT,
  join_code TEXT NOT NULL UNIQUE,
  is_draft INTEGER NOT NULL DEFAULT 0,
  owner_id BIGINT REFERENCES users(id) ON DELETE SET NULL,
  slug TEXT UNIQUE,
  has_landing_page INTEGER NOT NULL DEFAULT 0,
  show_description INTEGER NOT NULL DEFAULT 1,
  show_info INTEGER NOT NULL DEFAULT 1,
  show_schedule INTEGER NOT NULL DEFAULT 1,
  show_team INTEGER NOT NULL DEFAULT 1,
  show_pricing INTEGER NOT NULL DEFAULT 1,
  enable_competition_filtering INTEGER NOT NULL DEFAULT 0,
  onboarding_completed INTEGER NOT NULL DEFAULT 0,
  profile_picture_id INTEGER NULL,
  profile_picture_url TEXT NULL,
  cover_picture_id INTEGER NULL,
  cover_picture_url TEXT NULL,
  platform_fee_percent REAL,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);

CREATE INDEX academies_owner ON academies(owner_id);

CREATE TABLE academy_sports (
  academy_id BIGINT NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  sport_id BIGINT NOT NULL REFERENCES sports(id) ON DELETE CASCADE,
  PRIMARY KEY (academy_id, sport_id)
);

-- One membership per user and academy. role: owner | professor | student;
-- status: validated | pending_for_approval | blocked | owner_managed.
CREATE TABLE user_roles (
  id INTEGER PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  academy_id BIGINT NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  UNIQUE (user_id, academy_id)
);

CREATE INDEX user_roles_academy ON user_roles(academy_id, status);

-- status: pending | accepted | cancelled. One invitation per address and academy.
CREATE TABLE invitations (
  id INTEGER PRIMARY KEY,
  academy_id BIGINT NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  role TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  invited_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
  accepted_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  UNIQUE (academy_id, email)
);

CREATE INDEX invitations_email ON invitations(email, status);
