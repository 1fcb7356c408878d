/*
 * The rate editor dialog and the entry points that open it. DIJFEL runs the opening gate through
 * openRates, shows its notices, loads the rate or a fresh form, and then runs a RateWindow
 * modally. The window builds its widgets from a RateForm, and each date button hands the
 * arithmetic to the matching rates:: function with the clock's today. Saving gathers form() into
 * rates::DIJMENT. id_ is the one piece of state that decides isNew(), and DIJMENT updates it,
 * which turns a stored new rate into an edit. registerRateEntries wires DIJFEL and DIJTOROL into
 * the entry registry.
 */
#include "rates/windows/rate_window.h"

#include "refdata/windows/entries.h"
#include "refdata/windows/catalogue_window.h"

#include "editing/windows/editing_windows.h"
#include "refdata/windows/screen.h"
#include "ui/named.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tarvo::rates {

namespace {

// Five spaces, then "Új felvitel" for a new rate or "Módosítás" for an edit; setEditing reuses it
// with false.
QString statusText(bool isNew) {
    return QString(5, u' ') + (isNew ? QStringLiteral("Új felvitel") : QStringLiteral("Módosítás"));
}

// The date shows as yyyy.MM.dd, with a calendar popup and a range of 1900 to 2099, which takes in
// the open-ended dates of 2050.
QDateEdit* dateBox(const char* name, QDate value) {
    auto* box = ui::named<QDateEdit>(name);
    box->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    box->setCalendarPopup(true);
    box->setMinimumDate(QDate(1900, 1, 1));
    box->setMaximumDate(QDate(2099, 12, 31));
    box->setDate(value);
    return box;
}

// The pattern allows an optional minus sign and up to digits digits, so the quantity box (3) takes
// "-999" to "999". An empty box also matches, and form() then reads it as 0.
QLineEdit* numberBox(const char* name, int digits, const QString& value) {
    auto* box = ui::named<QLineEdit>(name, value);
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,%1}").arg(digits)), box));
    return box;
}

}  // namespace

