-- An academy's timetable: recurrence rules (class templates with their recurrence), the classes
-- stored when somebody acts on an occurrence, enrolments, assistants and teaching-team notes.
-- Times are unix seconds; a rule's weekdays are kept as "MO,WE,FR", its things to bring as a
-- JSON list of texts.
-- requires: academies/0010
-- requires: addresses/0003
-- requires: sports/0002
CREATE TABLE recurrence_rules (
  id INTEGER PRIMARY KEY,
  academy_id BIGINT NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  description TEXT,
  frequency TEXT NOT NULL,
  repeat_interval INTEGER NOT NULL DEFAULT 1,
  start_date BIGINT NOT NULL,
  by_day TEXT NOT NULL DEFAULT '',
  until_date BIGINT,
  occurrence_count INTEGER,
  duration_min INTEGER NOT NULL DEFAULT 90,
  max_capacity INTEGER,
  professor_id BIGINT REFERENCES users(id) ON DELETE SET NULL,
  address_id BIGINT REFERENCES academy_addresses(id) ON DELETE SET NULL,
  sport_id BIGINT REFERENCES sports(id) ON DELETE SET NULL,
  difficulty TEXT NOT NULL DEFAULT 'all_levels',
  need_subscription INTEGER NOT NULL DEFAULT 0,
  required_materials TEXT NOT NULL DEFAULT '[]',
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);

CREATE INDEX recurrence_rules_academy ON recurrence_rules(academy_id, id);

CREATE TABLE recurrence_rule_assistants (
  rule_id BIGINT NOT NULL REFERENCES recurrence_rules(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY (rule_id, user_id)
);

-- Members enrolled into every class created from the rule.
CREATE TABLE recurrence_rule_auto_enrolments (
  rule_id BIGINT NOT NULL REFERENCES recurrence_rules(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (rule_id, user_id)
);

-- local_date: the day (yyyy-mm-dd, academy's zone) the rule scheduled the class for; one class
-- per rule and day, so creating it twice answers the first. A class whose rule was deleted keeps
-- its records with recurrence_rule_id NULL.
CREATE TABLE classes (
  id INTEGER PRIMARY KEY,
  academy_id BIGINT NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  recurrence_rule_id BIGINT REFERENCES recurrence_rules(id) ON DELETE SET NULL,
  local_date TEXT,
  title TEXT NOT NULL,
  description TEXT,
  original_date BIGINT NOT NULL,
  actual_date BIGINT,
  status TEXT NOT NULL DEFAULT 'normal',
  cancel_reason TEXT,
  duration_min INTEGER NOT NULL DEFAULT 90,
  max_capacity INTEGER,
  professor_id BIGINT REFERENCES users(id) ON DELETE SET NULL,
  address_id BIGINT REFERENCES academy_addresses(id) ON DELETE SET NULL,
  sport_id BIGINT REFERENCES sports(id) ON DELETE SET NULL,
  difficulty TEXT NOT NULL DEFAULT 'all_levels',
  need_subscription INTEGER NOT NULL DEFAULT 0,
  required_materials TEXT NOT NULL DEFAULT '[]',
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  UNIQUE (recurrence_rule_id, local_date)
);

CREATE INDEX classes_academy_date ON classes(academy_id, original_date);
CREATE INDEX classes_rule ON classes(recurrence_rule_id, original_date);

-- status: booked | trial | attended | absent | late | excused | canceled.
CREATE TABLE class_enrolments (
  id INTEGER PRIMARY KEY,
  class_id BIGINT NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  status TEXT NOT NULL DEFAULT 'booked',
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  UNIQUE (class_id, user_id)
);

CREATE INDEX class_enrolments_user ON class_enrolments(user_id, class_id);

CREATE TABLE class_assistants (
  class_id BIGINT NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY (class_id, user_id)
);

CREATE INDEX class_assistants_user ON class_assistants(user_id, class_id);

-- Teaching-team notes: never shown to anyone outside the teaching team.
CREATE TABLE class_notes (
  id INTEGER PRIMARY KEY,
  class_id BIGINT NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  notes TEXT NOT NULL,
  created_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
  updated_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);

CREATE INDEX class_notes_class ON class_notes(class_id, id);
