/*
 * Three modal dialogs of the recovery desk and the entries that open them by name. Recup shows the
 * filtered register. Its filter widgets call RECUP_GRID_FILL, which replaces cases_ and rebuilds
 * Grid1 row for row, so a grid row index is also an index into cases_. Moving to a row copies that
 * case into the detail fields, and save writes them back and repaints the row from the reread
 * case. The filling_ flag keeps signals raised during a rebuild from running the detail refresh or
 * a second fill. RecupDeposits and RecupDiscounts show one subscriber's documents and promotional
 * discounts. registerRecoveryEntries creates the shared context that all three dialogs use.
 */
#include "recovery/windows/recup_window.h"

#include "app/rendszer.h"
#include "common/lookups.h"
#include "core/formats.h"
#include "db/connection.h"
#include "ledger/invoice_ref.h"
#include "recovery/import.h"
#include "ui/named.h"
#include "ui/services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>
#include <future>

namespace tarvo::recovery {

namespace {

// Background for the name and agency-data cells when agencyNameDiffers reports a different debtor.
const QColor kLightRed(255, 160, 160);

// Whole forints with group blanks; the sign stays next to the digits.
QString amountText(core::Money m) {
    // The sign is decided on the rounded forint value, so an amount that rounds to zero gets no
    // minus. formatAmount gets the absolute value and its result is trimmed, which puts the minus
    // directly before the first digit.
    const bool negative = m.roundedForint() < 0;
    return (negative ? QStringLiteral("-") : QString()) +
           core::formatAmount(negative ? -m : m).trimmed();
}
// The edit fields hold the amount's SQL text form, not the grouped display text; saveCase parses
// this text back when Ment is pressed.
QString fieldText(core::Money m) {
    return m.toSqlText();
}

// The grid starts with no rows, cannot be edited in place, and selects one whole row at a time.
// Callers set the row count before filling it.
QTableWidget* makeGrid(const char* name, const QStringList& headers) {
    auto* g = ui::named<QTableWidget>(name, 0, static_cast<int>(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    return g;
}

// The row must already exist. Each call creates fresh items, and the table takes ownership of them
// and deletes any item it replaces.
void setRow(QTableWidget* g, int row, const QStringList& cells) {
    for (int col = 0; col < cells.size(); ++col) {
        g->setItem(row, col, new QTableWidgetItem(cells.at(col)));
    }
}

QLabel* red(QLabel* l) {
    l->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    return l;
}

// Column order follows the Grid1 headers; extDetails fills both column 4 and column 22. showRow
// relies on columns 3 and 4 being the name and the agency data.
QStringList caseCells(const Case& c) {
    return {QString::number(c.id),
            c.subId.toString(),
            core::dateText(c.datum),
            c.name,
            c.extDetails,
            c.city,
            c.address,
            c.tel,
            amountText(c.toke),
            amountText(c.egyenleg),
            amountText(c.akciosKedvezmeny),
            amountText(c.eszkozAra),
            amountText(c.behajtandoFT),
            amountText(c.kezelesiKtg),
            amountText(c.kamat),
            amountText(c.behajtottFt),
            c.eszkozTipusa,
            c.eszkozAzonositoja,
            c.eszkozTartozeka,
            statusLabel(c.status),
            c.extStatus,
            c.megjegyzes,
            c.extDetails,
            c.extModified};
}

}  // namespace

// The save button, the discount button, the error label and the system-text label start hidden;
// ONCHANGE_RECUPGRID1 shows them once a case is current.
Recup::Recup(RecoveryWindowsContext& context, QWidget* parent) : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("recup"));
    setWindowTitle(QStringLiteral("Adóság kezelés"));
    setModal(true);
    resize(1587, 735);

