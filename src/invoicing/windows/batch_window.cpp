/*
 * Dialog for batch invoicing. Its first tab moves towns from the source grid into the month's job
 * queue and runs the invoicing; its second hosts BatchPrintPage when printing and settings are
 * supplied; its third runs correction and credit passes from pasted numbers. Every change goes
 * through a batch:: function and is followed by refill(), which reloads the first tab's three
 * grids from the database for the period built from the year, month and cycle widgets. Long runs
 * report through RunProgress, which shares the stop flag with the stop button and setBusy.
 * CSOPSZLAKESZ runs the pre-checks before opening the window, and registerBatchEntries files it
 * under its entry name.
 */
#include "invoicing/windows/batch_window.h"

#include "core/outcome.h"
#include "invoicing/windows/batch_print_page.h"
#include "ui/named.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::invoicing {

namespace {

const QString kSeparatorRow = QStringLiteral("=====");
const QString kTotalRow = QStringLiteral("Össz.:");

// Date box with a calendar popup, limited to the years 1900 to 2099.
QDateEdit* dateBox(const char* name, QDate value, QWidget* parent) {
    auto* box = ui::named<QDateEdit>(name, parent);
    box->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    box->setCalendarPopup(true);
    box->setMinimumDate(QDate(1900, 1, 1));
    box->setMaximumDate(QDate(2099, 12, 31));
    box->setDate(value);
    return box;
}

// Read-only grid with single-row selection; its column count follows the caption list.
QTableWidget* grid(const char* name, const QStringList& columns, QWidget* parent) {
    auto* g = ui::named<QTableWidget>(name, parent);
    g->setColumnCount(static_cast<int>(columns.size()));
    g->setHorizontalHeaderLabels(columns);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->verticalHeader()->hide();
    return g;
}

void setRow(QTableWidget* g, int row, const QStringList& cells) {
    // Cells beyond the given list stay empty, and cells beyond the column count are dropped: {"",
    // "", "====="} in the queued grid fills only its first three columns.
    for (int column = 0; column < cells.size() && column < g->columnCount(); ++column) {
        auto* item = new QTableWidgetItem(cells.at(column));
        g->setItem(row, column, item);
    }
}

void fill(QTableWidget* g, const QList<QStringList>& rows) {
    // Setting the count to zero first drops the previous items before the new rows are written.
    g->setRowCount(0);
    g->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        setRow(g, r, rows.at(r));
    }
}

QString n(qint64 v) {
    return QString::number(v);
}

}  // namespace

// The run's progress on the window: the wait text, the bar along the
// bottom and the stop button, answered between two subscribers.
class BatchWindow::RunProgress : public core::Progress {
public:
    // The window reference gives access to its status label, its bar and its stop flag.
    explicit RunProgress(BatchWindow& w) : w_(w) {}
    void phase(const QString& text) override {
        w_.c_.prompter.showWait(QString(), text);
        w_.status_->setText(text);
        // Processing events here and in advance() lets the label repaint and lets a stop click
        // arrive while the run holds the event loop.
        QCoreApplication::processEvents();
    }
    void advance(qint64 done, qint64 total) override {
        // Same clamp as on the print page: the maximum is at least 1 and the value never exceeds
        // it.
        w_.progress_->setMaximum(static_cast<int>(std::max<qint64>(total, 1)));
        w_.progress_->setValue(static_cast<int>(std::min(done, std::max<qint64>(total, 1))));
        QCoreApplication::processEvents();
    }
    // True once the stop button has been clicked during the current run; setBusy clears it at the
    // start and at the end of a run.
    bool cancelRequested() const override { return w_.stopRequested_; }

private:
    BatchWindow& w_;
};

