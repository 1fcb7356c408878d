-- Stand-in of the ticketing server's database (production and test copies
-- have the same shape). The ticketing application owns the real one.

CREATE TABLE tickets (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(255) NOT NULL DEFAULT '',
  -- The subscriber id of the main database.
  customer_id INT UNSIGNED NOT NULL DEFAULT 0,
  owner_id INT UNSIGNED NOT NULL DEFAULT 0,
  opener_id INT UNSIGNED NOT NULL DEFAULT 0,
  queue_id INT UNSIGNED NOT NULL DEFAULT 0,
  ticket_state_id INT UNSIGNED NOT NULL DEFAULT 0,
  eventsource_id INT UNSIGNED NOT NULL DEFAULT 0,
  story MEDIUMTEXT NULL,
  create_time DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  close_time DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY ix_tickets_customer (customer_id, create_time)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE users (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE queues (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE ticket_states (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE services (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE tickets_services (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  ticket_id INT UNSIGNED NOT NULL DEFAULT 0,
  service_id INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY ix_tickets_services_ticket (ticket_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Contact numbers of subscribers, kept by the desk's data sheet.
CREATE TABLE phonebooks (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  customer_id INT UNSIGNED NOT NULL DEFAULT 0,
  phone VARCHAR(30) NOT NULL DEFAULT '',
  Name VARCHAR(100) NOT NULL DEFAULT '',
  `date` DATETIME NULL DEFAULT NULL,
  lastcall DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY ix_phonebooks_customer (customer_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

INSERT INTO ticket_states (id, name) VALUES (1, 'Új'), (2, 'Folyamatban'), (3, 'Lezárva');
INSERT INTO queues (id, name) VALUES
  (7, 'Egyéb'), (10, 'Behajtás'), (11, 'Csomagváltás'), (15, 'TV Beállítás');
INSERT INTO services (id, name) VALUES (1, 'KTV'), (2, 'Internet'), (3, 'Telefon'), (4, 'Digitális TV');
INSERT INTO users (id, name) VALUES (22, 'Diszpécser');