    searchId_ = ui::named<QLineEdit>("cSearchId");
    searchCity_ = ui::named<QLineEdit>("cSearchCity");
    searchAddress_ = ui::named<QLineEdit>("cSearchAddress");
    searchHouse_ = ui::named<QLineEdit>("cSearchHouseNumber");
    searchDate_ = ui::named<QLineEdit>("cSearchDate");
    orderBy_ = ui::named<QComboBox>("Combo_OrderBy");
    orderBy_->addItems(orderLabels());
    statusFilter_ = ui::named<QComboBox>("Combo_StatusFilter");
    statusFilter_->addItems(statusFilterLabels());
    excludeFinish_ = ui::named<QCheckBox>("Check_ExcludeFinish",
                                          QStringLiteral("NEM (behajtva ÉS Sikeresen lezárva)"));
    // Checked by default, in line with CaseFilter's default of excludeFinished = true.
    excludeFinish_->setChecked(true);
    closedNotCollected_ =
        ui::named<QCheckBox>("Check_Show_Nembehajtva_Es_SikeresenLezarva",
                             QStringLiteral("[NEM Behajtva] ÉS Sikeresen lezárva"));
    extStatus_ = ui::named<QCheckBox>("Check_FilterExtStatus",
                                      QStringLiteral("Van behajtói (ext.) státusza"));
    auto* clear = ui::named<QPushButton>("Button_ClearAllFilter", QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Minden szuro törlése, az összes rekord megmutatása"));
    auto* deleteMarked =
        ui::named<QPushButton>("Button_DeleteRecord", QStringLiteral("Jelöltek törlése"));
    auto* importNews = ui::named<QPushButton>("Button_ImportNews", QStringLiteral("Import"));
    auto* exportCsv = ui::named<QPushButton>("Button_5", QStringLiteral("Export"));

    grid_ = makeGrid("Grid1", {QStringLiteral("Rec#"),
                               QStringLiteral("S.ID"),
                               QStringLiteral("Dátum"),
                               QStringLiteral("Neve"),
                               QStringLiteral("Behajtónál lévő adatok"),
                               QStringLiteral("Település"),
                               QStringLiteral("Cím"),
                               QStringLiteral("Tel."),
                               QStringLiteral("Tőke"),
                               QStringLiteral("Egyenleg"),
                               QStringLiteral("Akc.kedv."),
                               QStringLiteral("Eszk.ára"),
                               QStringLiteral("Behajtandó"),
                               QStringLiteral("Kez.ktg."),
                               QStringLiteral("Felsz.lev."),
                               QStringLiteral("Behajtott Ft"),
                               QStringLiteral("Eszk.tip."),
                               QStringLiteral("Eszk.azon."),
                               QStringLiteral("Eszk.tart."),
                               QStringLiteral("Státusz"),
                               QStringLiteral("Ext.státusz"),
                               QStringLiteral("Megjegyzés"),
                               QStringLiteral("Ext.details"),
                               QStringLiteral("Ext.upd")});

    customer_ = ui::named<QLabel>("labelCustomerDetails");
    status_ = ui::named<QLabel>("labelStatus");
    toke_ = ui::named<QLabel>("labelToke");
    egyenleg_ = ui::named<QLabel>("labelEgyenleg");
    akcios_ = ui::named<QLineEdit>("inputAkciosKedvezmeny");
    eszkozAr_ = ui::named<QLineEdit>("inputEszkozAr");
    discounts_ = ui::named<QPushButton>("buttonAkciosKedvezmenyekListaja", QStringLiteral("?"));
    behajtando_ = ui::named<QLabel>("labelBehajtandoFt");
    tokeCopy_ = ui::named<QLabel>("labelToke_Masolat");
    kezelesi_ = ui::named<QLineEdit>("inputKezelesiKoltseg");
    kamat_ = ui::named<QLineEdit>("inputKamat");
    behajtott_ = ui::named<QLabel>("labelBehajtottFt");
    eszkozTipus_ = ui::named<QLineEdit>("inputEszkozTipus");
    eszkozAzon_ = ui::named<QLineEdit>("inputEszkozAzonosito");
    eszkozTart_ = ui::named<QLineEdit>("inputEszkozTartozekok");
    kulsoId_ = ui::named<QLineEdit>("inputKulsoId");
    megjegyzes_ = ui::named<QLineEdit>("inputMegjegyzes");
    setStatus_ = ui::named<QComboBox>("Combo_SetStatus");
    setStatus_->addItems(setStatusLabels());
    save_ = ui::named<QPushButton>("Button_SaveRecord", QStringLiteral("Ment"));
    auto* pay = ui::named<QPushButton>("Button_Pay", QStringLiteral("Befizet"));
    recId_ = ui::named<QLineEdit>("inputId");
    // The case id is display only; save takes the id from the current case, never from this field.
    recId_->setReadOnly(true);
    systemText_ = red(ui::named<QLabel>("Label_BehajtoSzamlaszam"));
    error_ = ui::named<QLabel>("Label_Error");
    error_->setStyleSheet(
        QStringLiteral("color: rgb(255, 0, 0); background-color: rgb(255, 255, 0);"));
    error_->hide();
    save_->hide();
    discounts_->hide();
    systemText_->hide();

    auto* filters = new QHBoxLayout;
    const auto caption = [](const QString& text) {
        return new QLabel(text);
    };
    filters->addWidget(caption(QStringLiteral("Azonosító")));
    filters->addWidget(searchId_);
    filters->addWidget(caption(QStringLiteral("Település")));
    filters->addWidget(searchCity_);
    filters->addWidget(caption(QStringLiteral("Utca")));
    filters->addWidget(searchAddress_);
    filters->addWidget(caption(QStringLiteral("H.sz.")));
    filters->addWidget(searchHouse_);
    filters->addWidget(caption(QStringLiteral("Dátum")));
    filters->addWidget(searchDate_);
    filters->addWidget(orderBy_);
    filters->addWidget(statusFilter_);
    filters->addWidget(clear);
    auto* checks = new QHBoxLayout;
    checks->addWidget(excludeFinish_);
    checks->addWidget(closedNotCollected_);
    checks->addWidget(extStatus_);
    checks->addStretch();
    checks->addWidget(deleteMarked);
    checks->addWidget(importNews);
    checks->addWidget(exportCsv);

    auto* sums = new QGridLayout;
    sums->addWidget(caption(QStringLiteral("Tőke")), 0, 0);
    sums->addWidget(toke_, 1, 0);
    sums->addWidget(caption(QStringLiteral("= Egyenleg")), 0, 1);
    sums->addWidget(egyenleg_, 1, 1);
    sums->addWidget(caption(QStringLiteral("+ Akciós kedv.")), 0, 2);
    sums->addWidget(akcios_, 1, 2);
    sums->addWidget(caption(QStringLiteral("+ Eszköz ár")), 0, 3);
    sums->addWidget(eszkozAr_, 1, 3);
    sums->addWidget(discounts_, 1, 4);
    sums->addWidget(caption(QStringLiteral("Befizetendő:")), 2, 0);
    sums->addWidget(behajtando_, 3, 0);
    sums->addWidget(caption(QStringLiteral("= Toke")), 2, 1);
    sums->addWidget(tokeCopy_, 3, 1);
    sums->addWidget(caption(QStringLiteral("+ Behajtási díj:")), 2, 2);
    sums->addWidget(kezelesi_, 3, 2);
    sums->addWidget(caption(QStringLiteral("+ Felszólító")), 2, 3);
    sums->addWidget(kamat_, 3, 3);
    sums->addWidget(caption(QStringLiteral("- Behajtott forint:")), 2, 4);
    sums->addWidget(behajtott_, 3, 4);

    auto* equipment = ui::named<QGroupBox>("Frame_Eszkoz", QStringLiteral("Eszköz adatok"));
    auto* eq = new QGridLayout(equipment);
    eq->addWidget(caption(QStringLiteral("Eszköz tip")), 0, 0);
    eq->addWidget(eszkozTipus_, 0, 1);
    eq->addWidget(caption(QStringLiteral("Eszköz azonosító")), 1, 0);
    eq->addWidget(eszkozAzon_, 1, 1);
    eq->addWidget(caption(QStringLiteral("Tartozékok")), 2, 0);
    eq->addWidget(eszkozTart_, 2, 1);

    auto* right = new QGridLayout;
    right->addWidget(caption(QStringLiteral("Külso ID:")), 0, 0);
    right->addWidget(kulsoId_, 0, 1);
    right->addWidget(caption(QStringLiteral("Megj.:")), 1, 0);
    right->addWidget(megjegyzes_, 1, 1);
    right->addWidget(setStatus_, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save_);
    buttons->addWidget(pay);
    buttons->addWidget(caption(QStringLiteral("Rec.#")));
    buttons->addWidget(recId_);
    right->addLayout(buttons, 3, 1);

    auto* details = new QHBoxLayout;
    details->addLayout(sums);
    details->addWidget(equipment);
    details->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(checks);
    layout->addWidget(grid_, 1);
    auto* info = new QHBoxLayout;
    info->addWidget(customer_, 1);
    info->addWidget(status_);
    layout->addLayout(info);
    layout->addLayout(details);
    layout->addWidget(systemText_);
    layout->addWidget(error_);

    // An id search clears the other text fields so that it stands alone. clear() emits no
    // textEdited, so this handler's own call is the only refill.
    connect(searchId_, &QLineEdit::textEdited, this, [this] {
        searchCity_->clear();
        searchAddress_->clear();
        searchHouse_->clear();
        searchDate_->clear();
        RECUP_GRID_FILL();
    });
    // textEdited fires only on user typing, not on setText or clear, so setting these fields from
    // code never triggers a refill.
    for (QLineEdit* field : {searchCity_, searchAddress_, searchHouse_, searchDate_}) {
        connect(field, &QLineEdit::textEdited, this, [this] { RECUP_GRID_FILL(); });
    }
    // An index change set from code also fires here. RECUP_GRID_FILL drops such calls while
    // filling_ is set, which ONACTION_CLEARALLFILTER relies on.
    for (QComboBox* combo : {orderBy_, statusFilter_}) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { RECUP_GRID_FILL(); });
    }
    for (QCheckBox* check : {excludeFinish_, closedNotCollected_, extStatus_}) {
        connect(check, &QCheckBox::toggled, this, [this] { RECUP_GRID_FILL(); });
    }
    connect(clear, &QPushButton::clicked, this, [this] { ONACTION_CLEARALLFILTER(); });
    connect(deleteMarked, &QPushButton::clicked, this, [this] { ONACTION_RECUPJELOLTEKTORLESE(); });
    connect(importNews, &QPushButton::clicked, this, [this] { ONACTION_IMPORTNEWRECORDS(); });
    connect(exportCsv, &QPushButton::clicked, this, [this] { ONACTION_EXPORTTOCSV(); });
    // Also fires while RECUP_GRID_FILL rebuilds the grid; the handler returns early while filling_
    // is set.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { ONCHANGE_RECUPGRID1(); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { ONDBCLICK_RECUPGRID(); });
    connect(save_, &QPushButton::clicked, this, [this] { ONACTION_SAVERECUPERATIONRECORD(); });
    connect(pay, &QPushButton::clicked, this, [this] { ONACTION_PAY(); });
    connect(discounts_, &QPushButton::clicked, this,
            [this] { ONACTION_RECUPBROWSEAKCIOSKEDVEZMENYEK(); });
}

