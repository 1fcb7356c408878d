-- Stand-in of the external shared databases: the operators' association
-- code list, emptied and refilled on every import.
CREATE TABLE eco_exports (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `type` VARCHAR(50) NOT NULL DEFAULT '',
  ext_id VARCHAR(50) NOT NULL DEFAULT '',
  col1 VARCHAR(255) NOT NULL DEFAULT '',
  col2 VARCHAR(255) NOT NULL DEFAULT '',
  col3 VARCHAR(255) NOT NULL DEFAULT '',
  col4 VARCHAR(255) NOT NULL DEFAULT '',
  col5 VARCHAR(255) NOT NULL DEFAULT '',
  col6 VARCHAR(255) NOT NULL DEFAULT '',
  col7 VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_eco_exports_type (`type`, ext_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
