/*
 * Implements the reference-data screens: banks, towns, streets, box types, digital devices and
 * phone numbers. Each of these is built on ReferenceWindow from a ScreenDef that sets its title,
 * columns, buttons, table and pick settings. A subclass builds its list in fill() from a query
 * result. Its edit() loads the record by id into a RecordForm, saves it through the form's onOk,
 * then refills the list and selects the saved row. Two dialogs stand apart from the base: one adds
 * a range of phone numbers, the other keeps street types in its own grid. The entry functions at
 * the end run each window modally and return its pick result.
 */
#include "common/windows/pickers.h"
#include "core/formats.h"
#include "refdata/windows/screen.h"
#include "ui/named.h"
#include "ui/sql_browse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::refdata {

namespace {

// An empty id means the form creates a record; any other id means it edits an existing one, and
// the title follows that.
QString formTitle(const QString& id) {
    return id.isEmpty() ? QStringLiteral("Új tétel") : QStringLiteral("Módosít");
}

// After a save this becomes the new search text, so the refilled list narrows to names that begin
// with the saved name's first letter. A blank name gives an empty search.
QString firstLetter(const QString& name) {
    return name.trimmed().left(1);
}

// Result rows and columns are 1-based here: rows run 1..lastRec and columns 1..fieldCount, and
// each cell becomes trimmed text. An empty result (lastRec 0) gives an empty list.
QList<QStringList> rowsOf(const db::ResultSet& r) {
    QList<QStringList> rows;
    for (qsizetype i = 1; i <= r.lastRec(); ++i) {
        QStringList cells;
        for (int col = 1; col <= r.fieldCount(); ++col) {
            cells.append(r.value(i, col).toString().trimmed());
        }
        rows.append(cells);
    }
    return rows;
}

QColor colour(const app::Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// Caps the length and accepts only 0 to length digits. With length 4, "", "12" and "1234" pass,
// but "12a" and "12345" do not. The validator is parented to the edit, so it goes away with it.
void digitsOnly(QLineEdit* edit, int length) {
    edit->setMaxLength(length);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(length)), edit));
}

}  // namespace

// ---- banks -------------------------------------------------------------------

BankWindow::BankWindow(ScreenContext context, QWidget* parent)
    : ReferenceWindow(context,
                      ScreenDef{"Bank",
                                 QStringLiteral("Pénzintézetek"),
                                 QSize(600, 520),
                                 false,
                                 {QStringLiteral("Id"), QStringLiteral("Név"),
                                  QStringLiteral("Bankszla"), QStringLiteral("Ugiro kód")},
                                 {70, 230, 150, 110},
                                 {0},
                                 QStringLiteral("Névre keres: "),
                                 standardFirstRow(),
                                 standardSecondRow(),
                                 Table::Banks,
                                 2,
                                 QStringLiteral("Válassz bankot"),
                                 2,
                                 {QStringLiteral("0"), QString()}},
                      parent) {
    refillOnEnter(search_);
    // Filled once here so the window opens with the list for the empty search.
    fill();
}

void BankWindow::fill() {
    setRows(rowsOf(listBanks(c_.db, search_->text().trimmed())));
}

void BankWindow::edit(const QString& id) {
    RecordForm form("Form1", formTitle(id), QSize(485, 240), this);
    form.addText("Text_Id", QStringLiteral("Id"), 0, true);
    form.addText("Text_Nev", QStringLiteral("Bank neve"), 30, false, true);
    form.addText("Text_Bankszla", QStringLiteral("Bankszámla sz."));
    form.addText("Text_Ugiro", QStringLiteral("Ugiro kód"));
    if (!id.isEmpty()) {
        const auto bank = readBank(c_.db, id);
        // If the record cannot be read, the form is never shown and the list stays as it was.
        if (!bank) {
            return;
        }
        form.setText("Text_Id", bank->id);
        form.setText("Text_Nev", bank->name);
        form.setText("Text_Bankszla", bank->account);
        form.setText("Text_Ugiro", bank->ugiro);
    }
    // saved() turns the save result into onOk's verdict and stores the new or kept id in savedAs.
    // That id is used afterwards to select the row.
    QString savedAs;
    // onOk captures locals by reference; it only runs while showForm is open, while form, id and
    // savedAs still exist.
    form.onOk = [&] {
        return saved(saveBank(c_.db, Bank{id, form.text("Text_Nev"), form.text("Text_Bankszla"),
                                          form.text("Text_Ugiro")}),
                     &savedAs);
    };
    // Only an accepted form changes the list: search set to the first letter, refill, then
    // selection of the saved id in that order, since selectId needs the refilled rows.
    if (showForm(form)) {
        search_->setText(firstLetter(form.text("Text_Nev")));
        fill();
        selectId(savedAs);
    }
}