// The mode "sub_id", when the context supplies a current subscriber, preloads that id as the
// search. setText emits no textEdited, so the explicit fill below runs only once.
void Recup::init(const QString& mode) {
    if (mode.trimmed() == u"sub_id" && c_.currentSubscriber) {
        searchId_->setText(c_.currentSubscriber().toString());
    }
    RECUP_GRID_FILL();
    grid_->setFocus();
}

// A snapshot of the filter widgets. The combo positions pass through as indexes, which listCases
// maps to ORDER BY columns and status conditions.
CaseFilter Recup::filter() const {
    CaseFilter f;
    f.subId = searchId_->text();
    f.city = searchCity_->text();
    f.street = searchAddress_->text();
    f.houseNumber = searchHouse_->text();
    f.order = orderBy_->currentIndex();
    f.statusFilter = statusFilter_->currentIndex();
    f.excludeFinished = excludeFinish_->isChecked();
    f.onlyClosedNotCollected = closedNotCollected_->isChecked();
    f.onlyWithExtStatus = extStatus_->isChecked();
    return f;
}

// Returns null when no row is current or the row lies past cases_. The pointer is valid only until
// cases_ is next replaced.
const Case* Recup::current() const {
    const int row = grid_->currentRow();
    return row >= 0 && row < cases_.size() ? &cases_.at(row) : nullptr;
}

