-- Demo data, part 2: generated subscribers with service locations, rates,
-- telephone numbers, set-top boxes and cards, this year's monthly invoices
-- with payments, last year's archive, call charges, fault reports, bank
-- deposits and recovery cases.
--
-- Scale: SET @demo_subscribers = N (default 2000) and @demo_months = M
-- (months of invoices up to the current one within this year, default 3)
-- before running. Every choice is drawn from CRC32 of a tag and a row id,
-- so the same N gives the same data on every run (dates follow today).

SET @n := COALESCE(@demo_subscribers, 2000);
SET @months := LEAST(GREATEST(COALESCE(@demo_months, 3), 1), 12);
SET @today := CURDATE();
SET @month1 := CAST(DATE_FORMAT(@today, '%Y-%m-01') AS DATE);
SET @prev_year := YEAR(@today) - 1;
SET SESSION max_recursive_iterations = CAST(GREATEST(@@max_recursive_iterations, @n + 10) AS UNSIGNED);

DROP TABLE IF EXISTS demo_seq, demo_loc, demo_month, demo_tier, demo_inv, demo_pay, demo_tot;

CREATE TABLE demo_seq (n INT UNSIGNED NOT NULL, PRIMARY KEY (n)) ENGINE=InnoDB;
INSERT INTO demo_seq (n)
  WITH RECURSIVE q(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM q WHERE n < @n)
  SELECT n FROM q;

-- Subscribers. Types, statuses, payment and delivery modes and billing
-- cycles in roughly the proportions of a small-town operator.
INSERT INTO subs (id, name, name2, city_id, kerulet, street_id, hazszam, epulet, lepcsohaz, szint, ajto,
                  hrsz, hsz, tipus, tipus2, fizmod, bankszla, bank_id, ugiro_limit, ugiro_start_date,
                  anyanev, szulhely, szulido, szigszam, adoszam, cegszam, tel, email, nyitoft, szerzdat,
                  szla_kezbesites, circular_letter, fiz_status, billing_cycle, duma, aktiv)
