/*
 * Builds the Work list page: a table view over WorkListModel holding bank deposit rows, a status
 * combo and quick buttons that rewrite the selected row, and a customer search panel whose match
 * can be written onto that row. GRIDFILL_BANKDEPOSITSTABLE loads the rows, runs automatic
 * identification with the picker's date and resets the model. A change of current row runs
 * ONCHANGE_BANKDEPOSITSGRID, which brings every control in line with that row. Each edit copies
 * the current row, changes the copy and passes it to setCurrent, which stores it and re-syncs the
 * controls. Saving runs SAVENEWBANKDEPOSITS over all rows under the busy flag held in the shared
 * context, then reloads the list.
 */
#include "banking/windows/work_list_page.h"

#include "banking/lookups.h"
#include "banking/status.h"
#include "core/formats.h"
#include "ui/named.h"
#include "ui/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::banking {

namespace {

using S = DepositStatus;

QString st(S s) {
    return statusText(s);
}

// Starts with no rows; the column count comes from the header list, and the user can select one
// whole row at a time.
QTableWidget* smallGrid(const char* name, const QStringList& headers) {
    auto* g = ui::named<QTableWidget>(name, 0, static_cast<int>(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

bool isOneOf(const QString& status, std::initializer_list<S> list) {
    for (const S s : list) {
        if (status == st(s)) {
            return true;
        }
    }
    return false;
}

// The save's steps on the page: the wait text and the bar.
class SaveProgress : public core::Progress {
public:
    // Keeps references only; the save keeps both the prompter and the bar alive for as long as
    // this object is used.
    SaveProgress(core::Prompter& prompter, QProgressBar* bar) : prompter_(prompter), bar_(bar) {}
    void phase(const QString& text) override { prompter_.showWait(QString(), text); }
    void advance(qint64 done, qint64 total) override {
        // A maximum of at least 1 keeps a zero total from setting the range to 0–0, which
        // QProgressBar draws as a busy indicator.
        bar_->setMaximum(static_cast<int>(std::max<qint64>(total, 1)));
        bar_->setValue(static_cast<int>(done));
    }
    // Never reports a cancel, so the save always runs to its end.
    bool cancelRequested() const override { return false; }

private:
    core::Prompter& prompter_;
    QProgressBar* bar_;
};

}  // namespace

// Combo index + 1 is the item number used by workStatusItem and ONCHANGE_COMBO_STATUS, so this
// order must match the order array below.
QStringList workStatusItems() {
    return {QStringLiteral("- Új"),
            QStringLiteral("- Azonosított"),
            QStringLiteral("- Nem azonosított"),
            QStringLiteral("+ Idegen"),
            QStringLiteral("+ Üres"),
            QStringLiteral("+ Kifizetés"),
            QStringLiteral("(- Befizetett)"),
            QStringLiteral("- Sztornózott befizetés"),
            QStringLiteral("+ Egyéb"),
            QStringLiteral("- Kézi azonosítás"),
            QStringLiteral("+ Későbbre halasztva"),
            QStringLiteral("- Sztornó"),
            QStringLiteral("Már befiz. BEFIZ.!"),
            QStringLiteral("Már befiz. NEM BEFIZ.!"),
            QStringLiteral("Már.befiz.ugiro BEFIZ.!"),
            QStringLiteral("Már.bef.ugiro NEM BEFIZ.!")};
}

int workStatusItem(const QString& status) {
    // Item n is order[n-1]; for example, Manual is tenth, so it returns 10 and the combo index is
    // 9. A status that is not listed, such as plain AlreadyPayed, returns -1.
    static const S order[] = {S::New,     S::Identified, S::Unknown, S::Foreign,   S::Empty, S::Payment,
                              S::Processed, S::ProcessedStorno, S::Etc, S::Manual, S::Pause, S::Storno,
                              S::AlreadyPayedButPayin, S::AlreadyPayedButNo, S::UgiroPayedButPayin,
                              S::UgiroPayedButNo};
    // The 16 must equal the length of the array and the number of combo items.
    for (int i = 0; i < 16; ++i) {
        if (status == st(order[i])) {
            return i + 1;
        }
    }
    return -1;
}

WorkListPage::WorkListPage(WorkListContext context, QWidget* parent) : QWidget(parent), c_(std::move(context)) {
    setObjectName(QStringLiteral("Page_Work"));
    grid_ = ui::named<QTableView>("Grid_BankDepositsTable");
    grid_->setModel(&model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    // Only the first nine columns get widths; the CSV column keeps the default width.
    for (const auto& [column, width] : {std::pair{0, 60}, {1, 55}, {2, 330}, {3, 70}, {4, 85}, {5, 110},
                                        {6, 30}, {7, 120}, {8, 130}}) {
        grid_->setColumnWidth(column, width);
    }

    auto* label12 = ui::named<QLabel>("Label_12", QStringLiteral("Státusz:"));
    status_ = ui::named<QComboBox>("Combo_Status");
    status_->addItems(workStatusItems());
    etc_ = ui::named<QPushButton>("Button_Set_Etc", QStringLiteral("Egyéb"));
    pause_ = ui::named<QPushButton>("Button_Set_Pause", QStringLiteral("Későbbre"));
    picker_ = ui::named<QDateEdit>("DatePicker");
    picker_->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    picker_->setCalendarPopup(true);
    // Starts at today; selecting a row later moves it to that row's date when the date can be
    // read.
    picker_->setDate(c_.clock.today());
    setDate_ = ui::named<QPushButton>("Button_SetDateFromDatePicker", QStringLiteral("Set"));
    paidOk_ = ui::named<QPushButton>("Button_AlreadyPayedBut_OK",
                                     QStringLiteral("Már befizetett összeg. IGEN EZT IS BE KELL FIZETNI! (zöld)"));
    paidNo_ = ui::named<QPushButton>("Button_AlreadyPayedBut_NO",
                                     QStringLiteral("Már befizetet összeg! NEM BEFIZETENDŐ! (kék)"));
    // Hidden until a row with a duplicate status is selected.
    paidOk_->setVisible(false);
    paidNo_->setVisible(false);
    save_ = ui::named<QPushButton>("Button_SaveNewBankDeposits",
                                   QStringLiteral("Csoportos befizetés a fenti lista alapján"));
    refresh_ = ui::named<QPushButton>("Button_RefreshDepositsGrid", QStringLiteral("Lista frissítés"));
    progress_ = ui::named<QProgressBar>("ProgressBar_Save");
    progress_->setVisible(false);
    auto* label7 = ui::named<QLabel>("Label_7", QStringLiteral("Ügyfél:"));
    customer_ = ui::named<QLabel>("labelCustomer");
    customer_->setStyleSheet(QStringLiteral("color: rgb(0, 100, 0); font-weight: bold;"));
    csvRecord_ = ui::named<QLabel>("labelCsvRecord", QStringLiteral("CSV Rekord"));
    csvRecord_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    subId_ = ui::named<QLineEdit>("inputSubId");
    name_ = ui::named<QLineEdit>("inputName");
    city_ = ui::named<QLineEdit>("inputCity");
    street_ = ui::named<QLineEdit>("inputStreet");
    hsz_ = ui::named<QLineEdit>("inputHsz");
    customers_ = smallGrid("Grid_Customers", {QStringLiteral("ID"), QStringLiteral("Név, cím")});
    customers_->setColumnWidth(0, 60);
    overwrite_ = ui::named<QPushButton>("Button_OverWriteDepositGridRecord", QStringLiteral("<< Átír"));
    overwrite_->setVisible(false);
    billId_ = ui::named<QLineEdit>("inputBillId");
    archive_ = ui::named<QCheckBox>("cb_Archiv", QStringLiteral("Archiv"));
    history_ = smallGrid("Grid_DepositHistory", {QStringLiteral("Dátum"), QStringLiteral("Összeg"), QStringLiteral("Megj")});
    bills_ = smallGrid("Grid_Bills", {QStringLiteral("Dátum"), QStringLiteral("Számlaszám"), QStringLiteral("Összeg")});

    auto* left = new QVBoxLayout;
    left->addWidget(grid_, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(label12);
    statusRow->addWidget(status_);
    statusRow->addWidget(etc_);
    statusRow->addWidget(pause_);
    statusRow->addWidget(picker_);
    statusRow->addWidget(setDate_);
    statusRow->addStretch();
    statusRow->addWidget(refresh_);
    left->addLayout(statusRow);
    auto* paidRow = new QHBoxLayout;
    paidRow->addWidget(paidOk_);
    paidRow->addWidget(paidNo_);
    paidRow->addStretch();
    left->addLayout(paidRow);
    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(label7);
    customerRow->addWidget(customer_, 1);
    left->addLayout(customerRow);
    left->addWidget(csvRecord_);
    left->addWidget(save_);
    left->addWidget(progress_);

    auto* search = new QGridLayout;
    const auto addField = [search](int row, const char* labelName, const QString& caption, QLineEdit* edit) {
        search->addWidget(ui::named<QLabel>(labelName, caption), row, 0);
        search->addWidget(edit, row, 1);
    };
    addField(0, "Label_8", QStringLiteral("#ID:"), subId_);
    addField(1, "Label_3", QStringLiteral("Név:"), name_);
    addField(2, "Label_4", QStringLiteral("Település:"), city_);
    addField(3, "Label_5", QStringLiteral("Utca"), street_);
    addField(4, "Label_6", QStringLiteral("H.sz."), hsz_);
    addField(5, "Label_25", QStringLiteral("Szla.keres:"), billId_);
    search->addWidget(archive_, 6, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(search);
    auto* overwriteRow = new QHBoxLayout;
    overwriteRow->addWidget(overwrite_);
    overwriteRow->addStretch();
    right->addLayout(overwriteRow);
    right->addWidget(customers_, 2);
    right->addWidget(ui::named<QLabel>("Label_9", QStringLiteral("Kikeresett ügyfél befizetései:")));
    right->addWidget(history_, 2);
    right->addWidget(ui::named<QLabel>("Label_Bills", QStringLiteral("Keresett ügyfél szla-k:")));
    right->addWidget(bills_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 1);

    // The selection model exists only once setModel has run, so this connect must follow it.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ONCHANGE_BANKDEPOSITSGRID(); });
    // Passes the row's bank id and raw CSV line to the optional showDetails callback.
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && c_.showDetails) {
            const WorkRow& r = model_.row(index.row());
            c_.showDetails(QString::number(r.bankId), r.line);
        }
    });
    // activated fires only on a user pick, so the setCurrentIndex calls in
    // ONCHANGE_BANKDEPOSITSGRID and the overwrite handler do not rewrite the row.
    connect(status_, &QComboBox::activated, this, [this](int index) { ONCHANGE_COMBO_STATUS(index); });
    connect(etc_, &QPushButton::clicked, this, [this] { ONCLICK_SET_ETC(); });
    connect(pause_, &QPushButton::clicked, this, [this] { ONCLICK_SET_PAUSE(); });
    connect(setDate_, &QPushButton::clicked, this, [this] { ONACTION_SETDATEFROMDATEPICKER(); });
    connect(paidOk_, &QPushButton::clicked, this, [this] { ONCLICK_ALREADYPAYEDBUT_OK(); });
    connect(paidNo_, &QPushButton::clicked, this, [this] { ONCLICK_ALREADYPAYEDBUT_NO(); });
    connect(save_, &QPushButton::clicked, this, [this] { ONCLICK_SAVENEWBANKDEPOSITS(); });
    connect(refresh_, &QPushButton::clicked, this, [this] { GRIDFILL_BANKDEPOSITSTABLE(); });
    // The search runs again on every keystroke, except while clearing_ is set during a row change.
    for (QLineEdit* edit : {subId_, name_, city_, street_, hsz_}) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!clearing_) {
                ONCHANGE_INPUT_SEARCHCUSRTOMER();
            }
        });
    }
    connect(billId_, &QLineEdit::textChanged, this, [this] {
        if (!clearing_) {
            ONCHANGE_INPUTBILLID_SEARCH();
        }
    });
    connect(customers_, &QTableWidget::currentCellChanged, this, [this] { ONCHANGE_GRID_CUSTOMERS(); });
    connect(overwrite_, &QPushButton::clicked, this, [this] { ONCLICK_OVERWRITEDEPOSITGRIDRECORD(); });
}

