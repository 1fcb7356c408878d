-- Program users. Login looks users up by name, so the name is unique.
CREATE TABLE users (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  usernev VARCHAR(50) NOT NULL,
  -- Hex digest, 128 characters.
  jelszo VARCHAR(128) NOT NULL DEFAULT '',
  teljesnev VARCHAR(100) NOT NULL DEFAULT '',
  telefonmellek VARCHAR(20) NOT NULL DEFAULT '',
  emailcim VARCHAR(150) NOT NULL DEFAULT '',
  gepnev VARCHAR(100) NOT NULL DEFAULT '',
  -- Four characters per right: three-digit number and level digit.
  jog VARCHAR(4000) NOT NULL DEFAULT '',
  enabled TINYINT NOT NULL DEFAULT 1,
  admin TINYINT NOT NULL DEFAULT 0,
  modositva DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  last_login DATETIME NULL DEFAULT NULL,
  -- NULL until the first password change.
  pw_update DATE NULL DEFAULT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_users_usernev (usernev)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
