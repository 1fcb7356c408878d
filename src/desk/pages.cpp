/*
 * Builds what the subscriber desk pages show, reading the main database and, for the phone book
 * and tickets, the ticketing database. Each reader runs its query, turns a network error into a
 * prefixed core::Error, walks the result set from row 1 to size() and maps columns into the row
 * structs or string lists of desk/pages.h. The fixed-width line formatters (packageLine,
 * phoneLine, boxLine) feed TREETOLT, which groups packages, phones and boxes under their service
 * location and adds consistency warnings. The remaining helpers build ticketing and network-admin
 * links, and list and label a subscriber's scanned PDF files.
 */
#include "desk/pages.h"

#include "onlinereport/outbox.h"

#include "core/codes.h"

#include "core/formats.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::desk {

namespace {

// Carries both the caller's prefixed message and the bare driver text, so every reader reports
// failures the same way.
core::Error sqlError(const QString& prefix, const db::ResultSet& r) {
    return core::Error{prefix + r.error(), r.error()};
}

// A DATETIME text's day, yyyy.mm.dd.
QString dayOf(const QString& dateTime) { return core::dateText(core::parseDate(dateTime.left(10))); }

// Removes only trailing whitespace, unlike QString::trimmed, so a service code padded on the right
// compares equal to the constant while leading characters stay significant.
QString chopRight(QString s) {
    while (!s.isEmpty() && s.back().isSpace()) {
        s.chop(1);
    }
    return s;
}

}  // namespace

// An empty optional means no row came back. Because cities and streets are inner-joined, a
// subscriber whose city or street row is missing also ends up here; a missing bank only leaves
// bankName empty.
core::Result<std::optional<DataSheet>> readDataSheet(db::Database& db, core::SubscriberId subscriberId) {
    // bank_id holds the bank's id plus one (the direct-debit screens' rule).
    const db::ResultSet r = db.SQL(
        u"SELECT subs.*, cities.irsz AS c_irsz, cities.name AS c_name, streets.name AS s_name,"
        u" banks.Name AS b_name FROM subs"
        u" INNER JOIN cities ON cities.id = subs.city_id"
        u" INNER JOIN streets ON streets.id = subs.street_id"
        u" LEFT JOIN banks ON banks.id + 1 = subs.bank_id WHERE subs.id = ?",
        {subscriberId});
    if (r.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("Adatlap_fill() SQL hiba: "), r));
    }
    // Zero rows is not an error; the caller tells a missing subscriber from a failed read by the
    // optional.
    if (r.size() == 0) {
        return std::optional<DataSheet>{};
    }
    const db::Row row = r.first();
    DataSheet d;
    d.id = row.text(u"id");
    d.name = row.text(u"name");
    d.name2 = row.text(u"name2");
    d.postalCode = row.text(u"c_irsz");
    d.town = row.text(u"c_name");
    d.street = row.text(u"s_name");
    d.houseNumber = row.text(u"hsz");
    d.type = row.text(u"tipus");
    d.paymentMode = row.text(u"fizmod");
    d.motherName = row.text(u"anyanev");
    d.birthPlace = row.text(u"szulhely");
    d.birthDate = core::dateText(row[u"szulido"].toDate());
    d.idCard = row.text(u"szigszam");
    d.taxNumber = row.text(u"adoszam");
    d.companyNumber = row.text(u"cegszam");
    d.bankAccount = row.text(u"bankszla");
    d.bankName = row.text(u"b_name");
    d.opening = row[u"nyitoft"].toMoney();
    d.contractDate = core::dateText(row[u"szerzdat"].toDate());
    d.paymentStatus = row.text(u"fiz_status");
    d.billingCycle = row.text(u"billing_cycle");
    return std::optional<DataSheet>(std::move(d));
}

// Cuts the stored number into 2-3-3 groups behind two spaces, e.g. "20123456" gives "
// 20/123-456"; characters past the eighth are not shown.
QString ownNumberText(const QString& telszam) {
    return QStringLiteral("  ") + telszam.mid(0, 2) + u'/' + telszam.mid(2, 3) + u'-' +
           telszam.mid(5, 3);
}

