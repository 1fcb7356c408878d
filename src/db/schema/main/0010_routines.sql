-- Server routines the program calls in its statements. A rate is current
-- while kezdete <= today < lej, the same test the invoice collector uses.

DELIMITER $$

-- Balance of a subscriber: opening balance + live payments - live invoice
-- lines of the current year's ledger. Earlier years are already summed into
-- the opening balance, so the archive is not read. Negative = arrears.
CREATE FUNCTION F_Egyenleg(p_sub_id INT)
RETURNS DECIMAL(16,2)
READS SQL DATA
BEGIN
  DECLARE v_opening DECIMAL(16,2) DEFAULT 0;
  DECLARE v_movement DECIMAL(20,5) DEFAULT 0;
  SELECT COALESCE(MAX(nyitoft), 0) INTO v_opening FROM subs WHERE id = p_sub_id;
  SELECT COALESCE(SUM(CASE jel WHEN 'B' THEN ft ELSE -(db * ft) END), 0)
    INTO v_movement
    FROM invoices
   WHERE sub_id = p_sub_id AND jel IN ('S', 'B') AND storno <> 'F';
  RETURN ROUND(v_opening + v_movement, 2);
END$$

CREATE FUNCTION F_hany_aktiv_dijtetele_van_subnak(p_sub_id INT)
RETURNS INT
READS SQL DATA
BEGIN
  DECLARE v_count INT DEFAULT 0;
  SELECT COUNT(*) INTO v_count FROM rates
   WHERE sub_id = p_sub_id AND kezdete <= CURDATE() AND lej > CURDATE();
  RETURN v_count;
END$$

CREATE FUNCTION F_hany_aktiv_dijtetele_van_provnak(p_provlocation_id INT)
RETURNS INT
READS SQL DATA
BEGIN
  DECLARE v_count INT DEFAULT 0;
  SELECT COUNT(*) INTO v_count FROM rates
   WHERE provlocation_id = p_provlocation_id AND kezdete <= CURDATE() AND lej > CURDATE();
  RETURN v_count;
END$$

-- Promotion tier of a location: 0 when the promotion product has no current
-- rate there, otherwise the number of distinct services (TV, internet,
-- telephone, ...) among the location's current rates that are components of
-- the promotion's recipe. A service is the product group, with the digital
-- TV add-ons (group 9) counted as TV (group 1), so an add-on never lifts a
-- single TV package to duo. The caller reads 3 and above as trio.
CREATE FUNCTION F_akcios_csomagok(p_provlocation_id INT, p_promotion_id INT)
RETURNS INT
READS SQL DATA
BEGIN
  DECLARE v_tier INT DEFAULT 0;
  IF NOT EXISTS (SELECT 1 FROM rates
                  WHERE provlocation_id = p_provlocation_id AND product_id = p_promotion_id
                    AND kezdete <= CURDATE() AND lej > CURDATE()) THEN
    RETURN 0;
  END IF;
  SELECT COUNT(DISTINCT CASE p.csoport WHEN 9 THEN 1 ELSE p.csoport END)
    INTO v_tier
    FROM rates r
    JOIN products p ON p.id = r.product_id
   WHERE r.provlocation_id = p_provlocation_id
     AND r.kezdete <= CURDATE() AND r.lej > CURDATE()
     AND EXISTS (SELECT 1 FROM akcios a WHERE a.focikk = p_promotion_id AND a.cikk = r.product_id);
  RETURN v_tier;
END$$

-- Monthly price of a promotion product at a location: the sum of the
-- discount lines the invoice collector writes for it today, one per current
-- component rate and matching recipe row, at the location's tier. The
-- components themselves are billed at their own prices, so the package
-- list adds up to the monthly invoice.
CREATE FUNCTION F_akcio_kalk2(p_provlocation_id INT, p_product_id INT)
RETURNS DECIMAL(14,2)
READS SQL DATA
BEGIN
  DECLARE v_tier INT DEFAULT 0;
  DECLARE v_sum DECIMAL(14,2) DEFAULT 0;
  SET v_tier = F_akcios_csomagok(p_provlocation_id, p_product_id);
  IF v_tier = 0 THEN
    RETURN 0;
  END IF;
  SELECT COALESCE(SUM(CASE v_tier WHEN 1 THEN a.akcios_kedv
                                  WHEN 2 THEN a.duo_kedv
                                  ELSE a.trio_kedv END), 0)
    INTO v_sum
    FROM rates r
    JOIN akcios a ON a.cikk = r.product_id AND a.focikk = p_product_id
   WHERE r.provlocation_id = p_provlocation_id
     AND r.kezdete <= CURDATE() AND r.lej > CURDATE();
  RETURN v_sum;
END$$

-- Promotional discount a subscriber has used, as a positive amount to be
-- repaid: the live discount lines (negative unit price, not a call charge,
-- not a carrier service code) of the current and archived ledger that fall
-- within a promotion rate (group 8) of the subscriber. Each line counts once
-- even when promotion rates overlap.
CREATE FUNCTION F_akcio_igenybevett_kedvezmeny(p_sub_id INT)
RETURNS DECIMAL(16,2)
READS SQL DATA
BEGIN
  DECLARE v_sum DECIMAL(20,5) DEFAULT 0;
  SELECT COALESCE(SUM(t.db * t.ft), 0) INTO v_sum
    FROM (SELECT i.db, i.ft, i.datum FROM invoices i
           WHERE i.sub_id = p_sub_id AND i.jel = 'S' AND i.storno <> 'F' AND i.ft < 0
             AND i.product_id <> 11 AND i.itj NOT LIKE 'SZJ%'
          UNION ALL
          SELECT i.db, i.ft, i.datum FROM invoices_archive i
           WHERE i.sub_id = p_sub_id AND i.jel = 'S' AND i.storno <> 'F' AND i.ft < 0
             AND i.product_id <> 11 AND i.itj NOT LIKE 'SZJ%') t
   WHERE EXISTS (SELECT 1 FROM rates r JOIN products p ON p.id = r.product_id
                  WHERE r.sub_id = p_sub_id AND p.csoport = 8
                    AND t.datum BETWEEN r.kezdete AND r.lej);
  RETURN ROUND(-v_sum, 2);
END$$

-- Refreshes subs.ft_status from the balance of every subscriber in one
-- statement: 'nem tartozik' (balance 0), 'tulfizet' (overpaid) or
-- 'tartozik' (arrears). Rows whose state does not change are not written.
CREATE PROCEDURE P_ft_status()
MODIFIES SQL DATA
BEGIN
  UPDATE subs s
    LEFT JOIN (SELECT sub_id,
                      SUM(CASE jel WHEN 'B' THEN ft ELSE -(db * ft) END) AS movement
                 FROM invoices
                WHERE jel IN ('S', 'B') AND storno <> 'F'
                GROUP BY sub_id) b ON b.sub_id = s.id
     SET s.ft_status = CASE
           WHEN ROUND(s.nyitoft + COALESCE(b.movement, 0), 2) = 0 THEN 'nem tartozik'
           WHEN s.nyitoft + COALESCE(b.movement, 0) > 0 THEN 'tulfizet'
           ELSE 'tartozik' END
   WHERE NOT (s.ft_status <=> CASE
           WHEN ROUND(s.nyitoft + COALESCE(b.movement, 0), 2) = 0 THEN 'nem tartozik'
           WHEN s.nyitoft + COALESCE(b.movement, 0) > 0 THEN 'tulfizet'
           ELSE 'tartozik' END);
END$$

DELIMITER ;
