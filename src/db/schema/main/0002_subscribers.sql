-- Subscribers, their service locations and the desk's search history.
-- References between tables are plain ids (0 = unassigned); no foreign keys,
-- so rows can be moved and archived independently.

CREATE TABLE subs (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  name2 VARCHAR(100) NOT NULL DEFAULT '',
  city_id INT UNSIGNED NOT NULL DEFAULT 0,
  kerulet VARCHAR(10) NOT NULL DEFAULT '',
  street_id INT UNSIGNED NOT NULL DEFAULT 0,
  hazszam VARCHAR(20) NOT NULL DEFAULT '',
  epulet VARCHAR(10) NOT NULL DEFAULT '',
  lepcsohaz VARCHAR(10) NOT NULL DEFAULT '',
  szint VARCHAR(10) NOT NULL DEFAULT '',
  ajto VARCHAR(10) NOT NULL DEFAULT '',
  hrsz VARCHAR(30) NOT NULL DEFAULT '',
  hsz VARCHAR(100) NOT NULL DEFAULT '',
  tipus VARCHAR(30) NOT NULL DEFAULT '',
  -- Left NULL for types outside the three known ones.
  tipus2 VARCHAR(20) NULL DEFAULT NULL,
  fizmod VARCHAR(20) NOT NULL DEFAULT '',
  bankszla VARCHAR(40) NOT NULL DEFAULT '',
  -- The direct-debit screens store the bank's id plus 1 here.
  bank_id INT UNSIGNED NOT NULL DEFAULT 0,
  ugiro_limit DECIMAL(14,2) NULL DEFAULT NULL,
  ugiro_start_date DATE NULL DEFAULT NULL,
  ugiro_end_date DATE NULL DEFAULT NULL,
  anyanev VARCHAR(100) NOT NULL DEFAULT '',
  szulhely VARCHAR(100) NOT NULL DEFAULT '',
  szulido DATE NULL DEFAULT NULL,
  szigszam VARCHAR(30) NOT NULL DEFAULT '',
  adoszam VARCHAR(20) NOT NULL DEFAULT '',
  cegszam VARCHAR(30) NOT NULL DEFAULT '',
  tel VARCHAR(100) NOT NULL DEFAULT '',
  email VARCHAR(150) NOT NULL DEFAULT '',
  -- Balance carried from the previous year: positive = overpayment.
  nyitoft DECIMAL(14,2) NOT NULL DEFAULT 0,
  szerzdat DATE NULL DEFAULT NULL,
  szla_kezbesites VARCHAR(20) NOT NULL DEFAULT '',
  circular_letter VARCHAR(30) NOT NULL DEFAULT '',
  fiz_status TINYINT UNSIGNED NOT NULL DEFAULT 1,
  billing_cycle VARCHAR(20) NOT NULL DEFAULT 'Havi',
  duma TEXT NULL,
  aktiv CHAR(1) NOT NULL DEFAULT 'U',
  -- Debt state, refreshed by P_ft_status.
  ft_status VARCHAR(20) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY ix_subs_name (name),
  KEY ix_subs_city (city_id, aktiv),
  KEY ix_subs_street (street_id),
  KEY ix_subs_aktiv (aktiv, billing_cycle),
  KEY ix_subs_fizmod (fizmod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE provlocations (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  provname VARCHAR(100) NOT NULL DEFAULT '',
  city_id INT UNSIGNED NOT NULL DEFAULT 0,
  street_id INT UNSIGNED NOT NULL DEFAULT 0,
  hsz VARCHAR(30) NOT NULL DEFAULT '',
  sub_id INT UNSIGNED NOT NULL DEFAULT 0,
  oszlop VARCHAR(14) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_provlocations_sub (sub_id),
  KEY ix_provlocations_city (city_id),
  KEY ix_provlocations_street (street_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE subs_searchhistories (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  sub_id INT UNSIGNED NOT NULL DEFAULT 0,
  -- The searching user's name: one row per user and subscriber.
  name VARCHAR(50) NOT NULL DEFAULT '',
  created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  searched DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  UNIQUE KEY ux_subs_searchhistories_user_sub (name, sub_id),
  KEY ix_subs_searchhistories_user_searched (name, searched)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
