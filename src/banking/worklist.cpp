/*
 * Loads the deposits waiting for processing as rows of cell texts, reads the subscribers those
 * rows point to in a few batched queries, and runs one identification rule on each row, chosen by
 * the kind of its source. loadWorkList fills each WorkRow and keeps what was loaded in
 * storedStatus, storedSubId and storedInvoiceId. TRYAUTOIDENTIFYNEWBANKDEPOSITS first collects
 * every row's subscriber number, calls loadSubscribers once, and then hands each row and the
 * shared SubscriberCards map to the statement, direct-debit or cheque rule. The rules rewrite the
 * row's cells and set rule and reason, which decision() reports. cellDate and cellAmount turn
 * edited cell texts back into values for the save.
 */
#include "banking/worklist.h"

#include "banking/records.h"
#include "banking/reference.h"
#include "banking/status.h"
#include "core/formats.h"

#include <algorithm>

namespace tarvo::banking {

namespace {

QString text(const char16_t* s) {
    return QString::fromUtf16(s);
}

QString status(DepositStatus s) {
    return statusText(s);
}

// yyyymmdd as yyyy.mm.dd. (with the closing dot); empty when not a date.
QString dottedDate(const QString& yyyymmdd) {
    if (!parseCompactDate(yyyymmdd).isValid()) {
        return {};
    }
    return yyyymmdd.mid(0, 4) + u'.' + yyyymmdd.mid(4, 2) + u'.' + yyyymmdd.mid(6, 2) + u'.';
}

// The loop stops one character before the end, so at least one digit always stays: "000120" gives
// "120", "0000" gives "0", and an empty string stays empty.
QString withoutLeadingZeros(const QString& digits) {
    qsizetype i = 0;
    while (i + 1 < digits.size() && digits[i] == u'0') {
        ++i;
    }
    return digits.mid(i);
}

// Reasons pile up in the order the rule adds them, joined by "; ". The first one gets no
// separator, so decision() never starts with "; ".
void addReason(WorkRow& row, const QString& reason) {
    row.reason = row.reason.isEmpty() ? reason : row.reason + QStringLiteral("; ") + reason;
}

// The row is marked for manual identification with the unknown ID mark, the warning caption and
// the Unknown status.
void setUnidentified(WorkRow& row) {
    row.subId = text(kIdUnknown);
    row.caption = text(caption::kUnidentified);
    row.status = status(DepositStatus::Unknown);
}

// loadWorkList puts kIdNotStored into subId only when sub_id was 0 or less, so every other subId
// counts as stored.
bool hasStoredSubscriber(const WorkRow& row) {
    return row.subId != text(kIdNotStored);
}

// The candidate of a statement line: the reference with check digit, else
// the "ID" rule.
Candidate statementCandidate(const QString& line) {
    const QString ids = GETIDSFROMCSVRECORD(line);
    if (!ids.isEmpty() && ids != u"0" && ids != u"error") {
        const QString trimmed = line.trimmed();
        return {ids.toLongLong(),
                QStringLiteral("hivatkozás ") + trimmed.mid(trimmed.indexOf(u"IDS"), 10)};
    }
    QString matched;
    const QString id = GETIDFROMCSVRECORD(line, &matched);
    if (!id.isEmpty()) {
        return {id.toLongLong(), QStringLiteral("ID szabály: ") + matched};
    }
    return {};
}

// Leading spaces are skipped before the field is cut out, so the field's position counts from the
// first non-space character. A field that is not all digits gives 0, which means none.
qint64 chequeNumber(const QString& line) {
    QString t = line;
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ') {
        ++i;
    }
    const QString digits = field(t.mid(i), FieldId::ChqSubscriberNumber).trimmed();
    return allDigits(digits) ? digits.toLongLong() : 0;
}

// Unlike chequeNumber, the field is cut from the line as it is, without skipping leading spaces.
qint64 directDebitNumber(const QString& line) {
    const QString digits = field(line, FieldId::DdCustomerNumber).trimmed();
    return allDigits(digits) ? digits.toLongLong() : 0;
}

// Gives null when bankId names no known source. Both passes of TRYAUTOIDENTIFYNEWBANKDEPOSITS skip
// such rows and leave them as loaded.
const SourceInfo* sourceOf(const WorkRow& row) {
    return sourceByNumber(row.bankId);
}

}  // namespace