// Example: "+3612345678" (11 chars) gives "  12/345-678", and "+36201234567" gives "
// 20/123-45-67". Other numbers starting with '+' are shown unchanged, and anything else gets the
// "HIBÁS: " prefix so the operator sees it.
QString contactNumberText(const QString& phone) {
    QString shown;
    if (phone.startsWith(u"+36") && phone.size() == 11) {
        shown = phone.mid(3, 2) + u'/' + phone.mid(5, 3) + u'-' + phone.mid(8, 3);
    } else if (phone.startsWith(u"+36")) {
        shown = phone.mid(3, 2) + u'/' + phone.mid(5, 3) + u'-' + phone.mid(8, 2) + u'-' +
                phone.mid(10, 2);
    } else if (phone.startsWith(u'+')) {
        shown = phone;
    } else {
        shown = QStringLiteral("HIBÁS: ") + phone;
    }
    return QStringLiteral("  ") + shown;
}

// Own numbers come first, newest installation first, and only they get ownNumber and
// kOwnNumberName. The ticketing contacts follow, most recently called first. A null ticket
// database skips the contacts entirely, and only a failure of the own-number query is reported.
core::Result<QList<PhoneBookRow>> phoneBook(db::Database& db, db::SecondaryDatabase* ticket,
                                            core::SubscriberId subscriberId) {
    QList<PhoneBookRow> rows;
    const db::ResultSet own = db.SQL(
        u"SELECT id, telszam, beszerelve, netfone_package FROM phones WHERE sub_id = ?"
        u" ORDER BY beszerelve DESC, id DESC",
        {subscriberId});
    if (own.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), own));
    }
    for (qsizetype i = 1; i <= own.size(); ++i) {
        const db::Row row = own.row(i);
        PhoneBookRow p;
        p.id = row.text(u"id");
        p.shown = ownNumberText(row.text(u"telszam"));
        p.name = kOwnNumberName;
        const QString installed = core::dateText(row[u"beszerelve"].toDate());
        p.date = installed.isEmpty() ? QString() : installed + u'.';
        p.remark = row.text(u"netfone_package");
        // full keeps the international form, so own numbers and contacts can be handled alike
        // after selection.
        p.full = QStringLiteral("+36") + row.text(u"telszam");
        p.ownNumber = true;
        rows.append(p);
    }
    if (ticket) {
        const db::ResultSet contacts = ticket->SQL(
            u"SELECT id, phone, Name, `date` FROM phonebooks WHERE customer_id = ?"
            u" ORDER BY lastcall DESC, `date` DESC, id DESC",
            {subscriberId});
        // The ticketing server being away leaves the operator's numbers.
        for (qsizetype i = 1; contacts.ok() && i <= contacts.size(); ++i) {
            const db::Row row = contacts.row(i);
            PhoneBookRow p;
            p.id = row.text(u"id");
            p.full = row.text(u"phone");
            p.shown = contactNumberText(p.full);
            p.name = row.text(u"Name");
            const QString day = dayOf(row.text(u"date"));
            p.date = day.isEmpty() ? QString() : day + u'.';
            rows.append(p);
        }
    }
    return rows;
}

// The inverse of composePhone for a "+" number: "+36201234567" splits into country "36", area "20"
// and number "1234567"; the number part is capped at 15 characters.
PhoneParts splitPhone(const QString& full) {
    return {full.mid(1, 2), full.mid(3, 2), full.mid(5, 15)};
}

// Joins the parts behind '+' and accepts them only when the result has at least 11 characters and
// every one after the '+' is a digit. For example "36", "20", "123456" gives "+3620123456" (11
// chars), while one digit fewer returns nothing.
std::optional<QString> composePhone(const PhoneParts& parts) {
    const QString phone = u'+' + parts.country + parts.area + parts.number;
    if (phone.size() < 11) {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < phone.size(); ++i) {
        if (phone[i] < u'0' || phone[i] > u'9') {
            return std::nullopt;
        }
    }
    return phone;
}

// With a row id the contact's number and name are updated, leaving customer and date as they were.
// Without one a new contact is inserted for the subscriber, dated now from the clock. The name is
// trimmed in both cases.
core::Result<void> savePhone(db::SecondaryDatabase& ticket, std::optional<qint64> rowId,
                             core::SubscriberId subscriberId, const QString& phone, const QString& name,
                             const core::Clock& clock) {
    const db::ResultSet r =
        rowId ? ticket.SQL(u"UPDATE phonebooks SET phone = ?, Name = ? WHERE id = ?",
                           {phone, name.trimmed(), *rowId})
              : ticket.SQL(u"INSERT INTO phonebooks (customer_id, phone, Name, `date`)"
                           u" VALUES (?, ?, ?, ?)",
                           {subscriberId, phone, name.trimmed(), core::DATETIME(clock)});
    if (r.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL hiba: "), r));
    }
    return {};
}

