/*
 * Finds the bank files waiting in the drop folders and labels each with its source and the date
 * from its first line. `loadBankAccounts` reads the operator's own account numbers from the
 * group-1 system parameters. `recogniseStatement` compares the digits of those numbers with a
 * statement's header. `FILLFILELISTGRID` walks five folder and pattern pairs in a fixed order,
 * reads each file's first line decoded from Windows-1250, and builds one `ListedFile` row per
 * file. A row with an empty label is later skipped by the import.
 */
#include "banking/discovery.h"

#include "banking/records.h"
#include "core/codecs.h"

#include <QFile>
#include <QFileInfo>

namespace tarvo::banking {

namespace {

// Account numbers are written with or without separators; the digits
// decide.
QString digits(const QString& text) {
    // Keeps only the digits, so "11773016-01234567" and "11773016 01234567" both become
    // "1177301601234567".
    QString out;
    for (const QChar c : text) {
        if (c.isDigit()) {
            out.append(c);
        }
    }
    return out;
}

// An empty or digit-free setting yields an empty `wanted` and never matches. A header written with
// dashes is also searched with its dashes removed, so a plain-digit setting still matches
// "11773016-01234567".
bool holds(const QString& header, const QString& account) {
    const QString wanted = digits(account);
    // Headers write the number as "11773016-01234567" or without the dash.
    return !wanted.isEmpty() &&
           (header.contains(wanted) || QString(header).remove(u'-').contains(wanted));
}

// A file that cannot be opened gives an empty header, so it gets no source label.
QString headerOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // A header is a few hundred bytes; a line longer than this is not one.
    return core::fromCp1250(firstLine(file.read(64 * 1024)));
}

// Turns the eight characters of a yyyymmdd header field into "yyyy.mm.dd."; for example "12345678"
// becomes "1234.56.78.".
QString dottedDate(const QString& header, FieldId id) {
    const QString d = field(header, id);
    return d.left(4) + u'.' + d.mid(4, 2) + u'.' + d.mid(6, 2) + u'.';
}

}  // namespace

const QStringList& BankAccounts::keys() {
    // Built once on first use. The index order is what `loadBankAccounts` relies on: 0 Dorvány,
    // 1–2 Mohács, 3 Mecsek, 4 Borota, 5 OTP, 6 OTP prefix.
    static const QStringList k{
        QStringLiteral("BankSzamlaDorvanyi"), QStringLiteral("BankSzamlaMohacs1"),
        QStringLiteral("BankSzamlaMohacs2"),  QStringLiteral("BankSzamlaMecsekvideke"),
        QStringLiteral("BankSzamlaBorota"),   QStringLiteral("BankSzamlaOTP"),
        QStringLiteral("BankOTPElotag")};
    return k;
}

// Binds the seven keys from `keys()` to the seven placeholders. Result rows and columns are read
// 1-based. Values are trimmed, and because rows come by Id, a later row of the same key overwrites
// an earlier one in the hash.
core::Result<BankAccounts> loadBankAccounts(db::Database& db) {
    const auto rows = db.query(
        u"SELECT Azonositonev, Ertek FROM rendszer WHERE Csoport = 1 AND Azonositonev IN (?, ?, ?, "
        u"?, ?, ?, ?) "
        u"ORDER BY Id",
        {BankAccounts::keys()[0], BankAccounts::keys()[1], BankAccounts::keys()[2],
         BankAccounts::keys()[3], BankAccounts::keys()[4], BankAccounts::keys()[5],
         BankAccounts::keys()[6]});
    if (!rows) {
        return std::unexpected(rows.error());
    }
    QHash<QString, QString> values;  // the last row of a key wins
    for (qsizetype i = 1; i <= rows->size(); ++i) {
        values.insert(rows->value(i, 1).toString(), rows->value(i, 2).toString().trimmed());
    }
    const QStringList& k = BankAccounts::keys();
    BankAccounts a;
    a.dorvany = values.value(k[0]);
    // Only non-empty Mohács settings are kept, so the list holds zero, one or two accounts.
    for (const QString& m : {values.value(k[1]), values.value(k[2])}) {
        if (!m.isEmpty()) {
            a.mohacs.append(m);
        }
    }
    a.mecsek = values.value(k[3]);
    a.borota = values.value(k[4]);
    a.otp = values.value(k[5]);
    a.otpPrefix = values.value(k[6]);
    return a;
}