// ---- towns -------------------------------------------------------------------

TownWindow::TownWindow(ScreenContext context, QWidget* parent)
    : ReferenceWindow(context,
                      ScreenDef{"Falu",
                                 QStringLiteral("Települések"),
                                 QSize(510, 520),
                                 false,
                                 {QStringLiteral("Id"), QStringLiteral("Név"),
                                  QStringLiteral("Irányítószám"), QStringLiteral("Körzet")},
                                 {70, 230, 90, 60},
                                 {0},
                                 QStringLiteral("Névre keres: "),
                                 standardFirstRow(),
                                 standardSecondRow(),
                                 Table::Towns,
                                 2,
                                 QStringLiteral("Válassz települést"),
                                 3,
                                 {QString(), QString(), QString()}},
                      parent) {
    // The delivery mode is chosen with TOMBVAL from the session's KEZBESITES list. It starts from
    // the field's current text and uses the session's AHATTERSZIN colour.
    pickDelivery = [this](const QString& current, QWidget* form) {
        return common::TOMBVAL(c_.session.KEZBESITES, current, colour(c_.session.AHATTERSZIN),
                               c_.prompter, form);
    };
    refillOnEnter(search_);
    fill();
}

void TownWindow::fill() {
    setRows(rowsOf(listTowns(c_.db, search_->text().trimmed())));
}

void TownWindow::edit(const QString& id) {
    RecordForm form("Form1", formTitle(id), QSize(520, 270), this);
    form.addText("Text_Id", QStringLiteral("Id"), 0, true);
    form.addText("Text_Nev", QStringLiteral("Település neve"), 30, false, true);
    // The postcode is limited to 4 digits and the area to 2.
    digitsOnly(form.addText("Text_Irsz", QStringLiteral("Irányítószám")), 4);
    digitsOnly(form.addText("Text_Korzet", QStringLiteral("Körzet")), 2);
    QLineEdit* delivery =
        form.addText("Text_Kezbesites", QStringLiteral("Jell.kézbesít.:"), 0, true);
    QPushButton* choose = form.addButton("Bt_Kezbesites", QStringLiteral("Kézbesítési mód"));
    // The form is the connection's context, so the connection ends with the form. The button
    // writes back whatever pickDelivery returns for the current text.
    connect(choose, &QPushButton::clicked, &form,
            [this, &form, delivery] { delivery->setText(pickDelivery(delivery->text(), &form)); });
    if (!id.isEmpty()) {
        const auto town = readTown(c_.db, id);
        if (!town) {
            return;
        }
        form.setText("Text_Id", town->id);
        form.setText("Text_Nev", town->name);
        form.setText("Text_Irsz", town->postcode);
        form.setText("Text_Korzet", town->area);
        form.setText("Text_Kezbesites", town->delivery);
    }
    QString savedAs;
    form.onOk = [&] {
        return saved(saveTown(c_.db, Town{id, form.text("Text_Nev"), form.text("Text_Irsz"),
                                          form.text("Text_Korzet"), form.text("Text_Kezbesites")}),
                     &savedAs);
    };
    if (showForm(form)) {
        search_->setText(firstLetter(form.text("Text_Nev")));
        fill();
        selectId(savedAs);
    }
}

// ---- streets -----------------------------------------------------------------

StreetWindow::StreetWindow(ScreenContext context, QWidget* parent)
    : ReferenceWindow(
          context,
          ScreenDef{"Utca",
                     QStringLiteral("Utcanevek"),
                     QSize(500, 520),
                     false,
                     {QStringLiteral("Id"), QStringLiteral("Név"), QStringLiteral("Típus")},
                     {70, 250, 120},
                     {0},
                     QStringLiteral("Névre keres: "),
                     standardFirstRow(),
                     standardSecondRow(),
                     Table::Streets,
                     2,
                     QStringLiteral("Válassz utcát"),
                     2,
                     {QStringLiteral("0"), QString()}},
          parent) {
    refillOnEnter(search_);
    fill();
}