// The items at columns 3 and 4 exist because setRow has just created them.
void Recup::showRow(int row, const Case& c) {
    setRow(grid_, row, caseCells(c));
    if (agencyNameDiffers(c.name, c.extDetails)) {
        grid_->item(row, 3)->setBackground(kLightRed);
        grid_->item(row, 4)->setBackground(kLightRed);
    }
}

// On a query error the message is shown and the previous grid and cases_ stay as they were. A call
// made while a fill or a filter reset is running is ignored.
void Recup::RECUP_GRID_FILL() {
    if (filling_) {
        return;
    }
    auto listed = listCases(c_.db, filter());
    if (!listed) {
        c_.prompter.message(listed.error().message, QStringLiteral("Hiba"),
                            core::MessageKind::Stop);
        return;
    }
    // filling_ covers only the rebuild. setCurrentCell then runs the detail refresh through its
    // signal, and the explicit call after it covers an empty list and a current cell that was
    // already (0, 0) and emitted nothing.
    filling_ = true;
    cases_ = *listed;
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(cases_.size()));
    for (int r = 0; r < cases_.size(); ++r) {
        showRow(r, cases_.at(r));
    }
    filling_ = false;
    if (!cases_.isEmpty()) {
        grid_->setCurrentCell(0, 0);
    }
    ONCHANGE_RECUPGRID1();
}

