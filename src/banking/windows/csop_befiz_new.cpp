/*
 * Runs the banking dialog, which has three tabs: Import, the Work list page and the Archive page.
 * Import lists new CSV files found in the bank folders, lets the user correct each file's bank
 * through the payment-type combo, imports the rows as listedFiles() reads them back from the grid,
 * and shows a month of booked deposits by day and source. busy_ is set while open() or an import
 * runs; it blocks a second import and closing, and it is also handed to the Work list page. Both
 * pages call back into GRIDFILL_CHECKBANKDEPOSITS, so the monthly summary follows their changes.
 */
#include "banking/windows/csop_befiz_new.h"

#include "banking/mandates.h"
#include "banking/windows/archive_page.h"
#include "banking/windows/stm_details.h"
#include "banking/windows/work_list_page.h"

#include "banking/records.h"
#include "banking/summary.h"
#include "ui/named.h"
#include "ui/grid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::banking {

namespace {

// Row backgrounds: the first marks the co-operative's direct-debit answer files in the file list,
// the other two mark Saturdays and Sundays in the monthly summary.
const QColor kLightBlue(200, 200, 255);
const QColor kSaturday(220, 220, 220);
const QColor kSunday(255, 220, 220);

// The import run's steps on the window: the wait text and the bar.
class WindowProgress : public core::Progress {
public:
    WindowProgress(core::Prompter& prompter, QProgressBar* bar) : prompter_(prompter), bar_(bar) {}
    void phase(const QString& text) override { prompter_.showWait(QString(), text); }
    // The bar's range is reset on every step from the reported total, narrowed to int.
    void advance(qint64 done, qint64 total) override {
        bar_->setMaximum(static_cast<int>(total));
        bar_->setValue(static_cast<int>(done));
    }
    // The import cannot be stopped from this window.
    bool cancelRequested() const override { return false; }

private:
    core::Prompter& prompter_;
    QProgressBar* bar_;
};

}  // namespace

// The combo's place i stands for source number i+1, so each source's label is compared with list
// entry number−1. value() gives an empty text past the end of the list, so a short list reports
// every missing place. For example, source 3 is checked against entry 2, and a mismatch adds "3.
// hely: …" to the message. An empty result means the order fits.
QString paymentTypeMismatch(const QStringList& paymentTypes) {
    QStringList wrong;
    for (const SourceInfo& s : sources()) {
        const QString present = paymentTypes.value(s.number() - 1).trimmed();
        if (present != s.labelText()) {
            wrong.append(QStringLiteral("%1. hely: „%2” helyett „%3”")
                             .arg(s.number())
                             .arg(s.labelText(), present));
        }
    }
    if (wrong.isEmpty()) {
        return {};
    }
    return QStringLiteral(
               "A fizetési módok listája (Rendszer\\Bank.dat) eltér a bankok sorrendjétől, a "
               "bankok "
               "választója ezért hibás lehet: ") +
           wrong.join(QStringLiteral("; "));
}

