-- The desk's browse by billing cycle or by status walks names within that
-- part of the register only, and its deactivated-phone filter starts from
-- the few numbers whose status is empty.
ALTER TABLE subs ADD KEY ix_subs_cycle_name (billing_cycle, name), ADD KEY ix_subs_aktiv_name (aktiv, name);
ALTER TABLE phones ADD KEY ix_phones_status (status, sub_id);