// With no current case the buttons and the error label are hidden, and the detail fields keep
// their last text.
void Recup::ONCHANGE_RECUPGRID1() {
    if (filling_) {
        return;
    }
    const Case* c = current();
    save_->setVisible(c != nullptr);
    discounts_->setVisible(c != nullptr);
    if (!c) {
        error_->hide();
        return;
    }
    toke_->setText(amountText(c->toke) + QStringLiteral(" Ft"));
    // The label shows debt(), the sign-flipped balance, so an opening balance of -20000 appears as
    // 20000.
    egyenleg_->setText(amountText(c->debt()) + QStringLiteral(" Ft"));
    akcios_->setText(fieldText(c->akciosKedvezmeny));
    eszkozAr_->setText(fieldText(c->eszkozAra));
    behajtando_->setText(amountText(c->behajtandoFT) + QStringLiteral(" Ft"));
    tokeCopy_->setText(amountText(c->toke) + QStringLiteral(" Ft"));
    kezelesi_->setText(fieldText(c->kezelesiKtg));
    kamat_->setText(fieldText(c->kamat));
    behajtott_->setText(amountText(c->behajtottFt) + QStringLiteral(" Ft"));
    eszkozTipus_->setText(c->eszkozTipusa);
    eszkozAzon_->setText(c->eszkozAzonositoja);
    eszkozTart_->setText(c->eszkozTartozeka);
    // The Külso ID field shows and saves extStatus, not extDetails.
    kulsoId_->setText(c->extStatus);
    megjegyzes_->setText(c->megjegyzes);
    recId_->setText(QString::number(c->id));
    customer_->setText(customerDetails(*c));
    status_->setText(statusLabel(c->status));
    // An unknown code gives -1 and clears the chooser's selection, which makes saveCase refuse
    // until a status is picked.
    setStatus_->setCurrentIndex(statusIndex(c->status));
    // The system text is read from the database again on each row change.
    systemText_->setText(app::GETSYSTEMTEXT(c_.db, 2, QStringLiteral("BehajtoSzamlaszamUzenet")));
    systemText_->show();
    // The name is compared with the subscriber's current record up to its last " • ". When the two
    // differ, the current record is shown as a warning.
    const QString now = common::GETSUBRECORD(c_.db, c->subId);
    const qsizetype cut = now.lastIndexOf(QStringLiteral(" • "));
    const QString nowName = cut < 0 ? now : now.left(cut);
    if (nowName != c->name) {
        error_->setText(QStringLiteral("Most: ") + now);
        error_->show();
    } else {
        error_->hide();
    }
}