void StreetWindow::fill() {
    setRows(rowsOf(listStreets(c_.db, search_->text().trimmed())));
}

void StreetWindow::edit(const QString& id) {
    RecordForm form("Form1", formTitle(id), QSize(485, 240), this);
    form.addText("Text_Id", QStringLiteral("Id"), 0, true);
    form.addText("Text_Nev", QStringLiteral("Utca neve"), 30, false, true);
    // The combo holds every street type name read from the database when the form opens.
    QComboBox* type =
        form.addCombo("Combo_Tipus", QStringLiteral("Közt. típusa"), streetTypeNames(c_.db));
    if (!id.isEmpty()) {
        const auto street = readStreet(c_.db, id);
        if (!street) {
            return;
        }
        form.setText("Text_Id", street->id);
        form.setText("Text_Nev", street->name);
        // findText gives -1 for a stored type missing from the list. The max clamps that to index
        // 0, so such a street shows, and on OK saves, the first type.
        type->setCurrentIndex(std::max(0, type->findText(street->type)));
    }
    QString savedAs;
    form.onOk = [&] {
        // The type is stored as the combo's text, not as its index.
        return saved(saveStreet(c_.db, Street{id, form.text("Text_Nev"), type->currentText()}),
                     &savedAs);
    };
    if (showForm(form)) {
        search_->setText(firstLetter(form.text("Text_Nev")));
        fill();
        selectId(savedAs);
    }
}

// ---- box and card types ------------------------------------------------------

namespace {
// Captions and object names are parallel 7-entry arrays. Their order matches BoxType::connectors
// and the grid's RCA..Lan columns, 3 to 9.
const QStringList kConnectorCaptions{QStringLiteral("RCA"),   QStringLiteral("HDMI"),
                                     QStringLiteral("SCART"), QStringLiteral("USB"),
                                     QStringLiteral("DISC"),  QStringLiteral("DOCSIS"),
                                     QStringLiteral("LAN")};
const char* const kConnectorNames[7] = {"Check_RCA",  "Check_HDMI",   "Check_SCART", "Check_USB",
                                        "Check_DISC", "Check_DOCSIS", "Check_LAN"};
}  // namespace

BoxWindow::BoxWindow(ScreenContext context, QWidget* parent)
    : ReferenceWindow(
          context,
          ScreenDef{"Box",
                     QStringLiteral("Boxok"),
                     QSize(740, 520),
                     true,
                     {QStringLiteral("Id"), QStringLiteral("Név"), QStringLiteral("Tipus"),
                      QStringLiteral("RCA"), QStringLiteral("HDMI"), QStringLiteral("SCART"),
                      QStringLiteral("USB"), QStringLiteral("Disk"), QStringLiteral("Docsis"),
                      QStringLiteral("Lan")},
                     {60, 160, 60, 60, 60, 60, 60, 60, 60, 60},
                     {0, 3, 4, 5, 6, 7, 8, 9},
                     QStringLiteral("Névre keres: "),
                     {QStringLiteral("Új"), QStringLiteral("Szerkeszt"), QStringLiteral("Töröl"),
                      QStringLiteral("Browse"), QStringLiteral("Bezár")},
                     standardSecondRow(),
                     Table::BoxTypes,
                     3,
                     QStringLiteral("Válassz sort"),
                     2,
                     {QString(), QString()}},
          parent) {
    // Browse opens the generic SQL browser on digit_types and then refills, since rows may have
    // changed there.
    connect(button(QStringLiteral("Browse")), &QPushButton::clicked, this, [this] {
        ui::SQL_BROWSE(c_.db, QStringLiteral("digit_types"), this);
        fill();
    });
    refillOnEnter(search_);
    fill();
}

void BoxWindow::fill() {
    setRows(rowsOf(listBoxTypes(c_.db, search_->text().trimmed())));
}

