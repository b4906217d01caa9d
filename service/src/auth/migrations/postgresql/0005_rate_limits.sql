-- Rate-limit hits live in the store: one row per counted attempt, so the limit is decided and
-- counted in one statement and holds across restarts and instances sharing the database.
CREATE TABLE rate_hits (
  kind TEXT NOT NULL,
  rkey TEXT NOT NULL,
  at_ms BIGINT NOT NULL
);
CREATE INDEX rate_hits_key ON rate_hits(kind, rkey, at_ms);
CREATE INDEX rate_hits_at ON rate_hits(at_ms);
