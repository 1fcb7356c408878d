#pragma once

#include "documents/print_service.h"
#include "invoicing/invoice_printing.h"
#include "session/session.h"
#include "ui/entry_registry.h"
#include "ui/services.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QProgressBar;

namespace tarvo::invoicing {

struct PrintWindowsContext {
    session::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    documents::PrintService& printing;
    QString computerName;
    std::function<int(QDialog&)> runDialog = [](QDialog& d) { return d.exec(); };
};

// What printing needs from the session: company data, the operator
// accounts, the files of the data root, the user.
core::Result<PrintEnvironment> printEnvironment(PrintWindowsContext& context);

// SzlaNyomtValaszto: the printer and the slip of one paper print.
class PrintChooser : public QDialog {
    Q_OBJECT
public:
    PrintChooser(PrintWindowsContext& context, const ledger::InvoiceRef& invoice, QWidget* parent = nullptr);

    QString printer() const;
    SlipKind slip() const;
    // Start: prints, shows what came of it and closes.
    void start();

private:
    PrintWindowsContext& c_;
    ledger::InvoiceRef invoice_;
    QComboBox* printers_;
    QComboBox* kinds_;
    QProgressBar* progress_;
};

// EGYSZLANYOMNEW, EGYSZLANYOM, CREATEPDFINVOICE, ECSEKK and CREATEMONTHLYPDF.
void registerPrintEntries(ui::EntryRegistry& entries, PrintWindowsContext& context);
void registerPrintEntries(const ui::Services& services);

}  // namespace tarvo::invoicing