// Removes the contact by its row id alone, without checking which subscriber it belongs to.
core::Result<void> deletePhone(db::SecondaryDatabase& ticket, qint64 rowId) {
    const db::ResultSet r = ticket.SQL(u"DELETE FROM phonebooks WHERE id = ?", {rowId});
    if (r.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL hiba: "), r));
    }
    return {};
}

// Columns: rate id padded to 10, product name cut or padded to 30, quantity in 3, price rounded to
// whole forints in 6, then start, loyalty months and end dates. The loyalty end is added only when
// the service code, trailing spaces removed, is the loyalty code; the state always comes last.
QString packageLine(const PackageLine& p) {
    QString line = QString::number(p.rateId).leftJustified(10) + u' ' +
                   p.productName.leftJustified(30, u' ', true) + u' ' +
                   QString::number(p.quantity).rightJustified(3) + QStringLiteral("x ") +
                   QString::number(p.price.roundedForint()).rightJustified(6) +
                   QStringLiteral("Ft ") + core::dateText(p.start) + u' ' +
                   QString::number(p.loyaltyMonths) + QStringLiteral("hó  ") +
                   core::dateText(p.end);
    if (chopRight(p.serviceCode) == core::service::kLoyalty) {
        line += QStringLiteral("  [Hűség: ") + core::dateText(p.loyaltyEnd) + QStringLiteral("]  ");
    } else {
        line += u' ';
    }
    return line + p.state;
}

namespace {
// A limit with the telephone VAT added, in whole forints.
qint64 withVat(core::Money amount, int vatPercent) {
    // fillér × (100 + VAT) is in 1/10 000 forint; round half away from zero.
    const qint64 scaled = amount.filler() * (100 + vatPercent);
    // Adding or subtracting half a unit before integer division, which truncates toward zero,
    // rounds halves outward. With 27% VAT, 1000 Ft gives 100000 × 127 = 12700000, so 1270; 0.50 Ft
    // gives 6350 + 5000 = 11350, so 1, and −0.50 Ft gives −1.
    const qint64 whole = (scaled >= 0 ? scaled + 5000 : scaled - 5000) / 10000;
    return whole;
}
}  // namespace

// Both limits are shown VAT-inclusive in whole forints, each with its unit right-aligned in 9
// columns so the rows line up; "Telk." marks a phone-book listing, and the last word shows active
// or passive.
QString phoneLine(const PhoneLine& p, int vatPercent) {
    return QString::number(p.id).leftJustified(10) + u' ' + p.number + QStringLiteral("     ") +
           QStringLiteral(" Kezdet: ") + core::dateText(p.installed) + QStringLiteral("   ") +
           (p.phoneBook ? QStringLiteral("Telk.") : QStringLiteral("     ")) +
           QStringLiteral(" Eseti: ") +
           (QString::number(withVat(p.limit, vatPercent)) + QStringLiteral(" Ft,")).rightJustified(9) +
           QStringLiteral(" Fix: ") +
           (QString::number(withVat(p.fixedLimit, vatPercent)) + QStringLiteral(" Ft")).rightJustified(9) +
           u' ' + (p.active ? QStringLiteral("Akt.") : QStringLiteral("Pasz."));
}

// The type and serial block is padded to 55 but never cut, so a longer block pushes the date to
// the right.
QString boxLine(const BoxLine& b) {
    return QString::number(b.id).leftJustified(10) + u' ' +
           (b.typeName + QStringLiteral(" (") + b.type + QStringLiteral(") :") + b.serial)
               .leftJustified(55) +
           core::dateText(b.placed);
}

namespace {

// Reads the columns named in kLocationColumns, so it works on a row from any of TREETOLT's
// queries.
QString locationHeader(const db::Row& row) {
    return QStringLiteral("H ") + row.text(u"loc_id").leftJustified(10) + QStringLiteral(" Cím: ") +
           row.text(u"provname") + QStringLiteral("; ") + row.text(u"town") + QStringLiteral(", ") +
           row.text(u"street") + u' ' + row.text(u"hsz") + u' ' + row.text(u"oszlop");
}

// Shared by every TREETOLT query so each row, whatever else it carries, can create or find its
// location node.
const char kLocationColumns[] =
    "p.id AS loc_id, p.provname, c.name AS town, s.name AS street, p.hsz, p.oszlop";

// Creates the location the first time any query meets its id and returns the stored entry
// afterwards. Because QMap keeps keys sorted, the final list is in ascending location id whatever
// order the queries visited it in.
TreeLocation& locationFor(QMap<qint64, TreeLocation>& locations, const db::Row& row) {
    const qint64 id = row[u"loc_id"].toInt();
    auto it = locations.find(id);
    if (it == locations.end()) {
        it = locations.insert(id, TreeLocation{id, {u'H', id, locationHeader(row)}, {}, {}, {}});
    }
    return *it;
}

}  // namespace

