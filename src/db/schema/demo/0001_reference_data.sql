-- Demo data, part 1: reference data of a regional operator in Bács-Kiskun
-- and Pest county, its product catalogue with promotion recipes, and the
-- system parameters. Ids are given explicitly so that the generated
-- subscribers of part 2 and the fixed product ids of the campaign
-- processing line up.

-- A load that was interrupted is run again from the start: the tables the
-- demo fills are emptied first (tarvo-cli asks before doing this to a
-- database that already holds subscribers).
DROP TABLE IF EXISTS demo_seq, demo_loc, demo_month, demo_tier, demo_inv, demo_pay, demo_tot;
TRUNCATE TABLE koztertip;
TRUNCATE TABLE cities;
TRUNCATE TABLE streets;
TRUNCATE TABLE banks;
TRUNCATE TABLE digit_types;
TRUNCATE TABLE products;
TRUNCATE TABLE akcios;
TRUNCATE TABLE product_descs;
TRUNCATE TABLE campaign_descr;
TRUNCATE TABLE rendszer;
TRUNCATE TABLE subs;
TRUNCATE TABLE provlocations;
TRUNCATE TABLE rates;
TRUNCATE TABLE phones;
TRUNCATE TABLE digits;
TRUNCATE TABLE digit_nodes;
TRUNCATE TABLE digit_states;
TRUNCATE TABLE invoices_archive;
TRUNCATE TABLE cities_for_invoices;
TRUNCATE TABLE invoiceheaders;
TRUNCATE TABLE invoices;
TRUNCATE TABLE bank_deposits;
TRUNCATE TABLE nf_invoices;
TRUNCATE TABLE events;
TRUNCATE TABLE system_events;
TRUNCATE TABLE recuperations;
TRUNCATE TABLE campaigns;

INSERT INTO koztertip (ktid, ktnev) VALUES
  (1, 'utca'), (2, 'út'), (3, 'tér'), (4, 'köz'), (5, 'sor'), (6, 'körút'),
  (7, 'dűlő'), (8, 'sétány'), (9, 'lakótelep'), (10, 'liget');

-- Towns with postcodes, area codes, typical delivery mode and the
-- association codes of the package report.
INSERT INTO cities (id, name, irsz, phone_area, delivery, eco_id, headstation_id) VALUES
  (1, 'Kecskemét', '6000', '76', 'Kihordo', 'BK001', 1),
  (2, 'Kiskunfélegyháza', '6100', '76', 'Kihordo', 'BK002', 1),
  (3, 'Lajosmizse', '6050', '76', 'Posta', 'BK003', 1),
  (4, 'Nagykőrös', '2750', '53', 'Dijbeszedo', 'PE004', 2),
  (5, 'Cegléd', '2700', '53', 'Kihordo', 'PE005', 2),
  (6, 'Abony', '2740', '53', 'Posta', 'PE006', 2),
  (7, 'Albertirsa', '2730', '53', 'Posta', 'PE007', 2),
  (8, 'Kiskőrös', '6200', '78', 'Dijbeszedo', 'BK008', 1),
  (9, 'Kalocsa', '6300', '78', 'Kihordo', 'BK009', 1),
  (10, 'Solt', '6320', '78', 'Posta', 'BK010', 1),
  (11, 'Izsák', '6070', '76', 'Posta', 'BK011', 1),
  (12, 'Szabadszállás', '6080', '76', 'Posta', 'BK012', 1),
  (13, 'Kunszentmiklós', '6090', '76', 'Dijbeszedo', 'BK013', 1),
  (14, 'Tiszakécske', '6060', '76', 'Posta', 'BK014', 1),
  (15, 'Lakitelek', '6065', '76', 'Posta', 'BK015', 1),
  (16, 'Kerekegyháza', '6041', '76', 'Posta', 'BK016', 1),
  (17, 'Ballószög', '6035', '76', 'Egyeb', 'BK017', 1),
  (18, 'Helvécia', '6034', '76', 'Egyeb', 'BK018', 1),
  (19, 'Jakabszállás', '6078', '76', 'Posta', 'BK019', 0),
  (20, 'Fülöpszállás', '6085', '78', 'Posta', 'BK020', 0),
  (21, 'Dunavecse', '6087', '78', 'Posta', 'BK021', 0),
  (22, 'Bugac', '6114', '76', 'Egyeb', 'BK022', 0);

INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES
  (1, 'Petőfi Sándor utca', 'Petőfi Sándor', 'utca'),
  (2, 'Kossuth Lajos utca', 'Kossuth Lajos', 'utca'),
  (3, 'Rákóczi út', 'Rákóczi', 'út'),
  (4, 'Arany János utca', 'Arany János', 'utca'),
  (5, 'Jókai Mór utca', 'Jókai Mór', 'utca'),
  (6, 'Ady Endre utca', 'Ady Endre', 'utca'),
  (7, 'Széchenyi tér', 'Széchenyi', 'tér'),
  (8, 'Dózsa György út', 'Dózsa György', 'út'),
  (9, 'Béke utca', 'Béke', 'utca'),
  (10, 'Szabadság tér', 'Szabadság', 'tér'),
  (11, 'Táncsics Mihály utca', 'Táncsics Mihály', 'utca'),
  (12, 'Bem József utca', 'Bem József', 'utca'),
  (13, 'Hunyadi János utca', 'Hunyadi János', 'utca'),
  (14, 'Damjanich utca', 'Damjanich', 'utca'),
  (15, 'Kölcsey Ferenc utca', 'Kölcsey Ferenc', 'utca'),
  (16, 'Vörösmarty Mihály utca', 'Vörösmarty Mihály', 'utca'),
  (17, 'Erkel Ferenc utca', 'Erkel Ferenc', 'utca'),
  (18, 'Deák Ferenc tér', 'Deák Ferenc', 'tér'),
  (19, 'Bajcsy-Zsilinszky utca', 'Bajcsy-Zsilinszky', 'utca'),
  (20, 'Mátyás király körút', 'Mátyás király', 'körút'),
  (21, 'Rózsa utca', 'Rózsa', 'utca'),
  (22, 'Tavasz utca', 'Tavasz', 'utca'),
  (23, 'Kazinczy utca', 'Kazinczy', 'utca'),
  (24, 'Szent István körút', 'Szent István', 'körút'),
  (25, 'Nyíri út', 'Nyíri', 'út'),
  (26, 'Tompa Mihály utca', 'Tompa Mihály', 'utca'),
  (27, 'Hosszú utca', 'Hosszú', 'utca'),
  (28, 'Malom köz', 'Malom', 'köz'),
  (29, 'Iskola utca', 'Iskola', 'utca'),
  (30, 'Templom tér', 'Templom', 'tér'),
  (31, 'Vasút utca', 'Vasút', 'utca'),
  (32, 'Kert utca', 'Kert', 'utca'),
  (33, 'Temető sor', 'Temető', 'sor'),
  (34, 'Zrínyi Ilona utca', 'Zrínyi Ilona', 'utca'),
  (35, 'Honvéd utca', 'Honvéd', 'utca'),
  (36, 'Liget utca', 'Liget', 'utca'),
  (37, 'Sport utca', 'Sport', 'utca'),
  (38, 'Homokbánya dűlő', 'Homokbánya', 'dűlő'),
  (39, 'Duna sétány', 'Duna', 'sétány'),
  (40, 'Széchenyiváros lakótelep', 'Széchenyiváros', 'lakótelep');

-- The operator's accounts and direct-debit initiator ids at each bank.
INSERT INTO banks (id, Name, Bankszla, BankUgiro) VALUES
  (1, 'OTP Bank Nyrt.', '11732002-20345678-00000000', 'A12345678OTP'),
  (2, 'K&H Bank Zrt.', '10402142-50526573-72831000', 'A12345678KH'),
  (3, 'Erste Bank Hungary Zrt.', '11600006-00000000-12345678', 'A12345678ER'),
  (4, 'CIB Bank Zrt.', '10700024-24710306-51100005', 'A12345678CIB'),
  (5, 'MBH Bank Nyrt.', '10300002-10612345-49020017', 'A12345678MBH'),
  (6, 'Raiffeisen Bank Zrt.', '12010154-01234567-00100005', 'A12345678RB'),
  (7, 'UniCredit Bank Hungary Zrt.', '10918001-00000012-34560001', 'A12345678UC'),
  (8, 'Takarékbank Zrt.', '50400113-10001234-00000000', 'A12345678TB');

