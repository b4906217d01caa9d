-- Graduation paths: an academy's criteria for moving a student from one belt to the next, and
-- the federation template they may start from.
-- requires: academies/0003
-- requires: grades/0002
-- Criteria are kept as a JSON list of {type, threshold, minMonths}: they are read and written
-- whole with their path, never queried one by one.

-- The federation's default paths per sport. Each rule change bumps `version` and keeps the
-- criteria it replaced in graduation_path_template_versions, so the change can be shown as a
-- diff to every academy still on an older version.
CREATE TABLE graduation_path_templates (
  id INTEGER PRIMARY KEY,
  sport_id BIGINT NOT NULL REFERENCES sports(id) ON DELETE CASCADE,
  grade_id BIGINT NOT NULL REFERENCES grades(id) ON DELETE CASCADE,
  source_grade_id BIGINT REFERENCES grades(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  criteria TEXT NOT NULL DEFAULT '[]',
  version INTEGER NOT NULL DEFAULT 1,
  published_at BIGINT NOT NULL,
  UNIQUE (sport_id, grade_id)
);

CREATE TABLE graduation_path_template_versions (
  template_id BIGINT NOT NULL REFERENCES graduation_path_templates(id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  criteria TEXT NOT NULL,
  published_at BIGINT NOT NULL,
  PRIMARY KEY (template_id, version)
);

-- An academy's paths. A path adopted from the template keeps template_id and the version it
-- follows; dismissed_version is the newest rule change the owner chose not to apply.
CREATE TABLE graduation_paths (
  id INTEGER PRIMARY KEY,
  academy_id BIGINT NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  sport_id BIGINT NOT NULL REFERENCES sports(id) ON DELETE CASCADE,
  grade_id BIGINT NOT NULL REFERENCES grades(id) ON DELETE CASCADE,
  source_grade_id BIGINT REFERENCES grades(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  active INTEGER NOT NULL DEFAULT 1,
  criteria TEXT NOT NULL DEFAULT '[]',
  template_id BIGINT REFERENCES graduation_path_templates(id) ON DELETE SET NULL,
  template_version INTEGER NOT NULL DEFAULT 0,
  dismissed_version INTEGER NOT NULL DEFAULT 0,
  is_modified INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);

CREATE INDEX graduation_paths_academy ON graduation_paths(academy_id, sport_id);

-- The adult ladder of Brazilian jiu-jitsu: the federation's minimum ages and time at each belt.
INSERT INTO graduation_path_templates (sport_id, grade_id, source_grade_id, name, description, criteria, version, published_at)
SELECT 1, t.id, s.id, 'White to Blue', 'Adult promotion to blue belt.', '[{"type":"min_age","threshold":16}]', 1, 0
FROM grades t, grades s WHERE t.sport_id = 1 AND t.code = 'Blue' AND t.stripes = 0 AND s.sport_id = 1 AND s.code = 'White' AND s.stripes = 0;
INSERT INTO graduation_path_templates (sport_id, grade_id, source_grade_id, name, description, criteria, version, published_at)
SELECT 1, t.id, s.id, 'Blue to Purple', 'Adult promotion to purple belt.', '[{"type":"time_since_last_belt","threshold":1,"minMonths":24},{"type":"min_age","threshold":16}]', 1, 0
FROM grades t, grades s WHERE t.sport_id = 1 AND t.code = 'Purple' AND t.stripes = 0 AND s.sport_id = 1 AND s.code = 'Blue' AND s.stripes = 0;
INSERT INTO graduation_path_templates (sport_id, grade_id, source_grade_id, name, description, criteria, version, published_at)
SELECT 1, t.id, s.id, 'Purple to Brown', 'Adult promotion to brown belt.', '[{"type":"time_since_last_belt","threshold":1,"minMonths":18},{"type":"min_age","threshold":18}]', 1, 0
FROM grades t, grades s WHERE t.sport_id = 1 AND t.code = 'Brown' AND t.stripes = 0 AND s.sport_id = 1 AND s.code = 'Purple' AND s.stripes = 0;
INSERT INTO graduation_path_templates (sport_id, grade_id, source_grade_id, name, description, criteria, version, published_at)
SELECT 1, t.id, s.id, 'Brown to Black', 'Adult promotion to black belt.', '[{"type":"time_since_last_belt","threshold":1,"minMonths":12},{"type":"min_age","threshold":19}]', 1, 0
FROM grades t, grades s WHERE t.sport_id = 1 AND t.code = 'Black' AND t.stripes = 0 AND s.sport_id = 1 AND s.code = 'Brown' AND s.stripes = 0;

INSERT INTO graduation_path_template_versions (template_id, version, criteria, published_at)
SELECT id, version, criteria, published_at FROM graduation_path_templates;