// id_ comes from shown.id, so an empty id makes the window a new rate until DIJMENT stores it.
RateWindow::RateWindow(RateWindowsContext& context, const Opening& opening, const RateForm& shown,
                       QWidget* parent)
    : QDialog(parent), c_(context), id_(shown.id) {
    setObjectName(QStringLiteral("WDij"));
    setWindowTitle(QStringLiteral("Díjtételek"));
    resize(750, 350);
    setStyleSheet(refdata::backgroundSheet(objectName(), c_.rates.session.AHATTERSZIN));

    location_ = ui::named<QComboBox>("T_Hely");
    for (qsizetype i = 0; i < opening.locationIds.size(); ++i) {
        location_->addItem(opening.locationLabels.value(i), opening.locationIds.at(i));
    }
    // findData gives -1 when the id is not among the opening's locations; the combo is then left
    // with no selection, and form() reports an empty locationId.
    if (!shown.locationId.isEmpty()) {
        location_->setCurrentIndex(location_->findData(shown.locationId));
    }
    // The product id lives in the tooltip; form(), HUSEGIDOMUTATREJT and setEditing's locking rely
    // on it, since the text holds only the name.
    product_ = ui::named<QLineEdit>("T_Dij", shown.productName);
    product_->setEnabled(false);
    product_->setToolTip(shown.productId);
    auto* quantity = numberBox("T_DijDb", 3, QString::number(shown.quantity));
    // The box holds whole forints, and form() reads them back through fromForint.
    auto* price = numberBox("T_DijFt", 6, QString::number(shown.ownPrice.roundedForint()));
    auto* start = dateBox("T_DijKezd", shown.start);
    end_ = dateBox("T_DijLejar", shown.end);
    // With no stored loyalty end the box shows the start date; loyaltyEmpty_ keeps form() from
    // reporting that date.
    loyalty_ = dateBox("T_DijHuseg", shown.loyaltyEnd.isValid() ? shown.loyaltyEnd : shown.start);
    auto* comment = ui::named<QLineEdit>("T_DijMegjegyzes", shown.comment);
    loyaltyLabel_ = ui::named<QLabel>("L_DijHuseg", QStringLiteral("Hűség lejár:"));

    // Each button's clicked signal runs slot with this window as the receiver, so the connection
    // ends when the window is destroyed.
    const auto button = [this](const char* name, const QString& caption, auto slot) {
        auto* b = ui::named<QPushButton>(name, caption);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* endOfMonth = button("B_Hovege", QStringLiteral("Hóvége"), [this] { LEJDATUMHOVEGE(0); });
    auto* endOfNext = button("B_KovHovege", QStringLiteral("Köv.hóvége"), [this] { LEJDATUMHOVEGE(1); });
    // "Dij" targets the end date and "Huseg" the loyalty end; the "M" mode is passed through
    // unused.
    yesterday_ = button("B_Tegnap", QStringLiteral("Tegnap"),
                        [this] { LEJDATUMBEALLIT(-1, QStringLiteral("M"), QStringLiteral("Dij")); });
    year2050_ = button("B_2050", QStringLiteral("2050.01.01."),
                       [this] { LEJDATUMBEALLIT(2050, QStringLiteral("M"), QStringLiteral("Dij")); });
    plusOne_ = button("B_Plusz1", QStringLiteral("+1"),
                      [this] { LEJDATUMBEALLIT(1, QStringLiteral("M"), QStringLiteral("Huseg")); });
    plusTwo_ = button("B_Plusz2", QStringLiteral("+2"),
                      [this] { LEJDATUMBEALLIT(2, QStringLiteral("M"), QStringLiteral("Huseg")); });

    auto* pickers = new QHBoxLayout;
    // The filter codes are paired with captions by index, and both lists hold seven entries. The
    // first button passes an empty filter.
    const QList<std::pair<const char*, QString>> presets{
        {"B_Dijtetelek", QString()},       {"B_Ktv", QStringLiteral("KTV")},
        {"B_Int", QStringLiteral("INT")},  {"B_Tel", QStringLiteral("TEL")},
        {"B_Akc", QStringLiteral("AKC")},  {"B_Digi", QStringLiteral("DIGI")},
        {"B_Mind", QStringLiteral("ALL")}};
    const QStringList captions{QStringLiteral("Díjtételek"), QStringLiteral("Ktv"), QStringLiteral("Int"),
                               QStringLiteral("Tel"),        QStringLiteral("Akc"), QStringLiteral("Digi"),
                               QStringLiteral("Mind")};
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const QString preset = presets.at(i).second;
        auto* b = button(presets.at(i).first, captions.at(i), [this, preset] { pickProduct(preset); });
        productButtons_.append(b);
        pickers->addWidget(b);
    }
    pickers->addStretch();

    auto* grid = new QGridLayout;
    int row = 0;
    const auto add = [&](const QString& label, QWidget* w, QLayout* extra = nullptr) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(w, row, 1);
        if (extra) grid->addLayout(extra, row, 2);
        ++row;
    };
    add(QStringLiteral("Szolg. helye"), location_);
    add(QStringLiteral("Díjtétel"), product_, pickers);
    add(QStringLiteral("Mennyiség"), quantity);
    add(QStringLiteral("Egyedi díj"), price);
    add(QStringLiteral("Kezdés dátuma"), start);
    auto* endButtons = new QHBoxLayout;
    endButtons->addWidget(new QLabel(QStringLiteral("Lejárat dátum gombok:")));
    for (QPushButton* b : {endOfMonth, endOfNext, yesterday_, year2050_}) {
        endButtons->addWidget(b);
    }
    endButtons->addStretch();
    add(QStringLiteral("Lejárat dátuma"), end_, endButtons);
    auto* loyaltyButtons = new QHBoxLayout;
    loyaltyButtons->addWidget(plusOne_);
    loyaltyButtons->addWidget(plusTwo_);
    loyaltyButtons->addStretch();
    // The loyalty row is laid out by hand so its label is loyaltyLabel_, which showLoyalty hides
    // together with the date and the +1 and +2 buttons.
    grid->addWidget(loyaltyLabel_, row, 0);
    grid->addWidget(loyalty_, row, 1);
    grid->addLayout(loyaltyButtons, row, 2);
    ++row;
    add(QStringLiteral("Megjegyzés"), comment);

    auto* note = new QLabel(QStringLiteral(
        "Az egyedi kedvezmény esetén lejárat dátuma a \"Lejárat dátuma\" és nem a \"Hűség lejárat "
        "dátuma\"!"));
    auto* save = button("B_Mentes", QStringLiteral("Mentés"), &RateWindow::DIJMENT);
    auto* cancel = button("B_Megsem", QStringLiteral("Mégsem"), &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    status_ = ui::named<QLabel>("StatusBar", statusText(isNew()));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(status_);

    // A new rate starts with "Tegnap" hidden. The loyalty row is shown only when editing a rate
    // whose product is in the promotion group.
    yesterday_->setVisible(!isNew());
    showLoyalty(!isNew() && shown.productGroup == kPromotionGroup);
    if (!isNew()) {
        setEditing();
    }
    // This is connected after the product box got its initial text, so opening the window does not
    // rerun the product view.
    connect(product_, &QLineEdit::textChanged, this, &RateWindow::HUSEGIDOMUTATREJT);
    // The flag is set after dateBox has set the date and before the connection below, so the
    // constructor's own setDate does not clear it. Any later change clears it, including one from
    // the product view or the +1 and +2 buttons.
    loyaltyEmpty_ = !shown.loyaltyEnd.isValid();
    connect(loyalty_, &QDateEdit::dateChanged, this, [this] { loyaltyEmpty_ = false; });
}