BatchWindow::BatchWindow(BatchWindowsContext& context, QWidget* parent)
    : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("CsopSzlaKesz"));
    setWindowTitle(QStringLiteral("Csoportos számlakészítés és nyomtatás"));
    resize(1408, 712);

    tabs_ = ui::named<QTabWidget>("Tab_1", this);
    auto* make = new QWidget(tabs_);
    auto* print = new QWidget(tabs_);
    auto* correct = new QWidget(tabs_);
    tabs_->addTab(make, QStringLiteral(" Számla készítés "));
    tabs_->addTab(print, QStringLiteral(" Nyomtatás "));
    tabs_->addTab(correct, QStringLiteral("Csoportos javítás"));
    // The print tab stays empty unless both printing and settings are given; printContext_ holds
    // the context the print page refers to.
    if (c_.printing && c_.settings) {
        printContext_ = std::make_unique<BatchPrintContext>(BatchPrintContext{
            c_.session, c_.db, c_.prompter, c_.clock, *c_.printing, *c_.settings, c_.computerName});
        printPage_ = new BatchPrintPage(*printContext_, print);
        auto* printLayout = new QVBoxLayout(print);
        printLayout->setContentsMargins(0, 0, 0, 0);
        printLayout->addWidget(printPage_);
        // Tab index 1 is the print tab, and each switch to it reloads that page's grid.
        connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
            if (index == 1) {
                printPage_->ONCHANGE_TAB_SHEET();
            }
        });
    }

    // " Számla készítés "
    const QDate today = c_.clock.today();
    cycle_ = ui::named<QComboBox>("Combo_BillingCycle", make);
    cycle_->addItems(c_.session.BILLINGCYCLE);
    // "Havi" is preselected when the session lists it; otherwise indexOf gives -1 and max() picks
    // the first cycle.
    cycle_->setCurrentIndex(
        std::max(0, static_cast<int>(c_.session.BILLINGCYCLE.indexOf(QStringLiteral("Havi")))));
    cityFilter_ = ui::named<QLineEdit>("cSearchCityName", make);
    sources_ =
        grid("Grid_CitiesSRC",
             {QStringLiteral("id"), QStringLiteral("Település"), QStringLiteral("Irsz."),
              QStringLiteral("Aktív"), QStringLiteral("Aktiv"), QStringLiteral("megszűnt"),
              QStringLiteral("Szüneteltet"), QStringLiteral("Letiltott"), QStringLiteral("Ciklus")},
             make);
    sources_->setColumnWidth(0, 50);
    sources_->setColumnWidth(1, 170);
    // Columns 4 to 7 hold the four status counts and are made narrow.
    for (int narrow = 4; narrow <= 7; ++narrow) {
        sources_->setColumnWidth(narrow, 45);
    }
    queued_ = grid("Grid_CitiesCurrent",
                   {QStringLiteral("id"), QStringLiteral("CityId"), QStringLiteral("Település"),
                    QStringLiteral("Irsz."), QStringLiteral("Előfiz."), QStringLiteral("Ciklus")},
                   make);
    finished_ = grid("Grid_CitiesFinish",
                     {QStringLiteral("id"), QStringLiteral("Település"), QStringLiteral("Irsz."),
                      QStringLiteral("Előfiz."), QStringLiteral("Szla."),
                      QStringLiteral("Hibás szla."), QStringLiteral("Ciklus")},
                     make);
    year_ = ui::named<QLineEdit>("input_Year", QString::number(today.year()), make);
    // The validator lets only the years 2000 to 2099 be entered.
    year_->setValidator(new QIntValidator(2000, 2099, year_));
    year_->setMaximumWidth(60);
    month_ = ui::named<QComboBox>("Combo_CurrentMonth", make);
    month_->addItems(batch::monthNames());
    month_->setCurrentIndex(today.month() - 1);
    fulfilment_ = dateBox("VTelj", today, make);
    issue_ = dateBox("VSzlaKelt", today, make);
    due_ = dateBox("VFizHat", today, make);
    months_ = ui::named<QSpinBox>("VHo", make);
    // The month count ranges from 1 to 99 and starts at 1.
    months_->setRange(1, 99);
    months_->setValue(1);
    remark_ = ui::named<QLineEdit>("Vidoszak", make);
    remark_->setMaxLength(40);
    remark_->setToolTip(QStringLiteral("Megjegyzés 40 karakter hosszan"));
    queueAll_ = ui::named<QPushButton>("Button_AllCitiesToCuttentCities",
                                       QStringLiteral("Összes település..."), make);
    run_ = ui::named<QPushButton>("Button_3", QStringLiteral("Számlák készítése"), make);
    preview_ =
        ui::named<QPushButton>("Button_Preview", QStringLiteral("Előnézet (próbaszámlázás)"), make);
    stop_ = ui::named<QPushButton>("Button_Stop", QStringLiteral("Megszakítás"), make);
    // The stop button is enabled only while setBusy(true) holds.
    stop_->setEnabled(false);

    auto* left = new QVBoxLayout;
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Települések:"), make));
    filterRow->addWidget(cityFilter_, 1);
    filterRow->addWidget(cycle_);
    left->addLayout(filterRow);
    left->addWidget(sources_, 1);
    left->addWidget(queueAll_);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("Aktuális (számlázandó)"), make));
    middle->addWidget(queued_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Elkészült számlák:"), make));
    right->addWidget(finished_, 1);
    auto* settingsBox = new QGridLayout;
    int row = 0;
    // Each call places a caption and a widget on the next grid row and advances row.
    const auto labelled = [&](const QString& caption, QWidget* w) {
        settingsBox->addWidget(new QLabel(caption, make), row, 0);
        settingsBox->addWidget(w, row++, 1);
    };
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(year_);
    monthRow->addWidget(month_, 1);
    settingsBox->addLayout(monthRow, row++, 0, 1, 2);
    labelled(QStringLiteral("Teljesítés:"), fulfilment_);
    labelled(QStringLiteral("Kelt:"), issue_);
    labelled(QStringLiteral("Fiz.hat.:"), due_);
    labelled(QStringLiteral("Hónapok száma:"), months_);
    labelled(QStringLiteral("Időszak:"), remark_);
    settingsBox->addWidget(run_, row++, 0, 1, 2);
    settingsBox->addWidget(preview_, row++, 0, 1, 2);
    settingsBox->addWidget(stop_, row++, 0, 1, 2);
    // The empty row after the buttons takes the spare height, which keeps the controls at the top.
    settingsBox->setRowStretch(row, 1);
    auto* makeLayout = new QHBoxLayout(make);
    makeLayout->addLayout(left, 5);
    makeLayout->addLayout(middle, 3);
    makeLayout->addLayout(right, 4);
    makeLayout->addLayout(settingsBox, 2);

    // "Csoportos javítás"
    textBox_ = ui::named<QPlainTextEdit>("TextBox", correct);
    correction_ = ui::named<QPushButton>(
        "Button_JavCsopSzla", QStringLiteral("Csoportos számlák készítése ügyfél számok alaján"),
        correct);
    credit_ = ui::named<QPushButton>(
        "Button_JavCsopJovair",
        QStringLiteral("Csoportos jóváírások készítése számlaszámok alapján"), correct);
    auto* correctLayout = new QVBoxLayout(correct);
    correctLayout->addWidget(
        new QLabel(QStringLiteral("Csoportos számla készítésnél: Ügyfél ID (vesszovel elválasztva, "
                                  "egybe írva. A végére nem kell "
                                  "vesszo!)"),
                   correct));
    correctLayout->addWidget(
        new QLabel(QStringLiteral("Csoportos sztornónál vagy jóváírásnál: Számlaszámok (vesszovel "
                                  "elválasztva, egybe írva. A "
                                  "végére nem kell vesszo!)"),
                   correct));
    correctLayout->addWidget(textBox_, 1);
    auto* correctButtons = new QHBoxLayout;
    correctButtons->addWidget(correction_);
    correctButtons->addWidget(credit_);
    correctButtons->addStretch();
    correctLayout->addLayout(correctButtons);

    progress_ = ui::named<QProgressBar>("ProgressBar", this);
    // A range of 0 to 1 shows an empty bar before the first run.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    status_ = ui::named<QLabel>("Label_Status", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(status_);
    layout->addWidget(progress_);

    connect(cycle_, &QComboBox::currentIndexChanged, this, [this] { refill(); });
    // A month change rewrites the period remark before the grids reload.
    connect(month_, &QComboBox::currentIndexChanged, this, [this] {
        SETVIDOSZAK();
        refill();
    });
    // The year reloads only when editing finishes, so years are not queried while they are still
    // being typed.
    connect(year_, &QLineEdit::editingFinished, this, [this] { refill(); });
    // The city filter refills only the source grid.
    connect(cityFilter_, &QLineEdit::textChanged, this, [this] { GRID_FILL_CITIESSRC(); });
    connect(sources_, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int) { ONDBLCLICK_CITIESSRCGRID(r); });
    connect(queued_, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int) { ONDBLCLICK_GRIDSELECTEDCITIES(r); });
    connect(queueAll_, &QPushButton::clicked, this,
            &BatchWindow::ONCLICK_ALLCITIESTOCURRENTCITIESGRID);
    connect(run_, &QPushButton::clicked, this, [this] { DO_CREATEINVOICES(); });
    connect(preview_, &QPushButton::clicked, this, &BatchWindow::PREVIEW);
    connect(stop_, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
    // The correction button reuses DO_CREATEINVOICES with the correction pass mode, while the run
    // button passes the default mode.
    connect(correction_, &QPushButton::clicked, this,
            [this] { DO_CREATEINVOICES(batch::kCorrectionPass); });
    connect(credit_, &QPushButton::clicked, this, &BatchWindow::ONCLICK_BUTTON_JAVCSOPJOVAIR);
}

