-- Every workstation's desk asks every 10 seconds whether an open alert
-- exists. The rule (a type other than "default" and "hidden", neither
-- resolution time nor resolver) is kept in one generated column that is 1
-- for an open alert and NULL otherwise, so its index holds only the handful
-- of open alerts however long the log grows.
ALTER TABLE system_events
  ADD COLUMN open_alert TINYINT AS
    (IF(`type` NOT IN ('default', 'hidden') AND resolved IS NULL AND resolver IS NULL, 1, NULL)) PERSISTENT,
  ADD KEY ix_system_events_open_alert (open_alert, id);