// Queries run in order: packages, bare locations if needed, phones, boxes, then the per-location
// checks. Any network error aborts the whole tree. Without showExpired, only rates not yet ended
// by today and phones with status '1' are listed; boxes are never filtered.
core::Result<ServiceTree> TREETOLT(db::Database& db, core::SubscriberId subscriberId, bool showExpired,
                                   QDate today, int phoneVatPercent) {
    QMap<qint64, TreeLocation> locations;
    const QString locationFrom = QStringLiteral(
        " FROM provlocations p LEFT JOIN cities c ON c.id = p.city_id"
        " LEFT JOIN streets s ON s.id = p.street_id");

    // Parameter order must match the placeholders: the subscriber id for "p.sub_id = ?" first,
    // then today for the optional "r.lej >= ?".
    db::Params params{subscriberId};
    QString current;
    if (!showExpired) {
        current = QStringLiteral(" AND r.lej >= ?");
        params.append(today);
    }
    const db::ResultSet packages = db.SQL(
        QStringLiteral("SELECT %1, r.id AS rate_id, pr.nev, r.db, r.eft, pr.ft AS list_ft,"
                       " r.kezdete, r.huseg, r.lej, r.huseg_lej, r.state, pr.itj, pr.csoport,"
                       " IF(r.eft = 0 AND pr.csoport = 8, F_akcio_kalk2(p.id, pr.id), 0) AS akcio")
                .arg(QLatin1StringView(kLocationColumns)) +
            locationFrom +
            QStringLiteral(" LEFT JOIN rates r ON r.provlocation_id = p.id"
                           " LEFT JOIN products pr ON pr.id = r.product_id"
                           " WHERE p.sub_id = ?") +
            current + QStringLiteral(" ORDER BY pr.itj DESC, r.id"),
        params);
    if (packages.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("TreeTolt Szolg hely SQL hiba: "), packages));
    }
    // The left join gives one row per rate and one row with no rate for a location without rates;
    // the latter still creates the location before being skipped.
    for (qsizetype i = 1; i <= packages.size(); ++i) {
        const db::Row row = packages.row(i);
        TreeLocation& loc = locationFor(locations, row);
        if (row[u"rate_id"].toInt() == 0) {
            continue;  // a location without rates (expired ones shown)
        }
        PackageLine p;
        p.rateId = row[u"rate_id"].toInt();
        p.productName = row.text(u"nev");
        p.quantity = row[u"db"].toInt();
        const core::Money own = row[u"eft"].toMoney();
        // The rate's own price wins when it is non-zero; otherwise group 8 takes the value the
        // query computed with F_akcio_kalk2, and every other group takes the product's list price.
        p.price = own != core::Money()         ? own
                  : row[u"csoport"].toInt() == 8 ? row[u"akcio"].toMoney()
                                                 : row[u"list_ft"].toMoney();
        p.start = row[u"kezdete"].toDate();
        p.loyaltyMonths = row[u"huseg"].toInt();
        p.end = row[u"lej"].toDate();
        p.loyaltyEnd = row[u"huseg_lej"].toDate();
        p.serviceCode = row.text(u"itj");
        p.state = row.text(u"state");
        loc.packages.append({u'C', p.rateId, QStringLiteral("C ") + packageLine(p)});
    }
    // The bare location query runs only when the package query returned no rows at all, so the
    // locations still appear when every rate was filtered out.
    if (packages.size() == 0) {
        const db::ResultSet bare = db.SQL(
            QStringLiteral("SELECT %1").arg(QLatin1StringView(kLocationColumns)) + locationFrom +
                QStringLiteral(" WHERE p.sub_id = ? ORDER BY p.id"),
            {subscriberId});
        if (bare.netErr()) {
            return std::unexpected(sqlError(QStringLiteral("TreeTolt Szolg hely SQL hiba: "), bare));
        }
        for (qsizetype i = 1; i <= bare.size(); ++i) {
            locationFor(locations, bare.row(i));
        }
    }

    // The inner join to provlocations leaves out phones that belong to no location.
    const db::ResultSet phones = db.SQL(
        QStringLiteral("SELECT %1, ph.id AS phone_id, ph.telszam, ph.beszerelve, ph.telkonyv,"
                       " ph.ftlimit, ph.ftlimit_fix, ph.status FROM phones ph"
                       " INNER JOIN provlocations p ON p.id = ph.provlocation_id"
                       " LEFT JOIN cities c ON c.id = p.city_id LEFT JOIN streets s ON s.id = p.street_id"
                       " WHERE ph.sub_id = ?%2 ORDER BY ph.id")
            .arg(QLatin1StringView(kLocationColumns),
                 showExpired ? QString() : QStringLiteral(" AND ph.status = '1'")),
        {subscriberId});
    if (phones.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), phones));
    }
    for (qsizetype i = 1; i <= phones.size(); ++i) {
        const db::Row row = phones.row(i);
        PhoneLine p;
        p.id = row[u"phone_id"].toInt();
        p.number = row.text(u"telszam");
        p.installed = row[u"beszerelve"].toDate();
        p.phoneBook = row.text(u"telkonyv") == u"I";
        p.limit = row[u"ftlimit"].toMoney();
        p.fixedLimit = row[u"ftlimit_fix"].toMoney();
        p.active = row.text(u"status") == u"1";
        locationFor(locations, row).phones.append({u'P', p.id, QStringLiteral("P ") + phoneLine(p, phoneVatPercent)});
    }

    const db::ResultSet boxes = db.SQL(
        QStringLiteral("SELECT %1, d.id AS box_id, dt.name AS type_name, dt.`type` AS box_type,"
                       " d.serial, d.ch_date FROM digits d"
                       " INNER JOIN provlocations p ON p.id = d.provlocation_id"
                       " LEFT JOIN cities c ON c.id = p.city_id LEFT JOIN streets s ON s.id = p.street_id"
                       " LEFT JOIN digit_types dt ON dt.id = d.digit_type_id"
                       " WHERE d.sub_id = ? ORDER BY d.id")
            .arg(QLatin1StringView(kLocationColumns)),
        {subscriberId});
    if (boxes.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), boxes));
    }
    for (qsizetype i = 1; i <= boxes.size(); ++i) {
        const db::Row row = boxes.row(i);
        BoxLine b;
        b.id = row[u"box_id"].toInt();
        b.typeName = row.text(u"type_name");
        b.type = row.text(u"box_type");
        b.serial = row.text(u"serial");
        // Only the first 10 characters of ch_date are parsed, dropping any time part.
        b.placed = core::parseDate(row.text(u"ch_date").left(10));
        locationFor(locations, row).boxes.append({u'B', b.id, QStringLiteral("B ") + boxLine(b)});
    }

    ServiceTree tree;
    tree.locations = locations.values();

    // Telephone service consistency per location, on the packages current today.
    const db::ResultSet checks = db.SQL(
        u"SELECT p.id,"
        u" (SELECT COUNT(*) FROM phones ph WHERE ph.provlocation_id = p.id AND ph.status = '1') AS phones,"
        u" (SELECT COUNT(*) FROM rates r INNER JOIN products pr ON pr.id = r.product_id"
        u"   WHERE r.provlocation_id = p.id AND pr.itj = '64.20.16' AND r.kezdete <= ? AND r.lej >= ?) AS packages,"
        u" (SELECT COUNT(DISTINCT pr.ext_package) FROM rates r INNER JOIN products pr ON pr.id = r.product_id"
        u"   WHERE r.provlocation_id = p.id AND pr.itj = '64.20.16' AND r.kezdete <= ? AND r.lej >= ?) AS kinds"
        u" FROM provlocations p WHERE p.sub_id = ? ORDER BY p.id",
        {today, today, today, today, subscriberId});
    if (checks.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), checks));
    }
    for (qsizetype i = 1; i <= checks.size(); ++i) {
        const db::Row row = checks.row(i);
        const bool phone = row[u"phones"].toInt() > 0;
        const bool package = row[u"packages"].toInt() > 0;
        if (phone && !package) {
            tree.warning += QStringLiteral("Aktív telefon számhoz nincs tel. díjtétel! ");
        }
        if (package && !phone) {
            tree.warning += QStringLiteral("Aktív tel. díjtétel, hiányzó aktív telefonszám! ");
        }
        if (row[u"kinds"].toInt() > 1) {
            tree.warning += QStringLiteral("Eltérő NETFONE díjcsomagok! ");
        }
    }
    return tree;
}

