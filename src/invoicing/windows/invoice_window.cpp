/*
 * Builds the single-invoice dialog for the session's current subscriber, the location picker used
 * when a line is added, and the registration of the invoice and payment entries. load() collects
 * the subscriber's lines and charge ids, fillGrid() mirrors lines_ into the table, and
 * cellEdited() writes accepted edits back into lines_. Each change ends in SZLAVEGFT(), which
 * recomputes the totals and hides the save button while the VAT check is over its limit.
 * SZLAMENT() packs lines_, the collected charge ids and the header fields into one SingleInvoice
 * and hands it to the booking routine. The filling_ flag keeps the table's own rewrites from
 * re-entering cellEdited().
 */
#include "invoicing/windows/invoice_window.h"

#include "common/lookups.h"
#include "db/helpers.h"
#include "invoicing/windows/batch_window.h"
#include "invoicing/windows/group_payment_window.h"
#include "invoicing/windows/payment_window.h"
#include "core/formats.h"
#include "refdata/windows/catalogue_window.h"
#include "refdata/windows/entries.h"
#include "ui/named.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::invoicing {

namespace {

// The enum values double as column indexes, so their order must match the header labels set in the
// constructor and the cells list built in fillGrid.
enum Column { Location, Product, Text, Quantity, Price, Vat, Code, Unit, Source, Start, End, Comment };
// Equals the number of Column members; fillGrid reads one entry of its twelve-entry cells list for
// each column below this.
constexpr int kColumns = 12;
// cellEdited accepts a typed quantity from 0 up to this value inclusive and rejects anything else.
constexpr std::int64_t kMaxQuantity = 99999;
// cellEdited accepts a typed gross unit price only between the negative of this value and this
// value, both inclusive.
const core::Money kMaxPrice = core::Money::fromFiller(999999999);

// The three header dates share this editor, with a calendar popup and dates limited to the years
// 1900 through 2099.
QDateEdit* dateBox(const char* name, QDate value) {
    auto* box = ui::named<QDateEdit>(name);
    box->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    box->setCalendarPopup(true);
    box->setMinimumDate(QDate(1900, 1, 1));
    box->setMaximumDate(QDate(2099, 12, 31));
    box->setDate(value);
    return box;
}

// Price cells show the amount in its SQL text form, both when the grid is filled and when a
// rejected edit is written back.
QString priceText(core::Money m) { return m.toSqlText(); }

}  // namespace

