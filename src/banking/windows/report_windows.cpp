/*
 * Builds two report dialogs that collect a period, a set of statuses or payment types and a
 * printer, pass a run description to banking::START_REPBANKDEPOSIT or banking::STARTNEW, and show
 * the returned verdict through the prompter. Each dialog closes with accept only when the verdict
 * succeeds; on failure it stays open after the message. Both dialogs hold the ReportWindowsContext
 * by reference. The service-based registration therefore creates the context as shared and hands
 * it to the entry registry before the entries capture it. WinRepBankDeposit keeps the timestamp of
 * its PDF name in named_, so the path shown and the PDF run use the same moment.
 */
#include "banking/windows/report_windows.h"

#include "ui/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvo::banking {

namespace {

// Makes a named date edit with the yyyy.MM.dd display and a calendar popup, preset to the given
// date.
QDateEdit* datePicker(const char* name, QDate date) {
    auto* edit = ui::named<QDateEdit>(name);
    edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    edit->setCalendarPopup(true);
    edit->setDate(date);
    return edit;
}

// The printer list's defaultPosition counts from 1, so a default at position 3 selects index 2,
// and a position of 0 gives index -1, meaning no selection.
QComboBox* printerCombo(documents::PrintService& printing) {
    auto* combo = ui::named<QComboBox>("Nyomtval");
    const documents::PrinterList printers = printing.printers();
    combo->addItems(printers.names);
    combo->setCurrentIndex(printers.defaultPosition - 1);
    return combo;
}

}  // namespace

