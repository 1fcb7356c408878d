#pragma once

#include "banking/status.h"
#include "core/data_root.h"
#include "core/money.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "core/result.h"
#include "db/database.h"
#include "documents/document.h"
#include "reports/report.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tarvo::banking {

// ---- "Lista könyvelésre": the deposits not tied to a subscriber ----

// The five statuses the list offers, in the order of its boxes.
inline const QList<DepositStatus> kUnmatchedStatuses{DepositStatus::New, DepositStatus::Pause,
                                                     DepositStatus::Etc, DepositStatus::Payment,
                                                     DepositStatus::AlreadyPayed};
// The description printed beside a status of the list.
QString unmatchedDescription(const QString& status);

struct UnmatchedDeposit {
    qint64 id = 0;
    QString transactionId;  // stm_record_id
    QDate date;
    core::Money amount;
    QString source;   // bank
    QString created;  // import time, yyyy-mm-dd hh:mm
    QString status;
};
// The deposits of the period (inclusive) with one of the statuses, ordered
// by date, source and id. No status is refused.
core::Result<QList<UnmatchedDeposit>> unmatchedDeposits(db::Database& db, QDate from, QDate to,
                                                        const QList<DepositStatus>& statuses);

struct ReportHead {
    QString programName;
    QDateTime now;
    QDate from, to;
};
// The list's pages; the PDF puts its rule a little higher.
core::Result<void> printUnmatched(reports::ReportOutput& output, const ReportHead& head,
                                  const QList<UnmatchedDeposit>& rows, bool pdf);
// The PDF's name in PDF_EXPORT.
QString unmatchedPdfName(QDate from, QDate to, const QDateTime& now);
// The document information of the PDF.
documents::DocumentInfo unmatchedPdfInfo(const QString& userName, const QDateTime& now);

// ---- "Befizetések": payments by type with summaries and the detail list ----

// A type box of the report: its caption and the stored type it stands for.
struct PaymentTypeBox {
    QString caption;
    QString code;
};
const QList<PaymentTypeBox>& paymentTypeBoxes();

struct PaymentCondition {
    QDate from, to;
    QStringList types;  // stored types (tipus)
};

// One row of a summary: the day (yyyy.mm.dd) or month (yyyy-mm) and type,
// or the type alone.
struct SummaryRow {
    QString period;
    QString type;
    core::Money sum;
    qint64 count = 0;
    qint64 rounding = 0;
};
core::Result<QList<SummaryRow>> periodSummary(db::Database& db, const PaymentCondition& condition,
                                              bool monthly);
core::Result<QList<SummaryRow>> typeSummary(db::Database& db, const PaymentCondition& condition);

// The bank deposits of the period by month, source and status.
struct BankSummaryRow {
    QString month;
    QString source;
    QString status;
    core::Money sum;
    qint64 count = 0;
};
core::Result<QList<BankSummaryRow>> bankSummary(db::Database& db, QDate from, QDate to);
// The text a status is shown with, and whether it is a payout.
QString bankStatusText(const QString& status);
bool isPayout(const QString& status);

struct DetailRow {
    QString number;
    QDate date;
    QString subscriber;  // name town street house
    QString remark;
    QString type;
    bool cancelled = false;
    core::Money amount;
};
// All payments of the condition, cancelled ones too, by date and number.
core::Result<QList<DetailRow>> paymentDetails(db::Database& db, const PaymentCondition& condition);

struct PaymentsReport {
    bool summaries = true;  // "Napi összesítés"
    bool monthly = false;   // "Havi összesítés"
    QList<SummaryRow> byPeriod;
    QList<SummaryRow> byType;
    QList<BankSummaryRow> bank;
    // The detail list is read one day at a time as it is laid out, so a
    // month of payments is never held at once.
    QList<QDate> days;
    std::function<core::Result<QList<DetailRow>>(QDate day)> dayRows;
};
// The days of the condition that have payments, in order.
core::Result<QList<QDate>> paymentDays(db::Database& db, const PaymentCondition& condition);
// Reads what the report prints; summaries only when asked for.
core::Result<PaymentsReport> readPaymentsReport(db::Database& db, const PaymentCondition& condition,
                                                bool summaries, bool monthly);
// The report's pages.
core::Result<void> printPayments(reports::ReportOutput& output, const ReportHead& head,
                                 const PaymentsReport& report,
                                 const std::function<void(int)>& progress = {});

// START_REPBANKDEPOSIT: the list to the preview, or (pdf) to a file in
// PDF_EXPORT, asking before an older file of the same name is replaced. The
// value is the file written (empty for the preview).
struct UnmatchedRun {
    QDate from, to;
    QList<DepositStatus> statuses;
    QString programName;
    QDateTime now;
    QString userName;
};
core::Verdict<QString> START_REPBANKDEPOSIT(db::Database& db, core::Prompter& prompter,
                                            const UnmatchedRun& run, reports::ReportOutput* preview,
                                            const core::DataRoot& folders);

// STARTNEW: the payments report of the ticked types.
struct PaymentsRun {
    PaymentCondition condition;
    bool summaries = true;
    bool monthly = false;
    QString programName;
    QDateTime now;
};
core::Verdict<bool> STARTNEW(db::Database& db, reports::ReportOutput& output,
                             const PaymentsRun& run, const std::function<void(int)>& progress = {});

}  // namespace tarvo::banking
