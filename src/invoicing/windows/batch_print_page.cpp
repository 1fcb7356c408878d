/*
 * Qt page for printing a month's batch invoices. The constructor builds the delivery-mode boxes,
 * the printer and month choice, the job grid and the print options. GRID_FILL_PRN_SRC reads the
 * month's jobs into rows_ and paints them, followed by a separator row and a totals row. The
 * handlers that change marks write to the database first and then repaint or patch the grid from
 * the result. Delivery-mode ticks and the printer choice are saved to the per-user settings as
 * they change, and the print run reads the widgets into RunOptions and reports through the
 * Progress class.
 */
#include "invoicing/windows/batch_print_page.h"

#include "common/grid_export.h"
#include "invoicing/batch_run.h"
#include "invoicing/windows/print_windows.h"
#include "ui/named.h"
#include "ui/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvo::invoicing {

namespace {

// Cell colours: pale text for zero counts, green or pink for printed versus invoiced, pink for
// errors, and yellow or violet for the two named cycles.
const QColor kPale(190, 190, 190);
const QColor kPink(255, 200, 200);
const QColor kGreen(220, 255, 220);
const QColor kYellow(255, 255, 220);
const QColor kViolet(255, 220, 255);

}  // namespace

// Relays a print run's progress to the wait window and to the page's bar; the run cannot be
// stopped from this page, because cancelRequested always answers false.
class BatchPrintPage::Progress : public core::Progress {
public:
    explicit Progress(BatchPrintPage& p) : p_(p) {}
    void phase(const QString& text) override { p_.c_.prompter.showWait(QString(), text); }
    void advance(qint64 done, qint64 total) override {
        // The maximum is at least 1 and the value is clamped to it: a total of 0 gives a bar at 0
        // of 1, and 7 done of a total of 5 shows 5 of 5.
        p_.progress_->setMaximum(static_cast<int>(std::max<qint64>(total, 1)));
        p_.progress_->setValue(static_cast<int>(std::min(done, std::max<qint64>(total, 1))));
        // Lets the bar repaint while the run keeps the event loop busy.
        QCoreApplication::processEvents();
    }
    bool cancelRequested() const override { return false; }

private:
    BatchPrintPage& p_;
};

