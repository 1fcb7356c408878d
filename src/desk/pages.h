#pragma once

#include "app/session.h"
#include "core/clock.h"
#include "core/data_root.h"
#include "core/money.h"
#include "core/result.h"
#include "db/database.h"
#include "db/secondary.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::desk {

// Data sheet ---------------------------------------------------------------

struct DataSheet {
    QString id, name, name2, postalCode, town, street, houseNumber, type, paymentMode;
    QString motherName, birthPlace, birthDate, idCard, taxNumber, companyNumber;
    QString bankAccount, bankName, contractDate, paymentStatus, billingCycle;
    core::Money opening;
};
// The subscriber's row for ADATLAP_FILL; no value when there is none.
core::Result<std::optional<DataSheet>> readDataSheet(db::Database& db, core::SubscriberId subscriberId);

// Phone book ---------------------------------------------------------------

// The name cell of the operator's own numbers.
inline const QString kOwnNumberName = QStringLiteral("* V.mar tel.");

struct PhoneBookRow {
    QString id, shown, name, date, remark, full;
    bool ownNumber = false;
};
// "  76/123-456" of an operator number (area code and number).
QString ownNumberText(const QString& telszam);
// The shown form of a contact number, with its two leading blanks.
QString contactNumberText(const QString& phone);
// The operator's numbers of the subscriber, then the contact numbers kept in
// the ticketing database (most recently called first).
core::Result<QList<PhoneBookRow>> phoneBook(db::Database& db, db::SecondaryDatabase* ticket,
                                            core::SubscriberId subscriberId);

struct PhoneParts {
    QString country, area, number;
};
// The editor fields of a full number "+36201234567".
PhoneParts splitPhone(const QString& full);
// "+" + country + area + number when that is at least 11 characters of
// digits after the "+"; no value otherwise.
std::optional<QString> composePhone(const PhoneParts& parts);
// The text the clerks know holds a backslash and an "r" twice ("\\r" here),
// not line breaks.
inline const QString kPhoneRefused = QStringLiteral("NINCS MENTVE!\\rHibás a megadott telefonszám túl rövid vagy érvénytelen karaktereket "
    "tartalmaz!\\rA telefonszám csak számokat tartalmazhat!");
// ONCLICK_SAVEPHONENUMBER's write: updates the row (with an id) or adds one.
core::Result<void> savePhone(db::SecondaryDatabase& ticket, std::optional<qint64> rowId,
                             core::SubscriberId subscriberId, const QString& phone, const QString& name,
                             const core::Clock& clock);
core::Result<void> deletePhone(db::SecondaryDatabase& ticket, qint64 rowId);

// Service tree -------------------------------------------------------------

inline const QString kPackagesHeader = QStringLiteral("Dijcsomag(ok)   Csomag név                      Db    Ára    Kezdet    Hűség Lejárat Státus");

struct PackageLine {
    qint64 rateId = 0;
    QString productName;
    qint64 quantity = 0;
    core::Money price;
    QDate start, end, loyaltyEnd;
    qint64 loyaltyMonths = 0;
    QString serviceCode, state;
};
struct PhoneLine {
    qint64 id = 0;
    QString number;
    QDate installed;
    bool phoneBook = false;
    core::Money limit, fixedLimit;
    bool active = false;
};
struct BoxLine {
    qint64 id = 0;
    QString typeName, type, serial;
    QDate placed;
};
QString packageLine(const PackageLine& p);
QString phoneLine(const PhoneLine& p, int vatPercent);
QString boxLine(const BoxLine& b);

// A line of the tree: its kind letter ("H", "C", "P", "B"), its row's id
// and its full text (which starts with the letter).
struct TreeLine {
    QChar kind;
    qint64 id = 0;
    QString text;
};
struct TreeLocation {
    qint64 id = 0;
    TreeLine header;  // "H ..." line
    QList<TreeLine> packages, phones, boxes;
};
struct ServiceTree {
    QList<TreeLocation> locations;  // by id
    QString warning;
};
// TREETOLT: the locations with their packages, phones and boxes, and the
// consistency warnings of the telephone service.
core::Result<ServiceTree> TREETOLT(db::Database& db, core::SubscriberId subscriberId, bool showExpired,
                                   QDate today, int phoneVatPercent);

// TREEVISSZA: the editor entry and id of a tree item's kind ("H" location,
// "C" package, "P" phone, "B"/"R" box); no value for other kinds.
struct TreeTarget {
    QString entry;
    QString id;
};
std::optional<TreeTarget> treeTarget(QChar kind, qint64 id);

// Account page -------------------------------------------------------------

struct PaymentRow {
    QString date, number, amount, remark;
    bool cancelled = false;
    QString created, id;
};
struct InvoiceRow {
    QString date, number, amount, printed;
    bool cancelled = false;
    QString slip;
    QString report;  // the online reporting state's caption; empty when not reported
};
inline constexpr int kRecentInvoices = 40;
core::Result<QList<PaymentRow>> paymentRows(db::Database& db, core::SubscriberId subscriberId, bool archive);
core::Result<QList<InvoiceRow>> invoiceRows(db::Database& db, core::SubscriberId subscriberId, bool archive);

// Event log and fault reports ---------------------------------------------

struct SystemEventRow {
    QString date, module, user, message, type;
};
core::Result<QList<SystemEventRow>> systemEventRows(db::Database& db, core::SubscriberId subscriberId,
                                                    bool showAll);
core::Result<QList<QStringList>> faultReportRows(db::Database& db, core::SubscriberId subscriberId);

// Tickets ------------------------------------------------------------------

core::Result<QList<QStringList>> ticketRows(db::SecondaryDatabase& ticket, core::SubscriberId subscriberId);
QString ticketUrl(const app::Session& session, const QString& ticketId);
QString subscriberTicketsUrl(const app::Session& session, core::SubscriberId subscriberId);
QString netAdminUrl(const app::Session& session, qint64 locationId);
inline const QString kChooseLocation = QStringLiteral("- Kérem válasszon! -");
struct LocationChoice {
    qint64 id = 0;
    QString text;
};
core::Result<QList<LocationChoice>> netAdminLocations(db::Database& db, core::SubscriberId subscriberId);

// Documents ----------------------------------------------------------------

QString scannedDocumentDescription(const QString& fileName);
struct ScannedDocument {
    int number = 0;
    QString fileName, description, date;
};
// GRIDFILL_SCANNEDPAGES: the PDFs of the subscriber's folder, which is
// created when missing.
QList<ScannedDocument> scannedDocuments(const core::DataRoot& folders, core::SubscriberId subscriberId);

}  // namespace tarvo::desk