SELECT g.n,
       CASE g.tipus
         WHEN 'MAGÁNSZEMÉLY' THEN CONCAT(g.fam, ' ', g.giv)
         WHEN 'CÉG' THEN CONCAT(g.fam, ELT(1 + g.r % 4, ' és Társa Kft.', ' Bt.', ' Szerviz Kft.', ' Kereskedelmi Kft.'))
         ELSE ELT(1 + g.r % 6, 'Petőfi Sándor Általános Iskola', 'Városi Könyvtár', 'Református Egyházközség',
                  'Szent Erzsébet Idősek Otthona', 'Napsugár Óvoda', 'Polgármesteri Hivatal') END,
       IF(g.tipus = 'MAGÁNSZEMÉLY' AND g.r % 10 = 0, CONCAT('szül. ', g.fam2), ''),
       g.city_id, '', g.street_id, g.hazszam, g.epulet, g.lepcsohaz, g.szint, g.ajto, '',
       CONCAT(g.hazszam, IF(g.epulet <> '', CONCAT(' ', g.epulet), ''), IF(g.lepcsohaz <> '', CONCAT('/', g.lepcsohaz), ''),
              IF(g.szint <> '', CONCAT(' ', g.szint), ''), IF(g.ajto <> '', CONCAT('/', g.ajto), '')),
       g.tipus, IF(g.tipus = 'MAGÁNSZEMÉLY', 'lakossági', 'nem lakossági'),
       g.fizmod,
       IF(g.fizmod = 'BANK', CONCAT(ELT(g.bank, '11773016', '10402142', '11600006', '10700024', '10300002',
                                             '12010154', '10918001', '50400113'),
                                    '-', LPAD(CRC32(CONCAT('bszla', g.n)) % 100000000, 8, '0'), '-00000000'), ''),
       -- The direct-debit screens keep the bank as its id plus 1.
       IF(g.fizmod = 'BANK', g.bank + 1, 0),
       IF(g.fizmod = 'BANK', 20000 + 5000 * (g.r % 5), NULL),
       IF(g.fizmod = 'BANK', g.szerzdat, NULL),
       IF(g.tipus = 'MAGÁNSZEMÉLY', CONCAT(g.fam2, ' ', ELT(1 + g.r % 10, 'Mária', 'Erzsébet', 'Katalin', 'Éva',
                                  'Ilona', 'Anna', 'Margit', 'Julianna', 'Terézia', 'Rozália')), ''),
       IF(g.tipus = 'MAGÁNSZEMÉLY', ELT(1 + g.r % 6, 'Kecskemét', 'Budapest', 'Cegléd', 'Kalocsa', 'Szeged', 'Baja'), ''),
       IF(g.tipus = 'MAGÁNSZEMÉLY', DATE_SUB('2004-01-01', INTERVAL CRC32(CONCAT('szul', g.n)) % 22000 DAY), NULL),
       IF(g.tipus = 'MAGÁNSZEMÉLY', CONCAT(LPAD(CRC32(CONCAT('szig', g.n)) % 1000000, 6, '0'),
                                            ELT(1 + g.r % 4, 'AB', 'CE', 'HU', 'LA')), ''),
       IF(g.tipus = 'MAGÁNSZEMÉLY', '', CONCAT(LPAD(10000000 + CRC32(CONCAT('ado', g.n)) % 89999999, 8, '0'),
                                                IF(g.tipus = 'CÉG', '-2-03', '-1-03'))),
       IF(g.tipus = 'CÉG', CONCAT('03-09-', LPAD(CRC32(CONCAT('ceg', g.n)) % 1000000, 6, '0')), ''),
       CONCAT('+36 ', IF(g.r % 3 = 0, ELT(1 + g.r % 3, '20', '30', '70'), c.phone_area), ' ',
              LPAD(CRC32(CONCAT('tel', g.n)) % 10000000, 7, '0')),
       IF(g.r % 5 < 2, CONCAT('ugyfel', g.n, '@freemail.example'), ''),
       CASE WHEN g.rn < 70 THEN 0
            WHEN g.rn < 88 THEN -100 * CAST(10 + CRC32(CONCAT('nyito', g.n)) % 200 AS SIGNED)
            ELSE 100 * (1 + CRC32(CONCAT('nyito', g.n)) % 50) END,
       g.szerzdat,
       CASE WHEN g.fizmod = 'BANK' THEN 'Posta'
            WHEN g.rd < 35 THEN c.delivery
            WHEN g.rd < 55 THEN 'Posta'
            WHEN g.rd < 70 THEN 'SargaCsekk'
            WHEN g.rd < 85 THEN 'Email'
            WHEN g.rd < 92 THEN 'Dijbeszedo'
            WHEN g.rd < 96 THEN 'Reszletes'
            WHEN g.rd < 98 THEN 'Plusz1'
            ELSE 'Egyeb' END,
       ELT(1 + g.r % 5, 'Altalanos', 'Altalanos', 'Altalanos', 'KtvNelkul', 'Egyeb'),
       1 + CRC32(CONCAT('fiz', g.n)) % 5,
       CASE WHEN g.rb < 95 THEN 'Havi' WHEN g.rb < 98 THEN 'Kézi' ELSE 'Időszakos' END,
       IF(g.r % 50 = 0, 'Kapucsengő nem működik, telefonáljon előtte.', NULL),
       CASE WHEN g.ra < 80 THEN 'A' WHEN g.ra < 85 THEN 'S' WHEN g.ra < 95 THEN 'M'
            WHEN g.ra < 98 THEN 'L' ELSE 'U' END
  FROM (SELECT s.n,
               CRC32(CONCAT('r', s.n)) AS r,
               CRC32(CONCAT('nyitoft', s.n)) % 100 AS rn,
               CRC32(CONCAT('kezb', s.n)) % 100 AS rd,
               CRC32(CONCAT('ciklus', s.n)) % 100 AS rb,
               CRC32(CONCAT('aktiv', s.n)) % 100 AS ra,
               CASE WHEN CRC32(CONCAT('tipus', s.n)) % 100 < 90 THEN 'MAGÁNSZEMÉLY'
                    WHEN CRC32(CONCAT('tipus', s.n)) % 100 < 97 THEN 'CÉG'
                    ELSE 'INTÉZMÉNY' END AS tipus,
               CASE WHEN CRC32(CONCAT('fizmod', s.n)) % 100 < 55 THEN 'CSEKK'
                    WHEN CRC32(CONCAT('fizmod', s.n)) % 100 < 75 THEN 'BANK'
                    WHEN CRC32(CONCAT('fizmod', s.n)) % 100 < 90 THEN 'KÉSZPÉNZ'
                    ELSE 'ÁTUTALÁS' END AS fizmod,
               1 + CRC32(CONCAT('bank', s.n)) % 8 AS bank,
               ELT(1 + CRC32(CONCAT('fam', s.n)) % 40, 'Nagy', 'Kovács', 'Tóth', 'Szabó', 'Horváth', 'Varga',
                   'Kiss', 'Molnár', 'Németh', 'Farkas', 'Balogh', 'Papp', 'Takács', 'Juhász', 'Lakatos',
                   'Mészáros', 'Oláh', 'Simon', 'Rácz', 'Fekete', 'Szilágyi', 'Török', 'Fehér', 'Balázs',
                   'Gál', 'Kis', 'Szűcs', 'Kocsis', 'Orsós', 'Pintér', 'Fodor', 'Szalai', 'Sipos', 'Magyar',
                   'Lukács', 'Gulyás', 'Bíró', 'Király', 'Katona', 'László') AS fam,
               ELT(1 + CRC32(CONCAT('fam2', s.n)) % 12, 'Nagy', 'Kovács', 'Tóth', 'Szabó', 'Horváth', 'Varga',
                   'Kiss', 'Molnár', 'Németh', 'Farkas', 'Balogh', 'Papp') AS fam2,
               ELT(1 + CRC32(CONCAT('giv', s.n)) % 40, 'László', 'István', 'József', 'János', 'Zoltán', 'Sándor',
                   'Gábor', 'Ferenc', 'Attila', 'Péter', 'Tamás', 'Zsolt', 'Tibor', 'András', 'Csaba', 'Imre',
                   'Lajos', 'György', 'Balázs', 'Róbert', 'Mária', 'Erzsébet', 'Katalin', 'Éva', 'Ilona',
                   'Anna', 'Zsuzsanna', 'Margit', 'Judit', 'Ágnes', 'Andrea', 'Erika', 'Krisztina', 'Edit',
                   'Gabriella', 'Szilvia', 'Anita', 'Mónika', 'Irén', 'Eszter') AS giv,
               -- The first five towns are the larger ones.
               IF(CRC32(CONCAT('city', s.n)) % 40 < 22, 1 + CRC32(CONCAT('city', s.n)) % 40,
                  1 + CRC32(CONCAT('city', s.n)) % 5) AS city_id,
               1 + CRC32(CONCAT('utca', s.n)) % 40 AS street_id,
               CAST(1 + CRC32(CONCAT('hazszam', s.n)) % 120 AS CHAR) AS hazszam,
               IF(CRC32(CONCAT('lakas', s.n)) % 100 < 12, ELT(1 + s.n % 3, 'A', 'B', 'C'), '') AS epulet,
               IF(CRC32(CONCAT('lakas', s.n)) % 100 < 12, CAST(1 + s.n % 3 AS CHAR), '') AS lepcsohaz,
               IF(CRC32(CONCAT('lakas', s.n)) % 100 < 15, CAST(CRC32(CONCAT('szint', s.n)) % 10 AS CHAR), '') AS szint,
               IF(CRC32(CONCAT('lakas', s.n)) % 100 < 15, CAST(1 + CRC32(CONCAT('ajto', s.n)) % 12 AS CHAR), '') AS ajto,
               DATE_SUB(@today, INTERVAL 30 + CRC32(CONCAT('szerz', s.n)) % 3600 DAY) AS szerzdat
          FROM demo_seq s) g
  JOIN cities c ON c.id = g.city_id;

-- One service location per subscriber at its own address, a second one for
-- about one in twenty.
INSERT INTO provlocations (id, provname, city_id, street_id, hsz, sub_id, oszlop)
SELECT s.id, s.name, s.city_id, s.street_id, s.hsz, s.id, CONCAT('O-', LPAD(s.id % 10000, 4, '0'))
  FROM subs s;

INSERT INTO provlocations (id, provname, city_id, street_id, hsz, sub_id, oszlop)
SELECT @n + ROW_NUMBER() OVER (ORDER BY s.id), s.name, s.city_id, 1 + (s.street_id + 6) % 40,
       CAST(1 + CRC32(CONCAT('hely2', s.id)) % 80 AS CHAR), s.id, CONCAT('O-', LPAD((s.id + 5000) % 10000, 4, '0'))
  FROM subs s
 WHERE CRC32(CONCAT('hely2', s.id)) % 100 < 5;