CsopBefizNew::CsopBefizNew(CsopBefizContext& context, QWidget* parent)
    : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("CsopBefizNew"));
    setWindowTitle(QStringLiteral("Banki befizetések automatikus beolvasása, feldolgozása"));
    resize(1479, 856);

    tabs_ = ui::named<QTabWidget>("Tab_1");
    tabs_->setFont(QFont(QStringLiteral("Arial"), 14));
    auto* page = ui::named<QWidget>("Page_Import");
    tabs_->addTab(page, QStringLiteral("Importálás"));

    auto* label13 = ui::named<QLabel>(
        "Label_13", QStringLiteral("Importálandó CSV file-ok a BANK és UGIRO könyvtárból"));
    auto* label1 = ui::named<QLabel>("Label_1", QStringLiteral("Új CSV fileok listája:"));
    files_ = ui::named<QTableWidget>("Grid_FileList", 0, 3);
    files_->setHorizontalHeaderLabels(
        {QStringLiteral("File neve(k)"), QStringLiteral("Bank"), QStringLiteral("Dátum")});
    files_->setSelectionBehavior(QAbstractItemView::SelectRows);
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    files_->setColumnWidth(0, 330);
    files_->setColumnWidth(1, 170);
    files_->verticalHeader()->setVisible(false);
    paymentType_ = ui::named<QComboBox>("Combo_FizTip");
    // Items come straight from the payment types, so index i means source i+1 only when
    // paymentTypeMismatch finds nothing.
    for (const QString& type : c_.paymentTypes) {
        paymentType_->addItem(type);
    }
    auto* setBank = ui::named<QPushButton>("Button_SetGridBank", QStringLiteral("Beállít"));
    start_ = ui::named<QPushButton>(
        "Button_StartImportCSV",
        QStringLiteral("Bankkal párosított CSV file és UGIRO file importálása"));
    progress_ = ui::named<QProgressBar>("ProgressBar_ImportCsv");
    progress_->setVisible(false);

    auto* label2 = ui::named<QLabel>(
        "Label_2",
        QStringLiteral("(Csak) banki befizetések havi összesítője napi bontásban + S.Csekk"));
    year_ = ui::named<QLineEdit>("inputCheckDeposit_Year");
    year_->setMaxLength(4);
    month_ = ui::named<QComboBox>("comboCheckDeposit_Month");
    month_->addItems(
        {QStringLiteral("Január"), QStringLiteral("Február"), QStringLiteral("Március"),
         QStringLiteral("Április"), QStringLiteral("Május"), QStringLiteral("Június"),
         QStringLiteral("Július"), QStringLiteral("Augusztus"), QStringLiteral("Szeptember"),
         QStringLiteral("Október"), QStringLiteral("November"), QStringLiteral("December")});
    auto* list = ui::named<QPushButton>("buttonCheckDeposit_Dorvany", QStringLiteral("Listáz"));
    // Date and weekday come first, then one column for each source, headed from sources().
    summary_ = ui::named<QTableWidget>("Grid_CheckBankDeposits", 0, 10);
    QStringList headers{QStringLiteral("Dátum"), QStringLiteral("Nap")};
    for (const SourceInfo& s : sources()) {
        headers.append(QString::fromUtf16(s.summaryHeader));
    }
    summary_->setHorizontalHeaderLabels(headers);
    summary_->verticalHeader()->setVisible(false);
    summary_->setColumnWidth(0, 90);
    summary_->setColumnWidth(1, 80);
    for (int c = 2; c < 10; ++c) {
        summary_->setColumnWidth(c, 90);
    }
    sumMonth_ = ui::named<QLabel>("Label_SumMonth", QStringLiteral("0 Ft"));
    sumMonth_->setStyleSheet(QStringLiteral("color: rgb(139, 0, 0); font-weight: bold;"));

    auto* left = new QVBoxLayout;
    left->addWidget(label13);
    left->addWidget(label1);
    left->addWidget(files_, 1);
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(paymentType_, 1);
    chooser->addWidget(setBank);
    left->addLayout(chooser);
    left->addWidget(start_);
    left->addWidget(progress_);
    auto* right = new QVBoxLayout;
    right->addWidget(label2);
    auto* period = new QHBoxLayout;
    period->addWidget(year_);
    period->addWidget(month_);
    period->addWidget(list);
    period->addStretch();
    right->addLayout(period);
    right->addWidget(summary_, 1);
    right->addWidget(sumMonth_, 0, Qt::AlignRight);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addLayout(left, 2);
    pageLayout->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);

    // By default this opens the statement details; setDetailsWindow can replace it.
    showDetails_ = [this](const QString& source, const QString& line) { WIN_STMDETAILS(this, source, line); };
    // The pages get this wrapper rather than showDetails_ itself, so a window set later through
    // setDetailsWindow still reaches them.
    const auto details = [this](const QString& source, const QString& line) {
        if (showDetails_) {
            showDetails_(source, line);
        }
    };
    // Both pages call GRIDFILL_CHECKBANKDEPOSITS after their changes so the monthly summary stays
    // current. The Work list also gets busy_ and the account page refresh.
    workList_ = new WorkListPage(WorkListContext{c_.db, c_.prompter, c_.clock, c_.db.log(), c_.userName, busy_,
                                                 [this] { GRIDFILL_CHECKBANKDEPOSITS(); }, c_.refreshAccountPage,
                                                 details});
    tabs_->addTab(workList_, QStringLiteral("Feldolgozás"));
    archive_ = new ArchivePage(ArchiveContext{c_.db, c_.prompter, [this] { GRIDFILL_CHECKBANKDEPOSITS(); }, details},
                               c_.clock.today());
    tabs_->addTab(archive_, QStringLiteral("Archívum"));

    connect(files_, &QTableWidget::currentCellChanged, this, [this] { ONCHANGE_GRIDFILELIST(); });
    connect(paymentType_, &QComboBox::currentIndexChanged, this,
            [this] { ONCHANGE_COMBO_FIZTIP(); });
    connect(setBank, &QPushButton::clicked, this, [this] { ONCHANGE_COMBO_FIZTIP(); });
    connect(start_, &QPushButton::clicked, this, [this] { ACTION_IMPORTCSV(); });
    connect(year_, &QLineEdit::textChanged, this, [this] { GRIDFILL_CHECKBANKDEPOSITS(); });
    connect(month_, &QComboBox::currentIndexChanged, this,
            [this] { GRIDFILL_CHECKBANKDEPOSITS(); });
    connect(list, &QPushButton::clicked, this, [this] { GRIDFILL_CHECKBANKDEPOSITS(); });
    // Tabs are told apart by their caption. Showing Import reloads the file list and the summary,
    // and showing Archive reruns its search; the Work list is not reloaded here.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (tabs_->tabText(index) == u"Importálás") {
            FILLFILELISTGRID();
            GRIDFILL_CHECKBANKDEPOSITS();
        } else if (tabs_->tabText(index) == u"Archívum") {
            archive_->GRID_FILLARCHIVDEPOSITS();
        }
    });
}

