/*
 * Shows the product catalogue in a grid filtered by a group list, a status checkbox and a search
 * text, and opens a record form to create or edit a product. Changing any filter or clicking a
 * column header rebuilds the whole grid through CIKK_GRID_FILL, which builds a CatalogueFilter,
 * runs listProducts, fills 13 cells per row and writes the filters and sort key back to QSettings.
 * The loading_ flag makes the fill return early, so the constructor and ONCLICK_RESET can set
 * several controls and then refill once. CIKK runs the window modally and returns the picked row's
 * cells.
 */
#include "refdata/windows/catalogue_window.h"

#include "ui/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

namespace tarvo::refdata {

namespace {
// The 13 titles and widths match the 13 cells CIKK_GRID_FILL builds for each row; the table is
// Products, so deleteBlocker checks rates before a delete.
ScreenDef catalogueDef() {
    QStringList empty;
    for (int i = 0; i < 13; ++i) {
        empty.append(QString());
    }
    return ScreenDef{
        "Cikk",
        QStringLiteral("Termékek"),
        QSize(1230, 590),
        true,
        {QStringLiteral("Id"), QStringLiteral("Csoport"), QStringLiteral("Név"),
         QStringLiteral("Itj"), QStringLiteral("Áfa"), QStringLiteral("Me"), QStringLiteral("B Ft"),
         QStringLiteral("Status"), QStringLiteral("Darab"), QStringLiteral("Utód ID"),
         QStringLiteral("Szép neve"), QStringLiteral("Megjegyzés"), QStringLiteral("Ch.pk.id")},
        {60, 100, 250, 100, 60, 50, 80, 55, 55, 55, 150, 150, 80},
        {8},
        QStringLiteral("Keresés: "),
        standardFirstRow(),
        {QStringLiteral("Excelbe"), QStringLiteral("OpenOffice-ba"), QStringLiteral("Nyomtat"),
         QStringLiteral("Kiválaszt"), QStringLiteral("Akciók")},
        Table::Products,
        3,
        QStringLiteral("Válassz terméket"),
        13,
        empty};
}

// Decimal values go through their decimal form and other kinds through trimmed text, so the VAT
// and price cells come out as numbers. A null value shows as an empty cell.
QString number(const core::Value& v) {
    if (v.isNull()) {
        return {};
    }
    return v.kind() == core::Value::Kind::Decimal ? v.toDecimal().toString()
                                                  : v.toString().trimmed();
}
}  // namespace

CatalogueWindow::CatalogueWindow(ScreenContext context, const QString& preset, QWidget* parent)
    : ReferenceWindow(context, catalogueDef(), parent) {
    // Column indexes are 0-based: 7, 9 and 12 are Status, Utód ID and Ch.pk.id.
    for (int col : {7, 9, 12}) {
        grid_->horizontalHeaderItem(col)->setTextAlignment(Qt::AlignCenter);
    }
    status_ = ui::named<QCheckBox>("checkBox_Status", QStringLiteral("Státusz"));
    status_->setChecked(true);
    auto* reset = ui::named<QPushButton>("Bt_Reset", QStringLiteral("X"));
    reset->setFixedSize(28, 25);
    reset->setAutoDefault(false);
    groups_ = ui::named<QListWidget>("List_SelectGroupFilter");
    groups_->setFixedSize(150, 180);
    // Row 0 is "Mind" and row n is group n - 1, so a list row is always the group position minus
    // one.
    groups_->addItem(QStringLiteral("Mind"));
    groups_->addItems(c_.session.CIKKCSOP);
    searchRow_->insertWidget(2, status_);
    searchRow_->insertWidget(3, reset);
    searchRow_->addWidget(groups_);

    CatalogueSettings remembered;
    if (c_.settings) {
        remembered = loadCatalogueSettings(*c_.settings);
    }
    const int position = presetGroupPosition(preset).value_or(remembered.groupPosition);
    // A group the list no longer has opens on "Mind", never on another group.
    groups_->setCurrentRow(position >= 1 && position <= groups_->count() ? position - 1 : 0);
    search_->setText(remembered.search);
    sortKey_ = remembered.sortKey;

    connect(search_, &QLineEdit::textChanged, this, [this] { refill(); });
    connect(status_, &QCheckBox::toggled, this, [this] { refill(); });
    connect(groups_, &QListWidget::currentRowChanged, this, [this] { refill(); });
    connect(reset, &QPushButton::clicked, this, &CatalogueWindow::ONCLICK_RESET);
    // Header columns are 0-based and sort keys 1-based: a click on "Név", column 2, sorts by key
    // 3.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { CIKK_GRID_FILL(false, column + 1); });
    connect(button(QStringLiteral("Akciók")), &QPushButton::clicked, this,
            &CatalogueWindow::CIKKVALASZT);

    loading_ = false;
    // The first fill runs only after all controls are set, so the settings it writes back are the
    // ones just loaded.
    CIKK_GRID_FILL(false);
    selectRow(0);
}

void CatalogueWindow::fill() {
    CIKK_GRID_FILL(false);
}

void CatalogueWindow::CIKK_GRID_FILL(bool focusSearch, int sortKey) {
    if (loading_) {
        return;
    }
    // An explicit sort key wins, then the remembered one; when neither is set, key 2 is used.
    const int key = sortKey > 0 ? sortKey : (sortKey_ > 0 ? sortKey_ : 2);
    sortKey_ = normalSortKey(key);
    CatalogueFilter filter;
    // The row plus one restores the group position, so "Mind" is sent as position 1.
    filter.groupPosition = groups_->currentRow() + 1;
    filter.activeOnly = status_->isChecked();
    filter.search = search_->text().trimmed();
    filter.sortKey = sortKey_;
    const db::ResultSet r = listProducts(c_.db, filter);
    QList<QStringList> rows;
    for (qsizetype i = 1; i <= r.lastRec(); ++i) {
        const auto t = [&](int col) {
            return r.value(i, col).toString().trimmed();
        };
        // The group id goes through groupName to show its name, and a null Ch.pk.id shows empty
        // instead of the text of a null value.
        rows.append({t(1), groupName(c_.session.CIKKCSOP, r.value(i, 2).toInt()), t(3), t(4),
                     number(r.value(i, 5)), t(6), number(r.value(i, 7)), t(8), t(9), t(10), t(11),
                     t(12), r.isNull(i, 13) ? QString() : t(13)});
    }
    setRows(rows);
    // setRows makes new cell items, so the centring must be applied again after each fill.
    for (int row = 0; row < grid_->rowCount(); ++row) {
        for (int col : {7, 9, 12}) {
            if (QTableWidgetItem* item = grid_->item(row, col)) {
                item->setTextAlignment(Qt::AlignCenter);
            }
        }
    }
    setWindowTitle(catalogueTitle(sortKey_));
    if (focusSearch) {
        search_->setFocus();
    }
    if (c_.settings) {
        // Saved on every fill, so the last search, group and sort survive even if the window is
        // closed without a pick.
        saveCatalogueSettings(*c_.settings, {filter.search, filter.groupPosition, sortKey_});
    }
}

void CatalogueWindow::ONCLICK_RESET() {
    // With loading_ set, the three control changes below trigger no refill; the single fill
    // afterwards also moves focus to the search box.
    loading_ = true;
    status_->setChecked(true);
    search_->clear();
    groups_->setCurrentRow(0);
    loading_ = false;
    CIKK_GRID_FILL(true);
}

void CatalogueWindow::CIKKVALASZT() {
    const int row = selectedRow();
    if (row < 0) {
        c_.prompter.message(QStringLiteral("Válassz terméket"));
        return;
    }
    if (c_.openRecipe) {
        // Passes the product id and name (cells 0 and 2); when no recipe handler was supplied,
        // nothing happens.
        c_.openRecipe(this, cell(row, 0), cell(row, 2));
    }
}

QStringList CatalogueWindow::pickValues(int row) const {
    QStringList values;
    for (int col = 0; col < 13; ++col) {
        values.append(cell(row, col));
    }
    return values;
}

void CatalogueWindow::edit(const QString& id) {
    RecordForm form("Form1", id.isEmpty() ? QStringLiteral("Új tétel") : QStringLiteral("Módosít"),
                    QSize(510, 650), this);
    form.setStyleSheet(backgroundSheet(QStringLiteral("Form1"), c_.session.AHATTERSZIN));
    form.addText("Text_Id", QStringLiteral("Id"), 0, true);
    QComboBox* group =
        form.addCombo("Combo_Csoport", QStringLiteral("Csoport"), c_.session.CIKKCSOP);
    form.addText("Text_Nev", QStringLiteral("Termék neve"), 100, false, true);
    form.addText("Text_Itj", QStringLiteral("Itj/Szj"), 0, false, true);
    form.addText("Text_Afa", QStringLiteral("Áfa kulcs"));
    QComboBox* unit =
        form.addCombo("Combo_Me", QStringLiteral("Mértékegység"), c_.session.MERTEKEGYSEG);
    form.addText("Text_Ft", QStringLiteral("B Összeg"));
    form.addText("Text_Status", QStringLiteral("Státusz"));
    form.addText("Text_ExtPackage", QStringLiteral("Külső csomag"), 50);
    form.addText("Text_Utod", QStringLiteral("Utód id"), 50);
    form.addText("Text_SzepNev", QStringLiteral("Szép neve"), 150);
    form.addText("Text_Megjegyzes", QStringLiteral("Megjegyzés"), 150);
    form.addText("Text_ChPkId", QStringLiteral("Ch.csom.id"));
    form.addText("Text_AkcioHonap", QStringLiteral("Akciós hónapok"));
    form.addNote(
        QStringLiteral("Ennyi hónapot ad hozzá a mai naphoz, hogy a hűségidő végét beállítsa az "
                       "akc.díjtételnél."));
    if (id.isEmpty()) {
        form.setText("Text_Status", QStringLiteral("1"));
        unit->setCurrentIndex(0);
    } else {
        const auto p = readProduct(c_.db, id);
        if (!p) {
            return;
        }
        form.setText("Text_Id", p->id);
        // Groups are 1-based and combo indexes 0-based; the clamp keeps a stale group inside the
        // list: group 7 with four entries selects index 3.
        group->setCurrentIndex(
            std::clamp(p->group, 1, std::max(1, static_cast<int>(group->count()))) - 1);
        form.setText("Text_Nev", p->name);
        form.setText("Text_Itj", p->itj);
        form.setText("Text_Afa", p->vat);
        // A stored unit that the session list lacks is added, so saving without a change keeps it
        // rather than falling back to the first unit.
        if (unit->findText(p->unit) < 0 && !p->unit.isEmpty()) {
            unit->addItem(p->unit);
        }
        unit->setCurrentIndex(std::max(0, unit->findText(p->unit)));
        form.setText("Text_Ft", p->price);
        form.setText("Text_Status", p->status);
        form.setText("Text_ExtPackage", p->extPackage);
        form.setText("Text_Utod", p->successorId);
        form.setText("Text_SzepNev", p->niceName);
        form.setText("Text_Megjegyzes", p->comment);
        form.setText("Text_ChPkId", p->channelsPackageId);
        form.setText("Text_AkcioHonap", p->promoMonths);
    }
    // The lambda captures locals by reference; this is valid because showForm runs the form before
    // edit returns.
    form.onOk = [&] {
        Product p;
        p.id = id;
        p.group = group->currentIndex() + 1;
        p.name = form.text("Text_Nev");
        p.itj = form.text("Text_Itj");
        p.vat = form.text("Text_Afa");
        p.unit = unit->currentText();
        p.price = form.text("Text_Ft");
        p.status = form.text("Text_Status");
        p.extPackage = form.text("Text_ExtPackage");
        p.successorId = form.text("Text_Utod");
        p.niceName = form.text("Text_SzepNev");
        p.comment = form.text("Text_Megjegyzes");
        p.channelsPackageId = form.text("Text_ChPkId");
        p.promoMonths = form.text("Text_AkcioHonap");
        return saved(saveProduct(c_.db, p));
    };
    // Taken before the form runs, so an edited product's row can be selected again after the grid
    // is rebuilt.
    const int row = selectedRow();
    if (!showForm(form)) {
        return;
    }
    CIKK_GRID_FILL(true);
    // A new product goes to the top row; an edit returns to its old row, clamped when the list has
    // become shorter.
    selectRow(id.isEmpty() ? 0 : std::min(row, grid_->rowCount() - 1));
}

QStringList CIKK(ScreenContext context, QWidget* parent, const QString& preset) {
    // The window runs modally, and pickResult returns the picked values once it closes.
    CatalogueWindow window(context, preset, parent);
    window.exec();
    return window.pickResult();
}

}  // namespace tarvo::refdata

#include "moc_catalogue_window.cpp"
