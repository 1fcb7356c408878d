-- Which rule identified a deposit and why, stored when the Work list is
-- saved.
ALTER TABLE bank_deposits ADD COLUMN decided_by VARCHAR(255) NULL DEFAULT NULL AFTER creator;

-- A deposit is booked into one payment and a payment books one deposit:
-- "no payment" is NULL, never 0. Where older rows share a payment the
-- first keeps the link and the others note it in their comment.
UPDATE bank_deposits SET invoice_id = NULL WHERE invoice_id = 0;
UPDATE bank_deposits d
  JOIN (SELECT id, invoice_id, ROW_NUMBER() OVER (PARTITION BY invoice_id ORDER BY id) AS n
          FROM bank_deposits WHERE invoice_id IS NOT NULL) r ON r.id = d.id AND r.n > 1
   SET d.comment = CONCAT(COALESCE(d.comment, ''), ' [invoice_id: ', d.invoice_id, ']'),
       d.invoice_id = NULL;
ALTER TABLE bank_deposits
  ADD UNIQUE KEY ux_bank_deposits_invoice (invoice_id),
  DROP KEY ix_bank_deposits_invoice;

-- The archive looks deposits up by amount within a date range.
ALTER TABLE bank_deposits ADD KEY ix_bank_deposits_amount (amount, deposit_date);