void BoxWindow::edit(const QString& id) {
    RecordForm form("Form1", id.isEmpty() ? QStringLiteral("Új téBox") : QStringLiteral("Módosít"),
                    QSize(485, 420), this);
    form.addText("Text_Id", QStringLiteral("Id"), 0, true);
    form.addText("Text_Nev", QStringLiteral("Név"), 30, false, true);
    // The type choices come from the session's DIGITTYPE list.
    QStringList types = c_.session.DIGITTYPE;
    QComboBox* type = form.addCombo("Combo_Tipus", QStringLiteral("Tipus"), types);
    QCheckBox* checks[7];
    for (int i = 0; i < 7; ++i) {
        checks[i] = form.addCheck(kConnectorNames[i], kConnectorCaptions[i]);
    }
    if (!id.isEmpty()) {
        const auto box = readBoxType(c_.db, id);
        if (!box) {
            return;
        }
        form.setText("Text_Id", box->id);
        form.setText("Text_Nev", box->name);
        // A stored type missing from the session list is appended, so it shows and is kept on save
        // rather than replaced by the first choice. An empty type is not appended and falls back
        // to index 0.
        if (type->findText(box->type) < 0 && !box->type.isEmpty()) {
            type->addItem(box->type);
        }
        type->setCurrentIndex(std::max(0, type->findText(box->type)));
        for (int i = 0; i < 7; ++i) {
            checks[i]->setChecked(box->connectors[i]);
        }
    }
    QString savedAs;
    form.onOk = [&] {
        // Connectors start value-initialised and are then copied from the checkboxes index by
        // index.
        BoxType box{id, form.text("Text_Nev"), type->currentText(), {}};
        for (int i = 0; i < 7; ++i) {
            box.connectors[i] = checks[i]->isChecked();
        }
        return saved(saveBoxType(c_.db, box), &savedAs);
    };
    if (showForm(form)) {
        search_->setText(firstLetter(form.text("Text_Nev")));
        fill();
        selectId(savedAs);
    }
}

// ---- digital devices ---------------------------------------------------------

DigitsWindow::DigitsWindow(ScreenContext context, QWidget* parent)
    : ReferenceWindow(context,
                      ScreenDef{"WForm",
                                 QStringLiteral("Digitális eszköz nyilvántartás"),
                                 QSize(900, 520),
                                 true,
                                 {QStringLiteral("Id"), QStringLiteral("Hely"),
                                  QStringLiteral("Típus"), QStringLiteral("Gyári szám"),
                                  QStringLiteral("L_Mac"), QStringLiteral("D_Mac"),
                                  QStringLiteral("Kihelyezve"), QStringLiteral("Megvéve")},
                                 {50, 200, 122, 122, 90, 90, 90, 90},
                                 {0},
                                 QStringLiteral("Gyári szám: "),
                                 standardFirstRow(),
                                 standardSecondRow(),
                                 Table::Devices,
                                 2,
                                 QStringLiteral("Válassz terméket"),
                                 1,
                                 {QString()}},
                      parent) {
    // The checkbox starts checked and is passed to listDevices as its flag. It and the hit counter
    // go into the search row at positions 2 and 3.
    free_ = ui::named<QCheckBox>("checkBox_Szabad", QStringLiteral("Szabad"));
    free_->setChecked(true);
    hits_ = ui::named<QLabel>("Label_Talalat", QStringLiteral("Találat: "));
    searchRow_->insertWidget(2, free_);
    searchRow_->insertWidget(3, hits_);
    // The type is picked on the box-type screen. edit uses the first value of its pick as the type
    // id and the second as the name.
    pickType = [this](QWidget* form) {
        return BOX(c_, form);
    };
    // Unlike the other screens, this list refills on each keystroke and on each toggle of the
    // checkbox.
    connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(free_, &QCheckBox::toggled, this, [this] { fill(); });
    fill();
}

// The columns come from result columns: 1 is the id, and 3–5 are joined by spaces and trimmed into
// the location. So "A", "", "C" gives "A  C", while an empty last part leaves no trailing space.
// Columns 7–10 follow as they are. Column 11's first 10 characters are parsed as a date, and an
// empty value stays empty. Column 12 is the purchase date. The hit label shows the row count.
void DigitsWindow::fill() {
    const db::ResultSet r = listDevices(c_.db, search_->text().trimmed(), free_->isChecked());
    QList<QStringList> rows;
    for (qsizetype i = 1; i <= r.lastRec(); ++i) {
        const auto t = [&](int col) {
            return r.value(i, col).toString().trimmed();
        };
        const QString placed = t(11);
        rows.append(
            {t(1), QStringList{t(3), t(4), t(5)}.join(u' ').trimmed(), t(7), t(8), t(9), t(10),
             placed.isEmpty() ? QString() : core::dateText(core::parseDate(placed.left(10))),
             core::dateText(r.value(i, 12).toDate())});
    }
    setRows(rows);
    hits_->setText(QStringLiteral("Találat: ") + QString::number(rows.size()));
}

