-- requires: mail/0001
-- Which process sends a message, and until when its claim holds: instances sharing one store
-- send each message once, and a claim left by a process that died mid-send lapses.
ALTER TABLE outbox ADD COLUMN claimed_by TEXT;
ALTER TABLE outbox ADD COLUMN claimed_until BIGINT;
