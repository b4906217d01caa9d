-- Pictures: a slot is reserved with a presigned upload address, the JPEG bytes arrive with a
-- PUT to that address, and a second call attaches the picture to its record (user photo,
-- academy logo or cover, ...). The bytes live on disk under <data-dir>/pictures/; `file_name`
-- is derived from `public_key`, which is random and is what the served address carries.
-- A replaced or deleted picture is first marked released; its file goes once that change has
-- committed. `target_id` names the record the picture was asked for; which table it points
-- into depends on `purpose`.
-- requires: users/0001
CREATE TABLE pictures (
  id INTEGER PRIMARY KEY,
  public_key TEXT NOT NULL UNIQUE,
  uploader_id BIGINT REFERENCES users(id) ON DELETE SET NULL,
  purpose TEXT NOT NULL,
  target_id BIGINT,
  state TEXT NOT NULL DEFAULT 'presigned',
  byte_size BIGINT,
  width INTEGER,
  height INTEGER,
  file_name TEXT,
  created_at BIGINT NOT NULL,
  presign_expires_at BIGINT NOT NULL,
  uploaded_at BIGINT,
  attached_at BIGINT,
  released_at BIGINT,
  CHECK (state IN ('presigned', 'uploaded', 'attached', 'released'))
);

CREATE INDEX pictures_state ON pictures(state, presign_expires_at);

CREATE INDEX pictures_uploader ON pictures(uploader_id, state);

CREATE INDEX pictures_target ON pictures(purpose, target_id, state);