// Returns false and leaves the grid unchanged when there is no current case or saveCase fails. The
// failure's message has already been shown by then.
bool Recup::save() {
    const Case* c = current();
    if (!c) {
        return false;
    }
    CaseEdit e;
    e.akciosKedvezmeny = akcios_->text();
    e.eszkozAra = eszkozAr_->text();
    e.kezelesiKtg = kezelesi_->text();
    e.kamat = kamat_->text();
    e.eszkozTipusa = eszkozTipus_->text();
    e.eszkozAzonositoja = eszkozAzon_->text();
    e.eszkozTartozeka = eszkozTart_->text();
    e.extStatus = kulsoId_->text();
    e.megjegyzes = megjegyzes_->text();
    e.statusIndex = setStatus_->currentIndex();
    auto saved = saveCase(c_.db, c->id, e);
    if (!saved) {
        c_.prompter.message(saved.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        return false;
    }
    // current() has already shown that this row is inside cases_. The row is repainted from the
    // reread case so that the derived amounts and the light-red check are up to date.
    const int row = grid_->currentRow();
    cases_[row] = *saved;
    showRow(row, *saved);
    ONCHANGE_RECUPGRID1();
    return true;
}

void Recup::ONACTION_SAVERECUPERATIONRECORD() {
    save();
}

// Opens the payment entry for the case's subscriber with the argument "UJ", then saves the detail
// fields. Only after a successful save does it move to the first row.
void Recup::ONACTION_PAY() {
    const Case* c = current();
    if (!c) {
        return;
    }
    c_.entries.open(QStringLiteral("BEFIZET"), this,
                    ui::EntryArgument::of(c->subId, QStringLiteral("UJ")));
    if (save()) {
        grid_->setCurrentCell(0, 0);
    }
}

// The question is asked before anything is deleted. Every marked case goes, including those
// outside the current filter.
void Recup::ONACTION_RECUPJELOLTEKTORLESE() {
    if (!c_.prompter.question(
            QStringLiteral("Valóban törölni szeretné a kijelölt rekordokat (sorokat)?"),
            QStringLiteral("Kérdés"))) {
        return;
    }
    auto deleted = deleteMarked(c_.db);
    if (!deleted) {
        c_.prompter.message(deleted.error().message, QStringLiteral("Hiba"),
                            core::MessageKind::Stop);
        return;
    }
    // Position 5 is the Törölni filter (deleted = 1). Its index change already refills when the
    // index actually moves; the explicit call covers the case where 5 was already selected.
    statusFilter_->setCurrentIndex(5);
    RECUP_GRID_FILL();
    grid_->setFocus();
    c_.prompter.message(
        QStringLiteral("Törölére jelölt rekordok törölve lettek! Jól dolgoztál ;-)"));
}

// While filling_ is set, the status filter's index change does nothing, and clear() emits no
// textEdited, so exactly one fill runs at the end. The order combo and the check boxes keep their
// state.
void Recup::ONACTION_CLEARALLFILTER() {
    filling_ = true;
    searchId_->clear();
    searchCity_->clear();
    searchAddress_->clear();
    searchHouse_->clear();
    statusFilter_->setCurrentIndex(0);
    filling_ = false;
    RECUP_GRID_FILL();
}

// Asks before starting, because P_ft_status can run for tens of minutes.
void Recup::ONACTION_IMPORTNEWRECORDS() {
    if (!c_.prompter.question(
            QStringLiteral("Figyelem: a FT_STATUS beállítás le lesz futtatva IMPORT előtt. Ez akár "
                           "több 10 percet is igénybe vehet.\nIndulhat az importálás?"))) {
        return;
    }
    const QString title = windowTitle();
    c_.prompter.showWait(
        title,
        QStringLiteral("FT_STATUS tárolt eljárás futtatása... (több 10 percet is igénybe vehet)"));
    // The procedure runs long: it goes on a connection of its own while
    // this window keeps painting.
    const db::ConnectParams params = c_.db.params();
    // The values are copied into the worker's captures, so the background task touches neither
    // this window nor c_.db.
    const QString user = c_.userName ? c_.userName() : QString();
    const QString logFolder = c_.db.log().folder();
    auto work =
        std::async(std::launch::async, [params, user, logFolder]() -> core::Result<ImportReport> {
            // The worker builds its own clock, a console prompter, a log in the same folder and a
            // non-interactive database connection. Nothing on that thread can open a dialog.
            core::SystemClock clock;
            core::ConsolePrompter quiet;
            core::TextLog log(logFolder, clock);
            db::Database db(db::createMariaDbConnection(), quiet, log);
            db.setInteractive(false);
            db.setParams(params);
            if (!db.SQL_CONNECT() || !db.SQL_DATABASE_CONNECT()) {
                return core::fail(QStringLiteral("Nincs kapcsolat az adatbázissal."));
            }
            db.setUserName(user);
            // No phase callback is passed; the wait text is shown by this window's prompter
            // instead.
            return importDebtors(db, user);
        });
    // Polls every 50 ms. Events are processed without user input, so the window repaints but no
    // button can be pressed during the import.
    while (work.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    }
    c_.prompter.hideWait();
    const auto done = work.get();
    if (!done) {
        c_.prompter.message(done.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        return;
    }
    // Position 1 is the Átadni status filter. The index change refills, and the explicit call
    // covers the case where the index was already 1.
    statusFilter_->setCurrentIndex(1);
    RECUP_GRID_FILL();
    grid_->setFocus();
    c_.prompter.message(QStringLiteral("Importálás befejezodött! Kössz a türelmet! ;-)"));
}

// Lets the user pick a .csv file, reads it line by line, then offers to rename it.
void Recup::ONACTION_EXPORTTOCSV() {
    const auto chosen = c_.prompter.openFile(
        core::PathChoice{QStringLiteral("Nyitás"), {}, {}, {QStringLiteral("Minden csv (*.csv)")}});
    // A cancelled dialog and an empty path are treated the same.
    if (!chosen || chosen->isEmpty()) {
        c_.prompter.message(QStringLiteral("Nem történt választás"), QStringLiteral("Info"));
        return;
    }
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        c_.prompter.message(QStringLiteral("NYITÁSI HIBA"), QStringLiteral("Hiba"),
                            core::MessageKind::Stop);
        return;
    }
    c_.prompter.showWait(windowTitle(), QStringLiteral("Adatok legyujtése..."));
    QTextStream in(&file);
    while (!in.atEnd()) {
        in.readLine();
    }
    file.close();
    c_.prompter.hideWait();
    if (!c_.prompter.question(QStringLiteral("Nevezzem át készre az állományt?"),
                              QStringLiteral("?"))) {
        return;
    }
    // The last three characters are replaced, so "list.csv" becomes "list.Kesz". QFile::rename
    // does not overwrite an existing target and fails instead.
    const QString target = chosen->chopped(3) + QStringLiteral("Kesz");
    if (!QFile::rename(*chosen, target)) {
        c_.prompter.message(QStringLiteral("Az állomány nem nevezhető át: ") + target,
                            QStringLiteral("Hiba"), core::MessageKind::Stop);
    }
}

void Recup::ONACTION_RECUPBROWSEAKCIOSKEDVEZMENYEK() {
    if (const Case* c = current()) {
        c_.entries.open(QStringLiteral("DOBRW_RECUPAKCKEDV"), this,
                        ui::EntryArgument::of(c->subId));
    }
}

// A double-click on any cell opens the current case's subscriber in the deposits and invoices
// window.
void Recup::ONDBCLICK_RECUPGRID() {
    if (const Case* c = current()) {
        c_.entries.open(QStringLiteral("RECUP_WINDEPOSITS"), this, ui::EntryArgument::of(c->subId));
    }
}

// The archive box starts checked. The constructor fills both lists and the balance once; toggling
// the box refills only the lists, since the balance does not depend on it.
RecupDeposits::RecupDeposits(RecoveryWindowsContext& context, core::SubscriberId subId,
                             QWidget* parent)
    : QDialog(parent), c_(context), subId_(subId) {
    setObjectName(QStringLiteral("RECUP_WINDEPOSITS"));
    setWindowTitle(QStringLiteral("Ügyfél számlái és befizetései"));
    setModal(true);
    resize(1329, 681);
    auto* id = red(ui::named<QLabel>("Label_SubId", subId.toString()));
    auto* record = ui::named<QLabel>("Label_SubRecord", common::GETSUBRECORD(c_.db, subId));
    record->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
    archive_ = ui::named<QCheckBox>("Check_Archiv", QStringLiteral("Archív is"));
    archive_->setChecked(true);
    deposits_ = makeGrid("Grid_Deposits",
                         {QStringLiteral("Dátum"), QStringLiteral("Biz"), QStringLiteral("Összeg"),
                          QStringLiteral("megj."), QStringLiteral("Rontott"),
                          QStringLiteral("Created"), QStringLiteral("ID")});
    invoices_ = makeGrid("Grid_Invoices", {QStringLiteral("Dátum"), QStringLiteral("Szla.sz."),
                                           QStringLiteral("Összeg"), QStringLiteral("Nyomt.."),
                                           QStringLiteral("Rontott"), QStringLiteral("Csekk")});
    balance_ = ui::named<QLabel>("Label_Egyenleg");
    balanceCaption_ = ui::named<QLabel>("Label_EgyenlegTipus");

    auto* top = new QHBoxLayout;
    top->addWidget(id);
    top->addWidget(record, 1);
    top->addWidget(archive_);
    auto* grids = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Befizetések:")));
    left->addWidget(deposits_);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Számlák:")));
    right->addWidget(invoices_);
    right->addWidget(new QLabel(
        QStringLiteral("A számla tételen dupla klikkeléssel megtekinthető a számlakép")));
    grids->addLayout(left);
    grids->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(
        new QLabel(QStringLiteral("Számlák és befizetések egyenlege (nem a behajtásé):")));
    bottom->addWidget(balance_);
    bottom->addWidget(balanceCaption_);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    layout->addLayout(bottom);

    connect(archive_, &QCheckBox::toggled, this, [this] { RECUP_FOLYOSZLA(); });
    // invoiceRows_ is kept in the same order as the invoice grid, so the clicked row index picks
    // the matching invoice. A storno of "F" opens it as cancelled.
    connect(invoices_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < 0 || row >= invoiceRows_.size()) {
            return;
        }
        const InvoiceRow& inv = invoiceRows_.at(row);
        ledger::InvoiceRef ref{
            inv.biz, subId_,
            inv.storno == u"F" ? core::Cancellation::Cancelled : core::Cancellation::Live,
            inv.slip};
        c_.entries.open(QStringLiteral("EGYSZLANYOM"), this, ui::EntryArgument::of(ref));
    });
    RECUP_FOLYOSZLA();
    RECUP_EGYENLEG();
}

