-- Sports. Names come in French and English; the other languages read the English name.
CREATE TABLE sports (
  id INTEGER PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  name_fr TEXT NOT NULL,
  name_en TEXT NOT NULL,
  can_graduate INTEGER NOT NULL DEFAULT 1,
  kind TEXT NOT NULL DEFAULT 'martial_art',
  sort_order INTEGER NOT NULL DEFAULT 0
);

INSERT INTO sports (id, slug, name_fr, name_en, can_graduate, kind, sort_order) VALUES (1, 'jjb', 'Jiu-Jitsu brésilien', 'Brazilian Jiu-Jitsu', 1, 'martial_art', 1);

INSERT INTO sports (id, slug, name_fr, name_en, can_graduate, kind, sort_order) VALUES (2, 'judo', 'Judo', 'Judo', 1, 'martial_art', 2);

INSERT INTO sports (id, slug, name_fr, name_en, can_graduate, kind, sort_order) VALUES (3, 'mma', 'MMA', 'MMA', 1, 'martial_art', 3);

INSERT INTO sports (id, slug, name_fr, name_en, can_graduate, kind, sort_order) VALUES (4, 'grappling', 'Grappling', 'Grappling', 1, 'martial_art', 4);