// Maps a tree node's kind letter to the name of the form that opens it plus the id as text. 'B'
// and 'R' open the same form, and any other letter gives no target.
std::optional<TreeTarget> treeTarget(QChar kind, qint64 id) {
    switch (kind.unicode()) {
        case 'H': return TreeTarget{QStringLiteral("HELYFEL"), QString::number(id)};
        case 'C': return TreeTarget{QStringLiteral("DIJFEL"), QString::number(id)};
        case 'P': return TreeTarget{QStringLiteral("TELFEL"), QString::number(id)};
        case 'B':
        case 'R': return TreeTarget{QStringLiteral("BOXFEL"), QString::number(id)};
        default: return std::nullopt;
    }
}

// One row per document number (biz): the earliest date, the summed db × ft amount and the largest
// id. In archive mode three selects are joined: archived payments, current payments and archived
// OtherCredit rows. A document found in more than one of them appears once per select, and the
// combined list is sorted by the largest id, newest first.
core::Result<QList<PaymentRow>> paymentRows(db::Database& db, core::SubscriberId subscriberId, bool archive) {
    const QString one = QStringLiteral(
        "SELECT MIN(datum) AS datum, biz, SUM(db * ft) AS osszeg, MAX(megj) AS megj,"
        " MAX(storno) AS storno, MIN(db_time) AS db_time, MAX(id) AS id FROM %1"
        " WHERE sub_id = ? AND jel = ? GROUP BY biz");
    const QString payment = core::codeText(core::RowKind::Payment);
    QString text;
    db::Params params;
    if (archive) {
        text = one.arg(QStringLiteral("invoices_archive")) + QStringLiteral(" UNION ALL ") +
               one.arg(QStringLiteral("invoices")) + QStringLiteral(" UNION ALL ") +
               one.arg(QStringLiteral("invoices_archive"));
        // Each select takes its own subscriber id and row kind in placeholder order, so the six
        // values follow the three selects in sequence.
        params = {subscriberId, payment, subscriberId, payment, subscriberId,
                  core::codeText(core::RowKind::OtherCredit)};
    } else {
        text = one.arg(QStringLiteral("invoices"));
        params = {subscriberId, payment};
    }
    const db::ResultSet r = db.SQL(text + QStringLiteral(" ORDER BY id DESC"), params);
    if (r.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), r));
    }
    QList<PaymentRow> rows;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        rows.append({core::dateText(row[u"datum"].toDate()), row.text(u"biz"),
                     core::formatAmount(row[u"osszeg"].toMoney()), row.text(u"megj"),
                     core::cancellationOf(row.text(u"storno")) == core::Cancellation::Cancelled,
                     row.text(u"db_time"), row.text(u"id")});
    }
    return rows;
}

