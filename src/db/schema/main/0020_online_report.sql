-- The outbox of the online invoice data reporting: one row per invoice,
-- written in the invoice's own transaction, so no invoice is issued
-- unreported or reported twice. The sender works it off.
CREATE TABLE nav_outbox (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  bizszam VARCHAR(20) NOT NULL,
  sub_id INT UNSIGNED NOT NULL DEFAULT 0,
  -- CREATE, or MODIFY for a credit note.
  operation VARCHAR(10) NOT NULL DEFAULT 'CREATE',
  -- The credited invoice's number and whether the authority holds it.
  base_bizszam VARCHAR(20) NOT NULL DEFAULT '',
  without_master TINYINT NOT NULL DEFAULT 0,
  -- queued, sent, done, aborted, failed.
  state VARCHAR(10) NOT NULL DEFAULT 'queued',
  -- The request this row went out in; set before sending, so a lost
  -- answer can be looked up instead of sending again.
  request_id VARCHAR(30) NOT NULL DEFAULT '',
  request_at DATETIME NULL DEFAULT NULL,
  transaction_id VARCHAR(30) NOT NULL DEFAULT '',
  op_index INT NOT NULL DEFAULT 0,
  attempts INT NOT NULL DEFAULT 0,
  messages TEXT NULL,
  created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  sent_at DATETIME NULL DEFAULT NULL,
  finished_at DATETIME NULL DEFAULT NULL,
  next_try DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_nav_outbox_bizszam (bizszam),
  -- The sender takes the queue in order; a request's rows are found by id.
  KEY ix_nav_outbox_state (state, id),
  KEY ix_nav_outbox_base (base_bizszam),
  KEY ix_nav_outbox_created (created)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