-- Type 5 and 15 are conditional-access smart cards.
INSERT INTO digit_types (id, name, `type`, rca, hdmi, scart, usb, disk, docsis, lan) VALUES
  (1, 'Kaon KSTB 2260 HD', 'Set-top box', '0', '1', '1', '1', '0', '0', '1'),
  (2, 'Humax HD Fox', 'Set-top box', '1', '1', '1', '1', '0', '0', '0'),
  (3, 'Arris VIP 1113 PVR', 'Set-top box', '0', '1', '1', '1', '1', '0', '1'),
  (4, 'Technicolor TC7200 kábelmodem', 'Kábelmodem', '0', '0', '0', '0', '0', '1', '1'),
  (5, 'Conax kártya', 'Kártya', '0', '0', '0', '0', '0', '0', '0'),
  (6, 'Conax CAM modul', 'CAM modul', '0', '0', '0', '0', '0', '0', '0'),
  (15, 'Conax HD kártya', 'Kártya', '0', '0', '0', '0', '0', '0', '0');

-- Products by group: 1 cable TV, 2 internet, 3 one-off fees, 4 telephone,
-- 8 promotions (loyalty), 9 digital-TV add-ons. Product 11 carries the call
-- charges; the 5xx ids are those the campaign processing refers to.
INSERT INTO products (id, csoport, nev, itj, afa, me, ft, status, ext_package,
                      akcios_utod_id, nice_name, comment, channels_package_id, jellemzo_akcio_honap) VALUES
  (11, 4, 'Telefon forgalmi díj', '64.20.11', 27, 'perc', 0, 1, '', 0, '', NULL, NULL, 0),
  (503, 1, 'KTV Családi csomag (átmeneti akciós)', '64.20.30', 27, 'hó', 4490, 1, '', 507, 'Családi csomag', NULL, 2, 0),
  (504, 1, 'KTV Bővített csomag (átmeneti akciós)', '64.20.30', 27, 'hó', 5990, 1, '', 508, 'Bővített csomag', NULL, 3, 0),
  (506, 1, 'KTV Mini alap csomag', '64.20.30', 27, 'hó', 3490, 1, '', 0, 'KTV Mini alap csomag', NULL, 1, 0),
  (507, 1, 'KTV Családi csomag', '64.20.30', 27, 'hó', 5990, 1, '', 0, 'KTV Családi csomag', NULL, 2, 0),
  (508, 1, 'KTV Bővített csomag', '64.20.30', 27, 'hó', 7490, 1, '', 0, 'KTV Bővített csomag', NULL, 3, 0),
  (509, 2, 'Internet Maxi 500/50', '64.20.18', 5, 'hó', 6990, 1, '', 0, 'Internet Maxi', NULL, NULL, 0),
  (510, 2, 'Internet Midi 200/20', '64.20.18', 5, 'hó', 5490, 1, '', 0, 'Internet Midi', NULL, NULL, 0),
  (511, 2, 'Internet Mini 50/5', '64.20.18', 5, 'hó', 3990, 1, '', 0, 'Internet Mini', NULL, NULL, 0),
  (512, 2, 'Internet Extra 1000/100', '64.20.18', 5, 'hó', 8990, 1, '', 0, 'Internet Extra', NULL, NULL, 0),
  (521, 4, 'Telefon Csevej csomag', '64.20.16', 27, 'hó', 1990, 1, 'CSEVEJ', 0, 'Csevej', NULL, NULL, 0),
  (522, 4, 'Telefon Extra Csevej csomag', '64.20.16', 27, 'hó', 2990, 1, 'EXTRACSEVEJ', 0, 'Extra Csevej', NULL, NULL, 0),
  (523, 4, 'Telefon Solo csomag', '64.20.16', 27, 'hó', 1490, 1, 'SOLO', 0, 'Solo', NULL, NULL, 0),
  (524, 4, 'Telefon Lebeszélhető 1200', '64.20.16', 27, 'hó', 2490, 1, 'LEB1200', 0, 'Lebeszélhető 1200', NULL, NULL, 0),
  (538, 8, 'MAXI KOMBÓ akció 24 hó', '64.20', 27, 'hó', 0, 1, '', 602, 'Maxi Kombó', NULL, NULL, 24),
  (601, 8, 'DUÓ akció 12 hó', '64.20', 27, 'hó', 0, 1, '', 0, 'Duó akció', NULL, NULL, 12),
  (602, 8, 'TRIÓ akció 24 hó', '64.20', 27, 'hó', 0, 1, '', 0, 'Trió akció', NULL, NULL, 24),
  (603, 8, 'Régi hűségakció 2019', '64.20', 27, 'hó', 0, 0, '', 601, 'Hűségakció', 'kifutott', NULL, 12),
  (408, 9, 'Plusz HD csomag 1', '64.20.31', 27, 'hó', 990, 1, '101', 0, 'Plusz HD 1', NULL, 4, 0),
  (999, 9, 'Plusz HD csomag 2', '64.20.31', 27, 'hó', 1490, 1, '102', 0, 'Plusz HD 2', NULL, 5, 0),
  (701, 3, 'Kiszállási díj', '', 27, 'db', 5000, 1, '', 0, '', NULL, NULL, 0),
  (702, 3, 'Router bérleti díj', '64.20.18', 27, 'hó', 500, 1, '', 0, '', NULL, NULL, 0),
  (703, 3, 'Bekapcsolási díj', '', 27, 'db', 10000, 1, '', 0, '', NULL, NULL, 0),
  (704, 3, 'Felszólító levél díja', '', 27, 'db', 800, 1, '', 0, '', NULL, NULL, 0);

