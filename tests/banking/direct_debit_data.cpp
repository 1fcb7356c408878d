/*
 * Loads the fixed rows the direct-debit tests select from, and adds single subscribers on request.
 * storeCollectionData inserts the banks first, then one town and one street, both with id 1, then
 * twelve subscribers from a table, then invoice lines through line(). Every subscriber row points
 * at city 1, and all but one point at street 1, so those two rows must exist before the
 * subscribers. addSubscriber writes a row on the same town, street and house number but sets no
 * opening balance.
 */
#include "banking/direct_debit_data.h"

namespace tarvo::test::directdebit {

namespace {

// One subscriber row as the loop writes it; text fields are UTF-16 literals so accented names and
// the emoji reach the database unchanged, and opening is the nyitoft value as text, such as
// "-1000".
struct Sub {
    int id;
    const char16_t* name;
    const char16_t* account;
    int bankId;
    const char16_t* fizmod;
    const char16_t* aktiv;
    int streetId;
    const char16_t* hsz;
    const char* opening;
};

// One invoice row dated 2026-11-30 with document T1; quantity and amount travel as strings, so a
// value like "1234.40" reaches the server exactly as written; jel and storno default to "S" and a
// blank.
void line(db::Database& db, int sub, const char* quantity, const char* amount,
          const char* jel = "S", const char* storno = " ") {
    db.SQL(
        u"INSERT INTO invoices (sub_id, biz, datum, db, ft, jel, storno) VALUES (?, 'T1', "
        u"'2026-11-30', ?, ?, ?, ?)",
        {sub, quantity, amount, jel, storno});
}

}  // namespace

void addSubscriber(db::Database& db, int id, const QString& name, const QString& account,
                   int bankId, const QString& fizmod) {
    db.SQL(
        u"INSERT INTO subs (id, name, city_id, street_id, hsz, aktiv, fizmod, bankszla, "
        u"bank_id) VALUES (?, ?, 1, 1, '1', 'A', ?, ?, ?)",
        {id, name, fizmod, account, bankId});
}

void storeCollectionData(db::Database& db) {
    db.SQL(
        u"INSERT INTO banks (Id, Name, Bankszla, BankUgiro) VALUES "
        u"(1, 'B Takarék', '50100000-22222222', 'B1'), "
        u"(2, 'C Takarék', '50200000-33333333', 'C1'), "
        u"(7, 'A Dorványi TKSZ', '50400113-11111111', 'D999'), "
        u"(3, 'D Takarék', '50300000-55555555', 'D1'), "
        u"(10, 'OTP Bank Nyrt.', '11773016-01234567-00000000', 'A12345678901'), "
        u"(4, 'E Takarék', '50600000-44444444', 'E1')");
    db.SQL(u"INSERT INTO cities (id, name, irsz) VALUES (1, 'Kecskemét', '6000')");
    db.SQL(u"INSERT INTO streets (id, name) VALUES (1, 'Fő utca')");
    const Sub subs[] = {
        {101, u"Árvíztűrő Tükörfúrógép Kereskedelmi Kft.", u"11773016-01234567-00000000", 11,
         u"BANK", u"A", 1, u"12/A", "0"},
        {102, u"Kovács Őrs", u"1177301600000002", 11, u"BANK", u"A", 1, u"5", "0"},
        {103, u"Bíró Éva", u"1177301612345678", 11, u"BANK", u"A", 1, u"3", "-1000"},
        {104, u"Zöld 😀 Ĉ Ágnes", u"11773016 00000001", 11, u"BANK", u"A", 1, u"7", "-100"},
        {105, u"Pozitív Pál", u"1177301600000005", 11, u"BANK", u"A", 1, u"9", "500"},
        {106, u"Szünetel Sára", u"1177301600000006", 11, u"BANK", u"S", 1, u"1", "-50"},
        {107, u"Csekkes Csaba", u"1177301600000007", 11, u"CSEKK", u"A", 1, u"1", "-50"},
        {108, u"Másbankos Mária", u"1177301600000008", 3, u"BANK", u"A", 1, u"1", "-50"},
        {109, u"Hibás Számla", u"1177-3016 12", 11, u"BANK", u"A", 1, u"1", "-50"},
        {110, u"Utca Nélküli", u"1177301600000010", 11, u"BANK", u"A", 99, u"1", "-50"},
        {111, u"Számla Nélküli", u"", 11, u"BANK", u"A", 1, u"1", "-50"},
        {112, u"Rendezett Róza", u"1177301600000012", 11, u"BANK", u"A", 1, u"1", "0"},
    };
    // The street id comes from the table, so 110's street 99 has no streets row behind it.
    for (const Sub& s : subs) {
        db.SQL(
            u"INSERT INTO subs (id, name, city_id, street_id, hsz, aktiv, fizmod, bankszla, "
            u"bank_id, nyitoft) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)",
            {s.id, QString::fromUtf16(s.name), s.streetId, QString::fromUtf16(s.hsz),
             QString::fromUtf16(s.aktiv), QString::fromUtf16(s.fizmod),
             QString::fromUtf16(s.account), s.bankId, s.opening});
    }
    // Only 101, 102, 103 and 112 get lines; every other subscriber's balance is its opening value
    // alone.
    line(db, 101, "1", "1234.40");
    line(db, 102, "1", "0.40");
    line(db, 103, "2", "200.25");
    line(db, 103, "1", "166.00", "B");
    line(db, 103, "1", "5000.00", "S", "F");
    line(db, 103, "1", "7000.00", "B", "F");
    line(db, 112, "3", "1000.00");
    line(db, 112, "1", "3000.00", "B");
}

}  // namespace tarvo::test::directdebit