-- Per location: which services it takes and from when. Terminated
-- subscribers' rates have ended; new ones start in a few days; about one
-- active subscriber in a hundred has no rate at all.
CREATE TABLE demo_loc ENGINE=InnoDB AS
SELECT x.*,
       IF(x.aktiv = 'U', DATE_ADD(@today, INTERVAL 5 DAY), x.szerzdat) AS kezdete,
       IF(x.aktiv = 'M', GREATEST(DATE_ADD(x.szerzdat, INTERVAL 1 DAY),
                                  DATE_SUB(@today, INTERVAL 5 + CRC32(CONCAT('vege', x.loc)) % 200 DAY)),
          '2050-01-01') AS lej
  FROM (SELECT l.id AS loc, l.sub_id, s.aktiv, s.szerzdat, c.phone_area,
               CRC32(CONCAT('tv', l.id)) % 100 < 88
                 OR (CRC32(CONCAT('net', l.id)) % 100 >= 55 AND CRC32(CONCAT('tel', l.id)) % 100 >= 25) AS has_tv,
               ELT(1 + CRC32(CONCAT('tvp', l.id)) % 3, 506, 507, 508) AS tv_p,
               CRC32(CONCAT('net', l.id)) % 100 < 55 AS has_net,
               ELT(1 + CRC32(CONCAT('netp', l.id)) % 4, 511, 510, 509, 512) AS net_p,
               CRC32(CONCAT('tel', l.id)) % 100 < 25 AS has_tel,
               ELT(1 + CRC32(CONCAT('telp', l.id)) % 4, 523, 524, 521, 522) AS tel_p,
               CRC32(CONCAT('hd', l.id)) % 100 < 12 AS has_hd,
               IF(CRC32(CONCAT('hd', l.id)) % 3 = 0, 999, 408) AS hd_p,
               CRC32(CONCAT('akcio', l.id)) % 100 AS r_akc,
               CRC32(CONCAT('extra', l.id)) % 100 AS r_extra,
               s.aktiv = 'A' AND CRC32(CONCAT('nincs', s.id)) % 100 = 0 AS no_rate
          FROM provlocations l
          JOIN subs s ON s.id = l.sub_id
          JOIN cities c ON c.id = l.city_id) x;
ALTER TABLE demo_loc ADD PRIMARY KEY (loc);

INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg_lej, huseg, comment, state, mod_reason)
SELECT d.loc, d.tv_p, d.sub_id, 1,
       IF(CRC32(CONCAT('egyedi', d.loc)) % 100 < 3, p.ft - 1000, 0),
       d.kezdete, d.lej, NULL, 0,
       IF(CRC32(CONCAT('egyedi', d.loc)) % 100 < 3, 'Egyedi ár a képviselő-testület döntése alapján', NULL), '', 'demo'
  FROM demo_loc d JOIN products p ON p.id = d.tv_p
 WHERE d.has_tv AND NOT d.no_rate;

INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg_lej, huseg, comment, state, mod_reason)
SELECT d.loc, d.net_p, d.sub_id, 1, 0, d.kezdete, d.lej, NULL, 0, NULL, '', 'demo'
  FROM demo_loc d WHERE d.has_net AND NOT d.no_rate;

INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg_lej, huseg, comment, state, mod_reason)
SELECT d.loc, d.tel_p, d.sub_id, 1, 0, d.kezdete, d.lej, NULL, 0, NULL, '', 'demo'
  FROM demo_loc d WHERE d.has_tel AND NOT d.no_rate;

INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg_lej, huseg, comment, state, mod_reason)
SELECT d.loc, d.hd_p, d.sub_id, 1, 0, d.kezdete, d.lej, NULL, 0, NULL, '', 'demo'
  FROM demo_loc d WHERE d.has_tv AND d.has_hd AND NOT d.no_rate;

-- Promotions for half of the locations that combine services: the trio
-- offer where there is a telephone, the Maxi combo for the top TV and
-- internet packages, the duo offer otherwise. Loyalty runs from the
-- promotion's start for the product's typical number of months.
INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg_lej, huseg, comment, state, mod_reason)
SELECT x.loc, x.promo, x.sub_id, 1, 0, x.start, x.lej,
       DATE_ADD(x.start, INTERVAL p.jellemzo_akcio_honap MONTH), p.jellemzo_akcio_honap, NULL, '', 'demo'
  FROM (SELECT d.loc, d.sub_id, d.lej,
               CASE WHEN d.has_tel THEN 602
                    WHEN d.tv_p = 508 AND d.net_p = 509 THEN 538
                    ELSE 601 END AS promo,
               IF(d.aktiv = 'U', d.kezdete,
                  GREATEST(d.kezdete, DATE_SUB(@today, INTERVAL CRC32(CONCAT('akcstart', d.loc)) % 800 DAY))) AS start
          FROM demo_loc d
         WHERE d.has_tv + d.has_net + d.has_tel >= 2 AND d.r_akc < 50 AND NOT d.no_rate) x
  JOIN products p ON p.id = x.promo
 WHERE x.start < x.lej;

-- Ended rates: a former promotion on one location in ten.
INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg_lej, huseg, comment, state, mod_reason)
SELECT d.loc, 603, d.sub_id, 1, 0, DATE_SUB(d.szerzdat, INTERVAL 400 DAY), DATE_SUB(d.szerzdat, INTERVAL 35 DAY),
       DATE_SUB(d.szerzdat, INTERVAL 35 DAY), 12, NULL, '', 'Lejárt hűség'
  FROM demo_loc d WHERE d.r_extra < 10 AND d.has_tv;

-- Router rental edges: one ending today (no longer current), one starting
-- today (current), one starting next week.
INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg_lej, huseg, comment, state, mod_reason)
SELECT d.loc, 702, d.sub_id, 1, 0,
       CASE d.r_extra WHEN 10 THEN LEAST(d.kezdete, DATE_SUB(@today, INTERVAL 1 DAY))
                      WHEN 11 THEN @today
                      ELSE DATE_ADD(@today, INTERVAL 7 DAY) END,
       CASE d.r_extra WHEN 10 THEN @today ELSE '2050-01-01' END,
       NULL, 0, IF(d.r_extra = 10, 'Router visszahozva', NULL), '', 'demo'
  FROM demo_loc d WHERE d.r_extra IN (10, 11, 12) AND d.aktiv = 'A' AND d.has_net;

-- Telephone numbers: one per telephone location, plus a free pool per area
-- code and a few numbers ported in from other carriers.
INSERT INTO phones (telszam, szamhordoz, sub_id, provlocation_id, status, beszerelve, kiszerelve, jelszo, telkonyv,
                    ftlimit, ftlimit_fix, limitstatus, elszamolva, netfone_package, vas1, vas3)
