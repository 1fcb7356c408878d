#pragma once

#include "banking/reports.h"
#include "core/clock.h"
#include "core/data_root.h"
#include "core/prompter.h"
#include "db/database.h"
#include "documents/print_service.h"
#include "ui/services.h"

#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;

namespace tarvo::banking {

struct ReportWindowsContext {
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    documents::PrintService& printing;
    core::DataRoot folders;
    QString programName;
    std::function<QString()> userName;
};

// Win_RepBankDeposit: the deposits not tied to a subscriber, for the
// accountant, to the preview or to a PDF.
class WinRepBankDeposit : public QDialog {
    Q_OBJECT
public:
    explicit WinRepBankDeposit(ReportWindowsContext& context, QWidget* parent = nullptr);

    // "Nyomtat" (preview) and "PDF-et hoz létre..." (pdf).
    void START_REPBANKDEPOSIT(bool pdf);
    // The file the PDF button writes.
    QString pdfPath() const;

private:
    void renewFileName();

    ReportWindowsContext& c_;
    QDateEdit* from_;
    QDateEdit* to_;
    QList<QCheckBox*> statuses_;
    QComboBox* printer_;
    QLabel* fileName_;
    QDateTime named_;
};

// BefSzurNew: the payments report's types, period and summaries.
class BefSzurNew : public QDialog {
    Q_OBJECT
public:
    explicit BefSzurNew(ReportWindowsContext& context, QWidget* parent = nullptr);

    void STARTNEW();
    const QList<QCheckBox*>& typeBoxes() const { return types_; }

private:
    ReportWindowsContext& c_;
    QDateEdit* from_;
    QDateEdit* to_;
    QList<QCheckBox*> types_;
    QCheckBox* daily_;
    QCheckBox* monthly_;
    QComboBox* printer_;
    QProgressBar* progress_;
};

// REP_BANKDEPOSIT and RBEFIZNEW.
void registerReportEntries(
    ui::EntryRegistry& entries, ReportWindowsContext& context,
    std::function<int(QDialog&)> run = [](QDialog& d) { return d.exec(); });
void registerReportEntries(const ui::Services& services);

}  // namespace tarvo::banking
