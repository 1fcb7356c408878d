-- Every subscriber's balance in one pass (the desk's balance filter with a
-- limit typed): the ledger rows' amounts read from the index alone.
ALTER TABLE invoices ADD KEY ix_invoices_balance (sub_id, jel, storno, db, ft);
