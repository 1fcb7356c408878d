-- Product catalogue, promotion recipes and the rates (subscribed products)
-- of service locations.

CREATE TABLE products (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  -- 1-based index into the product group list; 8 = promotions, 9 = digital TV.
  csoport SMALLINT NOT NULL DEFAULT 0,
  nev VARCHAR(100) NOT NULL DEFAULT '',
  itj VARCHAR(20) NOT NULL DEFAULT '',
  afa DECIMAL(5,2) NOT NULL DEFAULT 0,
  me VARCHAR(20) NOT NULL DEFAULT '',
  -- Gross list price.
  ft DECIMAL(14,2) NOT NULL DEFAULT 0,
  status TINYINT NOT NULL DEFAULT 1,
  -- Telephone: the carrier's tariff package; digital TV: the access-control
  -- package id (compared as a number there).
  ext_package VARCHAR(50) NOT NULL DEFAULT '',
  akcios_utod_id INT UNSIGNED NOT NULL DEFAULT 0,
  nice_name VARCHAR(100) NOT NULL DEFAULT '',
  comment VARCHAR(255) NULL DEFAULT NULL,
  channels_package_id INT UNSIGNED NULL DEFAULT NULL,
  jellemzo_akcio_honap SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY ix_products_csoport (csoport, status),
  KEY ix_products_nev (nev),
  KEY ix_products_itj (itj)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- One row per component of a promotion product's recipe. The discounts are
-- gross amounts put on the invoice unchanged, so a reduction is negative.
CREATE TABLE akcios (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  focikk INT UNSIGNED NOT NULL DEFAULT 0,
  cikk INT UNSIGNED NOT NULL DEFAULT 0,
  akcios_kedv DECIMAL(12,2) NOT NULL DEFAULT 0,
  duo_kedv DECIMAL(12,2) NOT NULL DEFAULT 0,
  trio_kedv DECIMAL(12,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY ix_akcios_focikk (focikk, cikk),
  KEY ix_akcios_cikk (cikk, focikk)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE product_descs (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  product_id INT UNSIGNED NOT NULL DEFAULT 0,
  name VARCHAR(150) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_product_descs_product (product_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- A rate is current while kezdete <= today < lej; 2050-01-01 stands for
-- "no end".
CREATE TABLE rates (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  provlocation_id INT UNSIGNED NOT NULL DEFAULT 0,
  product_id INT UNSIGNED NOT NULL DEFAULT 0,
  sub_id INT UNSIGNED NOT NULL DEFAULT 0,
  db INT NOT NULL DEFAULT 1,
  -- Own price; 0 = the product's list price.
  eft DECIMAL(14,2) NOT NULL DEFAULT 0,
  kezdete DATE NOT NULL DEFAULT (CURRENT_DATE),
  lej DATE NOT NULL DEFAULT '2050-01-01',
  huseg_lej DATE NULL DEFAULT NULL,
  huseg SMALLINT NOT NULL DEFAULT 0,
  comment VARCHAR(255) NULL DEFAULT NULL,
  state VARCHAR(10) NOT NULL DEFAULT '',
  mod_reason VARCHAR(100) NOT NULL DEFAULT '',
  modified DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY ix_rates_sub (sub_id, lej, kezdete),
  KEY ix_rates_provlocation (provlocation_id, lej, kezdete),
  KEY ix_rates_product (product_id, lej),
  KEY ix_rates_huseg_lej (huseg_lej),
  KEY ix_rates_lej (lej)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