// The table is a function-local static, so it is built only once. QHash::value gives an empty
// string for "00" and for any unlisted code, and isListedAnswerCode relies on that.
QString answerCodeText(const QString& code) {
    static const QHash<QString, QString> texts{
        {QStringLiteral("02"), QStringLiteral("02 Nem létezo számlaszám")},
        {QStringLiteral("03"), QStringLiteral("03 Megszunt számlaszám")},
        {QStringLiteral("06"), QStringLiteral("06 Számlaszám nem értelmezheto")},
        {QStringLiteral("10"), QStringLiteral("10 Érvénytelen név")},
        {QStringLiteral("50"), QStringLiteral("50 Fedezethiány")},
        {QStringLiteral("51"), QStringLiteral("51 Nincs felhatalmazás")},
        {QStringLiteral("54"), QStringLiteral("54 Általános visszaküldés")},
        {QStringLiteral("65"), QStringLiteral("65 Összeghatár túllépés")},
        {QStringLiteral("99"), QStringLiteral("99 Egyéb hiba")},
        {QStringLiteral("NO"),
         QStringLiteral("NO Banktól nem érkezett válasz (Dátum: helyi feldolgozás dátum)")},
    };
    return texts.value(code);
}

// Only "NO" differs from the full text. Every other code, unknown ones too, goes through
// answerCodeText.
QString answerCodeShortText(const QString& code) {
    return code == u"NO" ? QStringLiteral("NO Banktól nem érkezett válasz") : answerCodeText(code);
}

bool isListedAnswerCode(const QString& code) {
    return !answerCodeText(code).isEmpty();
}

// An empty rule marks a decision made by hand, so the decision is empty even if a reason is set.
// Otherwise it is "rule: reason", or the rule alone.
QString WorkRow::decision() const {
    if (rule.isEmpty()) {
        return {};
    }
    return reason.isEmpty() ? rule : rule + QStringLiteral(": ") + reason;
}

// Each part is trimmed, but the separators are always written. An empty epulet therefore still
// leaves ". /, " in the caption.
QString SubscriberCard::depositCaption() const {
    return name.trimmed() + QStringLiteral(": ") + town.trimmed() + QStringLiteral(", ") +
           street.trimmed() + u' ' + hazszam.trimmed() + QStringLiteral(". /") + epulet.trimmed() +
           QStringLiteral(", ") + lepcsohaz.trimmed() + QStringLiteral(". ") + ajto.trimmed() +
           QStringLiteral("/ (") + kerulet.trimmed() + QStringLiteral(". kerület) ");
}

// The parts are not trimmed here, unlike in depositCaption.
QString SubscriberCard::directDebitCaption() const {
    return name + u' ' + town + u' ' + street + u' ' + hsz;
}