SELECT CONCAT(d.phone_area, LPAD(200000 + d.loc, 6, '0')), 'N', d.sub_id, d.loc,
       IF(d.aktiv IN ('A', 'S', 'L'), '1', ''), d.kezdete, IF(d.aktiv = 'M', d.lej, NULL),
       LEFT(MD5(CONCAT('sip', d.loc)), 12), IF(d.r_akc % 2 = 0, 'I', 'N'),
       ROUND(10000 / 1.27, 2), ROUND(5000 / 1.27, 2), '0',
       LAST_DAY(DATE_SUB(@month1, INTERVAL 1 MONTH)), p.ext_package,
       IF(d.aktiv IN ('A', 'S', 'L'), '1', ''), IF(d.aktiv IN ('A', 'S', 'L'), '1', '')
  FROM demo_loc d JOIN products p ON p.id = d.tel_p
 WHERE d.has_tel AND NOT d.no_rate AND d.loc < 800000;

INSERT INTO phones (telszam, szamhordoz, sub_id, provlocation_id, status)
SELECT CONCAT(a.area, LPAD(900000 + s.n, 6, '0')), 'N', 0, 0, ''
  FROM (SELECT '76' AS area UNION ALL SELECT '53' UNION ALL SELECT '78') a
  JOIN demo_seq s ON s.n <= 200;

INSERT INTO phones (telszam, szamhordoz, sub_id, provlocation_id, status)
SELECT CONCAT('76', LPAD(480000 + s.n * 37, 6, '0')), 'I', 0, 0, ''
  FROM demo_seq s WHERE s.n <= 10;

-- Set-top boxes and smart cards at the HD locations, their access-control
-- nodes and authorisation states; a stock of free devices.
INSERT INTO digits (provlocation_id, sub_id, digit_type_id, serial, l_mac, d_mac, ch_date, buy_date, pin)
SELECT d.loc, d.sub_id, IF(d.hd_p = 999, 15, 5), CONCAT('CX', LPAD(d.loc, 10, '0')), '', '',
       d.kezdete, DATE_SUB(d.kezdete, INTERVAL 20 DAY), LPAD(CRC32(CONCAT('pin', d.loc)) % 10000, 4, '0')
  FROM demo_loc d WHERE d.has_tv AND d.has_hd AND NOT d.no_rate;

INSERT INTO digits (provlocation_id, sub_id, digit_type_id, serial, l_mac, d_mac, ch_date, buy_date, pin)
SELECT d.loc, d.sub_id, 1 + d.loc % 3, CONCAT('BX', LPAD(d.loc, 10, '0')),
       CONCAT('00:1A:2B:', LPAD(HEX(d.loc DIV 65536 % 256), 2, '0'), ':', LPAD(HEX(d.loc DIV 256 % 256), 2, '0'), ':',
              LPAD(HEX(d.loc % 256), 2, '0')), '', d.kezdete, DATE_SUB(d.kezdete, INTERVAL 20 DAY), ''
  FROM demo_loc d WHERE d.has_tv AND d.has_hd AND NOT d.no_rate;

INSERT INTO digits (provlocation_id, sub_id, digit_type_id, serial, l_mac, d_mac, ch_date, buy_date, pin)
SELECT 0, 0, ELT(1 + s.n % 3, 5, 1, 4), CONCAT('RK', LPAD(s.n, 10, '0')), '', '', NULL,
       DATE_SUB(@today, INTERVAL 60 DAY), ''
  FROM demo_seq s WHERE s.n <= 50;

INSERT INTO digit_nodes (sub_id, provlocation_id, nodehash)
SELECT d.sub_id, d.loc, MD5(CONCAT('node', d.loc))
  FROM demo_loc d WHERE d.has_tv AND d.has_hd AND NOT d.no_rate;

INSERT INTO digit_states (provlocation_id, digit_id, product_id, aktiv_date, end_date, state)
SELECT g.provlocation_id, g.id, d.hd_p, d.kezdete, IF(d.aktiv = 'M', d.lej, NULL), IF(d.aktiv = 'M', '0', '1')
  FROM digits g JOIN demo_loc d ON d.loc = g.provlocation_id
 WHERE g.digit_type_id IN (5, 15) AND d.aktiv <> 'U';

-- Months to invoice: the current one and up to @months - 1 before it,
-- within this year (earlier years live in the archive).
CREATE TABLE demo_month (d DATE NOT NULL, PRIMARY KEY (d)) ENGINE=InnoDB;
INSERT INTO demo_month (d)
  WITH RECURSIVE q(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM q WHERE k + 1 < @months)
  SELECT DATE_SUB(@month1, INTERVAL k MONTH) FROM q
   WHERE YEAR(DATE_SUB(@month1, INTERVAL k MONTH)) = YEAR(@today);

-- The bulk inserts outrun the server's background statistics; the joins
-- below are planned on fresh ones (else a rates scan per rate may be chosen).
ANALYZE TABLE rates, provlocations, demo_month;

-- Promotion tier per location, promotion and month, by the rule of
-- F_akcios_csomagok applied on the first day of the month.
CREATE TABLE demo_tier ENGINE=InnoDB AS
SELECT m.d, pr.provlocation_id AS loc, pr.product_id AS focikk,
       COUNT(DISTINCT IF(p2.csoport = 9, 1, p2.csoport)) AS tier
  FROM demo_month m
  JOIN rates pr ON pr.kezdete <= m.d AND pr.lej > m.d
  JOIN products pp ON pp.id = pr.product_id AND pp.csoport = 8
  JOIN rates r2 ON r2.provlocation_id = pr.provlocation_id AND r2.kezdete <= m.d AND r2.lej > m.d
  JOIN products p2 ON p2.id = r2.product_id
 WHERE EXISTS (SELECT 1 FROM akcios a WHERE a.focikk = pr.product_id AND a.cikk = r2.product_id)
 GROUP BY m.d, pr.provlocation_id, pr.product_id;
ALTER TABLE demo_tier ADD PRIMARY KEY (d, loc, focikk);

-- Archive: last December's invoice and payment for one subscriber in five,
-- and the year-end balance ('Z') of everyone with an opening balance.
SET @biz := 380000;
INSERT INTO invoices_archive (sub_id, provlocation_id, product_id, cikk, biz, datum, db, ft, afa, megj, sztelj, szhido,
                              fizmod, jel, tipus, storno, itj, me, forras, nev, nev1, irsz, varos, utca, hsz,
                              kozterulet_neve, kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, adoszam,
                              ceg_bankszla, nyomtatva, db_time, create_user)
