/*
 * Builds one bank's collective direct-debit file. It reads the banks and picks the active
 * direct-debit subscribers of one bank whose rounded balance is negative. It formats a header, one
 * item per debtor and a trailer as fixed-width CP1250 records ending in CR LF. UGIROKI drives the
 * flow: it checks the due date, names the file and selects the debtors. Then, in a retried
 * transaction, it takes the next sequence number through NAPISORSZ, writes the bytes to a
 * temporary file and swaps it into place, keeping the previous file as a ".elozo" backup until the
 * commit succeeds.
 */
#include "banking/direct_debit.h"

#include "banking/records.h"

#include "core/codecs.h"
#include "core/formats.h"
#include "db/transaction.h"
#include "ledger/balance.h"
#include "ledger/counters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QThread>

namespace tarvo::banking {

namespace {

// Every record, the trailer included, ends in CR LF.
const QByteArray kEol = QByteArrayLiteral("\r\n");

// The target path, in native separators, goes in parentheses and the reason follows the colon.
QString failedFile(const QString& path, const QString& reason) {
    return QStringLiteral("Az UGIRO állomány nem készült el (%1): %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// The subscribers of the selection with what the file needs of them.
struct DebitCandidate {
    core::SubscriberId id;
    QString name;
    QString account;
    QString street;
    QString houseNumber;
    // True when the subscriber's city_id matches no cities row, because the LEFT JOIN yields NULL;
    // such a debtor is skipped with a reason.
    bool noCity = false;
    bool noStreet = false;
    // Filled by the grouped query or, for PerSubscriber, later from EGYENLEG; otherwise it keeps
    // its default.
    core::Money balance;
};

// The ledger subquery applies the same bank, status, payment-method and non-empty-account filter
// as the outer query, so only the candidates' invoices are summed. Its eight placeholders come
// before the outer query's three, which is the order candidates() binds them in.
QString selection(bool withLedger) {
    // The ledger part follows EGYENLEG: opening balance, live payments, live
    // invoice lines; the three sums are turned to money apart, as there.
    const QString ledger = QStringLiteral(
        ", COALESCE(l.invoiced, 0) AS invoiced, COALESCE(l.paid, 0) AS paid "
        "FROM subs s "
        "LEFT JOIN (SELECT i.sub_id, "
        "SUM(CASE WHEN i.jel = ? THEN i.db * i.ft ELSE 0 END) AS invoiced, "
        "SUM(CASE WHEN i.jel = ? THEN i.ft ELSE 0 END) AS paid "
        "FROM subs d JOIN invoices i ON i.sub_id = d.id "
        "WHERE d.bank_id = ? AND d.aktiv = ? AND d.fizmod = ? AND d.bankszla <> '' "
        "AND i.storno <> ? AND i.jel IN (?, ?) GROUP BY i.sub_id) l ON l.sub_id = s.id ");
    // Ordering by name and then id lists subscribers alphabetically, with a stable order among
    // equal names.
    return QStringLiteral(
               "SELECT s.id, s.name, s.bankszla, s.hsz, st.name AS street, "
               "c.id IS NULL AS nocity, st.id IS NULL AS nostreet, s.nyitoft") +
           (withLedger ? ledger : QStringLiteral(" FROM subs s ")) +
           QStringLiteral(
               "LEFT JOIN cities c ON c.id = s.city_id "
               "LEFT JOIN streets st ON st.id = s.street_id "
               "WHERE s.bank_id = ? AND s.aktiv = ? AND s.fizmod = ? AND s.bankszla <> '' "
               "ORDER BY s.name, s.id");
}

core::Result<QList<DebitCandidate>> candidates(db::Database& db, const DirectDebitBank& bank,
                                          BalanceMethod method) {
    const bool grouped = method == BalanceMethod::Grouped;
    const QString active = core::codeText(core::SubscriberStatus::Active);
    const QString viaBank = core::codeText(PaymentMethod::DirectDebit);
    db::Params params;
    // The order must match the placeholders: line and payment for the two CASE sums, then bank,
    // active status and method, the cancelled code for storno, then line and payment again for the
    // IN list.
    if (grouped) {
        const QString line = core::codeText(core::RowKind::InvoiceLine);
        const QString payment = core::codeText(core::RowKind::Payment);
        params << line << payment << bank.subscriberBankId() << active << viaBank
               << core::codeText(core::Cancellation::Cancelled) << line << payment;
    }
    // The outer query's bank, status and method come last in both shapes.
    params << bank.subscriberBankId() << active << viaBank;
    const auto rows = db.query(selection(grouped), params);
    if (!rows) {
        return core::fail(
            QStringLiteral("Az előfizetők egyenlege nem olvasható: ") + rows.error().message,
            rows.error().detail);
    }
    QList<DebitCandidate> out;
    out.reserve(rows->size());
    // Result rows are numbered from 1.
    for (qsizetype r = 1; r <= rows->size(); ++r) {
        const db::Row row = rows->row(r);
        DebitCandidate c;
        c.id = core::SubscriberId(row[u"id"].toInt());
        c.name = row.text(u"name").trimmed();
        c.account = row.text(u"bankszla");
        c.street = row.text(u"street").trimmed();
        c.houseNumber = row.text(u"hsz").trimmed();
        c.noCity = row[u"nocity"].toBool();
        c.noStreet = row[u"nostreet"].toBool();
        if (grouped) {
            // For example, an opening balance of 0, payments of 2000 and invoiced lines of 5000
            // give -3000, a debt.
            c.balance =
                row[u"nyitoft"].toMoney() + row[u"paid"].toMoney() - row[u"invoiced"].toMoney();
        }
        out.append(std::move(c));
    }
    return out;
}

}  // namespace

// Columns are read by position 1 to 4 (Id, Name, Bankszla, BankUgiro) into DirectDebitBank in that
// order. The name-then-id order is what the --bank position counts in.
core::Result<QList<DirectDebitBank>> BANKFILL(db::Database& db) {
    const auto rows =
        db.query(u"SELECT Id, Name, Bankszla, BankUgiro FROM banks ORDER BY Name, Id");
    if (!rows) {
        return core::fail(QStringLiteral("A bankok listája nem olvasható: ") + rows.error().message,
                          rows.error().detail);
    }
    QList<DirectDebitBank> out;
    for (qsizetype r = 1; r <= rows->size(); ++r) {
        out.append({static_cast<int>(rows->value(r, 1).toInt()), rows->value(r, 2).toString(),
                    rows->value(r, 3).toString(), rows->value(r, 4).toString()});
    }
    return out;
}

// Returns exactly width bytes. Control characters become spaces and a surrogate pair becomes one
// '?'. The text is then converted to CP1250, cut to width bytes and padded with spaces on the
// right, or on the left when rightAligned; for example, "Kiss" at width 6 gives "Kiss  ".
QByteArray textField(QStringView text, int width, bool rightAligned) {
    // Composed letters first, so "o" + accent is one letter; a letter
    // outside the basic plane is one '?'.
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    QString plain;
    plain.reserve(composed.size());
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed[i];
        if (c.isHighSurrogate() && i + 1 < composed.size() && composed[i + 1].isLowSurrogate()) {
            plain += u'?';
            ++i;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            plain += u' ';  // a line break inside a name would break the record
        } else {
            plain += c;
        }
    }
    QByteArray bytes = core::toCp1250(plain).left(width);
    const QByteArray fill(width - bytes.size(), ' ');
    return rightAligned ? fill + bytes : bytes + fill;
}

// Zero-padded to width digits, so 1234 at width 6 gives "001234"; the truncate flag keeps the
// result at width characters.
QByteArray numberField(qint64 value, int width) {
    return QByteArray::number(value).rightJustified(width, '0', true);
}

// Drops only spaces and hyphens; any other character stays, which is why callers check allDigits
// afterwards.
QString plainAccount(QStringView account) {
    QString out;
    for (const QChar c : account) {
        if (c != u' ' && c != u'-') {
            out += c;
        }
    }
    return out;
}

QByteArray headerRecord(const DirectDebitBank& bank, const QDate& created, const QString& sequence,
                        const QString& companyName) {
    QByteArray r;
    r += "01";
    r += "BESZED";
    r += "0";
    r += textField(bank.initiator.trimmed(), 13);
    r += core::compactDateText(created).toLatin1();
    // sequenceIniValue gives at least two digits, so "00" plus "07" fills the four bytes exactly.
    r += textField(QStringLiteral("00") + sequence, 4);
    r += textField(plainAccount(bank.account), 24);
    // The second date is always the day after creation.
    r += core::compactDateText(created.addDays(1)).toLatin1();
    r += "KTV";
    r += textField(companyName.trimmed(), 35, true);
    r += QByteArray(70, ' ');
    return r;
}

// Items are numbered from 1 in six digits. The name fills two 35-byte fields, with the address
// between them, and the subscriber goes in as "ID" followed by its padded id.
QByteArray itemRecord(int number, const QDate& due, const CollectionItem& item) {
    QByteArray r;
    r += "02";
    r += numberField(number, 6);
    r += core::compactDateText(due).toLatin1();
    r += numberField(item.forint, 10);
    r += textField(item.account, 24);
    r += textField(QStringLiteral("ID") + item.subscriber.padded(), 24);
    r += textField(item.name, 35);
    r += textField(item.address, 35);
    r += textField(item.name, 35);
    r += QByteArray(70, ' ');
    return r;
}

// For example, 3 items totalling 12500 give "03", then "000003", then "0000000000012500".
QByteArray trailerRecord(int count, qint64 total) {
    return "03" + numberField(count, 6) + numberField(total, 16);
}

// selected counts every candidate, not only the debtors, and progress advances once per candidate.
// A balance rounding to zero or more is not collected. A negative balance is checked for a 16- or
// 24-digit account, a city and a street; the first failing check becomes the skip reason.
// Otherwise the item collects -forint, so a balance of -3000 collects 3000.
core::Result<Debtors> selectDebtors(db::Database& db, const DirectDebitBank& bank,
                                    core::Progress& progress, BalanceMethod method) {
    auto found = candidates(db, bank, method);
    if (!found) {
        return std::unexpected(found.error());
    }
    Debtors out;
    out.selected = static_cast<int>(found->size());
    qint64 done = 0;
    for (DebitCandidate& c : *found) {
        // PerSubscriber runs EGYENLEG once per candidate, and any failure there aborts the whole
        // selection; Grouped uses the balance from the single query.
        if (method == BalanceMethod::PerSubscriber) {
            const auto b = ledger::EGYENLEG(db, c.id);
            if (!b) {
                return std::unexpected(b.error());
            }
            c.balance = b->balance;
        }
        progress.advance(++done, out.selected);
        const qint64 forint = c.balance.roundedForint();
        if (forint >= 0) {
            continue;
        }
        const QString account = plainAccount(c.account);
        QString reason;
        if (!allDigits(account) || (account.size() != 16 && account.size() != 24)) {
            reason = QStringLiteral("a bankszámlaszám nem 16 vagy 24 számjegy: ") + c.account;
        } else if (c.noCity) {
            reason = QStringLiteral("hiányzik a település");
        } else if (c.noStreet) {
            reason = QStringLiteral("hiányzik az utca");
        }
        if (!reason.isEmpty()) {
            out.skipped.append({c.id, c.name, reason});
            continue;
        }
        out.items.append({c.id, c.name, account, c.street + u' ' + c.houseNumber, -forint});
    }
    return out;
}

// The trailer's count and total come from the same loop that writes the items, so they match the
// records above them.
QByteArray collectionBytes(const DirectDebitBank& bank, const QDate& created, const QDate& due,
                           const QString& sequence, const QString& companyName,
                           const QList<CollectionItem>& items) {
    QByteArray out = headerRecord(bank, created, sequence, companyName) + kEol;
    qint64 total = 0;
    int number = 0;
    for (const CollectionItem& item : items) {
        out += itemRecord(++number, due, item) + kEol;
        total += item.forint;
    }
    out += trailerRecord(number, total) + kEol;
    return out;
}

// The OTP name depends only on year and month, so a second file in the same month replaces the
// first through UGIROKI's backup swap. Other banks take six account digits from offset 8 plus the
// day: an account of 1234567890123456 on the 5th gives "KU901234.051".
core::Result<QString> collectionFileName(const DirectDebitBank& bank, int position,
                                         const QDate& today) {
    if (position == kOtpPosition) {
        return QStringLiteral("KU") + today.toString(QStringLiteral("yyyyMM")) +
               QStringLiteral(".OTP");
    }
    // The name takes part of the account: only digits may go into a path.
    const QString part = plainAccount(bank.account).mid(8, 6);
    if (part.size() != 6 || !allDigits(part)) {
        return core::fail(
            QStringLiteral("A bank számlaszámából (%1) nem képezhető az állomány neve.")
                .arg(bank.account));
    }
    return QStringLiteral("KU") + part + u'.' + today.toString(QStringLiteral("dd")) + u'1';
}

// At least two digits, zero-padded: 7 gives "07" and 123 stays "123".
QString sequenceIniValue(qint64 stored) {
    return QStringLiteral("%1").arg(stored, 2, 10, QLatin1Char('0'));
}

// The counter row is locked with FOR UPDATE. If it is missing, it is created with the ini's
// Info/Napisorsz value when that is a positive integer, otherwise 0. The step wraps values above
// 98, so 99 becomes 1 and 5 becomes 6. The returned text is after minus one, so an after of 6
// returns "05".
core::Result<QString> NAPISORSZ(db::Database& db, const QString& iniPath) {
    const ledger::Counter counter{QString::fromUtf16(kSequenceKey), kSequenceGroup};
    return db::withTransaction<QString>(
        db,
        [&]() -> core::Result<QString> {
            const auto present = db.query(
                u"SELECT Id FROM rendszer WHERE Azonositonev = ? AND Csoport = ? FOR UPDATE",
                {counter.key, kSequenceGroup});
            if (!present) {
                return core::fail(QStringLiteral("A sorszám nem kérhető le: ") + counter.key,
                                  present.error().detail, present.error().code);
            }
            if (present->size() == 0) {
                // The first number of the installation continues the
                // workstation's own sequence.
                const QSettings ini(iniPath, QSettings::IniFormat);
                bool ok = false;
                const qint64 seed = ini.value(QStringLiteral("Info/Napisorsz"))
                                        .toString()
                                        .trimmed()
                                        .toLongLong(&ok);
                const auto seeded = db.query(
                    u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (?, ?, ?, "
                    u"?)",
                    {kSequenceGroup, counter.key, QString::number(ok && seed > 0 ? seed : 0),
                     QStringLiteral("Az UGIRO állományok következő sorszáma")});
                if (!seeded) {
                    return core::fail(QStringLiteral("A sorszám nem kérhető le: ") + counter.key,
                                      seeded.error().detail, seeded.error().code);
                }
            }
            auto taken =
                ledger::takeCounter(db, counter, [](qint64 v) { return (v > 98 ? 0 : v) + 1; });
            if (!taken) {
                return std::unexpected(taken.error());
            }
            return sequenceIniValue(taken->after - 1);
        },
        5);
}

core::Result<CollectionReport> UGIROKI(CollectionContext& context, const CollectionRequest& request,
                                       core::Progress& progress) {
    // The due date, the file name and the folder are all checked before any database work.
    const QDate today = context.clock.today();
    if (!request.due.isValid() || request.due <= today) {
        return core::fail(QString::fromUtf16(kDueDateMessage));
    }
    const auto name = collectionFileName(request.bank, request.position, today);
    if (!name) {
        return std::unexpected(name.error());
    }
    const QString folder = request.folder.trimmed();
    const QString path = QDir::toNativeSeparators(QDir(folder).filePath(*name));
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return core::fail(failedFile(path, QStringLiteral("a mappa nem hozható létre")));
    }
    progress.phase(QStringLiteral("Egyenlegek számítása..."));
    // Debtors are selected outside the transaction; only the sequence number and the file swap
    // happen inside it.
    const auto debtors = selectDebtors(context.db, request.bank, progress);
    if (!debtors) {
        return std::unexpected(debtors.error());
    }

    CollectionReport report;
    report.path = path;
    report.skipped = debtors->skipped;
    for (const CollectionItem& item : debtors->items) {
        ++report.items;
        report.total += item.forint;
    }
    // The previous file is kept under this name until the new one is committed.
    const QString backup = path + QStringLiteral(".elozo");
    for (int attempt = 1;; ++attempt) {
        int fault = 0;
        core::Result<void> outcome;
        {
            db::Transaction transaction(context.db);
            if (!transaction.started()) {
                return core::fail(failedFile(path, QStringLiteral("a tranzakció nem indítható")));
            }
            const auto sequence = NAPISORSZ(context.db, context.iniPath);
            if (!sequence) {
                outcome = std::unexpected(sequence.error());
            } else {
                report.sequence = *sequence;
                const QByteArray bytes =
                    collectionBytes(request.bank, today, request.due, *sequence,
                                    request.companyName, debtors->items);
                outcome = [&]() -> core::Result<void> {
                    // The temporary file is created in the target folder, so the final rename
                    // stays within one directory.
                    QTemporaryFile temp(QDir(folder).filePath(*name + QStringLiteral(".XXXXXX")));
                    if (!temp.open()) {
                        return core::fail(failedFile(path, temp.errorString()));
                    }
                    if (temp.write(bytes) != bytes.size() || !temp.flush()) {
                        return core::fail(failedFile(path, temp.errorString()));
                    }
                    temp.close();
                    if (temp.error() != QFileDevice::NoError) {
                        return core::fail(failedFile(path, temp.errorString()));
                    }
                    // The old backup is removed first so the current file can be renamed onto it.
                    // If the final rename fails, the current file is put back.
                    QFile::remove(backup);
                    if (QFileInfo::exists(path) && !QFile::rename(path, backup)) {
                        return core::fail(
                            failedFile(path, QStringLiteral("a meglévő állomány nem cserélhető")));
                    }
                    if (!temp.rename(path)) {
                        QFile::rename(backup, path);
                        return core::fail(failedFile(path, temp.errorString()));
                    }
                    // Once renamed, the file must survive the QTemporaryFile's destruction.
                    temp.setAutoRemove(false);
                    return {};
                }();
            }
            if (outcome) {
                // A failed commit removes the new file and restores the backup, so the file on
                // disk and the counter stay in step.
                outcome = transaction.commit();
                if (!outcome) {
                    // The number was not taken after all: no file either.
                    QFile::remove(path);
                    QFile::rename(backup, path);
                }
            } else {
                transaction.rollback();
            }
            // The fault code is read while the transaction still exists; it decides whether to
            // retry.
            fault = transaction.faultCode();
        }
        if (outcome) {
            break;
        }
        // At most five attempts, and a retry happens only on a retryable conflict.
        if (!db::isRetryableConflict(fault) || attempt >= 5) {
            return std::unexpected(outcome.error());
        }
        // Waits 10, 20, 30 and then 40 ms between attempts.
        QThread::msleep(10 * attempt);
    }
    // The backup is dropped only after a file has been committed.
    QFile::remove(backup);

    // The workstation's settings file keeps following the sequence.
    {
        QSettings ini(context.iniPath, QSettings::IniFormat);
        // Stores the next number in two-digit form, so a sequence of "05" writes "06".
        ini.setValue(QStringLiteral("Info/Napisorsz"),
                     sequenceIniValue(report.sequence.toLongLong() + 1));
        ini.sync();
    }

    // The file's total line comes first, then the path, then each skipped subscriber as "#id name:
    // reason" under a count.
    report.message = QString::number(report.items) + QStringLiteral(" számla:") +
                     core::formatAmount(report.total) + QStringLiteral(" Ft\n") + report.path;
    if (!report.skipped.isEmpty()) {
        report.message += QStringLiteral("\nKimaradt előfizetők (%1):").arg(report.skipped.size());
        for (const SkippedDebtor& s : report.skipped) {
            report.message += QStringLiteral("\n#") + s.subscriber.toString() + u' ' + s.name +
                              QStringLiteral(": ") + s.reason;
        }
    }
    return report;
}

}  // namespace tarvo::banking