InvoiceWindow::InvoiceWindow(InvoiceWindowsContext& context, QWidget* parent)
    : QDialog(parent), c_(context), subscriber_(context.session.AKTPARTID) {
    setObjectName(QStringLiteral("UjSzla"));
    setWindowTitle(QStringLiteral("Új számla készítése"));
    resize(825, 690);

    auto* logo = ui::named<QLabel>("Cegeslogo");
    // The logo is optional: when the picture cannot be loaded from the program folder, the label
    // simply stays empty.
    const QPixmap picture(QDir(c_.session.programFolder).filePath(QStringLiteral("Ceges.jpg")));
    if (!picture.isNull()) {
        logo->setPixmap(picture.scaledToHeight(60, Qt::SmoothTransformation));
    }
    auto* title = ui::named<QLabel>("Label_1", QStringLiteral("S z á m l a"));
    title->setStyleSheet(QStringLiteral("color: blue; font-size: 19pt;"));

    paymentMode_ = ui::named<QComboBox>("Fizmod");
    paymentMode_->addItems(c_.session.FIZMODTOMB);
    // Selects the first payment mode, or no mode when the session's list is empty.
    paymentMode_->setCurrentIndex(paymentMode_->count() > 0 ? 0 : -1);
    paymentMode_->setToolTip(QStringLiteral("Fizetési módok"));
    const QDate today = c_.clock.today();
    fulfilment_ = dateBox("TeljDatum", today);
    issue_ = dateBox("SzlazDatum", today);
    due_ = dateBox("FizHat", today);
    remark_ = ui::named<QLineEdit>("SzlaDuma");
    remark_->setMaxLength(40);

    auto* head = new QHBoxLayout;
    head->addWidget(logo);
    head->addStretch();
    head->addWidget(title);
    head->addStretch();
    auto* fields = new QHBoxLayout;
    // Each header field is placed under its caption in its own column of the fields row.
    const auto labelled = [&](const QString& caption, QWidget* w) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(caption));
        column->addWidget(w);
        fields->addLayout(column);
    };
    labelled(QStringLiteral("Fizetési mód"), paymentMode_);
    labelled(QStringLiteral("Teljesítés kelte"), fulfilment_);
    labelled(QStringLiteral("Számla kelte"), issue_);
    labelled(QStringLiteral("Fizetési határidő"), due_);
    auto* remarkRow = new QHBoxLayout;
    remarkRow->addWidget(new QLabel(QStringLiteral("Megjegyzés:")));
    remarkRow->addWidget(remark_, 1);

    grid_ = ui::named<QTableWidget>("Adatok");
    grid_->setColumnCount(kColumns);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Hely"), QStringLiteral("Id"), QStringLiteral("Termék neve"),
                                      QStringLiteral("Menny."), QStringLiteral("B Egységár"), QStringLiteral("ÁFA"),
                                      QStringLiteral("Itj"), QStringLiteral("Me"), QStringLiteral("T"),
                                      QStringLiteral("Kezd"), QStringLiteral("Lejár"), QStringLiteral("Megjegyzés")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setColumnWidth(Text, 220);
    // Every cell change reaches cellEdited, including changes made by the program; fillGrid and
    // the rejection path raise filling_ so that those are ignored.
    connect(grid_, &QTableWidget::cellChanged, this, &InvoiceWindow::cellEdited);

    // slot is a member-function pointer of InvoiceWindow, connected with this window as the
    // receiver.
    const auto button = [this](const char* name, const QString& caption, auto slot) {
        auto* b = ui::named<QPushButton>(name, caption);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* add = button("UjSorGomb", QStringLiteral("Új sor"), &InvoiceWindow::UJSOR);
    auto* remove = button("Torolgomb", QStringLiteral("Sor törlése"), &InvoiceWindow::SORTOROL);
    save_ = button("SzamlaMentGomb", QStringLiteral("SZÁMLA MENTÉSE"), &InvoiceWindow::SZLAMENT);
    total_ = ui::named<QLabel>("VegFt");
    total_->setStyleSheet(QStringLiteral("color: blue; font-size: 14pt; font-weight: bold;"));
    message_ = ui::named<QLabel>("Label_Message");
    message_->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(message_, 2);
    buttons->addWidget(total_);
    buttons->addWidget(save_);

    auto* status = ui::named<QStatusBar>("StatusBar");
    status->setSizeGripEnabled(false);
    status->showMessage(QStringLiteral("Ügyfél: ") + subscriber_.toString());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(fields);
    layout->addLayout(remarkRow);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);
}

bool InvoiceWindow::load() {
    // Reads the lines of this one subscriber as of today. On failure the error is shown and false
    // tells the entry not to run the dialog.
    const auto lines = collectInvoiceLines(c_.db, {subscriber_}, c_.clock.today());
    if (!lines) {
        core::show(c_.prompter, core::refusalOf(lines.error()));
        return false;
    }
    lines_ = *lines;
    // The charge ids are taken only here, from the loaded lines. Adding or removing lines later
    // does not change them, and SZLAMENT passes them on as collected.
    collectedCharges_ = chargeIdsOf(lines_);
    fillGrid();
    SZLAVEGFT();
    return true;
}

