-- requires: users/0001
-- The order member lists are read in (last name, first name, without regard to case), so a page
-- of a large academy is read in order instead of sorting every member first.
CREATE INDEX users_name_order ON users(LOWER(last_name), LOWER(first_name), id);