namespace {

// A state that onlinereport::stateOf does not recognise, empty included, gives an empty caption
// instead of raw text.
QString reportCaption(const QString& state) {
    const auto known = onlinereport::stateOf(state);
    return known ? onlinereport::stateCaption(*known) : QString();
}

}  // namespace

// Invoice lines are grouped per document number with their summed amount, print mark,
// cancellation, delivery mode and online-report state. Without archive only the newest
// kRecentInvoices documents of the current table are read; with archive the current and archived
// tables are both read in full, newest date first.
core::Result<QList<InvoiceRow>> invoiceRows(db::Database& db, core::SubscriberId subscriberId, bool archive) {
    const QString one = QStringLiteral(
        "SELECT MIN(i.datum) AS datum, i.biz, SUM(i.db * i.ft) AS osszeg,"
        " MAX(i.nyomtatva) AS nyomtatva, MAX(i.storno) AS storno,"
        " MAX(h.szla_kezbesites) AS kezbesites, MAX(o.state) AS nav_state FROM %1 i"
        " LEFT JOIN invoiceheaders h ON h.bizszam = i.biz"
        " LEFT JOIN nav_outbox o ON o.bizszam = i.biz"
        " WHERE i.sub_id = ? AND i.jel = ? GROUP BY i.biz");
    const QString invoiceLine = core::codeText(core::RowKind::InvoiceLine);
    QString text;
    db::Params params{subscriberId, invoiceLine};
    if (archive) {
        text = one.arg(QStringLiteral("invoices")) + QStringLiteral(" UNION ALL ") +
               one.arg(QStringLiteral("invoices_archive")) +
               QStringLiteral(" ORDER BY datum DESC, biz DESC");
        params << subscriberId << invoiceLine;
    } else {
        text = one.arg(QStringLiteral("invoices")) +
               QStringLiteral(" ORDER BY datum DESC, biz DESC LIMIT %1").arg(kRecentInvoices);
    }
    const db::ResultSet r = db.SQL(text, params);
    if (r.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), r));
    }
    QList<InvoiceRow> rows;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        rows.append({core::dateText(row[u"datum"].toDate()), row.text(u"biz"),
                     core::formatAmount(row[u"osszeg"].toMoney()), row.text(u"nyomtatva"),
                     core::cancellationOf(row.text(u"storno")) == core::Cancellation::Cancelled,
                     row.text(u"kezbesites") == u"SargaCsekk" ? QStringLiteral("Sárga csekk")
                                                             : QStringLiteral("Csekk"),
                     reportCaption(row.text(u"nav_state"))});
    }
    return rows;
}

