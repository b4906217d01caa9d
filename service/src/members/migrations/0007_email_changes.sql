-- Pending e-mail address changes: one 6-digit code per request, kept hashed, with the wrong
-- guesses counted on the request itself so a code cannot be tried past its allowance.
-- requires: users/0001
CREATE TABLE email_changes (
  id INTEGER PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  new_email TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  used_at BIGINT
);

CREATE INDEX email_changes_user ON email_changes(user_id, created_at);