WinRepBankDeposit::WinRepBankDeposit(ReportWindowsContext& context, QWidget* parent)
    : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("Win_RepBankDeposit"));
    setWindowTitle(QStringLiteral("Banki befizetések és bank nélküli befizetések listája"));
    resize(775, 534);
    // The folder is made when the window opens; a failure shows when the PDF is asked for.
    (void)c_.folders.ensure(core::Folder::PdfExport);

    // If today falls in month M, firstOfMonth is day 1 of M. The default period then runs from day
    // 1 of the previous month to the day before firstOfMonth, which is the whole previous month,
    // also across a year boundary.
    const QDate firstOfMonth = QDate(c_.clock.today().year(), c_.clock.today().month(), 1);
    from_ = datePicker("DateFrom", firstOfMonth.addMonths(-1));
    to_ = datePicker("DateTo", firstOfMonth.addDays(-1));
    // The red text only advises a minimum start date; the pickers themselves set no minimum.
    auto* advice = ui::named<QLabel>("Label_3", QStringLiteral("Kezdő dátum minimum: 2019.06.10."));
    advice->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    // START_REPBANKDEPOSIT maps the i-th box to kUnmatchedStatuses.at(i), so this list must keep
    // the same order and length as that one.
    const std::pair<const char*, const char*> boxes[] = {
        {"C1", "Új, ügyfélhez még nem párosított tételek (new)"},
        {"C2", "Későbbi párosításra halasztott tételek (pause)"},
        {"C3", "Egyéb tételek (postai befiz, ugiro elsz., stb.) (etc)"},
        {"C4", "Kifizetések (elutalások, egyéb költségek) (payment)"},
        {"C5", "Már befizetett tételek, amik nincsenek ellenőrizve (already_payed)"},
    };
    for (const auto& [name, caption] : boxes) {
        auto* box = ui::named<QCheckBox>(name, QString::fromUtf8(caption));
        statuses_.append(box);
    }
    // Only the first two statuses, new and pause, start checked.
    statuses_[0]->setChecked(true);
    statuses_[1]->setChecked(true);
    printer_ = printerCombo(c_.printing);
    fileName_ = ui::named<QLabel>("Label_NewFileName");
    fileName_->setWordWrap(true);
    auto* print = ui::named<QPushButton>("Button_Start", QStringLiteral("Nyomtat"));
    auto* pdf =
        ui::named<QPushButton>("Button_1", QStringLiteral("PDF-et hoz létre a fenti útvonalon"));
    // A change of either date renews the file name, which also takes a fresh timestamp.
    connect(from_, &QDateEdit::dateChanged, this, &WinRepBankDeposit::renewFileName);
    connect(to_, &QDateEdit::dateChanged, this, &WinRepBankDeposit::renewFileName);
    connect(print, &QPushButton::clicked, this, [this] { START_REPBANKDEPOSIT(false); });
    connect(pdf, &QPushButton::clicked, this, [this] { START_REPBANKDEPOSIT(true); });

    auto* grid = new QGridLayout;
    grid->addWidget(advice, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Mettől")), 1, 0);
    grid->addWidget(from_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Meddig")), 1, 2);
    grid->addWidget(to_, 1, 3);
    grid->addWidget(ui::named<QLabel>("Label_4", QStringLiteral("Deposit táblából:")), 2, 0, 1, 4);
    // The status boxes fill rows 3 to 7, which is why the printer row starts at 8; another status
    // would need the later rows moved down.
    for (int i = 0; i < statuses_.size(); ++i) {
        grid->addWidget(statuses_[i], 3 + i, 0, 1, 4);
    }
    grid->addWidget(new QLabel(QStringLiteral("Nyomtató")), 8, 0);
    grid->addWidget(printer_, 8, 1, 1, 3);
    grid->addWidget(ui::named<QLabel>("Label_7", QStringLiteral("PDF File helye és neve:")), 9, 0,
                    1, 4);
    grid->addWidget(fileName_, 10, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    // Run once here so the label shows a path before any date is touched.
    renewFileName();
}

// Stores now() in named_ before showing the path, because pdfPath builds the name from named_. A
// PDF run reuses this stored moment rather than the current time.
void WinRepBankDeposit::renewFileName() {
    named_ = c_.clock.now();
    fileName_->setText(pdfPath());
}

// Joins the PdfExport folder with the name unmatchedPdfName makes from both dates and named_,
// shown with native separators.
QString WinRepBankDeposit::pdfPath() const {
    return QDir::toNativeSeparators(c_.folders.path(
        core::Folder::PdfExport, unmatchedPdfName(from_->date(), to_->date(), named_)));
}

// Collects the period and the checked statuses into an UnmatchedRun. With pdf set, the banking
// call gets no preview and run.now is named_, the timestamp of the displayed name. Otherwise the
// preview for the chosen printer is passed and now is the current time. An empty userName hook
// yields an empty name instead of a call.
void WinRepBankDeposit::START_REPBANKDEPOSIT(bool pdf) {
    UnmatchedRun run;
    run.from = from_->date();
    run.to = to_->date();
    for (int i = 0; i < statuses_.size(); ++i) {
        if (statuses_[i]->isChecked()) {
            run.statuses.append(kUnmatchedStatuses.at(i));
        }
    }
    run.programName = c_.programName;
    run.now = pdf ? named_ : c_.clock.now();
    run.userName = c_.userName ? c_.userName() : QString();
    reports::PreviewOutput preview(c_.printing, printer_->currentText());
    const auto verdict = banking::START_REPBANKDEPOSIT(c_.db, c_.prompter, run,
                                                       pdf ? nullptr : &preview, c_.folders);
    core::show(c_.prompter, verdict);
    if (verdict) {
        accept();
    }
}

// The default period runs from the first of the current month to today, and every payment-type box
// starts checked.
BefSzurNew::BefSzurNew(ReportWindowsContext& context, QWidget* parent)
    : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("BefSzurNew"));
    setWindowTitle(QStringLiteral("Befizetés szűrőfeltételeinek megadása - ver:2.0"));
    resize(532, 562);
    const QDate today = c_.clock.today();
    from_ = datePicker("VMtol", QDate(today.year(), today.month(), 1));
    to_ = datePicker("VMig", today);

    auto* frame = ui::named<QGroupBox>("Frame_Valassz", QStringLiteral("Válassz"));
    auto* frameLayout = new QGridLayout(frame);
    const QList<PaymentTypeBox>& boxes = paymentTypeBoxes();
    // Boxes are laid out by column, nine per column: the tenth box (i = 9) lands in row 0 of
    // column 1. Their names Check_1, Check_2 and so on follow the list order.
    for (int i = 0; i < boxes.size(); ++i) {
        auto* box = ui::named<QCheckBox>(
            QStringLiteral("Check_%1").arg(i + 1).toLatin1().constData(), boxes[i].caption);
        box->setChecked(true);
        types_.append(box);
        frameLayout->addWidget(box, i % 9, i / 9);
    }
    daily_ = ui::named<QCheckBox>("cResz", QStringLiteral("Napi összesítés"));
    daily_->setChecked(true);
    monthly_ = ui::named<QCheckBox>("cbGroupByMonthly", QStringLiteral("Havi összesítés"));
    auto* all = ui::named<QCheckBox>("Check_ChangeAll", QStringLiteral("Összes ki/be jelölése"));
    all->setChecked(true);
    // The master box sets every type box and both summary boxes at once, so turning it on also
    // checks the monthly box, which starts unchecked.
    connect(all, &QCheckBox::toggled, this, [this](bool on) {
        for (QCheckBox* box : types_) {
            box->setChecked(on);
        }
        daily_->setChecked(on);
        monthly_->setChecked(on);
    });
    printer_ = printerCombo(c_.printing);
    progress_ = ui::named<QProgressBar>("ProgressBar");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    auto* ok = ui::named<QPushButton>("Button_OK", QStringLiteral("OK"));
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"));
    connect(ok, &QPushButton::clicked, this, &BefSzurNew::STARTNEW);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Mettől")));
    dates->addWidget(from_);
    dates->addWidget(new QLabel(QStringLiteral("Meddig")));
    dates->addWidget(to_);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(QStringLiteral("Nyomtató")));
    printerRow->addWidget(printer_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(frame);
    layout->addWidget(daily_);
    layout->addWidget(monthly_);
    layout->addWidget(all);
    layout->addLayout(printerRow);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
}