void DigitsWindow::edit(const QString& id) {
    RecordForm form("Form2", formTitle(id), QSize(510, 400), this, QStringLiteral("Mentem"));
    form.addText("Text_Id", QStringLiteral("Id"), 0, true);
    form.addText("Text_Hely", QStringLiteral("Hely"), 0, true);
    form.addText("Text_Tipus", QStringLiteral("Típus"), 0, true);
    QPushButton* typeButton = form.addButton("Bt_Tipus", QStringLiteral("Típus"));
    form.addText("Text_Serial", QStringLiteral("Gyári sz."), 40);
    form.addText("Text_LMac", QStringLiteral("L_Mac"), 20);
    form.addText("Text_DMac", QStringLiteral("D_Mac"), 20);
    form.addText("Text_Kihelyezve", QStringLiteral("Kihelyezve"), 21);
    form.addText("Text_Megvasarolva", QStringLiteral("Megvásárolva"), 21);
    // typeId keeps the stored type unless the type button picks a new one. typePicked tells
    // saveDevice whether the type was chosen in this form.
    QString typeId;
    bool typePicked = false;
    if (id.isEmpty()) {
        // A new device starts with today's date as its purchase date.
        form.setText("Text_Megvasarolva", core::dateText(c_.clock.today()));
    } else {
        const auto device = readDevice(c_.db, id);
        if (!device) {
            return;
        }
        typeId = device->typeId;
        form.setText("Text_Id", device->id);
        form.setText("Text_Hely", device->location);
        form.setText("Text_Tipus", device->typeName);
        form.setText("Text_Serial", device->serial);
        form.setText("Text_LMac", device->lMac);
        form.setText("Text_DMac", device->dMac);
        form.setText("Text_Kihelyezve", device->placed);
        form.setText("Text_Megvasarolva", device->bought);
    }
    connect(typeButton, &QPushButton::clicked, &form, [&] {
        const QStringList chosen = pickType(&form);
        // An empty pick, or one whose id is empty, leaves the type and its text unchanged.
        if (!chosen.isEmpty() && !chosen.first().isEmpty()) {
            typeId = chosen.first();
            typePicked = true;
            form.setText("Text_Tipus", chosen.value(1));
        }
    });
    bool added = false;
    form.onOk = [&] {
        Device d;
        d.id = id;
        d.typeId = typeId;
        d.serial = form.text("Text_Serial");
        d.lMac = form.text("Text_LMac");
        d.dMac = form.text("Text_DMac");
        d.placed = form.text("Text_Kihelyezve");
        d.bought = form.text("Text_Megvasarolva");
        if (!saved(saveDevice(c_.db, d, typePicked))) {
            return false;
        }
        // Editing an existing device closes the form after a successful save.
        if (!id.isEmpty()) {
            return true;
        }
        // Ready for the next device of the same delivery.
        added = true;
        // For a new device the type, location and purchase date are kept while the serial, MAC and
        // placement fields are cleared. The list is refilled, and false keeps the form open for
        // the next entry.
        for (const char* name : {"Text_Serial", "Text_LMac", "Text_DMac", "Text_Kihelyezve"}) {
            form.setText(name, QString());
        }
        fill();
        return false;
    };
    // After adding devices the user leaves by cancelling, so showForm returns false; added makes
    // sure the list is refilled then too.
    if (showForm(form) || added) {
        fill();
    }
}

// ---- telephone numbers -------------------------------------------------------