// Numbers of 0 or less and repeated numbers are dropped first, keeping the order they were first
// seen. With nothing left, no query runs and the map is empty. The numbers go out in chunks: 45000
// numbers give statements of 20000, 20000 and 5000 placeholders. If any chunk fails, the error is
// returned and the cards already read are dropped. Numbers with no subs row are simply missing
// from the map.
core::Result<SubscriberCards> loadSubscribers(db::Database& db, const QList<qint64>& ids) {
    SubscriberCards out;
    QList<qint64> wanted;
    QSet<qint64> seen;
    for (const qint64 id : ids) {
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            wanted.append(id);
        }
    }
    // The server takes at most 65535 placeholders in one statement.
    constexpr qsizetype kChunk = 20000;
    for (qsizetype start = 0; start < wanted.size(); start += kChunk) {
        const qsizetype n = std::min(kChunk, wanted.size() - start);
        QString sql = QStringLiteral(
            "SELECT s.id, s.name, s.name2, s.aktiv, s.hazszam, s.epulet, s.lepcsohaz, s.ajto, "
            "s.kerulet, s.hsz, c.name AS town, st.name AS street FROM subs s "
            "LEFT JOIN cities c ON c.id = s.city_id LEFT JOIN streets st ON st.id = s.street_id "
            "WHERE s.id IN (");
        db::Params params;
        params.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            params.append(wanted[start + i]);
        }
        sql += u')';
        const auto r = db.query(sql, params);
        if (!r) {
            return std::unexpected(r.error());
        }
        // Result rows are numbered from 1.
        for (qsizetype i = 1; i <= r->size(); ++i) {
            const db::Row row = r->row(i);
            SubscriberCard c;
            c.id = row[u"id"].toInt();
            c.name = row.text(u"name");
            c.name2 = row.text(u"name2");
            c.aktiv = row.text(u"aktiv");
            c.hazszam = row.text(u"hazszam");
            c.epulet = row.text(u"epulet");
            c.lepcsohaz = row.text(u"lepcsohaz");
            c.ajto = row.text(u"ajto");
            c.kerulet = row.text(u"kerulet");
            c.hsz = row.text(u"hsz");
            c.town = row.text(u"town");
            c.street = row.text(u"street");
            out.insert(c.id, c);
        }
    }
    return out;
}

// One query reads the three Work list statuses. The rows are then filled as loaded, so no
// identification has happened yet, and sorted in memory.
core::Result<QList<WorkRow>> loadWorkList(db::Database& db) {
    const auto r = db.query(
        u"SELECT id, sub_id, amount, deposit_date, status, bank_id, bank, created, csvrecord, "
        u"invoice_id FROM bank_deposits WHERE status IN (?, ?, ?)",
        {status(DepositStatus::New), status(DepositStatus::Storno),
         status(DepositStatus::AlreadyPayed)});
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<WorkRow> rows;
    rows.reserve(r->size());
    // Each column position is looked up once, by name. fieldIndex is shifted by one to match the
    // column numbering that value() and isNull() take.
    const int cId = r->fieldIndex(u"id") + 1, cSub = r->fieldIndex(u"sub_id") + 1,
              cAmount = r->fieldIndex(u"amount") + 1, cDate = r->fieldIndex(u"deposit_date") + 1,
              cStatus = r->fieldIndex(u"status") + 1, cBankId = r->fieldIndex(u"bank_id") + 1,
              cBank = r->fieldIndex(u"bank") + 1, cCreated = r->fieldIndex(u"created") + 1,
              cLine = r->fieldIndex(u"csvrecord") + 1, cInvoice = r->fieldIndex(u"invoice_id") + 1;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        WorkRow w;
        w.id = r->value(i, cId).toInt();
        w.storedSubId = r->value(i, cSub).toInt();
        // A missing or non-positive sub_id becomes the "not stored" mark, which
        // hasStoredSubscriber reads as no subscriber.
        w.subId = w.storedSubId > 0 ? QString::number(w.storedSubId) : text(kIdNotStored);
        const qint64 forint = r->value(i, cAmount).toMoney().roundedForint();
        // A zero amount after rounding is shown as "-". The cheque rule looks for that mark to
        // fill in the amount from the line.
        w.amount = forint == 0 ? QStringLiteral("-") : QString::number(forint);
        const QDate date = r->value(i, cDate).toDate();
        // Invalid dates and dates before 2000 are left empty. The cheque rule fills an empty date
        // from the line.
        w.date = date.isValid() && date.year() >= 2000 ? core::dateText(date) : QString();
        w.status = r->value(i, cStatus).toString();
        // The status as loaded is kept apart from status because the rules overwrite status, yet
        // still need to know whether the row was loaded as AlreadyPayed or Storno.
        w.storedStatus = w.status;
        w.bankId = static_cast<int>(r->value(i, cBankId).toInt());
        w.bank = r->value(i, cBank).toString();
        w.created = r->value(i, cCreated).toString();
        w.line = r->value(i, cLine).toString();
        // A NULL invoice and an invoice id of 0 or less both leave storedInvoiceId empty.
        if (!r->isNull(i, cInvoice) && r->value(i, cInvoice).toInt() > 0) {
            w.storedInvoiceId = r->value(i, cInvoice).toInt();
        }
        rows.append(std::move(w));
    }
    // By created, then id: sorted here, so the server need not sort the
    // long lines (yyyy-mm-dd hh:mm:ss sorts as text).
    std::stable_sort(rows.begin(), rows.end(), [](const WorkRow& a, const WorkRow& b) {
        // Ties on created are broken by id, so rows imported in the same second keep a fixed
        // order.
        return a.created != b.created ? a.created < b.created : a.id < b.id;
    });
    return rows;
}

