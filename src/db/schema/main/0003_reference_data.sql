-- Reference data: towns, streets and street types, banks, device types and
-- the system parameters.

CREATE TABLE cities (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  irsz VARCHAR(10) NOT NULL DEFAULT '',
  phone_area VARCHAR(4) NOT NULL DEFAULT '',
  delivery VARCHAR(20) NOT NULL DEFAULT '',
  -- Codes of the operators' association report.
  eco_id VARCHAR(20) NOT NULL DEFAULT '',
  headstation_id INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY ix_cities_name (name),
  KEY ix_cities_irsz (irsz)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE streets (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(150) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(100) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_streets_name (name),
  KEY ix_streets_kozterulet_neve (kozterulet_neve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE koztertip (
  ktid INT UNSIGNED NOT NULL AUTO_INCREMENT,
  ktnev VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (ktid),
  KEY ix_koztertip_ktnev (ktnev)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE banks (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Name VARCHAR(100) NOT NULL DEFAULT '',
  -- The operator's own account at the bank.
  Bankszla VARCHAR(40) NOT NULL DEFAULT '',
  -- The operator's direct-debit initiator id at the bank.
  BankUgiro VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_banks_name (Name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE digit_types (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(60) NOT NULL DEFAULT '',
  `type` VARCHAR(30) NOT NULL DEFAULT '',
  rca CHAR(1) NOT NULL DEFAULT '0',
  hdmi CHAR(1) NOT NULL DEFAULT '0',
  scart CHAR(1) NOT NULL DEFAULT '0',
  usb CHAR(1) NOT NULL DEFAULT '0',
  disk CHAR(1) NOT NULL DEFAULT '0',
  docsis CHAR(1) NOT NULL DEFAULT '0',
  lan CHAR(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (id),
  KEY ix_digit_types_name (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- System parameters; the column definitions are fixed by the installed
-- base and other tools, so they stay exactly as they are.
CREATE TABLE rendszer (
  Id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Csoport SMALLINT,
  Azonositonev VARCHAR(100),
  Ertek VARCHAR(1000),
  Leiras VARCHAR(1000),
  PRIMARY KEY (Id),
  KEY ix_rendszer_nev (Azonositonev, Csoport)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
