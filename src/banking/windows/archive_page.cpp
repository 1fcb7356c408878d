/*
 * Builds the Archive page: a row of filter fields above a read-only grid of deposits, with the
 * selected row's raw CSV line, an error note and a renew button below. Every filter change calls
 * GRID_FILLARCHIVDEPOSITS, which builds an ArchiveFilter through filter(), runs the search and
 * reloads the model. Selecting the first row then drives ONCHANGE_ARCHIVEBANKDEPOSITSTABLE, which
 * fills the footer. Renewing a paused deposit goes through renewDeposit, refills the grid and asks
 * the owner to refresh its summary.
 */
#include "banking/windows/archive_page.h"

#include "banking/booking.h"
#include "banking/lookups.h"
#include "banking/records.h"
#include "banking/status.h"
#include "ui/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvo::banking {

// Order matters: index 0 is the all-banks entry, which filter() sends as an empty bank. Any other
// item is sent as its text.
QStringList archiveBankItems() {
    return {QStringLiteral("--- Összes BANK ---"), QStringLiteral("DORVÁNYI TKSZ"), QStringLiteral("BOROTA TKSZ"),
            QStringLiteral("MECSEKVIDÉKE TKSZ"),   QStringLiteral("MOHÁCS TKSZ"),   QStringLiteral("OTP"),
            QStringLiteral("SÁRGA CSEKK"),         QStringLiteral("UGIRO DORVÁNY"), QStringLiteral("UGIRO OTP")};
}

ArchivePage::ArchivePage(ArchiveContext context, const QDate& today, QWidget* parent)
    : QWidget(parent), c_(std::move(context)) {
    setObjectName(QStringLiteral("Page_Archive"));
    custId_ = ui::named<QLineEdit>("inputArchiveCustId");
    name_ = ui::named<QLineEdit>("inputArchiveName");
    city_ = ui::named<QLineEdit>("inputArchiveCity");
    street_ = ui::named<QLineEdit>("inputArchiveStreet");
    hsz_ = ui::named<QLineEdit>("inputArchiveHsz");
    depositId_ = ui::named<QLineEdit>("inputArchiveId");
    amount_ = ui::named<QLineEdit>("inputArchiveAmount");
    status_ = ui::named<QComboBox>("Combo_ArhivStatus");
    status_->addItems(archiveStatusItems());
    maxRows_ = ui::named<QLineEdit>("inputShowArchivRecords", QStringLiteral("300"));
    maxRows_->setToolTip(QStringLiteral("Hány sor jelenjen meg maximum (Alapérték 300)"));
    from_ = ui::named<QDateEdit>("DatePicker_From");
    to_ = ui::named<QDateEdit>("DatePicker_To");
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    // The search starts at one month before today and ends today. These values are set before the
    // signals are connected, so building the page runs no query.
    from_->setDate(today.addMonths(-1));
    to_->setDate(today);
    transaction_ = ui::named<QLineEdit>("inputTranzakcioID");
    onlyTransaction_ = ui::named<QCheckBox>("cb_OnlySearchInTrId", QStringLiteral("Csak Tr.ID-t keres"));
    bank_ = ui::named<QComboBox>("ArchiveCombo_BankList");
    bank_->addItems(archiveBankItems());
    grid_ = ui::named<QTableView>("Grid_ArchiveBankDepositsTable");
    grid_->setModel(&model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setColumnWidth(2, 300);
    records_ = ui::named<QLabel>("label_GridRecords", QStringLiteral("0 sor"));
    csvRecord_ = ui::named<QLabel>("Label_ArchivCsvRecord");
    csvRecord_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail_ = ui::named<QLabel>("Label_ArchivCustomerDetail");
    detail_->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    renew_ = ui::named<QPushButton>("Button_RenewCurrentDepositRecord", QStringLiteral("Rekord megújítása"));
    renew_->setVisible(false);

    auto* filters = new QGridLayout;
    int column = 0;
    // Each call puts a caption in row 0 and its field in row 1 of the next free column.
    const auto add = [&](const QString& caption, QWidget* w) {
        filters->addWidget(new QLabel(caption), 0, column);
        filters->addWidget(w, 1, column++);
    };
    add(QStringLiteral("#ID"), custId_);
    add(QStringLiteral("Név"), name_);
    add(QStringLiteral("Település"), city_);
    add(QStringLiteral("Utca"), street_);
    add(QStringLiteral("H.sz."), hsz_);
    add(QStringLiteral("Befiz. #id:"), depositId_);
    add(QStringLiteral("Összeg (Ft):"), amount_);
    add(QStringLiteral("Státusz"), status_);
    add(QStringLiteral("Max sor.:"), maxRows_);
    add(QStringLiteral("Dátumtól"), from_);
    add(QStringLiteral("Dátumig"), to_);
    add(QStringLiteral("Tranzakció"), transaction_);
    // After the transaction field is added, column minus one is that field's column, so the
    // checkbox sits under it in row 2.
    filters->addWidget(onlyTransaction_, 2, column - 1);
    add(QStringLiteral("Bank"), bank_);
    auto* footer = new QHBoxLayout;
    footer->addWidget(ui::named<QLabel>("Label_19", QStringLiteral("Sorok:")));
    footer->addWidget(records_);
    footer->addSpacing(20);
    footer->addWidget(ui::named<QLabel>("Label_21", QStringLiteral("CSV rekord:")));
    footer->addWidget(csvRecord_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(detail_, 1);
    bottom->addWidget(renew_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    layout->addLayout(footer);
    layout->addLayout(bottom);

    // Every filter edit, including the row limit, refills the grid at once.
    for (QLineEdit* e : {custId_, name_, city_, street_, hsz_, depositId_, amount_, maxRows_, transaction_}) {
        connect(e, &QLineEdit::textChanged, this, [this] { GRID_FILLARCHIVDEPOSITS(); });
    }
    for (QComboBox* c : {status_, bank_}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { GRID_FILLARCHIVDEPOSITS(); });
    }
    for (QDateEdit* d : {from_, to_}) {
        connect(d, &QDateEdit::dateChanged, this, [this] { GRID_FILLARCHIVDEPOSITS(); });
    }
    connect(onlyTransaction_, &QCheckBox::toggled, this, [this] { GRID_FILLARCHIVDEPOSITS(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ONCHANGE_ARCHIVEBANKDEPOSITSTABLE(); });
    // A double click passes the row's source number as text, together with its raw line, to the
    // owner's details callback, when one is set.
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && c_.showDetails) {
            const ArchiveRow& r = model_.row(index.row());
            c_.showDetails(QString::number(r.bankId), r.line);
        }
    });
    connect(renew_, &QPushButton::clicked, this, [this] { ONCLICK_RENEWCURRENTDEPOSITRECORD(); });
}