void CsopBefizNew::open() {
    // busy_ stays set for the whole load. The mismatch check and the mandate import run before any
    // grid is filled.
    busy_ = true;
    c_.prompter.showWait(QString(), QStringLiteral("Adatok begyujtése folyamatban..."));
    const QString mismatch = paymentTypeMismatch(c_.paymentTypes);
    ImportContext context{c_.db, c_.folders, c_.clock};
    const auto mandates =
        runMandateImport(context, c_.hooks, c_.userName ? c_.userName() : QString());
    {
        // Signals are blocked while year and month are set to today, so the summary is filled once
        // below instead of on each change.
        const QSignalBlocker y(year_);
        const QSignalBlocker m(month_);
        year_->setText(QString::number(c_.clock.today().year()));
        month_->setCurrentIndex(c_.clock.today().month() - 1);
    }
    // A reload hook in the context takes the place of the Work list's own fill.
    if (c_.hooks.reloadWorkList) {
        c_.hooks.reloadWorkList();
    } else {
        workList_->GRIDFILL_BANKDEPOSITSTABLE();
    }
    FILLFILELISTGRID();
    GRIDFILL_CHECKBANKDEPOSITS();
    {
        // Nothing to import: the Work list comes first.
        const QSignalBlocker block(tabs_);
        // Blocking tabs_ keeps currentChanged from filling the Import tab a second time.
        tabs_->setCurrentIndex(files_->rowCount() > 0 ? 0 : 1);
    }
    c_.prompter.hideWait();
    busy_ = false;
    // Errors are shown only after the wait text is hidden and busy_ is cleared.
    if (!mandates) {
        c_.prompter.message(mandates.error().message, QStringLiteral("Hiba:"),
                            core::MessageKind::Stop);
    }
    if (!mismatch.isEmpty()) {
        c_.prompter.message(mismatch, QStringLiteral("Figyelem!"), core::MessageKind::Warning);
    }
}

void CsopBefizNew::setBankCell(int row, const QString& label) {
    files_->setItem(row, 1, ui::readOnlyCell(label));
    // Direct-debit answers of the co-operative stand out.
    const QBrush background = label == u"UGIRO DORVÁNY" ? QBrush(kLightBlue) : QBrush();
    // Both the name cell and the bank cell get the brush; an empty brush removes a colour left
    // over from an earlier label.
    for (int c = 0; c < 2; ++c) {
        if (QTableWidgetItem* item = files_->item(row, c)) {
            item->setBackground(background);
        }
    }
}

void CsopBefizNew::FILLFILELISTGRID() {
    const auto accounts = loadBankAccounts(c_.db);
    // A failed account load is reported, and the list is still built, with no accounts.
    if (!accounts) {
        c_.prompter.message(accounts.error().message, QStringLiteral("Hiba:"),
                            core::MessageKind::Stop);
    }
    const QList<ListedFile> found =
        banking::FILLFILELISTGRID(c_.folders, accounts.value_or(BankAccounts{}));
    // Signals are blocked while the rows are rebuilt, so currentCellChanged does not sync the
    // combo for each new row. Emptying the row count first drops the old cells.
    const QSignalBlocker block(files_);
    files_->setRowCount(0);
    files_->setRowCount(static_cast<int>(found.size()));
    for (int r = 0; r < found.size(); ++r) {
        QTableWidgetItem* name = ui::readOnlyCell(found[r].name);
        // The full path and the faulty flag are stored on the name cell, where listedFiles() reads
        // them back.
        name->setData(Qt::UserRole, found[r].path);
        name->setData(Qt::UserRole + 1, found[r].faulty);
        files_->setItem(r, 0, name);
        files_->setItem(r, 2, ui::readOnlyCell(found[r].date));
        setBankCell(r, found[r].label);
    }
    if (!found.isEmpty()) {
        // The combo is synced by hand because the cell change above happened with signals blocked.
        files_->setCurrentCell(0, 0);
        ONCHANGE_GRIDFILELIST();
    }
}

