/*
 * Registers the invoice printing entries and provides the PrintChooser dialog. printEnvironment
 * gathers company data, bank accounts, folders, the user and the current time from the session.
 * The local print helper adds the invoicing right level to a job, runs EGYSZLANYOM and shows its
 * outcome. The entries open the chooser, print directly in a mode taken from the argument text,
 * write PDFs, open the monthly window or preview a check slip. The Services overload
 * heap-allocates the context and hands shared ownership to the registry, so the lambdas' reference
 * captures stay valid.
 */
#include "invoicing/windows/print_windows.h"

#include "core/codes.h"
#include "invoicing/windows/monthly_window.h"
#include "session/rights.h"
#include "ui/named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvo::invoicing {
namespace {

constexpr int kRightInvoicing = 1;

// Worked mapping after trimming: "1" gives Print and "3" gives Pdf. Anything else, including an
// empty text or "2", gives View.
PrintMode modeOf(const QString& text) {
    if (text.trimmed() == u"1") {
        return PrintMode::Print;
    }
    if (text.trimmed() == u"3") {
        return PrintMode::Pdf;
    }
    return PrintMode::View;
}

// The environment is gathered anew for each job. If it cannot be built, the error is shown and
// nothing is printed.
void print(PrintWindowsContext& c, PrintJob job) {
    const auto environment = printEnvironment(c);
    if (!environment) {
        core::show(c.prompter, core::refusalOf(environment.error()));
        return;
    }
    // JOGOSULT's integer result is cast straight to RightLevel for this job.
    job.invoicingRight = static_cast<core::RightLevel>(
        session::JOGOSULT(c.session, kRightInvoicing, c.computerName));
    core::show(c.prompter, EGYSZLANYOM(c.db, c.prompter, c.printing, *environment, job));
}

}  // namespace

// Building the environment fails only when the bank accounts cannot be read. `today` is taken from
// the same `now`, so both describe one instant.
core::Result<PrintEnvironment> printEnvironment(PrintWindowsContext& c) {
    PrintEnvironment e;
    e.stationery.company = Company::fromList(c.session.CEGTOMB);
    auto accounts = readBankAccounts(c.db, e.stationery.company.bankAccount);
    if (!accounts) {
        return std::unexpected(accounts.error());
    }
    e.stationery.accounts = *accounts;
    e.folders = c.session.folders();
    e.stationery.assets = printAssets(e.folders.root());
    e.author = c.session.AUSER.userName;
    e.now = c.clock.now();
    e.today = e.now.date();
    return e;
}

