-- The desk's campaign filter starts from the unprocessed campaign rows, and
-- its own-price filter from the rates that carry an own price: both are a
-- small part of their table, found here without reading the rest.
ALTER TABLE campaigns ADD KEY ix_campaigns_processed (processed, sub_id);
ALTER TABLE rates ADD KEY ix_rates_eft (eft, lej, sub_id);