void CsopBefizNew::ONCHANGE_GRIDFILELIST() {
    const int row = files_->currentRow();
    if (row < 0) {
        return;
    }
    const QTableWidgetItem* bank = files_->item(row, 1);
    const SourceInfo* source = bank ? sourceByLabel(bank->text()) : nullptr;
    // syncing_ stops ONCHANGE_COMBO_FIZTIP, which the index change triggers, from writing a label
    // back into the grid. A file with no known bank clears the combo with index −1.
    syncing_ = true;
    paymentType_->setCurrentIndex(source ? source->number() - 1 : -1);
    syncing_ = false;
}

// Runs on a combo change and on the Beállít button, writing the chosen source's label into the
// current file's bank cell.
void CsopBefizNew::ONCHANGE_COMBO_FIZTIP() {
    const int row = files_->currentRow();
    if (syncing_ || row < 0) {
        return;
    }
    // Any other place of the list stands for no bank.
    const SourceInfo* source = sourceByNumber(paymentType_->currentIndex() + 1);
    setBankCell(row, source ? source->labelText() : QString());
}

// Reads the grid back into ListedFile records, so bank labels changed by the user reach the
// import. A missing cell gives empty fields.
QList<ListedFile> CsopBefizNew::listedFiles() const {
    QList<ListedFile> out;
    for (int r = 0; r < files_->rowCount(); ++r) {
        const QTableWidgetItem* name = files_->item(r, 0);
        const QTableWidgetItem* bank = files_->item(r, 1);
        const QTableWidgetItem* date = files_->item(r, 2);
        ListedFile f;
        f.name = name ? name->text() : QString();
        f.path = name ? name->data(Qt::UserRole).toString() : QString();
        f.faulty = name && name->data(Qt::UserRole + 1).toBool();
        f.label = bank ? bank->text() : QString();
        f.date = date ? date->text() : QString();
        out.append(f);
    }
    return out;
}

void CsopBefizNew::ACTION_IMPORTCSV() {
    // A run already in progress, or a "no" to the question, leaves everything as it was.
    if (busy_ || !c_.prompter.question(QStringLiteral("Indulhat a CSV fileok importálása?"))) {
        return;
    }
    tabs_->setEnabled(false);
    start_->setEnabled(false);
    // The range is kept above zero, since a 0–0 range makes QProgressBar show a busy indicator.
    // WindowProgress then resets it from the import's own totals.
    progress_->setRange(0, std::max(1, files_->rowCount()));
    progress_->setValue(0);
    progress_->setVisible(true);
    busy_ = true;
    ImportContext context{c_.db, c_.folders, c_.clock};
    WindowProgress progress(c_.prompter, progress_);
    // The hooks are copied, so a missing Work list reload can be filled in for this run without
    // changing the context.
    ImportHooks hooks = c_.hooks;
    if (!hooks.reloadWorkList) {
        hooks.reloadWorkList = [this] { workList_->GRIDFILL_BANKDEPOSITSTABLE(); };
    }
    const auto run = runImport(context, listedFiles(), progress, hooks,
                               c_.userName ? c_.userName() : QString());
    c_.prompter.hideWait();
    busy_ = false;
    progress_->setVisible(false);
    // A failure of the whole run gives a single message. Otherwise each failed file and any
    // mandate import error get a message of their own.
    if (!run) {
        c_.prompter.message(run.error().message, QStringLiteral("Hiba:"), core::MessageKind::Stop);
    } else {
        for (const FileOutcome& o : run->files) {
            if (!o.result) {
                c_.prompter.message(o.result.error().message, QStringLiteral("Hiba:"),
                                    core::MessageKind::Stop);
            }
        }
        if (run->mandateError) {
            c_.prompter.message(run->mandateError->message, QStringLiteral("Hiba:"),
                                core::MessageKind::Stop);
        }
    }
    // The file list and the summary are reloaded from the folders and the database before the
    // switch to the Work list tab at index 1.
    FILLFILELISTGRID();
    GRIDFILL_CHECKBANKDEPOSITS();
    c_.prompter.message(
        QStringLiteral("Importálás befejezodött! Most átváltok FELDOLGOZÁS fülre!!!"),
        QStringLiteral("!"));
    tabs_->setEnabled(true);
    tabs_->setCurrentIndex(1);
    // The import button stays off until the window is opened again.
}