// Both lists are read before either grid changes. If either read fails, the deposits' error wins
// when both fail, and both grids keep their earlier content.
void RecupDeposits::RECUP_FOLYOSZLA() {
    const auto pays = deposits(c_.db, subId_, archive_->isChecked());
    const auto invs = invoices(c_.db, subId_, archive_->isChecked());
    if (!pays || !invs) {
        c_.prompter.message((pays ? invs.error() : pays.error()).message, QStringLiteral("Hiba"),
                            core::MessageKind::Stop);
        return;
    }
    deposits_->setRowCount(static_cast<int>(pays->size()));
    for (int r = 0; r < pays->size(); ++r) {
        const DepositRow& d = pays->at(r);
        setRow(deposits_, r,
               {core::dateText(d.datum), d.biz, amountText(d.amount), d.comment, d.storno,
                d.created, QString::number(d.id)});
    }
    // Only the invoices are kept, for the double-click handler; the deposit rows are only
    // displayed.
    invoiceRows_ = *invs;
    invoices_->setRowCount(static_cast<int>(invs->size()));
    for (int r = 0; r < invs->size(); ++r) {
        const InvoiceRow& i = invs->at(r);
        setRow(invoices_, r,
               {core::dateText(i.datum), i.biz, amountText(i.amount), QString::number(i.printed),
                i.storno, i.slip});
    }
}