SELECT s.id, r.provlocation_id, p.id, p.nev, CAST(@biz + ROW_NUMBER() OVER (ORDER BY s.id) AS CHAR),
       MAKEDATE(@prev_year, 339), 1, IF(r.eft <> 0, r.eft, p.ft), p.afa,
       CONCAT(@prev_year, '.12.01-', @prev_year, '.12.31'), MAKEDATE(@prev_year, 339), MAKEDATE(@prev_year, 354),
       s.fizmod, 'S', 'SZAMLA', ' ', p.itj, p.me, 'N', s.name, s.name2, c.irsz, c.name, st.name, s.hsz,
       st.kozterulet_neve, st.kozterulet_tipusa, s.hazszam, s.epulet, s.lepcsohaz, s.szint, s.ajto, s.adoszam,
       '11732002-20345678-00000000', 1, TIMESTAMP(MAKEDATE(@prev_year, 339), '02:00:00'), 'demo'
  FROM subs s
  JOIN rates r ON r.id = (SELECT MIN(r1.id) FROM rates r1 WHERE r1.sub_id = s.id)
  JOIN products p ON p.id = r.product_id AND p.csoport <> 8
  JOIN cities c ON c.id = s.city_id
  JOIN streets st ON st.id = s.street_id
 WHERE CRC32(CONCAT('archiv', s.id)) % 100 < 20 AND r.kezdete < MAKEDATE(@prev_year, 335);

SET @pbiz := 480000;
INSERT INTO invoices_archive (sub_id, biz, datum, db, ft, megj, jel, tipus, storno, db_time)
SELECT a.sub_id, CAST(@pbiz + ROW_NUMBER() OVER (ORDER BY a.id) AS CHAR), MAKEDATE(@prev_year, 350), 1,
       ROUND(a.db * a.ft), 'PÉNZTÁRI BEFIZETÉS', 'B', 'PTAR', ' ', TIMESTAMP(MAKEDATE(@prev_year, 350), '10:15:00')
  FROM invoices_archive a WHERE a.jel = 'S';

INSERT INTO invoices_archive (sub_id, biz, datum, db, ft, megj, jel, tipus, storno, db_time)
SELECT s.id, CONCAT('Z', @prev_year, '-', s.id), MAKEDATE(@prev_year, 365 + (@prev_year % 4 = 0)), 1, s.nyitoft,
       CONCAT(@prev_year, '. évi záró egyenleg'), 'Z', 'ZARAS', ' ', TIMESTAMP(MAKEDATE(YEAR(@today), 1), '00:30:00')
  FROM subs s WHERE s.nyitoft <> 0;

SELECT COALESCE(MAX(CAST(biz AS UNSIGNED)), @biz) INTO @biz FROM invoices_archive WHERE jel = 'S';
SELECT COALESCE(MAX(CAST(biz AS UNSIGNED)), @pbiz) INTO @pbiz FROM invoices_archive WHERE jel = 'B';
SET @biz := CAST(GREATEST(@biz, 400000) AS UNSIGNED);
SET @pbiz := CAST(GREATEST(@pbiz, 500000) AS UNSIGNED);

-- Batch jobs: one per town and month; every subscriber with a billable
-- rate on the first day of the month gets that month's invoice.
CREATE TABLE demo_inv (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  sub_id INT UNSIGNED NOT NULL,
  d DATE NOT NULL,
  kelt DATE NOT NULL,
  biz VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY (sub_id, d)
) ENGINE=InnoDB;
INSERT INTO demo_inv (sub_id, d, kelt)
SELECT x.sub_id, x.d, LEAST(DATE_ADD(x.d, INTERVAL 4 DAY), @today)
  FROM (SELECT DISTINCT r.sub_id, m.d
          FROM demo_month m
          JOIN rates r ON r.kezdete <= m.d AND r.lej > m.d
          JOIN products p ON p.id = r.product_id AND p.csoport <> 8
         WHERE IF(r.eft <> 0, r.eft, p.ft) <> 0) x
 ORDER BY x.d, x.sub_id;
-- Numbers are set here, not compared as expressions: the connection's
-- collation may differ from the columns'. They follow the row order, not the
-- ids: a cluster hands out ids in steps of its size.
UPDATE demo_inv i
  JOIN (SELECT id, ROW_NUMBER() OVER (ORDER BY id) AS n FROM demo_inv) o ON o.id = i.id
   SET i.biz = CAST(@biz + o.n AS CHAR);

INSERT INTO cities_for_invoices (city_id, `year`, `month`, billing_cycle, status, count_subs,
                                 count_status_A, count_status_M, count_status_S, count_status_L,
                                 count_invoices, invoiceheader_count, count_inv_dijbeszedo, count_inv_kihordo,
                                 count_inv_posta, count_inv_email, count_inv_egyeb, count_inv_reszletes,
                                 count_inv_plusz1, count_inv_plusz2, count_inv_sargacsekk, created)
SELECT s.city_id, YEAR(i.d), MONTH(i.d), 'Havi', 1, COUNT(*),
       SUM(s.aktiv = 'A'), SUM(s.aktiv = 'M'), SUM(s.aktiv = 'S'), SUM(s.aktiv = 'L'),
       COUNT(*), COUNT(*), SUM(s.szla_kezbesites = 'Dijbeszedo'), SUM(s.szla_kezbesites = 'Kihordo'),
       SUM(s.szla_kezbesites = 'Posta'), SUM(s.szla_kezbesites = 'Email'), SUM(s.szla_kezbesites = 'Egyeb'),
       SUM(s.szla_kezbesites = 'Reszletes'), SUM(s.szla_kezbesites = 'Plusz1'), SUM(s.szla_kezbesites = 'Plusz2'),
       SUM(s.szla_kezbesites = 'SargaCsekk'), TIMESTAMP(MIN(i.kelt), '01:00:00')
  FROM demo_inv i JOIN subs s ON s.id = i.sub_id
 WHERE s.billing_cycle = 'Havi'
 GROUP BY s.city_id, i.d
 ORDER BY i.d, s.city_id;

INSERT INTO invoiceheaders (sub_id, bizszam, megjegyzes, telj, kelt, fizhat, nev, nev1, irsz, varos, kozterulet_neve,
                            kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, hrsz, adoszam, fizmod, storno,
                            jel, tipus, nyomtatva, finished, create_user, created, madetype, cities_for_invoices_id,
                            szla_kezbesites, keszites_mod, ceg_bankszla)
SELECT i.sub_id, i.biz,
       CONCAT(DATE_FORMAT(i.d, '%Y.%m.%d'), '-', DATE_FORMAT(LAST_DAY(i.d), '%Y.%m.%d')),
       i.kelt, i.kelt, DATE_ADD(i.kelt, INTERVAL 15 DAY), s.name, s.name2, c.irsz, c.name, st.kozterulet_neve,
       st.kozterulet_tipusa, s.hazszam, s.epulet, s.lepcsohaz, s.szint, s.ajto, s.hrsz, s.adoszam, s.fizmod,
       IF(CRC32(CONCAT('storno', i.id)) % 100 = 0, 'F', ' '), 'S', 'SZAMLA',
       IF(i.d < @month1, 1, 0), 0, 'demo', TIMESTAMP(i.kelt, '01:00:00'), 'normal', COALESCE(j.id, 0),
       s.szla_kezbesites, IF(j.id IS NULL, 'egyedi', 'csoportos'), '11732002-20345678-00000000'
  FROM demo_inv i
  JOIN subs s ON s.id = i.sub_id
  JOIN cities c ON c.id = s.city_id
  JOIN streets st ON st.id = s.street_id
  LEFT JOIN cities_for_invoices j ON j.city_id = s.city_id AND j.`year` = YEAR(i.d) AND j.`month` = MONTH(i.d)
                                 AND j.billing_cycle = s.billing_cycle;

