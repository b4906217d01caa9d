-- The outbox: every e-mail, kept before it is sent.
-- Portable SQL: BIGINT unix seconds for instants, INTEGER 0/1 for flags, TEXT for everything else.
CREATE TABLE outbox (
  id INTEGER PRIMARY KEY,
  to_address TEXT NOT NULL,
  subject TEXT NOT NULL,
  body_text TEXT NOT NULL,
  template TEXT NOT NULL,
  eml_file TEXT,
  created_at BIGINT NOT NULL,
  sent_at BIGINT,
  attempts INTEGER NOT NULL DEFAULT 0,
  last_error TEXT
);