// Fills the remark and all three grids before the dialog runs; it always returns true.
bool BatchWindow::load() {
    SETVIDOSZAK();
    refill();
    cityFilter_->setFocus();
    return true;
}

batch::Period BatchWindow::period() const {
    // A year that is not a number becomes 0; the month is 1-based.
    return batch::Period{year_->text().toInt(), month_->currentIndex() + 1, cycle_->currentText()};
}

batch::Worker BatchWindow::worker() const {
    // Queue changes and runs are stamped with the user name, entry 3 of CEGTOMB and the current
    // time.
    return batch::Worker{c_.session.AUSER.userName, c_.session.CEGTOMB.value(3), c_.clock.now()};
}

batch::RunSettings BatchWindow::settings() const {
    batch::RunSettings s;
    s.fulfilment = fulfilment_->date();
    s.issue = issue_->date();
    s.due = due_->date();
    s.months = months_->value();
    s.remark = remark_->text();
    return s;
}

void BatchWindow::show(const core::Error& error) {
    c_.prompter.message(error.message, QStringLiteral("Hiba"), core::MessageKind::Stop);
}

void BatchWindow::refill() {
    GRID_FILL_CITIESSRC();
    GRID_FILL_CITIESSELECTED();
    GRID_FILL_CITIESFINISH();
}