void InvoiceWindow::fillGrid() {
    // Raised for the whole rebuild so that the cellChanged signals emitted by setItem do not run
    // cellEdited against half-built rows.
    filling_ = true;
    // The table is resized to lines_ and every item is recreated, so grid row i always shows
    // lines_[i]; SORTOROL and cellEdited rely on this.
    grid_->setRowCount(int(lines_.size()));
    for (int row = 0; row < lines_.size(); ++row) {
        const Line& l = lines_.at(row);
        const QStringList cells{QString::number(l.locationId), QString::number(l.productId), l.text,
                                l.quantity.toString(), priceText(l.grossUnit), QString::number(l.vatPercent),
                                l.serviceCode, l.unit, l.source, l.start, l.end, l.comment};
        for (int col = 0; col < kColumns; ++col) {
            auto* item = new QTableWidgetItem(cells.at(col));
            // Only quantity, price, service code and unit can be edited; the other columns are
            // read-only copies of the line.
            const bool editable = col == Quantity || col == Price || col == Code || col == Unit;
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
            if (col == Quantity || col == Price) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            grid_->setItem(row, col, item);
        }
    }
    filling_ = false;
}

void InvoiceWindow::cellEdited(int row, int column) {
    // Ignores signals raised while the program rewrites cells, as well as rows that have no line.
    if (filling_ || row < 0 || row >= lines_.size()) {
        return;
    }
    Line& line = lines_[row];
    const QString text = grid_->item(row, column)->text().trimmed();
    bool accepted = true;
    switch (column) {
    case Quantity: {
        bool ok = false;
        // Quantity must be a whole number: "12" becomes a whole quantity of 12, while "1.5", "-3"
        // or "100000" are rejected.
        const qlonglong n = text.toLongLong(&ok);
        accepted = ok && n >= 0 && n <= kMaxQuantity;
        if (accepted) {
            line.quantity = core::Quantity::whole(n);
        }
        break;
    }
    case Price: {
        const auto price = core::Money::parse(text);
        // The price must parse and lie within plus or minus kMaxPrice.
        accepted = price && *price <= kMaxPrice && *price >= -kMaxPrice;
        if (accepted) {
            line.grossUnit = *price;
        }
        break;
    }
    // Service code and unit are stored as typed, without any check.
    case Code:
        line.serviceCode = text;
        break;
    case Unit:
        line.unit = text;
        break;
    default:
        break;
    }
    // Only quantity and price can set accepted to false, so the text written back is that column's
    // current value from the line.
    if (!accepted) {
        // Not a value this column takes: the cell shows the line again.
        filling_ = true;
        // Guarded by filling_ so that setText does not recurse into cellEdited.
        grid_->item(row, column)->setText(column == Quantity ? line.quantity.toString() : priceText(line.grossUnit));
        filling_ = false;
    }
    // The totals are recomputed after every edit, whether or not it was accepted.
    SZLAVEGFT();
}

// The totals come from the free SZLAVEGFT over lines_. The window shows the gross total and the
// VAT message, red when over the limit and dark green otherwise, and hides the save button while
// over the limit.
core::Money InvoiceWindow::SZLAVEGFT() {
    const VatCheck check = invoicing::SZLAVEGFT(lines_);
    total_->setText(core::formatAmount(check.gross));
    message_->setText(vatContentMessage(check));
    message_->setStyleSheet(check.overLimit ? QStringLiteral("color: rgb(255, 0, 0);")
                                            : QStringLiteral("color: rgb(0, 64, 0);"));
    save_->setVisible(!check.overLimit);
    return check.vatContent;
}

