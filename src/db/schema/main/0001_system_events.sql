-- Event log and alerts.
CREATE TABLE system_events (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `date` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  modul VARCHAR(50) NOT NULL DEFAULT '',
  msg TEXT NOT NULL,
  `user` VARCHAR(50) NOT NULL DEFAULT '',
  sub_id VARCHAR(20) NOT NULL DEFAULT '',
  `type` VARCHAR(20) NOT NULL DEFAULT 'default',
  resolved DATETIME NULL,
  resolver VARCHAR(50) NULL,
  PRIMARY KEY (id),
  KEY ix_system_events_sub (sub_id),
  KEY ix_system_events_alert (`type`, resolved),
  KEY ix_system_events_user_date (`user`, `date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