void BatchWindow::SETVIDOSZAK() {
    remark_->setText(batch::SETVIDOSZAK(month_->currentIndex() + 1));
}

void BatchWindow::GRID_FILL_CITIESSRC() {
    // The wait window marks the three phases; the third is the painting.
    class Phases : public core::NoProgress {
    public:
        // This local progress only forwards phase texts to the wait window; every other progress
        // call keeps the NoProgress behaviour.
        explicit Phases(core::Prompter& p) : p_(p) {}
        void phase(const QString& text) override { p_.showWait(QString(), text); }

    private:
        core::Prompter& p_;
    } phases(c_.prompter);
    const auto towns =
        batch::GRID_FILL_CITIESSRC(c_.db, period(), cityFilter_->text(), c_.clock.today(), &phases);
    // On error the wait window closes and both the rows and the grid are emptied, so a double
    // click cannot reach rows of an earlier period.
    if (!towns) {
        c_.prompter.hideWait();
        sourceRows_.clear();
        sources_->setRowCount(0);
        show(towns.error());
        return;
    }
    // The batch call reports the earlier phases; the third text is shown here while the grid is
    // painted.
    phases.phase(batch::kSourcePhases.at(2));
    sourceRows_ = *towns;
    QList<QStringList> rows;
    for (const batch::SourceTown& t : sourceRows_) {
        rows.append({n(t.cityId), t.name, t.postcode, n(t.active), n(t.statusA), n(t.statusM),
                     n(t.statusS), n(t.statusL), t.cycle});
    }
    fill(sources_, rows);
    c_.prompter.hideWait();
}