void InvoiceWindow::UJSOR() {
    // Collects the subscriber's service locations; on failure the message is shown and no line is
    // added.
    const common::Locations locations = common::HELYFELGYUJT(c_.db, subscriber_);
    if (!locations.ok) {
        core::show(c_.prompter, core::Refusal{locations.message(), QStringLiteral("Hiba")});
        return;
    }
    const auto location = chooseLocation(c_, this, locations.ids, locations.labels);
    // Nothing is added when the location dialog is cancelled or no product picker is set.
    if (!location || !c_.pickProduct) {
        return;
    }
    // The picker returns the chosen product's values with the id first; an empty list gives an
    // empty id, and the method stops.
    const QString productId = c_.pickProduct(this).value(0).trimmed();
    if (productId.isEmpty()) {
        return;
    }
    const auto product = c_.db.query(u"SELECT id, nev, ft, afa, itj, me, comment FROM products WHERE id = ?",
                                      {productId});
    if (!product) {
        core::show(c_.prompter, core::refusalOf(product.error()));
        return;
    }
    // An id with no products row adds nothing and shows no message.
    if (product->size() == 0) {
        return;
    }
    const db::Row row = product->first();
    Line line;
    line.subscriberId = subscriber_;
    line.locationId = *location;
    line.productId = row[u"id"].toInt();
    line.text = row.text(u"nev");
    // A new line starts at quantity 1 with its source marked Package; the price, VAT rate, code
    // and unit come from the product row.
    line.quantity = core::Quantity::whole(1);
    line.grossUnit = row[u"ft"].toMoney();
    // The product's VAT rate is rounded to a whole percent.
    line.vatPercent = static_cast<int>(row[u"afa"].toDecimal().rounded());
    line.serviceCode = row.text(u"itj");
    line.unit = row.text(u"me");
    line.source = core::codeText(core::LineSource::Package);
    line.comment = row.text(u"comment");
    lines_.append(line);
    fillGrid();
    // Selects the new line, which is always the last row.
    grid_->selectRow(int(lines_.size()) - 1);
    SZLAVEGFT();
}

void InvoiceWindow::SORTOROL() {
    // Because grid rows and lines_ indexes match, the table's current row is also the index
    // removed from lines_.
    const int row = grid_->currentRow();
    if (row < 0 || row >= lines_.size()) {
        return;
    }
    lines_.removeAt(row);
    fillGrid();
    if (!lines_.isEmpty()) {
        // The selection moves to the previous row: removing row 3 selects row 2, and removing row
        // 0 selects the new row 0.
        grid_->selectRow(std::max(0, row - 1));
    }
    SZLAVEGFT();
}

void InvoiceWindow::SZLAMENT() {
    // The invoice takes copies of lines_ and the charge ids, plus the header fields as they stand
    // at the moment of saving.
    SingleInvoice invoice;
    invoice.subscriberId = subscriber_;
    invoice.lines = lines_;
    invoice.collectedChargeIds = collectedCharges_;
    invoice.paymentMode = paymentMode_->currentText();
    invoice.fulfilment = fulfilment_->date();
    invoice.issue = issue_->date();
    invoice.due = due_->date();
    invoice.remark = remark_->text();
    invoice.user = c_.session.AUSER.userName;
    // The company bank account is the entry at index 3 of the session's company list; value()
    // gives an empty string when the list is shorter.
    invoice.companyBankAccount = c_.session.CEGTOMB.value(3);
    const auto verdict = invoicing::SZLAMENT(c_.db, c_.prompter, invoice, c_.clock.now());
    // When saving fails and the lines are over the VAT limit, the save button is hidden as well.
    if (!verdict && invoicing::SZLAVEGFT(lines_).overLimit) {
        save_->hide();
    }
    core::show(c_.prompter, verdict);
    // The window closes only on a successful verdict that carries a value, and the saved invoice
    // number is then kept for savedNumber().
    if (verdict && verdict->value) {
        saved_ = verdict->value->number;
        accept();
    }
}

std::optional<qint64> chooseLocation(InvoiceWindowsContext& context, QWidget* parent, const QStringList& ids,
                                     const QStringList& labels) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SzlaUjSor"));
    dialog.setWindowTitle(QStringLiteral("Új sor hozzáadása"));
    dialog.setFixedSize(464, 317);
    auto* frame = ui::named<QGroupBox>("Frame_1", QStringLiteral("Add meg az adatokat"), &dialog);
    auto* list = ui::named<QComboBox>("Combo_Hely", frame);
    // Labels are paired with ids by index; a missing label becomes an empty text through value().
    for (qsizetype i = 0; i < ids.size(); ++i) {
        list->addItem(labels.value(i), ids.at(i));
    }
    // No location is preselected, so pressing OK without choosing one also returns none.
    list->setCurrentIndex(-1);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(new QLabel(QStringLiteral("Szolg. helye"), frame));
    inner->addWidget(list);
    inner->addStretch();
    auto* ok = ui::named<QPushButton>("Button_Ok", QStringLiteral("OK"), &dialog);
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    // Runs through context.runDialog so that tests can answer the dialog; cancelling or choosing
    // nothing gives nullopt.
    if (context.runDialog(dialog) != QDialog::Accepted || list->currentIndex() < 0) {
        return std::nullopt;
    }
    // The location id stored as item data is read back as a 64-bit integer.
    return list->currentData().toLongLong();
}