-- Promotion recipes: discounts (negative, gross) per tier.
INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES
  (601, 506, -200, -500, -500), (601, 507, -300, -700, -700), (601, 508, -400, -900, -900),
  (601, 511, -300, -600, -600), (601, 510, -400, -800, -800), (601, 509, -500, -1000, -1000),
  (602, 506, -300, -600, -1000), (602, 507, -400, -900, -1400), (602, 508, -500, -1100, -1700),
  (602, 511, -300, -700, -1000), (602, 510, -400, -900, -1300), (602, 509, -500, -1200, -1600),
  (602, 523, -200, -400, -700), (602, 521, -200, -500, -800), (602, 524, -300, -600, -900),
  (538, 508, -800, -1500, -2000), (538, 509, -800, -1500, -2000), (538, 521, -300, -600, -900),
  (603, 507, -500, -500, -500);

INSERT INTO product_descs (product_id, name) VALUES
  (506, 'Mini alapcsomag'), (507, 'Családi csomag'), (508, 'Bővített csomag'),
  (509, 'Maxi internet'), (510, 'Midi internet'), (511, 'Mini internet'), (512, 'Extra internet'),
  (521, 'Csevej telefon'), (522, 'Extra Csevej telefon'), (523, 'Solo telefon'),
  (524, 'Lebeszélhető telefon'), (408, 'HD csomag 1'), (999, 'HD csomag 2');

-- The 2017 loyalty form: which box stands for which products.
INSERT INTO campaign_descr (campaign_id, field, new_id) VALUES
  (201702, 'TvMiniAlapCsomagAkcios', '506,601'), (201702, 'TvCsaladiCsomagAkcios', '507,601'),
  (201702, 'TvBovitettCsomagAkcios', '508,601'), (201702, 'TvMiniAlapCsomagAkcioNelkul', '506'),
  (201702, 'TvCsaladiCsomagAkcioNelkul', '507'), (201702, 'TvBovitettCsomagAkcioNelkul', '508'),
  (201702, 'InternetMiniCsomagAkcios', '511,601'), (201702, 'InternetMidiCsomagAkcios', '510,601'),
  (201702, 'InternetMaxiCsomagAkcios', '509,601'), (201702, 'InternetExtraCsomagAkcios', '512,601'),
  (201702, 'InternetMiniCsomagAkcioNelkul', '511'), (201702, 'InternetMidiCsomagAkcioNelkul', '510'),
  (201702, 'InternetMaxiCsomagAkcioNelkul', '509'), (201702, 'InternetExtraCsomagAkcioNelkul', '512'),
  (201702, 'TelefonSolo', '523'), (201702, 'TelefonDuo', '523'), (201702, 'TelefonCsevely', '521'),
  (201702, 'TelefonExtraCsevely', '522'), (201702, 'TelefonLebeszelheto1200', '524'),
  (201702, 'PluszHDCsomag1', '408'), (201702, 'PluszHDCsomag2', '999'),
  (201702, 'MaxiAkcioMaxiDuo', '508,509,538'), (201702, 'MaxiAkcioMaxiKombo', '508,509,521,538');

