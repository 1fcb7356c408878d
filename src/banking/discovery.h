#pragma once

#include "core/data_root.h"
#include "core/result.h"
#include "db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::banking {

// The operator's own accounts that identify a statement's bank by its
// header line: system parameters (group 1) of the installation. An empty
// setting never matches.
struct BankAccounts {
    QString dorvany;
    QStringList mohacs;  // the co-operative keeps two accounts of the operator
    QString mecsek;
    QString borota;
    QString otp;        // the full OTP account number
    QString otpPrefix;  // its 8-digit bank-and-branch prefix

    // The parameter keys, in the order above.
    static const QStringList& keys();
};

core::Result<BankAccounts> loadBankAccounts(db::Database& db);

// One file found in the drop folders (a row of Grid_FileList).
struct ListedFile {
    QString path;         // full path of the folder it was found in
    QString name;         // the file-name cell (with the cheque marker)
    QString label;        // the source label; empty when not recognised
    QString date;         // yyyy.mm.dd. from the header
    bool faulty = false;  // a cheque list whose first line is not 127 long
};

inline constexpr auto kChequeMarker = u" #HIBA (Elso sor nem 127 chr hosszú)";

// FILLFILELISTGRID: statements of \Bank\, cheque lists, \Ugiro\ answers,
// OTP statements and OTP answers, in this order.
QList<ListedFile> FILLFILELISTGRID(const core::DataRoot& folders, const BankAccounts& accounts);

// The source of a \Bank\ statement by its first line (a later match wins).
QString recogniseStatement(const QString& header, const BankAccounts& accounts);

// True when mandate files ("*.FKI") wait in \OTP\EXPORT\.
bool mandateFilesWaiting(const core::DataRoot& folders);

}  // namespace tarvo::banking