PhonesWindow::PhonesWindow(ScreenContext context, QWidget* parent)
    : ReferenceWindow(
          context,
          ScreenDef{"Tel",
                     QStringLiteral("Telefonszámok"),
                     QSize(700, 520),
                     true,
                     {QStringLiteral("Id"), QStringLiteral("Telefonszám"), QStringLiteral("Ügyfél"),
                      QStringLiteral("Hozott"), QStringLiteral("Státusz")},
                     {70, 100, 250, 60, 60},
                     {0},
                     QStringLiteral("Keres: "),
                     {QStringLiteral("Új"), QStringLiteral("Szerkeszt"), QStringLiteral("Töröl"),
                      QStringLiteral("Browse"), QStringLiteral("Bezár")},
                     {QStringLiteral("Excelbe"), QStringLiteral("OpenOffice-ba"),
                      QStringLiteral("Nyomtat"), QStringLiteral("Új Tartomány"),
                      QStringLiteral("Kiválaszt")},
                     Table::Phones,
                     3,
                     QStringLiteral("Válassz telefonszámot"),
                     2,
                     {QString()}},
          parent) {
    // A second search box, up to 40 characters, sits after the number search and is passed to
    // listPhones as its second filter.
    nameSearch_ = ui::named<QLineEdit>("cSearch2");
    nameSearch_->setMaxLength(40);
    searchRow_->insertWidget(2, nameSearch_);
    openRange = [this] {
        UJTARTOMANY(c_, this);
    };
    connect(button(QStringLiteral("Browse")), &QPushButton::clicked, this, [this] {
        ui::SQL_BROWSE(c_.db, QStringLiteral("phones"), this);
        fill();
    });
    // The range dialog can add numbers, so the list is refilled after it closes.
    connect(button(QStringLiteral("Új Tartomány")), &QPushButton::clicked, this, [this] {
        openRange();
        fill();
    });
    // Enter in either search box refills the list.
    for (QLineEdit* box : {search_, nameSearch_}) {
        refillOnEnter(box);
    }
    fill();
}

void PhonesWindow::fill() {
    setRows(rowsOf(listPhones(c_.db, search_->text().trimmed(), nameSearch_->text().trimmed())));
    // Every refill selects the first row.
    selectRow(0);
}

void PhonesWindow::edit(const QString& id) {
    RecordForm form("Form1", formTitle(id), QSize(485, 310), this);
    form.addText("Text_Id", QStringLiteral("Id"), 0, true);
    // Phone numbers are limited to 9 digits.
    digitsOnly(form.addText("Text_Telszam", QStringLiteral("Telefonszám")), 9);
    QCheckBox* ported = form.addCheck("Check_Hozott", QStringLiteral("Hozott szám (I/N)"));
    if (!id.isEmpty()) {
        const auto phone = readPhone(c_.db, id);
        if (!phone) {
            return;
        }
        form.setText("Text_Id", phone->id);
        form.setText("Text_Telszam", phone->number);
        ported->setChecked(phone->ported);
    }
    form.onOk = [&] {
        return saved(savePhone(c_.db, Phone{id, form.text("Text_Telszam"), ported->isChecked()}));
    };
    if (showForm(form)) {
        // The search is set to the saved number, so the refilled list narrows to it.
        search_->setText(form.text("Text_Telszam").trimmed());
        fill();
    }
}

// A row can be picked only when phoneTaken reports its id (column 0) free. Otherwise the user is
// told to choose another and the pick is refused.
bool PhonesWindow::mayPick(int row) {
    if (phoneTaken(c_.db, cell(row, 0))) {
        c_.prompter.message(QStringLiteral("Válassz mást, ez a szám nem szabad!"));
        return false;
    }
    return true;
}

// The pick result is just the number column.
QStringList PhonesWindow::pickValues(int row) const {
    return {cell(row, 1)};
}

// ---- range of numbers ----------------------------------------------------------