// Builds the condition from the dates and the codes of the checked boxes, in box order. A code
// shared by several boxes is added only once. The banking call reports percentages to the progress
// bar through the callback, and the window closes only on a successful verdict.
void BefSzurNew::STARTNEW() {
    PaymentsRun run;
    run.condition.from = from_->date();
    run.condition.to = to_->date();
    const QList<PaymentTypeBox>& boxes = paymentTypeBoxes();
    for (int i = 0; i < types_.size(); ++i) {
        // types_ was built from the same paymentTypeBoxes() list in the constructor, so index i
        // names the same box in both.
        if (types_[i]->isChecked() && !run.condition.types.contains(boxes[i].code)) {
            run.condition.types.append(boxes[i].code);
        }
    }
    // The summaries flag is the daily box.
    run.summaries = daily_->isChecked();
    run.monthly = monthly_->isChecked();
    run.programName = c_.programName;
    run.now = c_.clock.now();
    reports::PreviewOutput preview(c_.printing, printer_->currentText());
    const auto verdict = banking::STARTNEW(c_.db, preview, run,
                                           [this](int percent) { progress_->setValue(percent); });
    core::show(c_.prompter, verdict);
    if (verdict) {
        accept();
    }
}

// Each entry builds its window on the stack for one call and hands it to run, which by default is
// exec. run's return value is ignored. The context is captured by reference, so it must outlive
// the registered entries.
void registerReportEntries(ui::EntryRegistry& entries, ReportWindowsContext& context,
                           std::function<int(QDialog&)> run) {
    entries.add(QStringLiteral("REP_BANKDEPOSIT"),
                [&context, run](QWidget* parent, const ui::EntryArgument&) {
                    WinRepBankDeposit window(context, parent);
                    run(window);
                });
    entries.add(QStringLiteral("RBEFIZNEW"),
                [&context, run](QWidget* parent, const ui::EntryArgument&) {
                    BefSzurNew window(context, parent);
                    run(window);
                });
}

// The context is created as shared and passed to entries.keep, and it is dereferenced for the
// reference-capturing entries. The userName hook reads session.AUSER when called, so it names the
// user logged in at report time, not at registration.
void registerReportEntries(const ui::Services& services) {
    session::Session& session = services.session;
    auto context = std::make_shared<ReportWindowsContext>(
        ReportWindowsContext{services.db, services.prompter, services.clock, services.printing,
                             session.folders(), session.PROGNEV, [&session] {
                                 return session.AUSER.userName;
                             }});
    services.entries.keep(context);
    registerReportEntries(services.entries, *context);
}

}  // namespace tarvo::banking

#include "moc_report_windows.cpp"