void BatchWindow::GRID_FILL_CITIESSELECTED() {
    const auto jobs = batch::GRID_FILL_CITIESSELECTED(c_.db, period());
    if (!jobs) {
        // queuedRows_ holds only jobs; the separator and totals rows added below exist only in the
        // grid, which the double-click bound relies on.
        queuedRows_.clear();
        queued_->setRowCount(0);
        show(jobs.error());
        return;
    }
    queuedRows_ = *jobs;
    QList<QStringList> rows;
    for (const batch::Job& j : queuedRows_) {
        rows.append({n(j.id), n(j.cityId), j.town, j.postcode, n(j.subscribers), j.cycle});
    }
    // In this six-column grid the separator goes in column 2 and the subscriber total in column 4,
    // and the columns past each list are left empty.
    rows.append({QString(), QString(), kSeparatorRow});
    rows.append(
        {QString(), QString(), kTotalRow, QString(), n(batch::totalsOf(queuedRows_).subscribers)});
    fill(queued_, rows);
}

void BatchWindow::GRID_FILL_CITIESFINISH() {
    // The finished jobs are painted but not kept after this method.
    const auto jobs = batch::GRID_FILL_CITIESFINISH(c_.db, period());
    if (!jobs) {
        finished_->setRowCount(0);
        show(jobs.error());
        return;
    }
    QList<QStringList> rows;
    for (const batch::Job& j : *jobs) {
        rows.append(
            {n(j.id), j.town, j.postcode, n(j.subscribers), n(j.headers), n(j.errors), j.cycle});
    }
    const batch::JobTotals t = batch::totalsOf(*jobs);
    rows.append({QString(), kSeparatorRow});
    rows.append({QString(), kTotalRow, QString(), n(t.subscribers), n(t.headers), n(t.errors)});
    fill(finished_, rows);
}

void BatchWindow::ONDBLCLICK_CITIESSRCGRID(int row) {
    // Rows outside sourceRows_ are ignored.
    if (row < 0 || row >= sourceRows_.size()) {
        return;
    }
    const auto queued =
        batch::ONDBLCLICK_CITIESSRCGRID(c_.db, worker(), period(), sourceRows_.at(row));
    if (!queued) {
        show(queued.error());
    }
    // The grids reload even after an error, so they show what the database holds.
    refill();
}

void BatchWindow::ONCLICK_ALLCITIESTOCURRENTCITIESGRID() {
    // Nothing happens when the source grid is empty or the clerk declines.
    if (sourceRows_.isEmpty() ||
        !c_.prompter.question(batch::kQueueAllQuestion, QStringLiteral("?"))) {
        return;
    }
    const auto queued =
        batch::ONCLICK_ALLCITIESTOCURRENTCITIESGRID(c_.db, worker(), period(), sourceRows_);
    if (!queued) {
        show(queued.error());
    }
    refill();
}

void BatchWindow::ONDBLCLICK_GRIDSELECTEDCITIES(int row) {
    // The two summary rows are no jobs.
    if (row < 0 || row >= queuedRows_.size()) {
        return;
    }
    const auto removed =
        batch::ONDBLCLICK_GRIDSELECTEDCITIES(c_.db, worker(), queuedRows_.at(row).id);
    if (!removed) {
        show(removed.error());
    }
    refill();
}

void BatchWindow::setBusy(bool busy) {
    // During a run the inputs and grids that could change the period or start another run are
    // disabled, and only the stop button is enabled.
    for (QWidget* w :
         std::initializer_list<QWidget*>{run_, queueAll_, preview_, correction_, credit_, cycle_,
                                         month_, year_, sources_, queued_}) {
        w->setEnabled(!busy);
    }
    stop_->setEnabled(busy);
    // The flag is cleared both on entering and on leaving a run, so a click from an earlier run
    // cannot stop the next one.
    stopRequested_ = false;
}