BatchPrintPage::BatchPrintPage(BatchPrintContext& context, QWidget* parent)
    : QWidget(parent), c_(context) {
    auto* layout = new QVBoxLayout(this);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("Nyomtatandó:"), this));
    // The boxes are appended in the order of deliveryModes(), and the handlers rely on box i of
    // modes_ matching entry i of that list.
    for (const batchprint::DeliveryMode& m : batchprint::deliveryModes()) {
        auto* box = ui::named<QCheckBox>(m.box.toLatin1().constData(), m.caption, this);
        connect(box, &QCheckBox::toggled, this, [this] { ONCHANGE_COMBO_PRN_DELIVERYMODE(); });
        modes_.append(box);
        modeRow->addWidget(box);
    }
    modeRow->addStretch();
    layout->addLayout(modeRow);
    // Tooltips are set on the first three boxes by position.
    modes_.at(0)->setToolTip(QStringLiteral("Borítékolatlanul"));
    modes_.at(1)->setToolTip(QStringLiteral("Borítékolva"));
    modes_.at(2)->setToolTip(QStringLiteral("Borítékolva"));

    warning_ = ui::named<QLabel>("Label_checkbox_kihordas_uzenet", this);
    warning_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    layout->addWidget(warning_);

    auto* top = new QHBoxLayout;
    printer_ = ui::named<QComboBox>("Nyomtval", this);
    const documents::PrinterList printers = c_.printing.printers();
    printer_->addItems(printers.names);
    // The stored printer position counts from 1, as ONCHANGE_SELECTPRINTER writes it. A missing or
    // out-of-range value, such as 3 with two printers, falls back to the default position.
    const int position =
        c_.settings.value(QStringLiteral("CsopSzlaKesz_PrinterSelect"), printers.defaultPosition)
            .toInt();
    printer_->setCurrentIndex(position >= 1 && position <= printers.names.size()
                                  ? position - 1
                                  : printers.defaultPosition - 1);
    connect(printer_, &QComboBox::currentIndexChanged, this, [this] { ONCHANGE_SELECTPRINTER(); });
    top->addWidget(printer_);
    top->addWidget(new QLabel(QStringLiteral("Dátum:"), this));
    const QDate today = c_.clock.today();
    year_ = ui::named<QLineEdit>("input_PRN_Year", QString::number(today.year()), this);
    year_->setMaximumWidth(60);
    month_ = ui::named<QComboBox>("Combo_PRN_Month", this);
    month_->addItems(batch::monthNames());
    month_->setCurrentIndex(today.month() - 1);
    // A change to either the year or the month reloads the grid for the new month.
    connect(year_, &QLineEdit::textChanged, this, [this] { GRID_FILL_PRN_SRC(); });
    connect(month_, &QComboBox::currentIndexChanged, this, [this] { GRID_FILL_PRN_SRC(); });
    top->addWidget(year_);
    top->addWidget(month_);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Számlázás állapota:"), this));
    status_ = ui::named<QLabel>("label_Job_Status", batchprint::kJobStatusInitial, this);
    status_->setStyleSheet(
        QStringLiteral("color: rgb(255, 0, 0); font-size: 14pt; font-weight: bold;"));
    top->addWidget(status_);
    layout->addLayout(top);

    auto* title = new QLabel(QStringLiteral("Nyomtatásra váró számlák"), this);
    layout->addWidget(title);
    grid_ = ui::named<QTableWidget>("Grid_PRN_src", this);
    // Five fixed columns come first, then the counts from column 5 on, with the cycle in column
    // 29.
    grid_->setColumnCount(30);
    grid_->setHorizontalHeaderLabels(batchprint::listHeaders());
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setDefaultSectionSize(46);
    grid_->setColumnWidth(0, 30);
    grid_->setColumnWidth(1, 30);
    grid_->setColumnWidth(3, 120);
    connect(grid_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { ONDBLCLICK_GRID_PRN_SRC(row); });
    layout->addWidget(grid_, 1);

    auto* marks = new QHBoxLayout;
    auto* reset = ui::named<QPushButton>("Button_reset_to_print_flag", QStringLiteral("--"), this);
    reset->setToolTip(QStringLiteral("Összes nyomtatandó törlése. (X-ek törlése)"));
    auto* setAll =
        ui::named<QPushButton>("Button_set_all_to_print_flag", QStringLiteral("+"), this);
    setAll->setToolTip(QStringLiteral("Összes nyomtatandó beállítása nyomtatásra. (X-ek beírása)"));
    connect(reset, &QPushButton::clicked, this, [this] { ONCLICK_BUTTON_RESET_TO_PRINT_FLAG(); });
    connect(setAll, &QPushButton::clicked, this,
            [this] { ONCLICK_BUTTON_SET_ALL_TO_PRINT_FLAG(); });
    marks->addWidget(reset);
    marks->addWidget(setAll);
    auto* note = ui::named<QLabel>(
        "Label_16",
        QStringLiteral("Javító és jóváíró számláknál csak a sor jelölő X ami alapján nyomtat."),
        this);
    note->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
    marks->addWidget(note);
    marks->addStretch();
    layout->addLayout(marks);

    auto* options = new QHBoxLayout;
    slip_ = ui::named<QCheckBox>("check_csekknyomtatas", QStringLiteral("Csekk a számlán"), this);
    balance_ = ui::named<QCheckBox>("check_egyenlegkozlo",
                                    QStringLiteral("Egyenlegközlő a számlán"), this);
    arrears_ = ui::named<QCheckBox>(
        "checkbox_egyenleg_vegosszeg",
        QStringLiteral("A csekken az egyenleg legyen, nem a számla végösszege"), this);
    preview_ = ui::named<QCheckBox>(
        "check_preview", QStringLiteral("Próba nyomtatás, nyomtatási előnézettel"), this);
    slip_->setChecked(true);
    balance_->setChecked(true);
    arrears_->setChecked(true);
    for (QCheckBox* b : {slip_, balance_, arrears_, preview_}) {
        options->addWidget(b);
    }
    options->addStretch();
    auto* exportButton = ui::named<QPushButton>("Button_1", QStringLiteral("Excel export"), this);
    auto* print = ui::named<QPushButton>("Button_prn_print", QStringLiteral("Nyomtatás"), this);
    print->setToolTip(QStringLiteral("Kérlek válassz kihordási módot a nyomtatáshoz"));
    connect(print, &QPushButton::clicked, this, [this] { PRINTBYDELIVERYMODES(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { EXPORT_TO_EXCEL_SZLAPRINT(); });
    // Set here so the program opens exports with the system's default application; tests may
    // replace it.
    openFile = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    options->addWidget(exportButton);
    options->addWidget(print);
    layout->addLayout(options);
    progress_ = ui::named<QProgressBar>("ProgressBar_PRN", this);
    layout->addWidget(progress_);
    // building_ is true from its initializer until this line, so GRID_FILL_PRN_SRC ignores any
    // signal raised while the widgets are still being set up.
    building_ = false;
}

// Called when the print tab is shown: it reloads the grid behind a wait window, then selects the
// first row and focuses the grid.
void BatchPrintPage::ONCHANGE_TAB_SHEET() {
    c_.prompter.showWait(QString(), QStringLiteral("Nyomtatásra váró települések beltöltése..."));
    GRID_FILL_PRN_SRC();
    c_.prompter.hideWait();
    if (grid_->rowCount() > 0) {
        grid_->selectRow(0);
    }
    grid_->setFocus();
}

void BatchPrintPage::GRID_FILL_PRN_SRC() {
    if (building_) {
        return;
    }
    // A year text that is not a number becomes 0 through toInt. The combo index is 0-based, while
    // the query's month is 1-based.
    const auto rows =
        batchprint::GRID_FILL_PRN_SRC(c_.db, year_->text().toInt(), month_->currentIndex() + 1);
    // On a read error the grid and rows_ keep their previous contents.
    if (!rows) {
        c_.prompter.message(rows.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        return;
    }
    rows_ = *rows;
    // Clearing to zero rows first drops the old items; the two extra rows hold the separator and
    // the totals.
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(rows_.size()) + 2);
    for (int r = 0; r < rows_.size(); ++r) {
        const batchprint::ListRow& row = rows_.at(r);
        grid_->setItem(r, 0, ui::readOnlyCell(QString::number(row.id)));
        grid_->setItem(r, 1, ui::readOnlyCell(QString::number(row.cityId)));
        grid_->setItem(r, 2, ui::readOnlyCell(row.marked ? QStringLiteral("X") : QString()));
        grid_->setItem(r, 3, ui::readOnlyCell(row.town));
        grid_->setItem(r, 4, ui::readOnlyCell(row.postcode));
        const QList<int> counts = row.counts();
        for (int i = 0; i < counts.size(); ++i) {
            auto* item = ui::readOnlyCell(QString::number(counts.at(i)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (counts.at(i) == 0) {
                item->setForeground(kPale);
            }
            grid_->setItem(r, 5 + i, item);
        }
        // Column 6 is green when every invoice of the job is printed and pink otherwise; the item
        // exists because the counts loop above filled that column.
        grid_->item(r, 6)->setBackground(row.printed == row.invoices ? kGreen : kPink);
        if (row.errors != 0) {
            grid_->item(r, 8)->setBackground(kPink);
        }
        auto* cycle = ui::readOnlyCell(row.cycle);
        if (row.cycle == u"Kézi") {
            cycle->setBackground(kYellow);
        } else if (row.cycle == u"Időszakos") {
            cycle->setBackground(kViolet);
        }
        grid_->setItem(r, 29, cycle);
    }
    // The summary rows start right after the last job, so their index equals the job count.
    const int lines = static_cast<int>(rows_.size());
    const QList<int> sums = batchprint::listTotals(rows_);
    for (int col = 4; col < 29; ++col) {
        grid_->setItem(lines, col, ui::readOnlyCell(QStringLiteral("=====")));
    }
    grid_->setItem(lines + 1, 4, ui::readOnlyCell(QStringLiteral("Össz.:")));
    for (int i = 0; i < sums.size(); ++i) {
        auto* item = ui::readOnlyCell(QString::number(sums.at(i)));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (sums.at(i) == 0) {
            item->setForeground(kPale);
        }
        grid_->setItem(lines + 1, 5 + i, item);
    }
    // The status text and its colour follow how many jobs remain, with one style while any remain
    // and another at zero.
    const int left = batchprint::remaining(rows_);
    status_->setText(batchprint::jobStatusText(left));
    status_->setStyleSheet(
        left > 0 ? QStringLiteral("color: rgb(128, 0, 0); font-size: 14pt; font-weight: bold;")
                 : QStringLiteral("color: rgb(0, 128, 0); font-size: 14pt; font-weight: bold;"));
}

void BatchPrintPage::ONDBLCLICK_GRID_PRN_SRC(int row) {
    // Rows from rows_.size() on are the separator and totals rows and hold no job.
    if (row < 0 || row >= rows_.size()) {
        return;  // the summary rows
    }
    // The new mark is the opposite of what the cell shows, so an "X" cell becomes unmarked.
    const bool marked = grid_->item(row, 2)->text() != u"X";
    if (auto r = batchprint::setMark(c_.db, rows_.at(row).id, marked); !r) {
        c_.prompter.message(r.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        return;
    }
    // The row and the cell change only after the database write succeeds, so the grid never shows
    // a mark that was not stored.
    rows_[row].marked = marked;
    grid_->item(row, 2)->setText(marked ? QStringLiteral("X") : QString());
}

void BatchPrintPage::ONCLICK_BUTTON_SET_ALL_TO_PRINT_FLAG() {
    if (!c_.prompter.question(batchprint::kMarkAllQuestion)) {
        return;
    }
    // The grid is reloaded even after an error, so it shows what the database holds.
    if (auto r = batchprint::markAll(c_.db, rows_); !r) {
        c_.prompter.message(r.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
    }
    GRID_FILL_PRN_SRC();
    grid_->selectRow(0);
}

void BatchPrintPage::ONCLICK_BUTTON_RESET_TO_PRINT_FLAG() {
    if (!c_.prompter.question(batchprint::kClearAllQuestion)) {
        return;
    }
    if (auto r = batchprint::clearAllMarks(c_.db); !r) {
        c_.prompter.message(r.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
    }
    // Signals are blocked so unticking does not save the settings box by box; the single call
    // below then stores every mode as 0 and clears the warning.
    for (QCheckBox* box : modes_) {
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
    ONCHANGE_COMBO_PRN_DELIVERYMODE();
    GRID_FILL_PRN_SRC();
    grid_->selectRow(0);
}

void BatchPrintPage::ONCHANGE_COMBO_PRN_DELIVERYMODE() {
    int ticked = 0;
    for (int i = 0; i < modes_.size(); ++i) {
        const bool on = modes_.at(i)->isChecked();
        // Each mode is saved as 1 or 0 under its own setting key.
        c_.settings.setValue(batchprint::deliveryModes().at(i).setting, on ? 1 : 0);
        ticked += on ? 1 : 0;
    }
    // More than one ticked mode shows a warning; nothing here stops the print.
    warning_->setText(
        ticked > 1 ? QStringLiteral("Egynél több bejelölve! A nyomtatás több odafigyelést igényel!")
                   : QString());
}

void BatchPrintPage::ONCHANGE_SELECTPRINTER() {
    c_.settings.setValue(QStringLiteral("CsopSzlaKesz_PrinterSelect"),
                         printer_->currentIndex() + 1);
}

void BatchPrintPage::PRINTBYDELIVERYMODES() {
    // The print environment is built first; if that fails, nothing is read from the widgets and no
    // print starts.
    PrintWindowsContext printContext{c_.session, c_.db,       c_.prompter,
                                     c_.clock,   c_.printing, c_.computerName};
    const auto environment = printEnvironment(printContext);
    if (!environment) {
        c_.prompter.message(environment.error().message, QStringLiteral("Hiba"),
                            core::MessageKind::Stop);
        return;
    }
    batchprint::RunOptions options;
    options.year = year_->text().toInt();
    options.month = month_->currentIndex() + 1;
    // Ticked mode codes are collected in the order of deliveryModes(); an empty list is passed on
    // as it is.
    for (int i = 0; i < modes_.size(); ++i) {
        if (modes_.at(i)->isChecked()) {
            options.ticked.append(batchprint::deliveryModes().at(i).code);
        }
    }
    options.printer = printer_->currentText();
    options.preview = preview_->isChecked();
    options.slipOnInvoice = slip_->isChecked();
    options.balanceBlock = balance_->isChecked();
    options.arrearsOnSlip = arrears_->isChecked();
    Progress progress(*this);
    const auto result =
        batchprint::PRINTBYDELIVERYMODES(c_.db, c_.printing, *environment, options, progress);
    // Progress::phase opened the wait window, so it is closed here whatever the result. The grid
    // is reloaded before the outcome is shown, so the printed counts are current.
    c_.prompter.hideWait();
    GRID_FILL_PRN_SRC();
    grid_->selectRow(0);
    if (!result) {
        c_.prompter.message(result.error().message, QStringLiteral("Hiba"),
                            core::MessageKind::Stop);
        return;
    }
    c_.prompter.message(batchprint::printedMessage(result->printed), batchprint::kPrintedTitle);
}

void BatchPrintPage::EXPORT_TO_EXCEL_SZLAPRINT() {
    const QString path =
        common::exportFileName(QDir::tempPath(), QStringLiteral("Szamlanyomtatas"), c_.clock);
    if (auto r = batchprint::EXPORT_TO_EXCEL_SZLAPRINT(path, rows_); !r) {
        c_.prompter.message(r.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        return;
    }
    // A missing opener counts as a failure to open; the message then gives the written file's path
    // with native separators.
    if (!openFile || !openFile(path)) {
        c_.prompter.message(QStringLiteral("Az Excel export elkészült, de nem nyitható meg: ") +
                                QDir::toNativeSeparators(path),
                            QStringLiteral("Hiba"), core::MessageKind::Stop);
    }
}

void BatchPrintPage::ONEXIT() {
    // The grid is reloaded first, so the reminder counts the jobs left as the database now holds
    // them; an empty reminder means no warning.
    GRID_FILL_PRN_SRC();
    const QString reminder = batchprint::exitReminder(batchprint::remaining(rows_));
    if (!reminder.isEmpty()) {
        c_.prompter.message(reminder, batchprint::kExitReminderTitle, core::MessageKind::Warning);
    }
}

}  // namespace tarvo::invoicing

#include "moc_batch_print_page.cpp"