// The tests run in a fixed order and each match overwrites `label`, so the last match wins. The
// priority rises through Dorvány, Borota, Mohács, Mecsek and OTP. Dorvány also matches when the
// header contains its name. When nothing matches, the label stays empty.
QString recogniseStatement(const QString& header, const BankAccounts& accounts) {
    QString label;
    const auto name = [](Source s) {
        return sourceByNumber(static_cast<int>(s))->labelText();
    };
    if (holds(header, accounts.dorvany) || header.contains(QStringLiteral("Dorványi"))) {
        label = name(Source::Dorvany);
    }
    if (holds(header, accounts.borota)) {
        label = name(Source::Borota);
    }
    for (const QString& m : accounts.mohacs) {
        if (holds(header, m)) {
            label = name(Source::Mohacs);
        }
    }
    if (holds(header, accounts.mecsek)) {
        label = name(Source::Mecsek);
    }
    if (holds(header, accounts.otp)) {
        label = name(Source::Otp);
    }
    return label;
}

QList<ListedFile> FILLFILELISTGRID(const core::DataRoot& folders, const BankAccounts& accounts) {
    QList<ListedFile> out;
    const auto label = [](Source s) {
        return sourceByNumber(static_cast<int>(s))->labelText();
    };
    const auto add = [&](const QString& path, QString lbl, QString date) {
        out.append({path, QFileInfo(path).fileName(), std::move(lbl), std::move(date)});
    };
    for (const QString& path : folders.files(core::Folder::Bank, {QStringLiteral("*.stm")})) {
        const QString header = headerOf(path);
        add(path, recogniseStatement(header, accounts), dottedDate(header, FieldId::StmHeaderDate));
    }
    for (const QString& path : folders.files(core::Folder::OtpExport, {QStringLiteral("*.CHQ")})) {
        const QString header = headerOf(path);
        // The cheque list's date is built from three two-character header fields, with "20"
        // prefixed to the year.
        add(path, label(Source::Cheque),
            QStringLiteral("20") + field(header, 1, 2) + u'.' + field(header, 3, 2) + u'.' +
                field(header, 5, 2) + u'.');
        // A cheque list whose trimmed first line is not 127 characters is still listed, but its
        // name gets the marker and `faulty` is set. The import then refuses it without reading it.
        if (header.trimmed().size() != 127) {
            out.last().name += QString::fromUtf16(kChequeMarker);
            out.last().faulty = true;
        }
    }
    for (const QString& path :
         folders.files(core::Folder::DirectDebit, {QStringLiteral("*.142")})) {
        add(path, label(Source::UgiroDorvany), dottedDate(headerOf(path), FieldId::DdHeaderDate));
    }
    for (const QString& path : folders.files(core::Folder::OtpExport, {QStringLiteral("*.STM")})) {
        const QString header = headerOf(path);
        // An OTP statement is labelled only when its header holds the configured bank-and-branch
        // prefix. Otherwise its label stays empty and the import skips it.
        add(path, holds(header, accounts.otpPrefix) ? label(Source::Otp) : QString(),
            dottedDate(header, FieldId::StmHeaderDate));
    }
    for (const QString& path : folders.files(core::Folder::OtpExport, {QStringLiteral("*.FIN")})) {
        add(path, label(Source::UgiroOtp), dottedDate(headerOf(path), FieldId::DdHeaderDate));
    }
    return out;
}

// Only the presence of at least one "*.FKI" file in the OTP export folder is checked; the files
// are not read.
bool mandateFilesWaiting(const core::DataRoot& folders) {
    return !folders.files(core::Folder::OtpExport, {QStringLiteral("*.FKI")}).isEmpty();
}

}  // namespace tarvo::banking