void RateWindow::showLoyalty(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{loyaltyLabel_, loyalty_, plusOne_, plusTwo_}) {
        w->setVisible(visible);
    }
}

// An existing rate keeps its location and product, so the location combo and every product picker
// button are locked.
void RateWindow::setEditing() {
    location_->setEnabled(false);
    for (QPushButton* b : productButtons_) {
        b->setEnabled(false);
    }
    yesterday_->setVisible(true);
    status_->setText(statusText(false));
}

// Quantity and price are parsed with toLongLong, so empty or unparsable text gives 0.
RateForm RateWindow::form() const {
    RateForm f;
    f.id = id_;
    f.locationId = location_->currentData().toString();
    f.productId = product_->toolTip().trimmed();
    f.productName = product_->text();
    f.quantity = ui::control<QLineEdit>(this, "T_DijDb")->text().trimmed().toLongLong();
    f.ownPrice = core::Money::fromForint(ui::control<QLineEdit>(this, "T_DijFt")->text().trimmed().toLongLong());
    f.start = ui::control<QDateEdit>(this, "T_DijKezd")->date();
    f.end = end_->date();
    f.loyaltyEnd = loyaltyEmpty_ ? QDate() : loyalty_->date();
    f.comment = ui::control<QLineEdit>(this, "T_DijMegjegyzes")->text();
    return f;
}

// The product is read again by its tooltip id. A failed read leaves every widget as it is, without
// a message.
void RateWindow::HUSEGIDOMUTATREJT() {
    const auto product = readRateProduct(c_.rates.db, product_->toolTip());
    if (!product) {
        return;
    }
    const ProductView view = rates::HUSEGIDOMUTATREJT(*product, isNew(), c_.rates.clock.today());
    showLoyalty(view.loyaltyVisible);
    year2050_->setVisible(view.endButtonsVisible);
    // "Tegnap" stays hidden on a new rate even when the view allows the end buttons.
    yesterday_->setVisible(view.endButtonsVisible && !isNew());
    if (view.end) end_->setDate(*view.end);
    if (view.loyaltyEnd) loyalty_->setDate(*view.loyaltyEnd);
}

void RateWindow::LEJDATUMHOVEGE(int which) {
    end_->setDate(rates::LEJDATUMHOVEGE(which, c_.rates.clock.today()));
}

// Code 3 needs the database; every other code is a pure date computation, and a code it does not
// know leaves the target unchanged.
void RateWindow::LEJDATUMBEALLIT(int code, const QString&, const QString& field) {
    QDateEdit* target = field == u"Huseg" ? loyalty_ : end_;
    const QDate today = c_.rates.clock.today();
    if (code == 3) {
        const auto next = loyaltyFollowUp(c_.rates.db, c_.rates.session.AKTPARTID, today);
        if (!next) {
            core::show(c_.rates.prompter, core::refusalOf(next.error()));
        } else if (*next) {
            // Only a new rate also moves its start date to the follow-up's first day; an edited
            // rate keeps its start.
            if (isNew()) {
                ui::control<QDateEdit>(this, "T_DijKezd")->setDate((*next)->start);
            }
            target->setDate((*next)->date);
        }
        return;
    }
    if (const auto date = rates::LEJDATUMBEALLIT(code, today)) {
        target->setDate(*date);
    }
}