PhoneRangeWindow::PhoneRangeWindow(ScreenContext context, QWidget* parent)
    : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("AbTel"));
    setWindowTitle(QStringLiteral("Tartomány hozzáadás"));
    resize(560, 120);
    start_ = ui::named<QLineEdit>("Text_Kezdet");
    end_ = ui::named<QLineEdit>("Text_Veg");
    // Both ends accept up to 9 digits.
    digitsOnly(start_, 9);
    digitsOnly(end_, 9);
    start_->setToolTip(QStringLiteral("Telefon körzetszámmal együtt kell megadni!"));
    auto* go = ui::named<QPushButton>("Bt_Start", QStringLiteral("START"));
    auto* cancel = ui::named<QPushButton>("Bt_Megsem", QStringLiteral("Mégsem"));
    auto* layout = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Tartomány kezdete")));
    line->addWidget(start_);
    line->addWidget(new QLabel(QStringLiteral("Tartomány vége")));
    line->addWidget(end_);
    layout->addLayout(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(go, &QPushButton::clicked, this, &PhoneRangeWindow::ONCLICK_START);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The range is added from the raw texts. On failure a message is shown only when addPhoneRange
// gave one; a detail of "HIBA" becomes its title. The dialog stays open so the values can be
// corrected. Success confirms and closes.
void PhoneRangeWindow::ONCLICK_START() {
    const auto added = addPhoneRange(c_.db, c_.prompter, start_->text(), end_->text());
    if (!added) {
        if (!added.error().message.isEmpty()) {
            c_.prompter.message(
                added.error().message,
                added.error().detail == u"HIBA" ? QStringLiteral("HIBA") : QString(),
                core::MessageKind::Stop);
        }
        return;
    }
    c_.prompter.message(QStringLiteral("Feladat végrehajtva!"));
    accept();
}

// ---- street types ------------------------------------------------------------

StreetTypeWindow::StreetTypeWindow(ScreenContext context, QWidget* parent)
    : QDialog(parent), c_(context), pick_{QString(), QString()} {
    setObjectName(QStringLiteral("Form_TCsop"));
    setWindowTitle(QStringLiteral("Közterület típusok"));
    resize(550, 500);
    // Same background as the other forms, with white labels added for this dialog.
    setStyleSheet(backgroundSheet(objectName(), c_.session.CHATTER) +
                  QStringLiteral(" QDialog#Form_TCsop QLabel { color: white; }"));
    // By default a form runs modally; edit goes through runForm, so this hook decides how the form
    // is shown.
    runForm = [](RecordForm& form) {
        return form.exec() == QDialog::Accepted;
    };
    auto* add = ui::named<QPushButton>("Button_Uj", QStringLiteral("Új tétel"));
    auto* quit = ui::named<QPushButton>("Button_Kilep", QStringLiteral("ESC Kilép"));
    // With auto-default off, Enter in the search box does not press these buttons.
    add->setAutoDefault(false);
    quit->setAutoDefault(false);
    auto* searchLabel = ui::named<QLabel>("Label_Keres", QStringLiteral("Névre keres:"));
    search_ = ui::named<QLineEdit>("Text_Keres");
    auto* hint = ui::named<QLabel>("Label_Sugo", QStringLiteral("Dupla kattintás: JAVÍT!"));
    // Four columns: the pick marker, the id, the name and the delete marker.
    grid_ = ui::named<QTableWidget>("Grid_TCsop", 0, 4);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Választ"), QStringLiteral("Id"),
                                      QStringLiteral("Megnevezés"), QStringLiteral("Töröl")});
    const int widths[] = {60, 60, 150, 60};
    for (int i = 0; i < 4; ++i) {
        grid_->setColumnWidth(i, widths[i]);
    }
    // Cells cannot be edited; a double-click acts according to its column instead.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(add);
    top->addWidget(quit);
    top->addStretch(1);
    layout->addLayout(top);
    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(searchLabel);
    searchLine->addWidget(search_);
    searchLine->addWidget(hint, 1);
    layout->addLayout(searchLine);
    layout->addWidget(grid_, 1);
    connect(add, &QPushButton::clicked, this, &StreetTypeWindow::ONCLICK_UJ);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &StreetTypeWindow::ONDBLCLICK_GRID);
    fill();
}

void StreetTypeWindow::fill() {
    const db::ResultSet r = listStreetTypes(c_.db, search_->text().trimmed());
    // On an SQL error the grid keeps its old rows.
    if (c_.db.LSQLERROR()) {
        return;
    }
    // Setting the count to 0 first drops every old item before the grid is sized for the new
    // result.
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(r.lastRec()));
    // Grid rows are 0-based and result rows 1-based, hence i + 1 when reading.
    for (int i = 0; i < r.lastRec(); ++i) {
        const QString cells[] = {QStringLiteral("Választ"), r.value(i + 1, 1).toString().trimmed(),
                                 r.value(i + 1, 2).toString().trimmed(), QStringLiteral("Töröl")};
        for (int col = 0; col < 4; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // Column 0 is red and the rest blue.
            item->setForeground(col == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255));
            grid_->setItem(i, col, item);
        }
    }
}