// Rows of type 'hidden' are left out by default; showAll brings them back only for events after a
// fixed cutoff date. The subscriber id is bound as text, newest event first.
core::Result<QList<SystemEventRow>> systemEventRows(db::Database& db, core::SubscriberId subscriberId,
                                                    bool showAll) {
    const db::ResultSet r = db.SQL(
        showAll ? u"SELECT `date`, modul, `user`, msg, `type` FROM system_events WHERE sub_id = ?"
                  u" AND (`type` <> 'hidden' OR `date` > '2019-07-01') ORDER BY id DESC"
                : u"SELECT `date`, modul, `user`, msg, `type` FROM system_events WHERE sub_id = ?"
                  u" AND `type` <> 'hidden' ORDER BY id DESC",
        {subscriberId.toString()});
    if (r.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), r));
    }
    QList<SystemEventRow> rows;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        rows.append({row.text(u"date"), row.text(u"modul"), row.text(u"user"), row.text(u"msg"),
                     row.text(u"type")});
    }
    return rows;
}

// Seven cells per fault report, newest first; the description cell joins hibaleir and c1 to c3
// with "; ", so empty parts still leave their separators.
core::Result<QList<QStringList>> faultReportRows(db::Database& db, core::SubscriberId subscriberId) {
    const db::ResultSet r = db.SQL(
        u"SELECT id, datum, ora, panasz, panaszkat, hibaleir, c1, c2, c3, elharleir FROM events"
        u" WHERE sub_id = ? ORDER BY id DESC",
        {subscriberId});
    if (r.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), r));
    }
    QList<QStringList> rows;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        rows.append({row.text(u"id"), core::dateText(row[u"datum"].toDate()), row.text(u"ora"),
                     row.text(u"panasz"), row.text(u"panaszkat"),
                     row.text(u"hibaleir") + u' ' + row.text(u"c1") + QStringLiteral("; ") +
                         row.text(u"c2") + QStringLiteral("; ") + row.text(u"c3"),
                     row.text(u"elharleir")});
    }
    return rows;
}

// At most 100 tickets, newest opening first. Service names are concatenated in service-id order by
// GROUP_CONCAT, and both times are cut to their first 16 characters (date, hour and minute). Cells
// follow the order of the field list.
core::Result<QList<QStringList>> ticketRows(db::SecondaryDatabase& ticket, core::SubscriberId subscriberId) {
    const db::ResultSet r = ticket.SQL(
        u"SELECT t.id, t.name, ow.name AS owner, op.name AS opener, st.name AS state, q.name AS queue,"
        u" (SELECT GROUP_CONCAT(sv.name ORDER BY sv.id) FROM tickets_services ts"
        u"   INNER JOIN services sv ON sv.id = ts.service_id WHERE ts.ticket_id = t.id) AS services,"
        u" LEFT(CAST(t.create_time AS CHAR), 16) AS opened, LEFT(CAST(t.close_time AS CHAR), 16) AS closed"
        u" FROM tickets t LEFT JOIN users ow ON ow.id = t.owner_id LEFT JOIN users op ON op.id = t.opener_id"
        u" LEFT JOIN ticket_states st ON st.id = t.ticket_state_id LEFT JOIN queues q ON q.id = t.queue_id"
        u" WHERE t.customer_id = ? ORDER BY t.create_time DESC, t.id DESC LIMIT 100",
        {subscriberId});
    if (r.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), r));
    }
    QList<QStringList> rows;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        QStringList cells;
        for (const char16_t* f : {u"id", u"name", u"owner", u"opener", u"state", u"queue",
                                  u"services", u"opened", u"closed"}) {
            cells.append(row.text(f));
        }
        rows.append(cells);
    }
    return rows;
}