-- System parameters: company data, counters (raised by part 2), service
-- addresses of the local stand-ins and their demo credentials.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
  (1, 'CegNev', 'Alföld-Net Kábeltelevízió Kft.', 'Cég neve'),
  (1, 'CegCim', '6000 Kecskemét, Petőfi Sándor utca 12.', 'Cég címe'),
  (1, 'CegAdoSzam', '12345678-2-03', 'Cég adószáma'),
  (1, 'CegBankSzla', '11732002-20345678-00000000', 'Cég bankszámlaszáma'),
  (1, 'CegEmail', 'ugyfelszolgalat@alfoldnet.example', 'Cég e-mail címe'),
  (1, 'CegTel', '+36 76 555 0100', 'Ügyfélszolgálat telefonszáma'),
  (1, 'SzamlaSzam', '0', 'Utolsó számlaszám'),
  (1, 'BizSzam', '0', 'Utolsó befizetési bizonylatszám'),
  (1, 'KSA_req_id', '0', 'Utolsó KSA kérés azonosító'),
  (1, 'TelefonAfa', '27', 'Telefon szolgáltatás ÁFA kulcsa'),
  (1, 'ExtLoginServer', 'localhost', 'Külső adatbázis szerver'),
  (1, 'ExtLoginDatabase', 'pemra_ext', 'Külső adatbázis neve'),
  (3, 'ExtLoginUser', 'demo', 'Külső adatbázis felhasználó'),
  (3, 'ExtLoginPassword', 'demo', 'Külső adatbázis jelszó'),
  (1, 'TicketingWebServer', 'http://127.0.0.1:8081', 'Munkalapkezelő web szerver'),
  (1, 'TicketingServer', 'localhost', 'Munkalapkezelő adatbázis szerver'),
  (1, 'TicketingDatabase', 'ticketing', 'Munkalapkezelő adatbázis'),
  (3, 'TicketingLoginUser', 'demo', 'Munkalapkezelő adatbázis felhasználó'),
  (3, 'TicketingLoginPassword', 'demo', 'Munkalapkezelő adatbázis jelszó'),
  (1, 'TicketingWebTestServer', 'http://127.0.0.1:8081', 'Teszt munkalapkezelő web szerver'),
  (1, 'TicketingTestServer', 'localhost', 'Teszt munkalapkezelő adatbázis szerver'),
  (1, 'TicketingTestDatabase', 'ticketing_dev', 'Teszt munkalapkezelő adatbázis'),
  (3, 'TicketingTestLoginUser', 'demo', 'Teszt munkalapkezelő felhasználó'),
  (3, 'TicketingTestLoginPassword', 'demo', 'Teszt munkalapkezelő jelszó'),
  (1, 'TicketingIndexDir', '/ticketing/admin/tickets', 'Munkalap lista útvonala'),
  (1, 'TicketingEditDir', '/ticketing/admin/tickets/edit/', 'Munkalap szerkesztés útvonala'),
  (3, 'TicketingPostUser', 'tarvo', 'Munkalapkezelő web felhasználó'),
  (3, 'TicketingPostPassword', 'demo-jelszo-1234', 'Munkalapkezelő web jelszó'),
  (1, 'NetAdminUrl', 'http://127.0.0.1:8083/netadmin', 'Hálózatkezelő oldal'),
  (1, 'HfcSoapEndpointURL', 'http://127.0.0.1:8082/hfc/soap', 'Feltételes hozzáférés szolgáltatás'),
  (1, 'HfcSoapWSDL', 'http://127.0.0.1:8082/hfc/soap?wsdl', 'Feltételes hozzáférés WSDL'),
  (1, 'HfcSmartConnectUrl', 'http://127.0.0.1:8082/hfc/smartconnect', 'Feltételes hozzáférés kapcsolat'),
  (3, 'HfcSoapUserName', 'demo', 'Feltételes hozzáférés felhasználó'),
  (3, 'HfcSmartConnPassWord', 'demo', 'Feltételes hozzáférés jelszó'),
  (1, 'KsaEndpointURL', 'http://127.0.0.1:8084/ksa', 'KSA elsődleges végpont'),
  (1, 'KsaEndpointURL2', 'http://127.0.0.1:8085/ksa', 'KSA másodlagos végpont'),
  (2, 'BehajtoSzamlaszamUzenet', 'A behajtó cég számlaszáma: 10918001-00000012-34560001 (Követeléskezelő Kft.)', 'Behajtási információ'),
  (2, 'Ugyfelszolgalat', 'Nyitva tartás: hétfő-péntek 8-16 óra, csütörtök 8-18 óra.', 'Ügyfélszolgálati információ');