namespace {
// This is declared ahead so that BANKPREPROCESS_BOROTATKSZ, above the definition, can call it.
void statementRule(WorkRow& row, const SubscriberCards& subscribers, const Candidate& candidate);
}  // namespace

void BANKPREPROCESS_BOROTATKSZ(WorkRow& row, const SubscriberCards& subscribers) {
    // A row with a stored subscriber gets an empty candidate, because statementRule returns before
    // it reads the candidate.
    statementRule(row, subscribers, hasStoredSubscriber(row) ? Candidate{} : statementCandidate(row.line));
}

namespace {
// A row with a stored subscriber only gets its caption refreshed (empty when the card is missing),
// and its status, amount and date stay as loaded. Any other row is reset to New and looked up by
// the candidate. A match with a non-blank name is Identified, unless it was loaded as
// AlreadyPayed. The later steps override in order: a leading "-" makes it a Payment, a loaded
// Storno wins over that, and "KAMAT" anywhere in the line comes last and wins over all. For
// example, a storno line with a "-" sign ends as Storno, but with the ID "----" and the payment
// caption.
void statementRule(WorkRow& row, const SubscriberCards& subscribers, const Candidate& candidate) {
    row.rule = QStringLiteral("BANKPREPROCESS_BOROTATKSZ");
    row.reason.clear();
    if (hasStoredSubscriber(row)) {
        const auto it = subscribers.constFind(row.subId.toLongLong());
        row.caption = it != subscribers.cend() ? it->depositCaption() : QString();
        addReason(row, QStringLiteral("tárolt ügyfélszám"));
        return;
    }
    const QString& line = row.line;
    row.status = status(DepositStatus::New);
    const auto it = candidate.number > 0 ? subscribers.constFind(candidate.number) : subscribers.cend();
    if (it != subscribers.cend() && !it->name.trimmed().isEmpty()) {
        row.subId = QString::number(candidate.number);
        row.caption = it->depositCaption();
        if (row.storedStatus != status(DepositStatus::AlreadyPayed)) {
            row.status = status(DepositStatus::Identified);
        } else {
            row.status = row.storedStatus;
        }
        addReason(row, candidate.reason);
    } else {
        setUnidentified(row);
        addReason(row, candidate.number > 0
                           ? candidate.reason + QStringLiteral(", de nincs ilyen előfizető")
                           : QStringLiteral("nincs azonosító a sorban"));
    }
    const QString signedForint = field(line, FieldId::StmSignedForint);
    // mid(1) drops the sign character before the zeros are stripped: "+0001500" gives "1500", and
    // "-0000200" gives "-200".
    const QString digits = withoutLeadingZeros(signedForint.mid(1));
    if (signedForint.startsWith(u'-')) {
        row.amount = u'-' + digits;
        row.subId = text(kIdNone);
        row.caption = text(caption::kPayment);
        row.status = status(DepositStatus::Payment);
        addReason(row, QStringLiteral("terhelés (- előjel)"));
    } else {
        row.amount = digits;
    }
    if (row.storedStatus == status(DepositStatus::Storno)) {
        row.status = status(DepositStatus::Storno);
        addReason(row, QStringLiteral("sztornózott befizetés"));
    }
    // The credit value date, else the debit value date.
    row.date = dottedDate(field(line, FieldId::StmCreditValueDate));
    if (row.date.isEmpty()) {
        row.date = dottedDate(field(line, FieldId::StmDebitValueDate));
    }
    if (row.date.isEmpty()) {
        row.date = QStringLiteral("-");
    }
    if (line.contains(u"KAMAT", Qt::CaseInsensitive)) {
        row.subId = text(kIdNone);
        row.caption = text(caption::kInterest);
        row.status = status(DepositStatus::Etc);
        addReason(row, QStringLiteral("KAMAT a sorban"));
    }
}
}  // namespace

