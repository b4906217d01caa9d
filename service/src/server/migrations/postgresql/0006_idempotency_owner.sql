-- requires: server/0001
-- Which process runs an idempotent request ("boot id/pid/start time"), so a record left
-- "running" by a process that is gone is taken over at once instead of answering 409.
ALTER TABLE idempotency_keys ADD COLUMN owner TEXT;
