-- A correction or credit pass lists every invoice it made; a TEXT (64 KiB)
-- holds about 9 000 numbers, too few for a pass over a whole town.
ALTER TABLE cities_for_invoices MODIFY szamlak MEDIUMTEXT NULL, MODIFY jovairtak MEDIUMTEXT NULL;