// Only lines starting with "02" are handled. Any other line is left untouched, with no rule or
// reason set. A known customer number gives that subscriber and a date built from three fixed
// slices of the line. An unknown one gives "----" and the unknown caption with part of the line.
// Any answer code other than "00" zeroes the amount, sets the status from ugiroErrorStatus,
// appends the code's text to the caption, and returns before the amount is read. For "NO", the
// date comes from the picker instead.
void BANKPREPROCESS_UGIRODORVANY(WorkRow& row, const SubscriberCards& subscribers,
                                 const QDate& pickerDate) {
    if (!row.line.startsWith(u"02")) {
        return;
    }
    row.rule = QStringLiteral("BANKPREPROCESS_UGIRODORVANY");
    row.reason.clear();
    const QString line = row.line;
    const QString customer = field(line, FieldId::DdCustomerNumber);
    const qint64 number = directDebitNumber(line);
    const auto it = number > 0 ? subscribers.constFind(number) : subscribers.cend();
    if (it != subscribers.cend()) {
        row.subId = QString::number(number);
        row.date = field(line, 29, 4) + u'.' + field(line, 33, 2) + u'.' + field(line, 35, 2) + u'.';
        row.caption = it->directDebitCaption();
        addReason(row, QStringLiteral("ügyfélszám ") + customer);
    } else {
        row.subId = text(kIdNone);
        row.caption = text(caption::kUnknownCustomer) + field(line, 103, 16);
        row.date = QStringLiteral("----");
        addReason(row, QStringLiteral("ismeretlen ügyfélszám ") + customer);
    }
    const QString code = field(line, FieldId::DdAnswerCode);
    addReason(row, QStringLiteral("válaszkód ") + code);
    if (code != u"00") {
        row.caption += QStringLiteral(" [HIBA: ") + answerCodeText(code) + u']';
        row.status = ugiroErrorStatus(code);
        row.amount = QStringLiteral("0");
        if (code == u"NO") {
            row.date = core::dateText(pickerDate);
        }
        return;
    }
    const auto amount = parseForint(field(line, FieldId::DdAmount));
    // When parseForint fails, the raw field is shown trimmed rather than being left empty.
    row.amount = amount ? QString::number(*amount) : field(line, FieldId::DdAmount).trimmed();
    // A "00" answer gives Ugiro even for an unknown customer. Only a row loaded as AlreadyPayed
    // keeps its status.
    if (row.storedStatus != status(DepositStatus::AlreadyPayed)) {
        row.status = status(DepositStatus::Ugiro);
    }
}