// Without a picker in the context the buttons do nothing.
void RateWindow::pickProduct(const QString& preset) {
    if (!c_.pickProduct) {
        return;
    }
    const QString before = product_->text();
    if (editing::ERTEKBE(QStringLiteral("CIKK"), c_.pickProduct(this, preset), product_) &&
        product_->text() == before) {
        // Another product of the same name: the text did not change, its
        // loyalty fields and dates still have to follow it.
        HUSEGIDOMUTATREJT();
    }
}

// wasNew is taken first because rates::DIJMENT may write the new id into f.id. id_ is copied back
// even on a refusal, so a rate that was stored but may not close switches the window to editing
// it.
void RateWindow::DIJMENT() {
    RateForm f = form();
    const bool wasNew = isNew();
    const auto saved = rates::DIJMENT(c_.rates, f);
    id_ = f.id;
    core::show(c_.rates.prompter, saved);
    if (saved && saved->value) {
        accept();
    } else if (wasNew && !isNew()) {
        // Stored, but the form stays open: from now on it edits that row.
        setEditing();
    }
}

// A trimmed "UJ" opens an empty editor; any other argument is used as the rate id.
void DIJFEL(RateWindowsContext& context, QWidget* parent, const QString& argument) {
    const bool isNew = argument.trimmed() == u"UJ";
    const auto opening = openRates(context.rates, isNew);
    if (!opening) {
        core::show(context.rates.prompter, opening.error().refusal);
        // The clerk is told first, then logged out, and only when the gate asks for it and a
        // logout callback is set.
        if (opening.error().logout && context.rates.logout) {
            context.rates.logout();
        }
        return;
    }
    core::show(context.rates.prompter, opening->notices);
    RateForm shown = newRateForm(context.rates.clock.today());
    if (!isNew) {
        const auto read = readRate(context.rates.db, argument);
        // A rate that cannot be read gets a stop message, and no window opens.
        if (!read) {
            context.rates.prompter.message(read.error().message, QStringLiteral("!"),
                                           core::MessageKind::Stop);
            return;
        }
        shown = *read;
    }
    // The window lives on the stack; exec blocks until it is accepted or rejected.
    RateWindow window(context, opening->value, shown, parent);
    window.exec();
}

void registerRateEntries(ui::EntryRegistry& entries, RateWindowsContext& context) {
    // The lambdas capture context by reference, so the context must outlive these registered
    // entries.
    entries.add(QStringLiteral("DIJFEL"), [&context](QWidget* parent, const QString& argument) {
        DIJFEL(context, parent, argument);
    });
    entries.add(QStringLiteral("DIJTOROL"), [&context](QWidget*, const ui::EntryArgument& argument) {
        core::show(context.rates.prompter, DIJTOROL(context.rates, editing::treeItemOf(argument)));
    });
}

void registerRateEntries(const ui::Services& services, provisioning::PhoneCarrier& carrier,
                         provisioning::ConditionalAccess& access) {
    const auto screens = refdata::screenContext(services);
    // ratesChanged is left empty here, and the session end serves as the logout callback. The
    // picker opens the CIKK catalogue with the preset filter.
    auto context = std::make_shared<RateWindowsContext>(RateWindowsContext{
        RatesContext{services.session, services.db, services.prompter, services.clock, carrier, access,
                     &services.log, services.endSession, {}},
        [screens](QWidget* parent, const QString& preset) { return refdata::CIKK(*screens, parent, preset); }});
    // The shared screen context and rates context are handed to entries.keep, because the entries
    // registered below use them through references.
    services.entries.keep(screens);
    services.entries.keep(context);
    registerRateEntries(services.entries, *context);
}

}  // namespace tarvo::rates

#include "moc_rate_window.cpp"
