-- requires: academies/0003
-- The IANA time zone an academy's timetable lives in. NULL: the zone of its primary place's
-- country, else Europe/Paris (see academies/record.cpp).
-- PostgreSQL form of the SQLite migration of the same name (one folder up).
ALTER TABLE academies ADD COLUMN time_zone TEXT;