PrintChooser::PrintChooser(PrintWindowsContext& context, const ledger::InvoiceRef& invoice, QWidget* parent)
    : QDialog(parent), c_(context), invoice_(invoice) {
    setObjectName(QStringLiteral("SzlaNyomtValaszto"));
    setWindowTitle(QStringLiteral("Számla nyomtatása"));
    setFixedSize(400, 198);
    printers_ = ui::named<QComboBox>("Nyomtato", this);
    const documents::PrinterList list = c_.printing.printers();
    printers_->addItems(list.names);
    // The default position is 1-based. For example, 3 selects index 2, and 0 gives -1, which
    // leaves no printer selected.
    printers_->setCurrentIndex(list.defaultPosition - 1);
    kinds_ = ui::named<QComboBox>("Nyomtatando", this);
    kinds_->addItems({QStringLiteral("CSAK számla csekk nélkül"), QStringLiteral("Számla TAKSZÖV csekk-kel"),
                      QStringLiteral("Számla Postai csekk-kel")});
    // The slip column text selects the item: "Csekk" gives 1, "Sárga csekk" gives 2, and anything
    // else gives 0. This order must match both the item list above and the switch in slip().
    kinds_->setCurrentIndex(invoice.slip == u"Csekk" ? 1 : invoice.slip == u"Sárga csekk" ? 2 : 0);
    progress_ = ui::named<QProgressBar>("Progress", this);
    // A range of 0 to 1 makes the bar a single step, which becomes full after printing.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    auto* start = ui::named<QPushButton>("Button_Start", QStringLiteral("Start"), this);
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"), this);
    connect(start, &QPushButton::clicked, this, &PrintChooser::start);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Nyomtató"), this), 0, 0);
    form->addWidget(printers_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Nyomtatandó:"), this), 1, 0);
    form->addWidget(kinds_, 1, 1);
    form->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
}

QString PrintChooser::printer() const {
    return printers_->currentText();
}

SlipKind PrintChooser::slip() const {
    switch (kinds_->currentIndex()) {
    case 1:
        return SlipKind::Savings;
    case 2:
        return SlipKind::Postal;
    default:
        return SlipKind::None;
    }
}

// The job is always a paper print. The dialog is accepted whatever the outcome, because print()
// has already shown the result to the user.
void PrintChooser::start() {
    PrintJob job;
    job.mode = PrintMode::Print;
    job.invoice = invoice_;
    job.slip = slip();
    job.printer = printer();
    print(c_, job);
    progress_->setValue(1);
    accept();
}

void registerPrintEntries(ui::EntryRegistry& entries, PrintWindowsContext& context) {
    entries.add(QStringLiteral("EGYSZLANYOMNEW"), [&context](QWidget* parent, const ui::EntryArgument& argument) {
        const auto selected = argument.value<ledger::InvoiceRef>();
        if (!selected) {
            context.prompter.message(QStringLiteral("Válassz számlát !"), QStringLiteral("Hiba"),
                                     core::MessageKind::Stop);
            return;
        }
        PrintChooser chooser(context, *selected, parent);
        context.runDialog(chooser);
    });
    // The argument's invoice may be absent. In that case no slip is set and EGYSZLANYOM receives
    // the empty reference.
    entries.add(QStringLiteral("EGYSZLANYOM"), [&context](QWidget*, const ui::EntryArgument& argument) {
        PrintJob job;
        job.mode = modeOf(argument.text());
        job.invoice = argument.value<ledger::InvoiceRef>();
        // noIncrement is set only in PDF mode.
        job.noIncrement = job.mode == PrintMode::Pdf;
        if (job.invoice) {
            job.slip = slipForColumn(job.invoice->slip);
        }
        // The list's default printer is used without asking the user.
        job.printer = context.printing.printers().defaultName;
        print(context, job);
    });
    entries.add(QStringLiteral("CREATEPDFINVOICE"), [&context](QWidget*, const ui::EntryArgument& argument) {
        const auto environment = printEnvironment(context);
        if (!environment) {
            core::show(context.prompter, core::refusalOf(environment.error()));
            return;
        }
        core::show(context.prompter, CREATEPDFINVOICE(context.db, context.prompter, context.printing, *environment,
                                                      argument.value<ledger::InvoiceRef>()));
    });
    entries.add(QStringLiteral("CREATEMONTHLYPDF"), [&context](QWidget* parent, const ui::EntryArgument&) {
        MonthlyPdfWindow window(context, parent);
        context.runDialog(window);
    });
    // With no valid current subscriber, or when the input is cancelled, the entry does nothing.
    entries.add(QStringLiteral("ECSEKK"), [&context](QWidget*, const ui::EntryArgument&) {
        if (!context.session.AKTPARTID.isValid()) {
            return;
        }
        const auto typed = context.prompter.input(QStringLiteral("Add meg az összeget"),
                                                  QStringLiteral("Összeg megadása"));
        if (!typed) {
            return;
        }
        // An empty input is read as "0", so "" becomes a zero-amount slip. A refused amount is
        // echoed back to the user as typed.
        const auto amount = checkAmount(typed->isEmpty() ? QStringLiteral("0") : *typed);
        if (!amount) {
            context.prompter.message(QStringLiteral("Hibás összeg: ") + *typed, QStringLiteral("Hiba"),
                                     core::MessageKind::Stop);
            return;
        }
        const auto environment = printEnvironment(context);
        if (!environment) {
            core::show(context.prompter, core::refusalOf(environment.error()));
            return;
        }
        const auto document = checkDocument(context.db, *environment, context.session.AKTPARTID, *amount);
        if (!document) {
            core::show(context.prompter, core::refusalOf(document.error()));
            return;
        }
        // The printer is chosen under the document's own job name, and the slip is then previewed
        // on it.
        const auto printer = context.printing.choosePrinter(document->jobName());
        if (printer) {
            context.printing.preview(*document, *printer);
        }
    });
}

// The context is handed to the registry with keep before the entries capture it by reference, so
// it lives as long as the registry does.
void registerPrintEntries(const ui::Services& services) {
    auto context = std::make_shared<PrintWindowsContext>(PrintWindowsContext{
        services.session, services.db, services.prompter, services.clock, services.printing,
        services.computerName});
    services.entries.keep(context);
    registerPrintEntries(services.entries, *context);
}

}  // namespace tarvo::invoicing

#include "moc_print_windows.cpp"