-- Package lines, as the invoice collector takes them: rates billable on
-- the first day of the month, promotions and zero prices left out.
INSERT INTO invoices (sub_id, provlocation_id, product_id, cikk, biz, datum, db, ft, afa, megj, sztelj, szhido, fizmod,
                      jel, tipus, storno, itj, me, forras, nev, nev1, irsz, varos, kerulet, utca, hsz,
                      kozterulet_neve, kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, hrsz, adoszam,
                      comment, ceg_bankszla, nyomtatva, db_time, create_user)
SELECT i.sub_id, r.provlocation_id, p.id, p.nev, h.bizszam, h.kelt, r.db, IF(r.eft <> 0, r.eft, p.ft), p.afa,
       h.megjegyzes, h.telj, h.fizhat, h.fizmod, 'S', 'SZAMLA', h.storno, p.itj, p.me, 'N',
       h.nev, h.nev1, h.irsz, h.varos, s.kerulet, CONCAT(h.kozterulet_neve, ' ', h.kozterulet_tipusa), s.hsz,
       h.kozterulet_neve, h.kozterulet_tipusa, h.hazszam, h.epulet, h.lepcsohaz, h.szint, h.ajto, h.hrsz, h.adoszam,
       COALESCE(NULLIF(r.comment, ''), p.comment), h.ceg_bankszla, h.nyomtatva, h.created, 'demo'
  FROM demo_inv i
  JOIN invoiceheaders h ON h.bizszam = i.biz
  JOIN subs s ON s.id = i.sub_id
  JOIN rates r ON r.sub_id = i.sub_id AND r.kezdete <= i.d AND r.lej > i.d
  JOIN products p ON p.id = r.product_id AND p.csoport <> 8
 WHERE IF(r.eft <> 0, r.eft, p.ft) <> 0;

-- Promotion discount lines at the month's tier.
INSERT INTO invoices (sub_id, provlocation_id, product_id, cikk, biz, datum, db, ft, afa, megj, sztelj, szhido, fizmod,
                      jel, tipus, storno, itj, me, forras, nev, nev1, irsz, varos, kerulet, utca, hsz,
                      kozterulet_neve, kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, hrsz, adoszam,
                      comment, ceg_bankszla, nyomtatva, db_time, create_user)
SELECT i.sub_id, r.provlocation_id, cp.id, CONCAT(fp.nev, ' {', cp.nev, '}'), h.bizszam, h.kelt, 1,
       CASE t.tier WHEN 1 THEN a.akcios_kedv WHEN 2 THEN a.duo_kedv ELSE a.trio_kedv END, cp.afa,
       h.megjegyzes, h.telj, h.fizhat, h.fizmod, 'S', 'SZAMLA', h.storno, cp.itj, cp.me, 'N',
       h.nev, h.nev1, h.irsz, h.varos, s.kerulet, CONCAT(h.kozterulet_neve, ' ', h.kozterulet_tipusa), s.hsz,
       h.kozterulet_neve, h.kozterulet_tipusa, h.hazszam, h.epulet, h.lepcsohaz, h.szint, h.ajto, h.hrsz, h.adoszam,
       NULL, h.ceg_bankszla, h.nyomtatva, h.created, 'demo'
  FROM demo_tier t
  JOIN akcios a ON a.focikk = t.focikk
  JOIN rates r ON r.provlocation_id = t.loc AND r.product_id = a.cikk AND r.kezdete <= t.d AND r.lej > t.d
  JOIN demo_inv i ON i.sub_id = r.sub_id AND i.d = t.d
  JOIN invoiceheaders h ON h.bizszam = i.biz
  JOIN subs s ON s.id = i.sub_id
  JOIN products fp ON fp.id = a.focikk
  JOIN products cp ON cp.id = r.product_id;

CREATE TABLE demo_tot (biz VARCHAR(20) NOT NULL, q DECIMAL(14,3) NOT NULL, gross DECIMAL(16,2) NOT NULL,
                       net DECIMAL(16,2) NOT NULL, PRIMARY KEY (biz)) ENGINE=InnoDB;
INSERT INTO demo_tot (biz, q, gross, net)
SELECT biz, SUM(db), SUM(db * ft), SUM(db * ROUND(ft * 100 / (100 + afa), 2))
  FROM invoices WHERE jel = 'S' GROUP BY biz;
UPDATE invoiceheaders h JOIN demo_tot x ON x.biz = h.bizszam
   SET h.db = x.q, h.brutto = x.gross, h.netto = x.net, h.finished = 1;

UPDATE cities_for_invoices j
  JOIN (SELECT cities_for_invoices_id AS job, COUNT(*) AS n FROM invoiceheaders
         WHERE cities_for_invoices_id <> 0 AND nyomtatva > 0 GROUP BY cities_for_invoices_id) x ON x.job = j.id
   SET j.count_prn_posta = x.n;

