-- Stand-in of the telephone carrier's interface database. The carrier owns
-- the real one; these are the columns this program reads and writes.

-- Log of service order records; its id is the transaction number.
CREATE TABLE sgnf_log (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `date` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  msg TEXT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Queue of service order records read by the carrier.
CREATE TABLE sgnf (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  datum DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  filename VARCHAR(7) NOT NULL DEFAULT '',
  file_content TEXT NULL,
  PRIMARY KEY (id),
  KEY ix_sgnf_filename (filename)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Files from the carrier; file_type 5 = monthly call file.
CREATE TABLE nfsg (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  datum DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  file_type INT NOT NULL DEFAULT 0,
  file_content MEDIUMTEXT NULL,
  PRIMARY KEY (id),
  KEY ix_nfsg_type_datum (file_type, datum)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Rated call records; a call's net charge is amount - fixed_amount.
CREATE TABLE cdr_datas (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  caller VARCHAR(20) NOT NULL DEFAULT '',
  called VARCHAR(30) NOT NULL DEFAULT '',
  `date` DATE NULL DEFAULT NULL,
  `time` TIME NULL DEFAULT NULL,
  call_type VARCHAR(50) NOT NULL DEFAULT '',
  durration INT NOT NULL DEFAULT 0,
  amount DECIMAL(14,4) NOT NULL DEFAULT 0,
  fixed_amount DECIMAL(14,4) NOT NULL DEFAULT 0,
  currency VARCHAR(5) NOT NULL DEFAULT 'HUF',
  -- 'O' = off-peak.
  period_id VARCHAR(5) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_cdr_datas_caller_date (caller, `date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Spending per line (number with country code 36).
CREATE TABLE lm_data (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  phone_num VARCHAR(20) NOT NULL DEFAULT '',
  osszeg DECIMAL(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY ix_lm_data_phone (phone_num)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Lines barred for exceeding their limit; deleting the row lifts the bar.
CREATE TABLE hotlimit (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  phone_num VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_hotlimit_phone (phone_num)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
