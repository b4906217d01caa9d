-- The IANA time zone an academy's timetable lives in. NULL: the zone of its primary place's
-- country, else Europe/Paris (see academies/record.cpp).
-- requires: academies/0003
ALTER TABLE academies ADD COLUMN time_zone TEXT;