-- Payments: most invoices are paid 3 to 20 days after issue in the way the
-- subscriber pays; a few are paid short, left unpaid or cancelled.
CREATE TABLE demo_pay (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  sub_id INT UNSIGNED NOT NULL,
  datum DATE NOT NULL,
  amount DECIMAL(14,2) NOT NULL,
  tipus VARCHAR(10) NOT NULL,
  megj VARCHAR(100) NOT NULL,
  storno CHAR(1) NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB;
INSERT INTO demo_pay (sub_id, datum, amount, tipus, megj, storno)
SELECT x.sub_id, x.datum,
       IF(x.r % 100 < 8, GREATEST(ROUND(x.brutto) - 1000, 100), ROUND(x.brutto)),
       CASE x.fizmod WHEN 'BANK' THEN 'UGROTP' WHEN 'CSEKK' THEN 'SCSEKK' WHEN 'ÁTUTALÁS' THEN 'ÁTUTAL' ELSE 'PTAR' END,
       CASE x.fizmod WHEN 'BANK' THEN 'UGIRO OTP' WHEN 'CSEKK' THEN 'SÁRGA CSEKK' WHEN 'ÁTUTALÁS' THEN 'ÁTUTALÁS'
                     ELSE 'PÉNZTÁRI BEFIZETÉS' END,
       IF(x.r % 200 = 7, 'F', ' ')
  FROM (SELECT h.id, h.sub_id, h.brutto, s.fizmod, CRC32(CONCAT('fizet', h.id)) AS r,
               DATE_ADD(h.kelt, INTERVAL 3 + CRC32(CONCAT('fiznap', h.id)) % 18 DAY) AS datum, s.aktiv
          FROM invoiceheaders h JOIN subs s ON s.id = h.sub_id
         WHERE h.storno <> 'F' AND h.brutto > 0) x
 WHERE x.datum <= @today AND x.r % 100 < IF(x.aktiv = 'A', 92, 45)
 ORDER BY x.datum, x.id;

INSERT INTO invoices (sub_id, biz, datum, db, ft, megj, jel, tipus, storno, kerekites, db_time)
SELECT p.sub_id, CAST(@pbiz + ROW_NUMBER() OVER (ORDER BY p.id) AS CHAR), p.datum, 1, p.amount, p.megj, 'B', p.tipus, p.storno,
       IF(p.tipus = 'PTAR', TRUNCATE(ROUND(p.amount / 5) * 5 - p.amount, 0), 0),
       TIMESTAMP(p.datum, '11:00:00')
  FROM demo_pay p;

-- Bank deposits behind the cheque and direct-debit payments of the last
-- month, and a few new items still to be identified.
INSERT INTO bank_deposits (stm_record_id, bank_id, bank, csvrecord, filename, hash, created, amount, deposit_date,
                           status, sub_id, invoice_id, biz, comment, invoice_insert_date, creator)
SELECT x.stm, x.bank_id, x.bank, x.csv, x.filename, MD5(x.csv), TIMESTAMP(x.datum, '09:00:00'), x.ft, x.datum,
       IF(x.tipus = 'UGROTP', 'ugiro', 'identified'), x.sub_id, x.id, x.biz, NULL, x.datum, 'auto'
  FROM (SELECT i.id, i.sub_id, i.biz, i.ft, i.datum, i.tipus,
               IF(i.tipus = 'UGROTP', 13, 14) AS bank_id,
               IF(i.tipus = 'UGROTP', 'UGIRO OTP', 'SÁRGA CSEKK') AS bank,
               IF(i.tipus = 'UGROTP', NULL, CONCAT('SC', LPAD(i.id, 14, '0'))) AS stm,
               CONCAT(IF(i.tipus = 'UGROTP', 'UG', 'SC'), DATE_FORMAT(i.datum, '%Y%m%d'), LPAD(i.sub_id, 8, '0'),
                      LPAD(ROUND(i.ft), 10, '0'), LPAD(i.id, 12, '0')) AS csv,
               CONCAT(IF(i.tipus = 'UGROTP', 'UGIRO_', 'SCSEKK_'), DATE_FORMAT(i.datum, '%Y%m%d'), '.txt') AS filename
          FROM invoices i
         WHERE i.jel = 'B' AND i.tipus IN ('UGROTP', 'SCSEKK') AND i.storno <> 'F'
           AND i.datum >= DATE_SUB(@month1, INTERVAL 1 MONTH)) x;

INSERT INTO bank_deposits (stm_record_id, bank_id, bank, csvrecord, filename, hash, created, amount, deposit_date, status)
SELECT CONCAT('OTP', LPAD(s.n, 12, '0')), 2, 'OTP BANK',
       CONCAT('STM', LPAD(s.n, 12, '0'), '+', LPAD(1000 * (3 + s.n % 9), 13, '0'), ' KÖZLEMÉNY: ',
              ELT(1 + s.n % 3, 'előfizetés', 'díj befizetés', 'számla')),
       CONCAT('STM_', DATE_FORMAT(@today, '%Y%m%d'), '.txt'),
       MD5(CONCAT('STM', LPAD(s.n, 12, '0'), '+', LPAD(1000 * (3 + s.n % 9), 13, '0'), ' KÖZLEMÉNY: ',
                  ELT(1 + s.n % 3, 'előfizetés', 'díj befizetés', 'számla'))),
       NOW(), 1000 * (3 + s.n % 9), @today, 'new'
  FROM demo_seq s WHERE s.n <= 15;

-- Telephone traffic of last month, not yet invoiced: calls with a per-minute
-- price, a free call and the connection fees.
INSERT INTO nf_invoices (sub_id, provlocation_id, a_number, telszam, description, quantity, unit_price, netto, vat_key,
                         szj_num, DATE_FROM, DATE_TO, INVOICE_GROUP_1, TARIFF_PACKAGE, szlazva, invoice_biz)
SELECT ph.sub_id, ph.provlocation_id, ph.telszam, ph.telszam,
       ELT(k.k, 'Belföldi vezetékes hívás', 'Mobil hívás', 'Zöld szám hívás', 'Kapcsolási díj'),
       CASE k.k WHEN 4 THEN 2 + CRC32(CONCAT('kd', ph.id)) % 20 ELSE 30 + CRC32(CONCAT('perc', ph.id, k.k)) % 3000 END,
       CASE k.k WHEN 1 THEN 9.8 WHEN 2 THEN 24.5 WHEN 3 THEN 0 ELSE 15 END,
       CASE k.k WHEN 1 THEN CEIL((30 + CRC32(CONCAT('perc', ph.id, k.k)) % 3000) / 60) * 9.8
                WHEN 2 THEN CEIL((30 + CRC32(CONCAT('perc', ph.id, k.k)) % 3000) / 60) * 24.5
                WHEN 3 THEN 0
                ELSE (2 + CRC32(CONCAT('kd', ph.id)) % 20) * 15 END,
       'C27', IF(k.k = 4, '64.20.11', 'SZJ 64.20.11'),
       DATE_SUB(@month1, INTERVAL 1 MONTH), DATE_SUB(@month1, INTERVAL 1 DAY),
       IF(k.k = 4, 'KD', 'HV'), ph.netfone_package, NULL, NULL
  FROM phones ph
  JOIN (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) k
 WHERE ph.status = '1';

-- Fault reports: three in a hundred subscribers, most of them resolved.
INSERT INTO events (sub_id, provlocation_id, product_id, datum, ora, panasz, panaszkat, c1, c2, c3, othon, felv,
                    jogos, kiszal, kiszalora, elharleir, szerelo, elhar, elharora, c7, ertdat, ertora)
SELECT l.sub_id, l.id, 0, x.datum, CONCAT(LPAD(8 + x.r % 9, 2, '0'), ':', LPAD(x.r % 60, 2, '0')),
       ELT(1 + x.r % 7, 'Nincs kép', 'Rossz minőségű kép', 'Nincs internet', 'Lassú internet', 'Telefon hiba',
           'Set-top box hiba', 'Egyéb'),
       ELT(1 + x.r % 4, 'Kábel TV', 'Internet', 'Telefon', 'Minőségi'),
       ELT(1 + x.r % 4, 'Tegnap este óta nem jó', 'Időnként megszakad', 'Minden csatornán hiba', 'Vihar után jelentkezett'),
       '', '', ELT(1 + x.r % 3, 'Délután 4 után', 'Egész nap', 'Hétvégén'), 'Ügyfélszolgálat',
       IF(x.done, IF(x.r % 5 = 0, 'N', 'I'), ''),
       IF(x.done, DATE_ADD(x.datum, INTERVAL 1 DAY), NULL), IF(x.done, '10:00', ''),
       IF(x.done, ELT(1 + x.r % 3, 'Csatlakozó cserélve.', 'Jelszint beállítva.', 'Modem újraindítva, hiba megszűnt.'), NULL),
       IF(x.done, ELT(1 + x.r % 3, 'Kiss Péter', 'Nagy Zoltán', 'Horváth Gábor'), ''),
       IF(x.done, DATE_ADD(x.datum, INTERVAL 1 + x.r % 4 DAY), NULL), IF(x.done, '14:30', ''),
       IF(x.done, ELT(1 + x.r % 3, 'Személyesen', 'Telefonon', 'Email-ben'), ''),
       IF(x.done, DATE_ADD(x.datum, INTERVAL 1 + x.r % 4 DAY), NULL), IF(x.done, '15:00', '')
  FROM (SELECT s.id AS sub_id, CRC32(CONCAT('hiba', s.id)) AS r,
               DATE_SUB(@today, INTERVAL CRC32(CONCAT('hibanap', s.id)) % 200 DAY) AS datum,
               CRC32(CONCAT('hiba', s.id)) % 10 < 7 AS done
          FROM subs s WHERE CRC32(CONCAT('hibas', s.id)) % 100 < 3) x
  JOIN provlocations l ON l.id = x.sub_id;

-- A few alerts for the event log.
INSERT INTO system_events (`date`, modul, msg, `user`, sub_id, `type`, resolved, resolver)
SELECT TIMESTAMP(DATE_SUB(@today, INTERVAL s.n DAY), '09:30:00'),
       ELT(s.n, 'CsopBefizNew', 'TelAktival()', 'BizStorno(fg)', 'Login', 'DijMent'),
       ELT(s.n, 'UGIRO HIBA: fedezethiány', 'Nem sikerült a KSA szerverével kommunikálni!',
           'demo befizetést (Biz:500001) rontott le. Az ügyfélnek van/volt behajtási ügye.',
           'Bejelentkezés', 'deauthorizeNode - OK'),
       'demo', CAST(s.n AS CHAR), ELT(s.n, 'warning', 'error', 'warning', 'default', 'hidden'),
       IF(s.n = 1, TIMESTAMP(@today, '08:00:00'), NULL), IF(s.n = 1, 'demo', NULL)
  FROM demo_seq s WHERE s.n <= LEAST(5, @n);

-- Counters continue after the generated documents.
UPDATE rendszer SET Ertek = CAST(@biz + (SELECT COUNT(*) FROM demo_inv) AS CHAR)
 WHERE Azonositonev = 'SzamlaSzam';
UPDATE rendszer SET Ertek = CAST(@pbiz + (SELECT COUNT(*) FROM demo_pay) AS CHAR)
 WHERE Azonositonev = 'BizSzam';

-- Debt recovery: the debt state of everyone, and cases for the first
-- departed debtors in various stages.
CALL P_ft_status();

INSERT INTO recuperations (sub_id, datum, name, irsz, city, address, tel, egyenleg, status, akcios_kedvezmeny, tmp,
                           kezelesi_ktg, kamat, eszkoz_tipusa, eszkoz_azonositoja, eszkoz_ara, megjegyzes, ext_status)
SELECT x.id, DATE_SUB(@today, INTERVAL x.k * 9 DAY), x.name, x.irsz, x.city, x.address, x.tel,
       F_Egyenleg(x.id),
       ELT(1 + x.k % 8, 'uj', 'felhivni', 'felhivva', 'levelben_ertesitve', 'atadni', 'atadva', 'behajtva', 'egyeb'),
       F_akcio_igenybevett_kedvezmeny(x.id), NULL,
       IF(x.k % 8 >= 4, 5000, 0), IF(x.k % 8 >= 3, 800, 0),
       IF(x.has_box, 'Set-top box', ''), IF(x.has_box, x.serial, ''), IF(x.has_box, 15000, 0),
       NULL, IF(x.k % 8 = 5, 'Folyamatban', IF(x.k % 8 = 6, 'Sikeresen lezárva.', ''))
  FROM (SELECT s.id, s.name, c.irsz, c.name AS city, CONCAT(st.name, s.hsz) AS address, s.tel,
               ROW_NUMBER() OVER (ORDER BY s.id) AS k,
               g.id IS NOT NULL AS has_box, COALESCE(g.serial, '') AS serial
          FROM subs s
          JOIN cities c ON c.id = s.city_id
          JOIN streets st ON st.id = s.street_id
          LEFT JOIN digits g ON g.sub_id = s.id AND g.digit_type_id BETWEEN 1 AND 3
         WHERE s.aktiv <> 'A' AND s.ft_status = 'tartozik'
         ORDER BY s.id
         LIMIT 60) x;

-- A loyalty campaign of the subscribers whose loyalty ends in the next
-- two months.
INSERT INTO campaigns (campaign_id, sub_id, sub_name, city_irsz, city_name, street_name, sub_hsz, sub_hsz_num,
                       sub_tel, sub_email, akcio_name, kezdete, lej, meglevo_csomag_neve, sub_tipus, korlevel_tipus)
SELECT DATE_FORMAT(@today, '%Y-%m'), s.id, s.name, c.irsz, c.name, st.name, l.hsz, s.hazszam, s.tel, s.email,
       p.nev, r.kezdete, r.huseg_lej, '', s.tipus, s.circular_letter
  FROM rates r
  JOIN products p ON p.id = r.product_id AND p.csoport = 8
  JOIN subs s ON s.id = r.sub_id AND s.aktiv = 'A'
  JOIN provlocations l ON l.id = r.provlocation_id
  JOIN cities c ON c.id = l.city_id
  JOIN streets st ON st.id = l.street_id
 WHERE r.kezdete <= @today AND r.lej > @today
   AND r.huseg_lej BETWEEN @today AND DATE_ADD(@today, INTERVAL 2 MONTH);

DROP TABLE demo_seq, demo_loc, demo_month, demo_tier, demo_inv, demo_pay, demo_tot;
