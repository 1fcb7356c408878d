-- Telephone numbers, set-top boxes and cards, their conditional-access state
-- and the emergency-location register log.

CREATE TABLE phones (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  -- Area code and number, no country code; a number exists once in the pool.
  telszam VARCHAR(9) NOT NULL,
  szamhordoz CHAR(1) NOT NULL DEFAULT 'N',
  -- 0 or NULL while the number is free.
  sub_id INT UNSIGNED NULL DEFAULT 0,
  provlocation_id INT UNSIGNED NULL DEFAULT 0,
  status VARCHAR(1) NOT NULL DEFAULT '',
  beszerelve DATE NULL DEFAULT NULL,
  kiszerelve DATE NULL DEFAULT NULL,
  jelszo VARCHAR(20) NOT NULL DEFAULT '',
  telkonyv CHAR(1) NOT NULL DEFAULT 'N',
  atiranyit VARCHAR(20) NOT NULL DEFAULT '',
  ftlimit DECIMAL(14,2) NOT NULL DEFAULT 0,
  ftlimit_fix DECIMAL(14,2) NOT NULL DEFAULT 0,
  limitstatus VARCHAR(1) NOT NULL DEFAULT '0',
  limitosszeg DECIMAL(14,2) NULL DEFAULT NULL,
  elszamolva DATE NULL DEFAULT NULL,
  netfone_package VARCHAR(50) NOT NULL DEFAULT '',
  vas1 CHAR(1) NOT NULL DEFAULT '',
  vas2 CHAR(1) NOT NULL DEFAULT '',
  vas3 CHAR(1) NOT NULL DEFAULT '',
  vas4 CHAR(1) NOT NULL DEFAULT '',
  vas5 CHAR(1) NOT NULL DEFAULT '',
  vas6 CHAR(1) NOT NULL DEFAULT '',
  vas7 CHAR(1) NOT NULL DEFAULT '',
  vas8 CHAR(1) NOT NULL DEFAULT '',
  vas9 CHAR(1) NOT NULL DEFAULT '',
  vas10 CHAR(1) NOT NULL DEFAULT '',
  vas11 CHAR(1) NOT NULL DEFAULT '',
  vas12 CHAR(1) NOT NULL DEFAULT '',
  vas13 CHAR(1) NOT NULL DEFAULT '',
  vas14 CHAR(1) NOT NULL DEFAULT '',
  vas15 CHAR(1) NOT NULL DEFAULT '',
  vas16 CHAR(1) NOT NULL DEFAULT '',
  vas17 CHAR(1) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  UNIQUE KEY ux_phones_telszam (telszam),
  KEY ix_phones_sub (sub_id),
  KEY ix_phones_provlocation (provlocation_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE digits (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  provlocation_id INT UNSIGNED NOT NULL DEFAULT 0,
  sub_id INT UNSIGNED NOT NULL DEFAULT 0,
  digit_type_id INT UNSIGNED NOT NULL DEFAULT 0,
  serial VARCHAR(60) NOT NULL DEFAULT '',
  l_mac VARCHAR(30) NOT NULL DEFAULT '',
  d_mac VARCHAR(30) NOT NULL DEFAULT '',
  -- Placement time; the zero date while in stock.
  ch_date DATETIME NULL DEFAULT NULL,
  buy_date DATE NULL DEFAULT NULL,
  pin VARCHAR(10) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_digits_serial (serial),
  KEY ix_digits_provlocation (provlocation_id),
  KEY ix_digits_sub (sub_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE digit_nodes (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  sub_id INT UNSIGNED NOT NULL DEFAULT 0,
  provlocation_id INT UNSIGNED NOT NULL DEFAULT 0,
  nodehash VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_digit_nodes_sub_location (sub_id, provlocation_id),
  KEY ix_digit_nodes_location (provlocation_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE digit_states (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  provlocation_id INT UNSIGNED NOT NULL DEFAULT 0,
  digit_id INT UNSIGNED NOT NULL DEFAULT 0,
  product_id INT UNSIGNED NOT NULL DEFAULT 0,
  aktiv_date DATETIME NULL DEFAULT NULL,
  end_date DATE NULL DEFAULT NULL,
  -- '1' sent, '3' last call failed, '0' ended.
  state VARCHAR(2) NOT NULL DEFAULT '1',
  PRIMARY KEY (id),
  KEY ix_digit_states_location_product (provlocation_id, product_id),
  KEY ix_digit_states_digit (digit_id, product_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE ksa_logs (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  provlocation_id INT UNSIGNED NOT NULL DEFAULT 0,
  telszam VARCHAR(20) NOT NULL DEFAULT '',
  action VARCHAR(30) NOT NULL DEFAULT '',
  req_id VARCHAR(30) NOT NULL DEFAULT '',
  postcode VARCHAR(10) NOT NULL DEFAULT '',
  varos VARCHAR(100) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(100) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(20) NOT NULL DEFAULT '',
  hsz VARCHAR(100) NOT NULL DEFAULT '',
  emelet_ajto VARCHAR(50) NOT NULL DEFAULT '',
  send MEDIUMTEXT NULL,
  response MEDIUMTEXT NULL,
  status VARCHAR(20) NOT NULL DEFAULT '',
  server VARCHAR(10) NOT NULL DEFAULT '',
  comment VARCHAR(255) NOT NULL DEFAULT '',
  created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY ix_ksa_logs_telszam (telszam, created),
  KEY ix_ksa_logs_provlocation (provlocation_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