namespace {
// LDEV switches every ticketing link to the test server.
QString ticketServer(const app::Session& s) {
    return s.LDEV ? s.CTICKETINGWEBTESTSERVER : s.CTICKETINGWEBSERVER;
}
}  // namespace

// The parts are joined as they are, so any separator between server, folder and ticket id has to
// come from the session values.
QString ticketUrl(const app::Session& session, const QString& ticketId) {
    return ticketServer(session) + session.CTICKETINGEDITDIR + ticketId;
}

QString subscriberTicketsUrl(const app::Session& session, core::SubscriberId subscriberId) {
    return ticketServer(session) + session.CTICKETINGINDEXDIR + subscriberId.toString();
}

// Opens the network admin page filtered to one service location.
QString netAdminUrl(const app::Session& session, qint64 locationId) {
    return session.CNETADMINURL + QStringLiteral("?by_prov_id=") + QString::number(locationId);
}

// The label shows the location id zero-padded to six digits, e.g. 42 becomes "000042 - ", followed
// by name, town, street and house number.
core::Result<QList<LocationChoice>> netAdminLocations(db::Database& db, core::SubscriberId subscriberId) {
    const db::ResultSet r = db.SQL(
        u"SELECT p.id, p.provname, c.name AS town, s.name AS street, p.hsz FROM provlocations p"
        u" LEFT JOIN cities c ON c.id = p.city_id LEFT JOIN streets s ON s.id = p.street_id"
        u" WHERE p.sub_id = ? ORDER BY p.id",
        {subscriberId});
    if (r.netErr()) {
        return std::unexpected(sqlError(QStringLiteral("SQL SELECT hiba: "), r));
    }
    QList<LocationChoice> rows;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        const db::Row row = r.row(i);
        rows.append({row[u"id"].toInt(),
                     row.text(u"id").rightJustified(6, u'0') + QStringLiteral(" - ") +
                         row.text(u"provname") + u' ' + row.text(u"town") + QStringLiteral(", ") +
                         row.text(u"street") + u' ' + row.text(u"hsz")});
    }
    return rows;
}

// The name is upper-cased and matched against every rule, and the last matching mark sets the
// text. "ABC-HKN.PDF" first matches "-H", then "HKN", and keeps the "HKN" text. A name with no
// mark gives an empty description.
QString scannedDocumentDescription(const QString& fileName) {
    const QString name = fileName.toUpper();
    // Later rules win.
    static const QList<QPair<QStringList, QString>> rules{
        {{QStringLiteral("-H")}, QStringLiteral("Hűség")},
        {{QStringLiteral("HKN")}, QStringLiteral("Hűség KTV Nélkül")},
        {{QStringLiteral("SZINT"), QStringLiteral("SZNET")}, QStringLiteral("Szerződés Internet")},
        {{QStringLiteral("SZKTV")}, QStringLiteral("Szerződés KTV")},
        {{QStringLiteral("SZTEL")}, QStringLiteral("Szerződés telefon")},
        {{QStringLiteral("HORDOZ")}, QStringLiteral("Számhordozás nyilatkozat")},
        {{QStringLiteral("EXTSZLA")}, QStringLiteral("Külső számla")},
        {{QStringLiteral("LEMOND")}, QStringLiteral("Lemondó nyilatkozat")},
        {{QStringLiteral("MEGHAT")}, QStringLiteral("Meghatalmazás")}};
    QString description;
    for (const auto& [marks, text] : rules) {
        for (const QString& mark : marks) {
            if (name.contains(mark)) {
                description = text;
            }
        }
    }
    return description;
}

// The subscriber's folder is created if missing, so a new subscriber gets an empty list rather
// than a failure. Only regular .pdf files are listed, by name ignoring case, numbered from 1 and
// dated by last modification.
QList<ScannedDocument> scannedDocuments(const core::DataRoot& folders, core::SubscriberId subscriberId) {
    const QString folder = folders.subscriberFolder(subscriberId);
    QDir().mkpath(folder);
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.pdf")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QList<ScannedDocument> documents;
    int number = 0;
    for (const QFileInfo& file : dir.entryInfoList()) {
        documents.append({++number, file.fileName(), scannedDocumentDescription(file.fileName()),
                          core::dateText(file.lastModified().date())});
    }
    return documents;
}

}  // namespace tarvo::desk