int ArchivePage::currentRow() const {
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ArchivePage::selectRow(int row) {
    grid_->setCurrentIndex(model_.index(row, 0));
}

ArchiveFilter ArchivePage::filter() const {
    ArchiveFilter f;
    f.subId = custId_->text();
    f.name = name_->text();
    f.town = city_->text();
    f.street = street_->text();
    f.houseNumber = hsz_->text();
    f.depositId = depositId_->text();
    f.amount = amount_->text();
    // The status is passed as its position in archiveStatusItems(), not as a status text.
    f.statusItem = status_->currentIndex();
    f.bank = bank_->currentIndex() > 0 ? bank_->currentText() : QString();
    f.from = from_->date();
    f.to = to_->date();
    f.transaction = transaction_->text();
    f.onlyTransactionId = onlyTransaction_->isChecked();
    // The limit is read here without the cap flag; GRID_FILLARCHIVDEPOSITS checks the cap before
    // it calls filter().
    f.limit = archiveLimit(maxRows_->text(), nullptr);
    return f;
}

void ArchivePage::GRID_FILLARCHIVDEPOSITS() {
    // Writing the capped limit back into maxRows_ below fires textChanged, which calls this method
    // again. filling_ makes that nested call return, so the search runs only once.
    if (filling_) {
        return;
    }
    filling_ = true;
    bool capped = false;
    // This call only finds out whether the typed limit is above kArchiveMaxRows. If it is, the
    // field is set to that cap and the user is warned.
    archiveLimit(maxRows_->text(), &capped);
    if (capped) {
        maxRows_->setText(QString::number(kArchiveMaxRows));
        c_.prompter.message(QStringLiteral("Maximum 1000 rekord!"), QStringLiteral("!"), core::MessageKind::Warning);
    }
    const auto rows = banking::GRID_FILLARCHIVDEPOSITS(c_.db, filter());
    filling_ = false;
    // When the search fails, the grid is emptied and the row count reset before the error is
    // shown.
    if (!rows) {
        model_.reset({});
        records_->setText(QStringLiteral("0 sor"));
        c_.prompter.message(rows.error().message, QStringLiteral("Hiba:"), core::MessageKind::Stop);
        return;
    }
    model_.reset(*rows);
    records_->setText(QStringLiteral("%1 sor").arg(rows->size()));
    // The footer is cleared first. Selecting row 0 below fires currentRowChanged, which fills the
    // footer again for that row.
    csvRecord_->clear();
    detail_->clear();
    renew_->setVisible(false);
    if (!rows->isEmpty()) {
        selectRow(0);
    }
}

void ArchivePage::ONCHANGE_ARCHIVEBANKDEPOSITSTABLE() {
    // Fills the footer from the current row: the raw CSV line, the renew button only for a paused
    // deposit, and, for a rejected direct debit, "HIBA: " followed by the short text of the bank
    // answer code that comes after the ugerror- prefix.
    const int r = currentRow();
    if (r < 0) {
        return;
    }
    const ArchiveRow& row = model_.row(r);
    csvRecord_->setText(row.line);
    renew_->setVisible(row.status == statusText(DepositStatus::Pause));
    const QString prefix = QString::fromUtf16(kUgiroErrorPrefix);
    detail_->setText(row.status.startsWith(prefix)
                         ? QStringLiteral("HIBA: ") + answerCodeShortText(row.status.mid(prefix.size()))
                         : QString());
}

void ArchivePage::ONCLICK_RENEWCURRENTDEPOSITRECORD() {
    const int r = currentRow();
    if (r < 0) {
        return;
    }
    // Renewal is keyed by the deposit id of the current row. If it fails, the grid is left as it
    // was.
    const auto renewed = renewDeposit(c_.db, model_.row(r).id);
    if (!renewed) {
        c_.prompter.message(renewed.error().message, QStringLiteral("Hiba:"), core::MessageKind::Stop);
        return;
    }
    // The grid is refilled so the row shows its new status, and the owner's summary callback, when
    // set, is run so the summary reflects the change.
    GRID_FILLARCHIVDEPOSITS();
    if (c_.refreshSummary) {
        c_.refreshSummary();
    }
    // The closing note warns that renewing an item held back for later identification must be
    // reported to the accounting company.
    c_.prompter.message(QStringLiteral("Ha egy későbbi beazonosításra halasztott tételt ujít meg, akkor erről a "
                                       "könyvelő céget tájékoztatni kell!!!"),
                        QStringLiteral("!"));
}

}  // namespace tarvo::banking

#include "moc_archive_page.cpp"
