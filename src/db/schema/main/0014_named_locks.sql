-- Named locks that keep long jobs (batch runs, imports, senders) apart
-- across workstations. A lock is a lease: its holder renews it while it
-- works, and a holder that died lets it lapse by itself. Rows, not
-- GET_LOCK, so the same works on a Galera cluster.
CREATE TABLE named_locks (
  name VARCHAR(100) NOT NULL DEFAULT '',
  token CHAR(32) NOT NULL DEFAULT '',
  owner_user VARCHAR(60) NOT NULL DEFAULT '',
  owner_computer VARCHAR(60) NOT NULL DEFAULT '',
  owner_process BIGINT NOT NULL DEFAULT 0,
  acquired_at DATETIME(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6),
  heartbeat_at DATETIME(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6),
  expires_at DATETIME(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6),
  PRIMARY KEY (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
