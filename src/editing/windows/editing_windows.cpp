/*
 * Qt dialogs for the subscriber form (WElofiz) and the service-location form (WHely), and the
 * entry points that open them from the desk. Each window lays out named line edits, fills them
 * from a form struct, reads them back into one on save and hands that to the editing logic, which
 * validates and writes. A refusal is shown and the dialog stays open; a success closes it. Picked
 * towns, streets and banks keep their id in the line edit's tooltip beside the shown text, so
 * setPicked and tip are two halves of one convention. The entries resolve the mode argument ("UJ"
 * for new), check the gate, read the existing row and run the dialog modally.
 */
#include "editing/windows/editing_windows.h"

#include "refdata/windows/entries.h"

#include "common/windows/pickers.h"
#include "core/formats.h"
#include "ui/named.h"
#include "ui/tree_item.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tarvo::editing {

namespace {

QColor colour(const app::Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

QString statusText(bool isNew) {
    // Five leading spaces, then the mode; it is shown in the dialog's status bar.
    return QString(5, u' ') + (isNew ? QStringLiteral("Új felvitel") : QStringLiteral("Módosítás"));
}

// The opening balance in whole forints, with its fillér only when it has
// some, so a save never rounds a stored balance away.
QString nyitoText(core::Money m) {
    // Example: 150000 fillér shows "1500", while 150050 keeps its fillér through toSqlText; a
    // negative balance takes the same test.
    return m.filler() % 100 == 0 ? QString::number(m.filler() / 100) : m.toSqlText();
}

QString dateText(QDate d) {
    // An invalid date, including an unset one, shows as an empty field.
    return d.isValid() ? core::dateText(d) : QString();
}

void setPicked(QLineEdit* box, const QString& id, const QString& shown) {
    // The tooltip holds the id; tip() reads it back when the form is collected.
    box->setToolTip(id);
    box->setText(shown);
}

// Enter in the forms: on a button it presses that button; in a field it
// never presses another one (Qt's dialogs would press their default button,
// opening a picker or saving half a form). From the given field it moves the
// focus to the given button.
bool enterKey(QDialog* dialog, QKeyEvent* event, const char* from, const char* to) {
    // Only the keypad modifier may be held, since keypad Enter carries it; with any other modifier
    // the key goes on to QDialog.
    const Qt::KeyboardModifiers others =
        event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (others != Qt::NoModifier ||
        (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) {
        return false;
    }
    QWidget* focus = dialog->focusWidget();
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        // Enter on a focused button clicks it.
        button->click();
    } else if (focus && focus->objectName() == QLatin1StringView(from)) {
        if (auto* target = ui::control<QPushButton>(dialog, to)) {
            target->setFocus();
        }
    }
    // Every Enter case is consumed here, so QDialog never sees it and cannot press a default
    // button.
    event->accept();
    return true;
}

// Buttons of the forms are pressed by a click, Space, or Enter on them.
void noDefaultButtons(QDialog* dialog) {
    // Only buttons already parented to the dialog are found, so this runs after the layouts are
    // installed.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

QLineEdit* line(QWidget* w, const char* name) {
    return ui::control<QLineEdit>(w, name);
}

QString value(const QWidget* w, const char* name) {
    const auto* box = ui::control<QLineEdit>(w, name);
    // A missing control reads as empty text.
    return box ? box->text() : QString();
}

QString tip(const QWidget* w, const char* name) {
    const auto* box = ui::control<QLineEdit>(w, name);
    return box ? box->toolTip() : QString();
}

}  // namespace

Pickers Pickers::fromScreens(const refdata::ScreenContext& screens) {
    Pickers p;
    // Each picker lambda holds its own copy of screens.
    p.town = [screens](QWidget* parent) { return refdata::TELEPULES(screens, parent); };
    p.street = [screens](QWidget* parent) { return refdata::UTCA(screens, parent); };
    p.bank = [screens](QWidget* parent) { return refdata::BANK(screens, parent); };
    // The list picker gets the items, the current text and the session's background colour;
    // pickList puts its result into the field.
    p.list = [screens](const QStringList& items, const QString& current, QWidget* parent) {
        return common::TOMBVAL(items, current, colour(screens.session.AHATTERSZIN),
                               screens.prompter, parent);
    };
    return p;
}

bool ERTEKBE(const QString& kind, const QStringList& picked, QLineEdit* box) {
    // Only the first value, the id, decides: an empty or "0" id leaves the box unchanged and
    // returns false.
    const QString id = picked.value(0).trimmed();
    if (!box || !hasId(id)) {
        return false;
    }
    // Towns show postcode and name; products their name, the third value.
    const QString shown = kind == u"FALU"   ? townText(picked.value(2).trimmed(), picked.value(1).trimmed())
                          : kind == u"CIKK" ? picked.value(2).trimmed()
                                            : picked.value(1).trimmed();
    // Example for FALU: picked {"7", name, postcode} shows the postcode, a space and the name,
    // with "7" in the tooltip.
    setPicked(box, id, shown);
    return true;
}

// ---------------------------------------------------------------- WElofiz

QLineEdit* SubscriberWindow::text(const char* name, int maxLength, bool enabled) {
    // A maxLength of 0 keeps the line edit's default limit; disabled boxes are filled only through
    // setPicked or setText.
    auto* box = ui::named<QLineEdit>(name);
    if (maxLength > 0) box->setMaxLength(maxLength);
    box->setEnabled(enabled);
    return box;
}

SubscriberWindow::SubscriberWindow(EditingWindowsContext& context, bool isNew,
                                   const LoadedSubscriber& loaded, bool mayEdit, QWidget* parent)
    : QDialog(parent), c_(context), isNew_(isNew), loaded_(loaded.form) {
    setObjectName(QStringLiteral("WElofiz"));
    setWindowTitle(QStringLiteral("Elofizetok"));
    resize(800, 790);
    const QColor bg = colour(c_.editing.session.AHATTERSZIN);
    setStyleSheet(QStringLiteral("QDialog#WElofiz { background-color: %1; }").arg(bg.name()));

    // Two columns of fields, so the form keeps its 790 pixels.
    auto* grid = new QGridLayout;
    int row = 0;
    int column = 0;
    // add puts the label in the current column, the control one to the right and an optional extra
    // (a button or a note) after it, then moves down a row.
    const auto add = [&](const QString& label, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(label), row, column);
        grid->addWidget(w, row, column + 1);
        if (extra) grid->addWidget(extra, row, column + 2);
        ++row;
    };
    // The slot may be a member function or a lambda; either is connected to the button's clicked
    // signal.
    const auto button = [this](const char* name, const QString& caption, auto slot) {
        auto* b = ui::named<QPushButton>(name, caption);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // Up to five digits, empty allowed, used for the house number.
    const QRegularExpression digits5(QStringLiteral("\\d{0,5}"));

    auto* kod = ui::named<QLineEdit>("T_Kod");
    // The code field is disabled; fill() writes the id into it and form() reads it back from
    // there.
    kod->setEnabled(false);
    add(QStringLiteral("Kód"), kod);
    cycle_ = ui::named<QComboBox>("Combo_BillingCycle");
    cycle_->addItems(c_.editing.session.BILLINGCYCLE);
    add(QStringLiteral("Számlázási ciklus:"), cycle_);
    auto* nev = text("T_Nev", 40);
    auto* nev1 = text("T_Nev1", 40);
    nev->setToolTip(QStringLiteral("Ügyfél neve 40 hosszan"));
    nev1->setToolTip(QStringLiteral("Ügyfél neve 40 hosszan"));
    add(QStringLiteral("Név"), nev);
    add(QString(), nev1);
    add(QStringLiteral("Település"), text("T_Varos", 0, false),
        button("B_Telepulesek", QStringLiteral("Települések"), &SubscriberWindow::SELECTCITY));
    auto* kerulet = text("T_Kerulet", 2);
    kerulet->setToolTip(QStringLiteral("2 hosszan"));
    add(QStringLiteral("Kerület"), kerulet);
    add(QStringLiteral("Utca"), text("T_Utca", 0, false),
        button("B_Utcak", QStringLiteral("Utcák"), [this] {
            ERTEKBE(QStringLiteral("UTCA"), c_.pickers.street(this), line(this, "T_Utca"));
        }));
    auto* hazszam = text("T_Hazszam", 5);
    hazszam->setValidator(new QRegularExpressionValidator(digits5, hazszam));
    add(QStringLiteral("Házszám"), hazszam);
    add(QStringLiteral("Épület"), text("T_Ep", 5));
    add(QStringLiteral("Lépcsoház"), text("T_Lh", 4));
    add(QStringLiteral("Szint"), text("T_Sz", 3));
    add(QStringLiteral("Ajtó"), text("T_Ajto", 3));
    add(QStringLiteral("Hrsz"), text("T_Hrsz", 20));
    add(QStringLiteral("Típus"), text("T_Tipus", 0),
        button("B_Tipus", QStringLiteral("Típus"),
               [this] { pickList(line(this, "T_Tipus"), c_.editing.session.TIPUSTOMB); }));
    add(QStringLiteral("Fiz.mód"), text("T_Fizmod", 0, false),
        button("B_Fizmod", QStringLiteral("Fizetési mód"),
               [this] { pickList(line(this, "T_Fizmod"), c_.editing.session.FIZMODTOMB); }));
    typical_ = ui::named<QLabel>("Label_jellemzo_kezbesites");
    auto* delivery = new QWidget;
    auto* deliveryRow = new QHBoxLayout(delivery);
    deliveryRow->setContentsMargins(0, 0, 0, 0);
    deliveryRow->addWidget(button("B_Kezbesites", QStringLiteral("Kézbesítési mód"), [this] {
        pickList(line(this, "T_kezbesites"), c_.editing.session.KEZBESITES);
    }));
    deliveryRow->addWidget(typical_);
    add(QStringLiteral("Kézbesítés"), text("T_kezbesites", 0, false), delivery);
    add(QStringLiteral("Körlevél"), text("T_Korlevel", 0, false),
        button("B_Korlevel", QStringLiteral("Körlevél módok"),
               [this] { pickList(line(this, "T_Korlevel"), c_.editing.session.KORLEVELMODOK); }));
    // The second column starts again at row 0 in grid column 3, leaving column 2 for the first
    // column's buttons and notes.
    row = 0;
    column = 3;
    grid->setColumnMinimumWidth(3, 110);
    add(QStringLiteral("Anyja neve"), text("T_Aneve", 30));
    add(QStringLiteral("Születési helye"), text("T_Szulhely", 30));
    auto* szido = text("T_Szido", 10);
    szido->setPlaceholderText(QStringLiteral("éééé.hh.nn"));
    add(QStringLiteral("Születési ido"), szido);
    add(QStringLiteral("Szem.ig. száma"), text("T_Szig", 15));
    add(QStringLiteral("Adószám"), text("T_Adosz", 15), new QLabel(QStringLiteral("Formátum: 12345678-9-01")));
    add(QStringLiteral("Cégjegyzék sz."), text("T_Cegj", 15));
    auto* email = text("T_Email", 30);
    // Lower-cases while the clerk types, restoring the cursor position that setText moves to the
    // end.
    connect(email, &QLineEdit::textEdited, this, [email](const QString& t) {
        const int at = email->cursorPosition();
        email->setText(t.toLower());
        email->setCursorPosition(at);
    });
    add(QStringLiteral("Email cím"), email);
    auto* account = text("T_Bankszla", 24);
    account->setToolTip(QStringLiteral("Bankszámla száma 24 karakter hosszan"));
    // Digits only, up to 24; validateSubscriber then accepts only 16 or 24 of them.
    account->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,24}")), account));
    add(QStringLiteral("Számlaszám"), account);
    add(QStringLiteral("Ugiro besz. bank"), text("T_Bank", 0, false),
        button("B_Bankok", QStringLiteral("Bankok"), [this] {
            ERTEKBE(QStringLiteral("BANK"), c_.pickers.bank(this), line(this, "T_Bank"));
        }));
    auto* nyito = text("T_Nyito", 11);
    nyito->setToolTip(QStringLiteral("Túlfizetés(+) Hátralék(-)"));
    // Whole forints as a rule; fillér of an imported balance stay editable.
    nyito->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,10}([.,]\\d{0,2})?")), nyito));
    add(QStringLiteral("Nyitó összeg"), nyito);
    auto* szd = text("T_Szd", 10);
    szd->setPlaceholderText(QStringLiteral("éééé.hh.nn"));
    add(QStringLiteral("Szerzodéskötés"), szd);
    add(QStringLiteral("Fiz.Státusz (1..5):"), text("T_FizStatus", 1));
    grid->addWidget(new QLabel(QStringLiteral("A telefonszámok kezelése a pulton található.")), row++, column, 1, 3);

