-- Stand-in of the channel database: head-end stations, channel packages and
-- the programmes each package carries.

CREATE TABLE headstations (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  eco_id VARCHAR(20) NOT NULL DEFAULT '',
  eco_name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE packages (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  headstation_id INT UNSIGNED NOT NULL DEFAULT 0,
  eco_ext_id VARCHAR(20) NOT NULL DEFAULT '',
  eco_name VARCHAR(100) NOT NULL DEFAULT '',
  eco_kazon VARCHAR(20) NOT NULL DEFAULT '',
  eco_asztip VARCHAR(20) NOT NULL DEFAULT '',
  eco_digi VARCHAR(5) NOT NULL DEFAULT '',
  eco_net VARCHAR(5) NOT NULL DEFAULT '',
  eco_tel VARCHAR(5) NOT NULL DEFAULT '',
  price DECIMAL(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY ix_packages_headstation (headstation_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE programs (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  eco_id VARCHAR(20) NOT NULL DEFAULT '',
  announce_id INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE pp_announces (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  package_id INT UNSIGNED NOT NULL DEFAULT 0,
  program_id INT UNSIGNED NOT NULL DEFAULT 0,
  -- 'Analóg' or 'Digitális'.
  broadcast VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_pp_announces_package (package_id),
  KEY ix_pp_announces_program (program_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