void BatchWindow::DO_CREATEINVOICES(const QString& mode) {
    // The correction pass takes ids from the text box and uses only the cycle, while the ordinary
    // run uses the whole period; each one asks its own question first.
    const bool correction = mode == batch::kCorrectionPass;
    if (correction) {
        if (!c_.prompter.question(batch::kCorrectionQuestion, batch::kCorrectionQuestionTitle)) {
            return;
        }
    } else if (!c_.prompter.question(batch::kRunQuestion, batch::kRunQuestionTitle)) {
        return;
    }
    setBusy(true);
    RunProgress progress(*this);
    const auto counts =
        correction ? batch::correctionPass(c_.db, worker(), cycle_->currentText(),
                                           textBox_->toPlainText(), settings(), progress)
                   : batch::DO_CREATEINVOICES(c_.db, worker(), period(), settings(), progress);
    // Cleanup comes before any message: the wait window closes, the widgets unlock and the grids
    // reload whether the run succeeded, failed or was stopped.
    c_.prompter.hideWait();
    setBusy(false);
    status_->clear();
    refill();
    if (!counts) {
        show(counts.error());
        return;
    }
    // A stopped run still reports its counts, with a warning that the town stays queued and the
    // missing invoices are made by the next run.
    if (counts->cancelled) {
        c_.prompter.message(
            batch::doneMessage(*counts) +
                QStringLiteral("\r\nA számlakészítés megszakadt; a település a sorban maradt, a "
                               "hiányzó számlák a következő indításkor készülnek el."),
            QStringLiteral("!"), core::MessageKind::Warning);
        return;
    }
    c_.prompter.message(batch::doneMessage(*counts), QStringLiteral("!"));
}

void BatchWindow::ONCLICK_BUTTON_JAVCSOPJOVAIR() {
    if (!c_.prompter.question(batch::kCreditQuestion, batch::kCreditQuestionTitle)) {
        return;
    }
    setBusy(true);
    RunProgress progress(*this);
    // The credit pass reads invoice numbers from the same text box and ends with the same cleanup
    // as DO_CREATEINVOICES.
    const auto counts = batch::ONCLICK_BUTTON_JAVCSOPJOVAIR(c_.db, worker(), cycle_->currentText(),
                                                            textBox_->toPlainText(), progress);
    c_.prompter.hideWait();
    setBusy(false);
    status_->clear();
    refill();
    if (!counts) {
        show(counts.error());
        return;
    }
    c_.prompter.message(batch::creditDoneMessage(*counts), QStringLiteral("!"));
}

void BatchWindow::PREVIEW() {
    // The towns come from both the source grid and the queue grid; when neither holds a row, the
    // clerk gets a message instead of a preview.
    QList<qint64> towns;
    for (const batch::SourceTown& t : sourceRows_) {
        towns.append(t.cityId);
    }
    for (const batch::Job& j : queuedRows_) {
        towns.append(j.cityId);
    }
    if (towns.isEmpty()) {
        c_.prompter.message(QStringLiteral("Nincs számlázandó település ebben az időszakban."),
                            QStringLiteral("!"));
        return;
    }
    // The preview runs without setBusy, so the stop button stays disabled and the inputs stay
    // open.
    RunProgress progress(*this);
    progress.phase(QStringLiteral("Előnézet készítése..."));
    const auto preview =
        batch::previewMonth(c_.db, period(), towns, months_->value(), c_.clock.today(), &progress);
    c_.prompter.hideWait();
    status_->clear();
    if (!preview) {
        show(preview.error());
        return;
    }
    // Shown through runDialog; the window only displays the preview data.
    BatchPreviewWindow window(*preview, this);
    c_.runDialog(window);
}

// Closing the dialog by any path first lets the print page show its reminder of remaining jobs,
// then calls the exit callback, then closes.
void BatchWindow::done(int result) {
    if (printPage_) {
        printPage_->ONEXIT();
    }
    if (c_.onExit) {
        c_.onExit();
    }
    QDialog::done(result);
}

BatchWindow::~BatchWindow() = default;