    // A stretching row below the taller column keeps the fields packed at the top.
    grid->setRowStretch(std::max(row, grid->rowCount()), 1);
    auto* red = new QLabel(QStringLiteral(
        "Ha KTV nélküli Internetet kér, kérem ne felejtse el a körlevélmódoknál beállítani a "
        "'KtvNelkuli'-re!"));
    red->setStyleSheet(QStringLiteral("color: red;"));
    auto* green = new QLabel(QStringLiteral(
        "Ha több szolgáltatási helye van, akkor Egyeb-re állítsa be!!! Ez a huségnyomtatásnál "
        "fontos!!!"));
    green->setStyleSheet(QStringLiteral("color: green;"));
    red->setWordWrap(true);
    green->setWordWrap(true);

    auto* save = button("B_Mentes", QStringLiteral("Mentés"), &SubscriberWindow::PARTMENT);
    // Only level 1 sees the save button; others can only leave with Mégsem.
    save->setVisible(mayEdit);
    auto* cancel = button("B_Megsem", QStringLiteral("Mégsem"), &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* status = ui::named<QLabel>("StatusBar", statusText(isNew));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(red);
    layout->addWidget(green);
    layout->addLayout(buttons);
    layout->addWidget(status);

    // Runs once every button belongs to the dialog through the layout, so all of them lose default
    // status.
    noDefaultButtons(this);
    if (isNew) {
        // A new subscriber gets the defaults; the typical-delivery label stays empty until a town
        // is picked.
        fill(newSubscriberForm(c_.editing.session));
    } else {
        typical_->setText(typicalDeliveryLabel(loaded.typicalDelivery));
        fill(loaded_);
    }
    nev->setFocus();
}

void SubscriberWindow::keyPressEvent(QKeyEvent* event) {
    // Enter in the contract-date field moves the focus to Mentés.
    if (!enterKey(this, event, "T_Szd", "B_Mentes")) {
        QDialog::keyPressEvent(event);
    }
}

void SubscriberWindow::fill(const SubscriberForm& f) {
    line(this, "T_Kod")->setText(f.id);
    // A stored cycle outside the list stays as it is rather than turning
    // into the first entry on the next save.
    if (!f.billingCycle.isEmpty() && cycle_->findText(f.billingCycle) < 0) {
        cycle_->addItem(f.billingCycle);
    }
    // When the cycle is not in the list, findText gives -1 and the first entry is selected.
    cycle_->setCurrentIndex(std::max(0, cycle_->findText(f.billingCycle)));
    line(this, "T_Nev")->setText(f.name);
    line(this, "T_Nev1")->setText(f.name2);
    setPicked(line(this, "T_Varos"), f.cityId, f.cityText);
    line(this, "T_Kerulet")->setText(f.kerulet);
    setPicked(line(this, "T_Utca"), f.streetId, f.streetText);
    line(this, "T_Hazszam")->setText(f.hazszam);
    line(this, "T_Ep")->setText(f.epulet);
    line(this, "T_Lh")->setText(f.lepcsohaz);
    line(this, "T_Sz")->setText(f.szint);
    line(this, "T_Ajto")->setText(f.ajto);
    line(this, "T_Hrsz")->setText(f.hrsz);
    line(this, "T_Tipus")->setText(f.tipus);
    line(this, "T_Fizmod")->setText(f.fizmod);
    line(this, "T_kezbesites")->setText(f.kezbesites);
    line(this, "T_Korlevel")->setText(f.korlevel);
    line(this, "T_Aneve")->setText(f.anyanev);
    line(this, "T_Szulhely")->setText(f.szulhely);
    line(this, "T_Szido")->setText(dateText(f.szulido));
    line(this, "T_Szig")->setText(f.szigszam);
    line(this, "T_Adosz")->setText(f.adoszam);
    line(this, "T_Cegj")->setText(f.cegszam);
    line(this, "T_Email")->setText(f.email);
    line(this, "T_Bankszla")->setText(f.bankszla);
    setPicked(line(this, "T_Bank"), f.bankId, f.bankText);
    line(this, "T_Nyito")->setText(nyitoText(f.nyito));
    line(this, "T_Szd")->setText(dateText(f.szerzdat));
    line(this, "T_FizStatus")->setText(f.fizStatus);
}

SubscriberForm SubscriberWindow::form() const {
    SubscriberForm f;
    f.id = value(this, "T_Kod");
    f.billingCycle = cycle_->currentText();
    f.name = value(this, "T_Nev");
    f.name2 = value(this, "T_Nev1");
    f.cityId = tip(this, "T_Varos");
    f.cityText = value(this, "T_Varos");
    f.kerulet = value(this, "T_Kerulet");
    f.streetId = tip(this, "T_Utca");
    f.streetText = value(this, "T_Utca");
    f.hazszam = value(this, "T_Hazszam");
    f.epulet = value(this, "T_Ep");
    f.lepcsohaz = value(this, "T_Lh");
    f.szint = value(this, "T_Sz");
    f.ajto = value(this, "T_Ajto");
    f.hrsz = value(this, "T_Hrsz");
    f.tipus = value(this, "T_Tipus");
    f.fizmod = value(this, "T_Fizmod");
    f.kezbesites = value(this, "T_kezbesites");
    f.korlevel = value(this, "T_Korlevel");
    f.anyanev = value(this, "T_Aneve");
    f.szulhely = value(this, "T_Szulhely");
    // A date that does not parse goes on to PARTMENT, which writes an invalid date as an empty
    // date.
    f.szulido = core::parseDate(value(this, "T_Szido").trimmed());
    f.szigszam = value(this, "T_Szig");
    f.adoszam = value(this, "T_Adosz");
    f.cegszam = value(this, "T_Cegj");
    f.email = value(this, "T_Email");
    f.bankszla = value(this, "T_Bankszla");
    f.bankId = tip(this, "T_Bank");
    f.bankText = value(this, "T_Bank");
    // An unparsable balance is saved as a default Money rather than refused.
    f.nyito = core::Money::parse(value(this, "T_Nyito")).value_or(core::Money{});
    f.szerzdat = core::parseDate(value(this, "T_Szd").trimmed());
    f.fizStatus = value(this, "T_FizStatus");
    // tel is not on the form; the loaded value is written back unchanged.
    f.tel = loaded_.tel;
    return f;
}

void SubscriberWindow::pickList(QLineEdit* box, const QStringList& items) {
    box->setText(c_.pickers.list(items, box->text(), this));
}

void SubscriberWindow::SHOWSPECIFICDELIVERYMODE(const QString& cityId) {
    // With no id given, the town id is read from T_Varos's tooltip, where setPicked stored it.
    const QString id = cityId.isEmpty() ? tip(this, "T_Varos") : cityId;
    const auto delivery = typicalDelivery(c_.editing.db, id);
    if (!delivery) {
        // The mode the clerk picked stays rather than being emptied.
        core::show(c_.editing.prompter, core::refusalOf(delivery.error()));
        return;
    }
    typical_->setText(typicalDeliveryLabel(*delivery));
    // On success the delivery field takes the town's mode, empty when the town has none, replacing
    // what the clerk picked.
    line(this, "T_kezbesites")->setText(*delivery);
}

void SubscriberWindow::SELECTCITY() {
    // Only a real pick refreshes the delivery mode; when ERTEKBE returns false nothing changes.
    if (ERTEKBE(QStringLiteral("FALU"), c_.pickers.town(this), line(this, "T_Varos"))) {
        SHOWSPECIFICDELIVERYMODE();
    }
}

void SubscriberWindow::PARTMENT() {
    SubscriberForm f = form();
    const auto saved = editing::PARTMENT(c_.editing, f, isNew_, loaded_);
    // show gets the whole verdict: the refusal when nothing was saved, the notices when it was.
    core::show(c_.editing.prompter, saved);
    if (!saved) {
        return;
    }
    savedId_ = saved->value;
    // The dialog is accepted before the first location opens, and that window is parented to this
    // dialog's parent.
    accept();
    if (isNew_) {
        const auto first = firstLocationFor(c_.editing.db, f);
        // A failed town read is shown, but the subscriber stays saved and the dialog stays
        // accepted.
        if (!first) {
            core::show(c_.editing.prompter, core::refusalOf(first.error()));
            return;
        }
        const LocationForm& prefill = *first;
        // A firstLocation hook, when set, replaces the default HELYFEL call; HELYFEL passes its
        // gate because PARTMENT has just set AKTPARTID.
        if (c_.firstLocation) {
            c_.firstLocation(parentWidget(), prefill);
        } else {
            HELYFEL(c_, parentWidget(), QStringLiteral("UJ"), prefill);
        }
    }
}

// ---------------------------------------------------------------- WHely

LocationWindow::LocationWindow(EditingWindowsContext& context, bool isNew,
                               const LocationForm& shown, QWidget* parent)
    : QDialog(parent), c_(context), isNew_(isNew), id_(shown.id) {
    setObjectName(QStringLiteral("WHely"));
    setWindowTitle(QStringLiteral("Szolgáltatási helyek"));
    resize(560, 240);
    setStyleSheet(QStringLiteral("QDialog#WHely { background-color: %1; }")
                      .arg(colour(c_.editing.session.AHATTERSZIN).name()));
    auto* grid = new QGridLayout;
    auto* name = ui::named<QLineEdit>("T_Name", shown.name);
    name->setMaxLength(100);
    auto* town = ui::named<QLineEdit>("T_Varos");
    town->setEnabled(false);
    // The town and street boxes are disabled; they change only through the pickers.
    setPicked(town, shown.cityId, shown.cityText);
    auto* street = ui::named<QLineEdit>("T_Utca");
    street->setEnabled(false);
    setPicked(street, shown.streetId, shown.streetText);
    auto* hsz = ui::named<QLineEdit>("T_Hsz", shown.hsz);
    hsz->setMaxLength(10);
    // The stored pole text is cut to 14 characters to fit the field's limit.
    auto* pole = ui::named<QLineEdit>("T_Oszlop", shown.oszlop.left(14));
    pole->setMaxLength(14);
    auto* pickTown = ui::named<QPushButton>("B_Telepulesek", QStringLiteral("Települések"));
    connect(pickTown, &QPushButton::clicked, this,
            [this, town] { ERTEKBE(QStringLiteral("FALU"), c_.pickers.town(this), town); });
    auto* pickStreet = ui::named<QPushButton>("B_Utcak", QStringLiteral("Utcák"));
    connect(pickStreet, &QPushButton::clicked, this,
            [this, street] { ERTEKBE(QStringLiteral("UTCA"), c_.pickers.street(this), street); });
    grid->addWidget(new QLabel(QStringLiteral("Név:")), 0, 0);
    grid->addWidget(name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Település")), 1, 0);
    grid->addWidget(town, 1, 1);
    grid->addWidget(pickTown, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Utca")), 2, 0);
    grid->addWidget(street, 2, 1);
    grid->addWidget(pickStreet, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Házszám")), 3, 0);
    grid->addWidget(hsz, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Helyr/Oszl szám")), 4, 0);
    grid->addWidget(pole, 4, 1);

    auto* save = ui::named<QPushButton>("B_Mentem", QStringLiteral("Mentem"));
    connect(save, &QPushButton::clicked, this, &LocationWindow::HELYMENT);
    auto* cancel = ui::named<QPushButton>("B_Megsem", QStringLiteral("Mégsem"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(ui::named<QLabel>("StatusBar", statusText(isNew)));
    noDefaultButtons(this);
    name->setFocus();
}

void LocationWindow::keyPressEvent(QKeyEvent* event) {
    // Enter in the pole field moves the focus to Mentem.
    if (!enterKey(this, event, "T_Oszlop", "B_Mentem")) {
        QDialog::keyPressEvent(event);
    }
}

LocationForm LocationWindow::form() const {
    // id_ is the id the window was opened with, or the new one after a save.
    return LocationForm{id_,
                        value(this, "T_Name"),
                        tip(this, "T_Varos"),
                        value(this, "T_Varos"),
                        tip(this, "T_Utca"),
                        value(this, "T_Utca"),
                        value(this, "T_Hsz"),
                        value(this, "T_Oszlop")};
}

void LocationWindow::HELYMENT() {
    LocationForm f = form();
    const auto saved = editing::HELYMENT(c_.editing, f, isNew_);
    core::show(c_.editing.prompter, saved);
    if (saved) {
        id_ = saved->value;
        accept();
    }
}

// ---------------------------------------------------------------- entries

void ELOFIZETO(EditingWindowsContext& context, QWidget* parent, const QString& mode) {
    // Only "UJ", after trimming, means a new subscriber; any other argument edits the subscriber
    // in AKTPARTID.
    const bool isNew = mode.trimmed() == u"UJ";
    const auto level = subscriberEditLevel(context.editing, isNew);
    if (!level) {
        core::show(context.editing.prompter, level.error());
        return;
    }
    LoadedSubscriber loaded;
    if (!isNew) {
        auto read = readSubscriber(context.editing.db, context.editing.session.AKTPARTID.toString());
        if (!read) {
            context.editing.prompter.message(read.error().message, QStringLiteral("!"),
                                             core::MessageKind::Stop);
            return;
        }
        loaded = *read;
    }
    // The window gets the edit right only at level 1.
    SubscriberWindow window(context, isNew, loaded, *level == 1, parent);
    window.exec();
}

void HELYFEL(EditingWindowsContext& context, QWidget* parent, const QString& mode,
             const LocationForm& prefill) {
    // The gate runs before anything is read, so a refusal never queries the database.
    if (const auto refusal = mayOpenLocation(context.editing, prefill)) {
        core::show(context.editing.prompter, *refusal);
        return;
    }
    // Any mode other than "UJ" is taken as the id of the location to read.
    const bool isNew = mode.trimmed() == u"UJ";
    LocationForm shown = prefill;
    if (!isNew) {
        auto read = readLocation(context.editing.db, mode.trimmed());
        if (!read) {
            context.editing.prompter.message(read.error().message, QStringLiteral("!"),
                                             core::MessageKind::Stop);
            return;
        }
        // For an existing location the row read replaces the prefill entirely.
        shown = *read;
    }
    LocationWindow window(context, isNew, shown, parent);
    window.exec();
}

TreeItem treeItemOf(const ui::EntryArgument& argument) {
    const auto ref = argument.value<ui::TreeItemRef>();
    // An argument that is not a tree item gives an empty TreeItem, which HELYTOROL refuses with
    // its selection message.
    return ref ? TreeItem{QString(ref->kind), QString::number(ref->id), ref->text} : TreeItem{};
}

void registerEditingEntries(ui::EntryRegistry& entries, EditingWindowsContext& context) {
    // Each entry captures the context by reference, so the context must outlive the registry's use
    // of these lambdas.
    entries.add(QStringLiteral("ELOFIZETO"), [&context](QWidget* parent, const QString& argument) {
        ELOFIZETO(context, parent, argument);
    });
    entries.add(QStringLiteral("HELYFEL"), [&context](QWidget* parent, const QString& argument) {
        HELYFEL(context, parent, argument);
    });
    entries.add(QStringLiteral("HELYTOROL"), [&context](QWidget*, const ui::EntryArgument& argument) {
        core::show(context.editing.prompter, HELYTOROL(context.editing, treeItemOf(argument)));
    });
    entries.add(QStringLiteral("ELOFIZETOTOROL"), [&context](QWidget*, const QString&) {
        core::show(context.editing.prompter, ELOFIZETOTOROL());
    });
}

void registerEditingEntries(const ui::Services& services) {
    const auto screens = refdata::screenContext(services);
    session::Session& session = services.session;
    ui::Navigation& navigation = services.navigation;
    // Only subscriberSaved is wired here; locationsChanged and businessFlag are left empty, so
    // saves and deletes skip them.
    auto context = std::make_shared<EditingWindowsContext>(EditingWindowsContext{
        EditingContext{session, services.db, services.prompter, session.folders(),
                       [&session, &navigation] {
                           // The desk jumps to the subscriber that PARTMENT has just stored in
                           // AKTPARTID.
                           navigation.jumpToSubscriber(session.AKTPARTID, true);
                       },
                       {}, {}},
        Pickers::fromScreens(*screens), {}});
    // The registry holds both shared pointers, so the context referenced by the entry lambdas
    // lives as long as the registry.
    services.entries.keep(screens);
    services.entries.keep(context);
    registerEditingEntries(services.entries, *context);
}

}  // namespace tarvo::editing

#include "moc_editing_windows.cpp"
