-- An imported line is booked once: the line's hash together with its
-- occurrence number in its file is unique, so importing a file again (or
-- two imports at once) finds duplicates instead of writing rows twice.
-- Rows written by other means keep no occurrence (NULL never collides).
ALTER TABLE bank_deposits ADD COLUMN occurrence INT UNSIGNED NULL DEFAULT NULL AFTER hash;

-- Rows stored before: numbered per hash in the order they were written.
UPDATE bank_deposits d
  JOIN (SELECT id, ROW_NUMBER() OVER (PARTITION BY hash ORDER BY id) AS n
          FROM bank_deposits WHERE hash <> '') r ON r.id = d.id
   SET d.occurrence = r.n;

ALTER TABLE bank_deposits
  ADD UNIQUE KEY ux_bank_deposits_line (hash, occurrence),
  DROP KEY ix_bank_deposits_hash;

-- The monthly check sums a month's deposits by day and source from the
-- index alone; it replaces the shorter index on the same columns.
ALTER TABLE bank_deposits
  ADD KEY ix_bank_deposits_month (deposit_date, bank_id, status, amount),
  DROP KEY ix_bank_deposits_date;
