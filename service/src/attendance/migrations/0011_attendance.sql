-- requires: classes/0010
-- QR codes a class's teaching team shows so members record their own attendance. Only a hash of
-- the bare token is looked up; `token_sealed` keeps the token encrypted with the service's secret
-- key so the display can show it again while it lives. At most one token per class is active:
-- retired_at is set when it is regenerated or deactivated.
CREATE TABLE attendance_qr_tokens (
  id INTEGER PRIMARY KEY,
  class_id BIGINT NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  token_sealed TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  retired_at BIGINT,
  usage_count INTEGER NOT NULL DEFAULT 0,
  last_scan_at BIGINT,
  created_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
  created_at BIGINT NOT NULL
);

CREATE INDEX attendance_qr_tokens_class ON attendance_qr_tokens(class_id, retired_at);

-- One accepted scan per member and class, whichever of the class's tokens he scanned.
CREATE TABLE attendance_qr_scans (
  class_id BIGINT NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_id BIGINT NOT NULL REFERENCES attendance_qr_tokens(id) ON DELETE CASCADE,
  scanned_at BIGINT NOT NULL,
  PRIMARY KEY (class_id, user_id)
);