int WorkListPage::currentRow() const {
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void WorkListPage::selectRow(int row) {
    grid_->setCurrentIndex(model_.index(row, 0));
}

void WorkListPage::fail(const core::Error& error) {
    c_.prompter.message(error.message, QStringLiteral("Hiba:"), core::MessageKind::Stop);
}

// The previous busy value is restored rather than cleared, so a caller that already holds the flag
// keeps it. A load or identification error empties the grid, and its message is shown only after
// the wait text is hidden and the controls are enabled again.
void WorkListPage::GRIDFILL_BANKDEPOSITSTABLE() {
    const bool wasBusy = c_.busy;
    c_.busy = true;
    grid_->setEnabled(false);
    c_.prompter.showWait(QString(), QStringLiteral("Adatok betöltése GRID-be..."));
    auto rows = loadWorkList(c_.db);
    if (rows) {
        c_.prompter.showWait(QString(), QStringLiteral("Befizetok azonosítása..."));
        const auto identified = TRYAUTOIDENTIFYNEWBANKDEPOSITS(c_.db, *rows, picker_->date());
        if (!identified) {
            // The identification error replaces the loaded rows, so the grid is emptied instead of
            // showing rows that were not identified.
            rows = std::unexpected(identified.error());
        }
    }
    model_.reset(rows ? *rows : QList<WorkRow>{});
    QFont bold = save_->font();
    bold.setBold(true);
    save_->setFont(bold);
    save_->setEnabled(true);
    // Selecting row 0 emits currentRowChanged, which fills the controls for that row.
    if (model_.rowCount() > 0) {
        selectRow(0);
    }
    updateRefreshButton();
    grid_->setEnabled(true);
    grid_->setFocus();
    c_.prompter.hideWait();
    c_.busy = wasBusy;
    if (!rows) {
        fail(rows.error());
    }
}

// Hidden while any Manual row exists, because a reload replaces every row from the database and
// would discard those manual settings.
void WorkListPage::updateRefreshButton() {
    refresh_->setVisible(model_.count(st(S::Manual)) == 0);
}

// Does nothing without a current row. clearing_ keeps the search handlers quiet while the fields
// are cleared; subId_ is left alone, so its search results stay. The date and the combo change
// only when the row's values map to something valid.
void WorkListPage::ONCHANGE_BANKDEPOSITSGRID() {
    const int r = currentRow();
    if (r < 0) {
        return;
    }
    const WorkRow& row = model_.row(r);
    csvRecord_->setText(row.line);
    customer_->setText(row.caption);
    customer_->setToolTip(row.decision());
    clearing_ = true;
    for (QLineEdit* edit : {name_, city_, street_, hsz_, billId_}) {
        edit->clear();
    }
    clearing_ = false;
    const QDate date = cellDate(row.date);
    if (date.isValid()) {
        picker_->setDate(date);
    }
    const int item = workStatusItem(row.status);
    if (item > 0) {
        status_->setCurrentIndex(item - 1);
    }
    const bool duplicate = isOneOf(row.status, {S::AlreadyPayed, S::AlreadyPayedButPayin, S::AlreadyPayedButNo,
                                                S::UgiroPayedButPayin, S::UgiroPayedButNo});
    paidOk_->setVisible(duplicate);
    paidNo_->setVisible(duplicate);
    // Overwrite needs a picked customer and one of these statuses; ONCHANGE_GRID_CUSTOMERS uses a
    // different status set when the customer pick changes.
    overwrite_->setVisible(customers_->currentRow() >= 0 &&
                           isOneOf(row.status, {S::Identified, S::Manual, S::Unknown, S::Storno, S::AlreadyPayed,
                                                S::AlreadyPayedButPayin}));
    etc_->setVisible(true);
    pause_->setVisible(true);
    updateRefreshButton();
}

// Does nothing without a current row; re-syncs the controls so buttons and combo reflect the new
// status.
void WorkListPage::setCurrent(const WorkRow& row) {
    const int r = currentRow();
    if (r < 0) {
        return;
    }
    model_.setRow(r, row);
    ONCHANGE_BANKDEPOSITSGRID();
}

// Used for statuses that belong to no customer: the id becomes kIdNone, the caption a fixed text,
// and the matching rule and reason are cleared.
void WorkListPage::setFixed(S status, const char16_t* caption) {
    const int r = currentRow();
    if (r < 0) {
        return;
    }
    WorkRow row = model_.row(r);
    row.subId = QString::fromUtf16(kIdNone);
    row.caption = QString::fromUtf16(caption);
    row.status = st(status);
    row.rule.clear();
    row.reason.clear();
    setCurrent(row);
}

void WorkListPage::ONCHANGE_COMBO_STATUS(int index) {
    const int r = currentRow();
    if (r < 0) {
        return;
    }
    WorkRow row = model_.row(r);
    // Items 2, 3, 7, 8, 10 and 12 fall to default and leave the row untouched; items 13–16 keep
    // the customer and change only the status.
    switch (index + 1) {
        case 1: row.status = st(S::New); setCurrent(row); break;
        case 4: setFixed(S::Foreign, caption::kForeign); break;
        case 5: setFixed(S::Empty, caption::kEmpty); break;
        case 6: setFixed(S::Payment, caption::kPayment); break;
        case 9: setFixed(S::Etc, caption::kOther); break;
        case 11: setFixed(S::Pause, caption::kParked); break;
        case 13: row.status = st(S::AlreadyPayedButPayin); setCurrent(row); break;
        case 14: row.status = st(S::AlreadyPayedButNo); setCurrent(row); break;
        case 15: row.status = st(S::UgiroPayedButPayin); setCurrent(row); break;
        case 16: row.status = st(S::UgiroPayedButNo); setCurrent(row); break;
        default: break;
    }
}

void WorkListPage::ONCLICK_SET_ETC() {
    setFixed(S::Etc, caption::kOther);
}

void WorkListPage::ONCLICK_SET_PAUSE() {
    setFixed(S::Pause, caption::kParked);
}

void WorkListPage::ONACTION_SETDATEFROMDATEPICKER() {
    const int r = currentRow();
    if (r < 0) {
        return;
    }
    WorkRow row = model_.row(r);
    row.date = core::dateText(picker_->date());
    setCurrent(row);
}

// On a database error the row is left as it was. On success the displayed status comes from the
// call, while the stored status is set to AlreadyPayed.
void WorkListPage::ONCLICK_ALREADYPAYEDBUT_OK() {
    const int r = currentRow();
    if (r < 0) {
        return;
    }
    WorkRow row = model_.row(r);
    const auto status = banking::ONCLICK_ALREADYPAYEDBUT_OK(c_.db, row);
    if (!status) {
        fail(status.error());
        return;
    }
    row.status = *status;
    row.storedStatus = st(S::AlreadyPayed);
    setCurrent(row);
}

void WorkListPage::ONCLICK_ALREADYPAYEDBUT_NO() {
    const int r = currentRow();
    if (r < 0) {
        return;
    }
    WorkRow row = model_.row(r);
    // Unlike the OK case, both the displayed and the stored status take the value returned by the
    // call.
    const auto status = banking::ONCLICK_ALREADYPAYEDBUT_NO(c_.db, row);
    if (!status) {
        fail(status.error());
        return;
    }
    row.status = *status;
    row.storedStatus = *status;
    setCurrent(row);
}

void WorkListPage::ONCHANGE_INPUT_SEARCHCUSRTOMER() {
    const CustomerFilter filter{subId_->text(), name_->text(), city_->text(), street_->text(), hsz_->text()};
    customers_->setRowCount(0);
    // An empty filter clears all three grids without querying.
    if (filter.isEmpty()) {
        history_->setRowCount(0);
        bills_->setRowCount(0);
        return;
    }
    const auto found = searchCustomers(c_.db, filter);
    if (!found) {
        fail(found.error());
        return;
    }
    // Blocking signals keeps each inserted row from firing currentCellChanged and loading the
    // payments and invoices for every match.
    const QSignalBlocker block(customers_);
    customers_->setRowCount(static_cast<int>(found->size()));
    for (int i = 0; i < found->size(); ++i) {
        customers_->setItem(i, 0, ui::readOnlyCell(QString::number((*found)[i].id)));
        customers_->setItem(i, 1, ui::readOnlyCell((*found)[i].text));
    }
}

void WorkListPage::ONCHANGE_INPUTBILLID_SEARCH() {
    // The invoice search matches at most one customer; the Archiv box chooses which data it
    // searches.
    customers_->setRowCount(0);
    history_->setRowCount(0);
    bills_->setRowCount(0);
    const auto found = searchByInvoice(c_.db, billId_->text(), archive_->isChecked());
    if (!found) {
        fail(found.error());
        return;
    }
    if (*found) {
        const QSignalBlocker block(customers_);
        customers_->setRowCount(1);
        customers_->setItem(0, 0, ui::readOnlyCell(QString::number((*found)->id)));
        customers_->setItem(0, 1, ui::readOnlyCell((*found)->text));
    }
}

// The customer id is read from column 0 of the picked row.
void WorkListPage::ONCHANGE_GRID_CUSTOMERS() {
    const int c = customers_->currentRow();
    if (c < 0) {
        return;
    }
    const int r = currentRow();
    const QString status = r >= 0 ? model_.row(r).status : QString();
    overwrite_->setVisible(r >= 0 && isOneOf(status, {S::Identified, S::Manual, S::Unknown, S::Storno, S::Etc,
                                                      S::Pause, S::New}));
    GRID_FILL_LASTBILLS(customers_->item(c, 0)->text().toLongLong());
}

// Both queries run before anything is shown; if either fails, nothing is filled and one error is
// shown.
void WorkListPage::GRID_FILL_LASTBILLS(qint64 subId) {
    history_->setRowCount(0);
    bills_->setRowCount(0);
    const auto payments = lastPayments(c_.db, subId, archive_->isChecked());
    const auto invoices = lastInvoices(c_.db, subId, archive_->isChecked());
    if (!payments || !invoices) {
        // If payments succeeded, the failure must be the invoices'.
        fail(payments ? invoices.error() : payments.error());
        return;
    }
    history_->setRowCount(static_cast<int>(payments->size()));
    for (int i = 0; i < payments->size(); ++i) {
        const HistoryRow& h = (*payments)[i];
        history_->setItem(i, 0, ui::readOnlyCell(core::dateText(h.date)));
        history_->setItem(i, 1, ui::readOnlyCell(core::formatAmount(h.amount).trimmed()));
        history_->setItem(i, 2, ui::readOnlyCell(h.remark));
    }
    bills_->setRowCount(static_cast<int>(invoices->size()));
    for (int i = 0; i < invoices->size(); ++i) {
        const HistoryRow& h = (*invoices)[i];
        bills_->setItem(i, 0, ui::readOnlyCell(core::dateText(h.date)));
        bills_->setItem(i, 1, ui::readOnlyCell(h.number));
        bills_->setItem(i, 2, ui::readOnlyCell(core::formatAmount(h.amount).trimmed()));
    }
}

// Needs both a current deposit row and a picked customer.
void WorkListPage::ONCLICK_OVERWRITEDEPOSITGRIDRECORD() {
    const int r = currentRow();
    const int c = customers_->currentRow();
    if (r < 0 || c < 0) {
        return;
    }
    WorkRow row = model_.row(r);
    // A cancelled payment's deposit: its earlier payment is frozen first.
    if (row.storedInvoiceId && isOneOf(row.status, {S::New, S::Storno})) {
        if (!c_.prompter.question(QStringLiteral("Már befizetett, de sztornózott tétel. Szeretnéd felülírni? Ha "
                                                 "felülírod, akkor a befizetés többet nem lesz módosítható!"),
                                  QStringLiteral("--- Indulhat? ---"))) {
            return;
        }
        const auto frozen =
            freezeEarlierPayment(c_.db, *row.storedInvoiceId, QStringLiteral("Frozen: #%1").arg(row.id));
        if (!frozen) {
            fail(frozen.error());
            return;
        }
    }
    // A deposit that already has an id other than kIdUnknown asks for a second confirmation before
    // it is replaced.
    if (row.subId != QString::fromUtf16(kIdUnknown) &&
        !c_.prompter.question(QStringLiteral("A befizetés rekord már azonosított. Szeretnéd felülírni?"))) {
        return;
    }
    row.subId = customers_->item(c, 0)->text();
    row.caption = customers_->item(c, 1)->text();
    row.status = st(S::Manual);
    row.rule.clear();
    row.reason.clear();
    setCurrent(row);
    // setCurrentIndex does not emit activated, so this does not run ONCHANGE_COMBO_STATUS again.
    status_->setCurrentIndex(workStatusItem(st(S::Manual)) - 1);
    grid_->setFocus();
}

// Refused while another task holds the busy flag. The flag is cleared before the reload so that
// GRIDFILL_BANKDEPOSITSTABLE restores false. The message is a warning when any row was refused.
void WorkListPage::ONCLICK_SAVENEWBANKDEPOSITS() {
    if (c_.busy) {
        c_.prompter.message(
            QStringLiteral("Háttér folyamat futása alatt nem indítható befizetés feldolgozása! Kérem várjon."),
            QStringLiteral("!"), core::MessageKind::Stop);
        return;
    }
    if (!c_.prompter.question(QStringLiteral("Indulhat a befizetések feldolgozása?"), QStringLiteral("FIGYELEM!"))) {
        return;
    }
    c_.busy = true;
    save_->setEnabled(false);
    grid_->setEnabled(false);
    progress_->setValue(0);
    progress_->setVisible(true);
    // The user name comes from an optional callback and is empty when none is set.
    SaveContext context{c_.db, c_.log, c_.clock, c_.userName ? c_.userName() : QString(), picker_->date()};
    SaveProgress progress(c_.prompter, progress_);
    const SaveReport report = SAVENEWBANKDEPOSITS(context, model_.rows(), progress);
    c_.prompter.hideWait();
    progress_->setVisible(false);
    c_.busy = false;
    GRIDFILL_BANKDEPOSITSTABLE();
    if (c_.refreshSummary) {
        c_.refreshSummary();
    }
    if (c_.refreshAccountPage) {
        c_.refreshAccountPage();
    }
    c_.prompter.message(report.message(), QStringLiteral("!"),
                        report.count(SaveOutcome::Kind::Refused) > 0 ? core::MessageKind::Warning
                                                                     : core::MessageKind::Info);
    save_->setEnabled(true);
    grid_->setEnabled(true);
}

// Returns false only while busy. With Manual or AlreadyPayedButPayin rows, Yes saves before
// closing and No closes without saving.
bool WorkListPage::ONCLICK_WINDOWCLOSE() {
    if (c_.busy) {
        c_.prompter.message(QStringLiteral("Háttér folyamat futása alatt nem léphet ki! Kérem várjon."),
                            QStringLiteral("!"), core::MessageKind::Stop);
        return false;
    }
    const int manual = model_.count(st(S::Manual));
    const int payin = model_.count(st(S::AlreadyPayedButPayin));
    if (manual > 0 || payin > 0) {
        if (c_.prompter.question(QStringLiteral("Kézzel beazonosított sorok száma=%1 és mégis befizetendo=%2! Ha "
                                                "IGEN-re kattintasz, akkor most megtörténik a csoportos BEFIZETÉS "
                                                "rögzítése. Ha NEM-re, akkor elvesznek a kézi beállítások.")
                                     .arg(manual)
                                     .arg(payin),
                                 QStringLiteral("Bezárod az ablakot?"))) {
            ONCLICK_SAVENEWBANKDEPOSITS();
        }
    }
    return true;
}

}  // namespace tarvo::banking

#include "moc_work_list_page.cpp"