// On failure the error text replaces the amount, and the caption and colour keep their earlier
// state.
void RecupDeposits::RECUP_EGYENLEG() {
    const auto b = balanceText(c_.db, subId_);
    if (!b) {
        balance_->setText(b.error().message);
        return;
    }
    balance_->setText(b->amount);
    balanceCaption_->setText(b->caption);
    // The red flag comes from balanceText; every other balance is shown blue.
    const QString colour = b->red ? QStringLiteral("color: rgb(255, 0, 0);")
                                  : QStringLiteral("color: rgb(0, 0, 255);");
    balance_->setStyleSheet(colour);
    balanceCaption_->setStyleSheet(colour);
}

// The rows are loaded once here. If loading fails, the message is shown and the constructor
// returns before connecting the row signal, so the window stays empty and inert.
RecupDiscounts::RecupDiscounts(RecoveryWindowsContext& context, core::SubscriberId subId,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DOBRW_RECUPAKCKEDV"));
    setWindowTitle(QStringLiteral("Akciós kedvezmények [") + subId.toString() + u']');
    setModal(true);
    resize(607, 653);
    grid_ = makeGrid("kedvGrid",
                     {QStringLiteral("Dátum"), QStringLiteral("Biz"), QStringLiteral("Cikk"),
                      QStringLiteral("Darab"), QStringLiteral("Forint")});
    total_ = ui::named<QLabel>("Label_nSumTotal");
    restAmount_ = ui::named<QLabel>("Label_SumCurrent2End");
    restPieces_ = ui::named<QLabel>("Label_SumCurrent2EndDb");
    auto* rest = new QHBoxLayout;
    rest->addWidget(new QLabel(QStringLiteral("SumCurrent2End:")));
    rest->addWidget(restAmount_);
    rest->addWidget(restPieces_);
    rest->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(total_);
    layout->addLayout(rest);

    const auto rows = discounts(context.db, subId);
    if (!rows) {
        context.prompter.message(rows.error().message, QStringLiteral("Hiba"),
                                 core::MessageKind::Stop);
        return;
    }
    rows_ = *rows;
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const DiscountRow& d = rows_.at(r);
        setRow(grid_, r,
               {core::dateText(d.datum), d.biz, d.cikk, d.db.toString() + QStringLiteral(" db"),
                amountText(d.ft) + QStringLiteral(" Ft")});
    }
    // The total is worked out once, from the loaded rows.
    total_->setText(QStringLiteral("Totál: ") + amountText(discountTotal(rows_)) +
                    QStringLiteral(" Ft"));
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) { rowChanged(row); });
}

// row is -1 when no row is current, and then the labels keep their last text.
void RecupDiscounts::rowChanged(int row) {
    if (row < 0) {
        return;
    }
    const RestSums s = discountsFrom(rows_, row);
    restAmount_->setText(amountText(s.amount) + QStringLiteral(" Ft"));
    restPieces_->setText(s.pieces.toString() + QStringLiteral(" db"));
}

// The context is a shared pointer handed to entries.keep, so the references captured as &c below
// outlive this function. The two callbacks read the session at call time, and the session must
// outlive the entries.
void registerRecoveryEntries(const ui::Services& services) {
    session::Session& session = services.session;
    auto context = std::make_shared<RecoveryWindowsContext>(RecoveryWindowsContext{
        services.db, services.prompter, services.entries, [&session] { return session.AKTPARTID; },
        [&session] {
            return session.AUSER.userName;
        }});
    services.entries.keep(context);
    RecoveryWindowsContext& c = *context;
    // The subscriber handed over typed, or as the id text of a caller that has only text.
    const auto subscriberOf = [](const ui::EntryArgument& argument) {
        // A typed SubscriberId is used as it is; otherwise the argument's text is parsed as an id.
        return argument.value<core::SubscriberId>().value_or(core::SubscriberId::fromText(argument.text()));
    };
    services.entries.add(QStringLiteral("RECUP_INIT"),
                         [&c](QWidget* parent, const ui::EntryArgument& argument) {
                             // Each entry builds its dialog on the stack and runs it modally; the
                             // dialog is destroyed when exec returns.
                             Recup window(c, parent);
                             // The argument's text is the mode; "sub_id" makes the register open
                             // filtered to the current subscriber.
                             window.init(argument.text());
                             window.exec();
                         });
    services.entries.add(QStringLiteral("RECUP_WINDEPOSITS"),
                         [&c, subscriberOf](QWidget* parent, const ui::EntryArgument& argument) {
                             RecupDeposits window(c, subscriberOf(argument), parent);
                             window.exec();
                         });
    services.entries.add(QStringLiteral("DOBRW_RECUPAKCKEDV"),
                         [&c, subscriberOf](QWidget* parent, const ui::EntryArgument& argument) {
                             RecupDiscounts window(c, subscriberOf(argument), parent);
                             window.exec();
                         });
}

}  // namespace tarvo::recovery

#include "moc_recup_window.cpp"
