-- Batch printing takes a job's invoices of one delivery mode that are still
-- waiting (print count 0).
ALTER TABLE invoiceheaders ADD KEY ix_invoiceheaders_job_print (cities_for_invoices_id, szla_kezbesites, nyomtatva);