void CsopBefizNew::GRIDFILL_CHECKBANKDEPOSITS() {
    // Rows are cleared first, so a failed query leaves an empty grid.
    summary_->setRowCount(0);
    // The combo's index starts at zero, so January is sent as month 1.
    const auto month = monthSummary(c_.db, year_->text(), month_->currentIndex() + 1);
    if (!month) {
        c_.prompter.message(month.error().message, QStringLiteral("Hiba:"),
                            core::MessageKind::Stop);
        return;
    }
    const auto addRow = [this](const QString& date, const QString& day,
                               const QList<core::Money>& amounts, const QBrush& background) {
        const int r = summary_->rowCount();
        summary_->insertRow(r);
        QStringList cells{date, day};
        for (const core::Money& m : amounts) {
            cells.append(summaryAmount(m));
        }
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* item = ui::readOnlyCell(cells[c]);
            // Columns from 2 on hold amounts and are right aligned.
            if (c >= 2) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            item->setBackground(background);
            summary_->setItem(r, c, item);
        }
    };
    for (const SummaryDay& d : month->days) {
        // dayOfWeek values 6 and 7 are Saturday and Sunday, and each gets its own colour.
        const int weekday = d.date.dayOfWeek();
        addRow(d.date.toString(QStringLiteral("yyyy-MM-dd")), weekdayName(d.date), d.amounts,
               weekday == 6   ? QBrush(kSaturday)
               : weekday == 7 ? QBrush(kSunday)
                              : QBrush());
    }
    // The totals row closes the grid. For an unusable year or month it is the only row, and it
    // shows zeros.
    addRow(QString(), QStringLiteral("Összesen"), month->totals, QBrush());
    sumMonth_->setText(summaryAmount(month->grandTotal));
}

// Used by reject(): while busy_ is set it warns the user and reports the close as refused.
bool CsopBefizNew::refuseWhileBusy() {
    if (busy_) {
        c_.prompter.message(
            QStringLiteral("Háttér folyamat futása alatt nem léphet ki! Kérem várjon."),
            QStringLiteral("!"), core::MessageKind::Stop);
        return true;
    }
    return false;
}

void CsopBefizNew::setDetailsWindow(std::function<void(const QString&, const QString&)> show) {
    showDetails_ = std::move(show);
}

void CsopBefizNew::closeEvent(QCloseEvent* event) {
    // The dialog's own close runs reject(), which holds the close check.
    QDialog::closeEvent(event);
}

void CsopBefizNew::reject() {
    // Escape, the close button and the window frame all end here. Closing needs busy_ to be clear
    // and the Work list's own close check to agree.
    if (!refuseWhileBusy() && workList_->ONCLICK_WINDOWCLOSE()) {
        QDialog::reject();
    }
}

void CSOPBEFIZNEW(CsopBefizContext& context, QWidget* parent) {
    // The dialog lives on the stack. open() loads every tab's data, then exec() shows the dialog
    // modally and returns when it closes.
    CsopBefizNew window(context, parent);
    window.open();
    window.exec();
}

void registerBankingEntries(const ui::Services& services, std::function<void()> refreshAccountPage) {
    db::Database& db = services.db;
    core::Prompter& prompter = services.prompter;
    const core::Clock& clock = services.clock;
    session::Session& session = services.session;
    core::TextLog& log = services.log;
    // The entry lambda holds references to the services' objects, so they must outlive the entry;
    // refreshAccountPage is copied.
    services.entries.add(
        QStringLiteral("CSOPBEFIZNEW"),
        [&db, &prompter, &clock, &session, &log, refreshAccountPage](QWidget* parent,
                                                                      const ui::EntryArgument&) {
            // Each start builds fresh hooks and a fresh context. The user name is read from the
            // session at each call, so it follows the session's current user.
            ImportHooks hooks;
            hooks.mandateImport = mandateImportHook({db, session.folders(), clock, log}, prompter);
            CsopBefizContext context{db,
                                     prompter,
                                     clock,
                                     session.folders(),
                                     session.CSOPFIZ,
                                     [&session] { return session.AUSER.userName; },
                                     hooks,
                                     refreshAccountPage};
            CSOPBEFIZNEW(context, parent);
        });
}

}  // namespace tarvo::banking

#include "moc_csop_befiz_new.cpp"