BatchPreviewWindow::BatchPreviewWindow(const batch::Preview& preview, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("CsopSzlaElonezet"));
    setWindowTitle(QStringLiteral("Csoportos számlázás előnézete"));
    resize(1000, 640);
    const QStringList amounts{QStringLiteral("Bruttó"), QStringLiteral("Nettó"),
                              QStringLiteral("ÁFA")};
    auto* towns = grid(
        "Grid_Towns",
        QStringList{QStringLiteral("id"), QStringLiteral("Település"), QStringLiteral("Szla.")} +
            amounts,
        this);
    auto* products =
        grid("Grid_Products", QStringList{QStringLiteral("Tétel"), QStringLiteral("Sor")} + amounts,
             this);
    auto* skipped =
        grid("Grid_Skipped",
             {QStringLiteral("Előfiz."), QStringLiteral("Település"), QStringLiteral("Ok")}, this);
    towns->setColumnWidth(1, 180);
    products->setColumnWidth(0, 260);
    skipped->setColumnWidth(2, 700);
    QList<QStringList> rows;
    // One row per town, in the map's iteration order, followed by a totals row; amounts are
    // written in their SQL text form.
    for (auto it = preview.towns.cbegin(); it != preview.towns.cend(); ++it) {
        rows.append({n(it.key()), it->name, n(it->invoices), it->gross.toSqlText(),
                     it->net.toSqlText(), it->vat.toSqlText()});
    }
    rows.append({QString(), kTotalRow, n(preview.total.invoices), preview.total.gross.toSqlText(),
                 preview.total.net.toSqlText(), preview.total.vat.toSqlText()});
    fill(towns, rows);
    rows.clear();
    for (const batch::PreviewTotals& p : preview.products) {
        rows.append(
            {p.name, n(p.invoices), p.gross.toSqlText(), p.net.toSqlText(), p.vat.toSqlText()});
    }
    fill(products, rows);
    rows.clear();
    for (const batch::PreviewSkip& s : preview.skipped) {
        // The town name is looked up by city id; an id missing from the map gives the name of a
        // default entry.
        rows.append({s.subscriberId.toString(), preview.towns.value(s.cityId).name, s.reason});
    }
    fill(skipped, rows);
    auto* close = ui::named<QPushButton>("Button_Close", QStringLiteral("Bezár"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(towns, 0, 0);
    layout->addWidget(products, 0, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("Kihagyott előfizetők: ") + n(preview.skipped.size()), this), 1,
        0, 1, 2);
    layout->addWidget(skipped, 2, 0, 1, 2);
    layout->addWidget(close, 3, 1, Qt::AlignRight);
}

void CSOPSZLAKESZ(BatchWindowsContext& context, QWidget* parent) {
    // The pre-checks run before the window is built, and an error stops here.
    const auto checks = batch::preChecks(context.db, context.clock.today());
    if (!checks) {
        context.prompter.message(checks.error().message, QStringLiteral("Hiba"),
                                 core::MessageKind::Stop);
        return;
    }
    // Answering yes to either question opens the matching filtered list through navigation instead
    // of the window; declining both goes on to the window.
    if (checks->withoutRates > 0 && context.prompter.question(batch::kWithoutRatesQuestion)) {
        context.navigation.showFiltered(2, batch::kFilterWithoutRates);
        return;
    }
    if (checks->newOnes > 0 &&
        context.prompter.question(batch::newSubscribersQuestion(checks->newOnes))) {
        context.navigation.showFiltered(2, batch::kFilterNew);
        return;
    }
    BatchWindow window(context, parent);
    if (window.load()) {
        context.runDialog(window);
    }
}

void registerBatchEntries(ui::EntryRegistry& entries, BatchWindowsContext& context) {
    // The lambda keeps a reference to the context, so the context must outlive the registry's
    // entry.
    entries.add(
        QStringLiteral("CSOPSZLAKESZ"),
        [&context](QWidget* parent, const ui::EntryArgument&) { CSOPSZLAKESZ(context, parent); });
}

void registerBatchEntries(const ui::Services& services) {
    // The shared context is handed to the registry through keep(), which keeps the reference above
    // valid.
    auto context = std::make_shared<BatchWindowsContext>(BatchWindowsContext{
        services.session, services.db, services.prompter, services.clock, services.navigation, {}});
    // Printing and settings are set as pointers after construction, and the constructor treats
    // either one being null as no print tab.
    context->printing = &services.printing;
    context->settings = &services.settings;
    context->computerName = services.computerName;
    services.entries.keep(context);
    registerBatchEntries(services.entries, *context);
}

}  // namespace tarvo::invoicing

#include "moc_batch_window.cpp"