void StreetTypeWindow::ONCLICK_UJ() {
    edit(QString(), QString());
}

// Column 0 picks the row and closes the dialog, column 3 deletes it after a confirmation, and any
// other column opens it for editing.
void StreetTypeWindow::ONDBLCLICK_GRID(int row, int column) {
    if (row < 0 || row >= grid_->rowCount()) {
        return;
    }
    const QString id = grid_->item(row, 1)->text();
    const QString name = grid_->item(row, 2)->text();
    if (column == 0) {
        pick_ = {id, name};
        accept();
    } else if (column == 3) {
        if (!c_.prompter.question(QStringLiteral("Törlöd: ") + name)) {
            return;
        }
        if (deleteStreetType(c_.db, id)) {
            grid_->removeRow(row);
            // After a delete the row above is selected, clamped to the grid. Deleting row 0 of 3
            // selects the new row 0; deleting row 4 of 5 selects row 3. An emptied grid selects
            // nothing.
            const int above = std::max(0, row - 1);
            if (grid_->rowCount() > 0) {
                grid_->setCurrentCell(std::min(above, grid_->rowCount() - 1), 1);
            }
        }
    } else {
        edit(id, name);
    }
}

void StreetTypeWindow::edit(const QString& id, const QString& name) {
    RecordForm form("Form1", formTitle(id), QSize(500, 280), this);
    form.setStyleSheet(backgroundSheet(QStringLiteral("Form1"), c_.session.CHATTER));
    form.addText("Text_Id", QStringLiteral("Id"), 0, true);
    form.addText("Text_Nev", QStringLiteral("Megnevezés"), 20, false, true);
    form.setText("Text_Id", id);
    form.setText("Text_Nev", name);
    QString savedAs;
    // A failed save shows its message and keeps the form open. A successful one yields the saved
    // id.
    form.onOk = [&] {
        const auto result = saveStreetType(c_.db, StreetType{id, form.text("Text_Nev")});
        if (!result) {
            c_.prompter.message(result.error().message, {}, core::MessageKind::Stop);
            return false;
        }
        savedAs = *result;
        return true;
    };
    if (!runForm(form)) {
        return;
    }
    fill();
    // Selects the row with the saved id; the loop does not stop, so the last match wins.
    for (int r = 0; r < grid_->rowCount(); ++r) {
        if (grid_->item(r, 1)->text() == savedAs) {
            grid_->setCurrentCell(r, 1);
        }
    }
    // A new item ends with the last row selected, which overrides the match above; this comes
    // after it for that reason.
    if (id.isEmpty() && grid_->rowCount() > 0) {
        grid_->setCurrentCell(grid_->rowCount() - 1, 1);
    }
}

// ---- entries -------------------------------------------------------------------

namespace {
// Builds the window, runs it modally and returns its pick result, whether or not it was accepted.
template <typename W>
QStringList run(ScreenContext context, QWidget* parent) {
    W window(context, parent);
    window.exec();
    return window.pickResult();
}
}  // namespace

QStringList TELEPULES(ScreenContext context, QWidget* parent) {
    return run<TownWindow>(context, parent);
}
QStringList KOZT_TIPUS(ScreenContext context, QWidget* parent) {
    return run<StreetTypeWindow>(context, parent);
}
QStringList UTCA(ScreenContext context, QWidget* parent) {
    return run<StreetWindow>(context, parent);
}
QStringList BANK(ScreenContext context, QWidget* parent) {
    return run<BankWindow>(context, parent);
}
QStringList BOX(ScreenContext context, QWidget* parent) {
    return run<BoxWindow>(context, parent);
}
QStringList DIGITS(ScreenContext context, QWidget* parent) {
    return run<DigitsWindow>(context, parent);
}
QStringList TELSZAM(ScreenContext context, QWidget* parent) {
    return run<PhonesWindow>(context, parent);
}

// The range dialog has no pick result, so nothing is returned.
void UJTARTOMANY(ScreenContext context, QWidget* parent) {
    PhoneRangeWindow window(context, parent);
    window.exec();
}

}  // namespace tarvo::refdata