void registerInvoiceEntries(ui::EntryRegistry& entries, InvoiceWindowsContext& context) {
    entries.add(QStringLiteral("UJSZAMLA"), [&context](QWidget* parent, const ui::EntryArgument&) {
        // Does nothing without a valid current subscriber; the window runs only when load
        // succeeded.
        if (!context.session.AKTPARTID.isValid()) {
            return;
        }
        InvoiceWindow window(context, parent);
        if (window.load()) {
            context.runDialog(window);
        }
    });
    entries.add(QStringLiteral("SZLASTORNO"), [&context](QWidget*, const ui::EntryArgument& argument) {
        core::show(context.prompter, SZLASTORNO(context.db, context.prompter,
                                                argument.value<SelectedInvoice>(), context.clock.today()));
    });
    entries.add(QStringLiteral("JOVAIR"), [&context](QWidget*, const ui::EntryArgument& argument) {
        // Without a selected invoice, JOVAIR is called with an empty request.
        std::optional<CreditRequest> request;
        if (const auto selected = argument.value<SelectedInvoice>()) {
            request = CreditRequest{selected->number, selected->subscriberId, true,
                                    context.session.AUSER.userName, context.clock.now()};
        }
        core::show(context.prompter, JOVAIR(context.db, context.prompter, request));
    });
}

void registerInvoiceEntries(const ui::Services& services) {
    // The shared contexts are handed to entries.keep, while the registered lambdas hold only
    // references to them.
    const auto screens = refdata::screenContext(services);
    auto context = std::make_shared<InvoiceWindowsContext>(InvoiceWindowsContext{
        services.session, services.db, services.prompter, services.clock,
        [screens](QWidget* parent) { return refdata::CIKK(*screens, parent); }});
    services.entries.keep(screens);
    services.entries.keep(context);
    registerInvoiceEntries(services.entries, *context);

    // Tickets go to the test server while the database is not the production one.
    session::Session& session = services.session;
    db::Database& database = services.db;
    auto ticketing = std::make_shared<provisioning::TicketingClient>(
        services.http,
        [&session] {
            QString base = session.LDEV ? session.CTICKETINGTESTSERVER : session.CTICKETINGSERVER;
            if (!base.contains(u"://")) {
                base = QStringLiteral("https://") + base;
            }
            return provisioning::TicketingSettings{base, session.CTICKETINGPOSTUSER, session.CTICKETINGPOSTPASSWORD};
        },
        [&database](const QString& message, core::SubscriberId subscriber) {
            // Messages from the ticketing client go to the event log under a fixed tag, marked
            // hidden.
            db::ESEMENYNAPLO(database, QStringLiteral("CreateWorkSheet(fg)"), message, subscriber,
                             QStringLiteral("hidden"));
        });
    // The payment context holds only a raw pointer to the ticketing client, which is handed to the
    // registry below together with the context.
    auto payments = std::make_shared<PaymentWindowsContext>(PaymentWindowsContext{
        services.session, services.db, services.prompter, services.clock, services.printing, ticketing.get(),
        services.computerName});
    services.entries.keep(ticketing);
    services.entries.keep(payments);
    registerPaymentEntries(services.entries, *payments);
    registerGroupPaymentEntries(services.entries, *payments);
    registerBatchEntries(services);
}

}  // namespace tarvo::invoicing

#include "moc_invoice_window.cpp"