// The short date becomes "20" + yy.mm.dd, with no closing dot. cellDate accepts both forms. A row
// with a stored subscriber keeps its status and only fills the amount and date where they are
// missing. Any other row is looked up by the cheque number, and in that case the amount and date
// always come from the line.
void BANKPREPROCESS_SARGACSEKK(WorkRow& row, const SubscriberCards& subscribers) {
    row.rule = QStringLiteral("BANKPREPROCESS_SARGACSEKK");
    row.reason.clear();
    const QString line = row.line;
    const auto amount = parseForint(field(line, FieldId::ChqAmount));
    const QString shortDate = field(line, FieldId::ChqPaymentDateShort);
    const QString date = QStringLiteral("20") + shortDate.mid(0, 2) + u'.' + shortDate.mid(2, 2) +
                         u'.' + shortDate.mid(4, 2);
    if (hasStoredSubscriber(row)) {
        const auto it = subscribers.constFind(row.subId.toLongLong());
        row.caption = it != subscribers.cend() ? it->depositCaption() : QString();
        // A cheque's amount is in its line only, never stored by the import.
        if (row.amount == u"-" && amount) {
            row.amount = QString::number(*amount);
        }
        if (row.date.isEmpty()) {
            row.date = date;
        }
        addReason(row, QStringLiteral("tárolt ügyfélszám"));
        return;
    }
    const qint64 number = chequeNumber(line);
    const auto it = number > 0 ? subscribers.constFind(number) : subscribers.cend();
    if (it != subscribers.cend() && !it->name.trimmed().isEmpty()) {
        row.subId = QString::number(number);
        row.caption = it->depositCaption();
        row.status = status(DepositStatus::Identified);
        addReason(row, QStringLiteral("befizető azonosító ") + field(line, FieldId::ChqPayerId).trimmed());
    } else {
        setUnidentified(row);
        addReason(row, number > 0 ? QStringLiteral("befizető azonosító ") +
                                        field(line, FieldId::ChqPayerId).trimmed() +
                                        QStringLiteral(", de nincs ilyen előfizető")
                                  : QStringLiteral("nincs ügyfélszám a befizető azonosítóban"));
    }
    row.amount = amount ? QString::number(*amount) : field(line, FieldId::ChqAmount).trimmed();
    row.date = date;
}

// The work runs in two passes so that every subscriber is read by a single loadSubscribers call.
// The first pass only reads the rows, so a failed look-up returns the error and leaves every row
// as it was. Rows of an unknown source are skipped in both passes. Direct-debit rows always send
// the line's customer number, even when a subscriber is stored, because their rule ignores the
// stored one. Zero numbers sent here are dropped by loadSubscribers.
core::Result<void> TRYAUTOIDENTIFYNEWBANKDEPOSITS(db::Database& db, QList<WorkRow>& rows,
                                                  const QDate& pickerDate) {
    QList<qint64> wanted;
    wanted.reserve(rows.size());
    // The statement lines' candidates are worked out once, before the look-up.
    QList<Candidate> candidates(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const WorkRow& row = rows[i];
        const SourceInfo* source = sourceOf(row);
        if (!source) {
            continue;
        }
        // A stored number replaces the line's number for statements and cheques, because their
        // rules look up the stored subscriber instead.
        if (source->kind != RecordKind::DirectDebit && hasStoredSubscriber(row)) {
            wanted.append(row.subId.toLongLong());
            continue;
        }
        switch (source->kind) {
            case RecordKind::Statement:
                candidates[i] = statementCandidate(row.line);
                wanted.append(candidates[i].number);
                break;
            case RecordKind::DirectDebit: wanted.append(directDebitNumber(row.line)); break;
            case RecordKind::Cheque: wanted.append(chequeNumber(row.line)); break;
        }
    }
    const auto subscribers = loadSubscribers(db, wanted);
    if (!subscribers) {
        return std::unexpected(subscribers.error());
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        WorkRow& row = rows[i];
        const SourceInfo* source = sourceOf(row);
        if (!source) {
            continue;
        }
        switch (source->kind) {
            // statementRule is called directly with the candidate from the first pass, so the line
            // is not parsed a second time.
            case RecordKind::Statement: statementRule(row, *subscribers, candidates[i]); break;
            case RecordKind::DirectDebit:
                BANKPREPROCESS_UGIRODORVANY(row, *subscribers, pickerDate);
                break;
            case RecordKind::Cheque: BANKPREPROCESS_SARGACSEKK(row, *subscribers); break;
        }
    }
    return {};
}

// One trailing dot is dropped, so "yyyy.mm.dd." and "yyyy.mm.dd" parse alike. Every other form is
// left to core::parseDate.
QDate cellDate(const QString& text) {
    QString t = text.trimmed();
    if (t.endsWith(u'.')) {
        t.chop(1);
    }
    return core::parseDate(t);
}

// "-" is the zero mark that loadWorkList writes, so it reads as no amount rather than as 0.
std::optional<qint64> cellAmount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u"-") {
        return std::nullopt;
    }
    return parseForint(t);
}

}  // namespace tarvo::banking
