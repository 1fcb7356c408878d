/*
 * Two dialogs for group payments. AbUgyfker searches subscribers through five filter boxes and
 * hands each choice to a callback. CsopBefiz keeps a list of payment lines in lines_, shows them
 * in an editable grid and books them; it opens AbUgyfker either to append new lines or to swap the
 * subscriber on the current line. lines_ is the source of truth: fillGrid repaints the grid from
 * it under the filling_ flag so that cellChanged ignores its own writes, and each change ends with
 * BEFIZOSSZEG refreshing the total. Querying, listing and booking are delegated to the invoicing
 * free functions of the same names, and the windows only show their results.
 */
#include "invoicing/windows/group_payment_window.h"

#include "core/formats.h"
#include "ui/named.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::invoicing {

namespace {

// Column order of the payment grid; the values double as column indices in fillGrid, cellChanged,
// the double-click handler and the delegate.
enum GroupColumn { DateColumn, NumberColumn, TextColumn, AmountColumn };

// Accepts from zero up to count digits, so an empty box stays valid; count 6 gives the pattern
// \d{0,6}. The validator is owned by parent and dies with it.
QRegularExpressionValidator* digits(int count, QObject* parent) {
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(count)), parent);
}

// Rounds to whole forint and left-pads with spaces to kAmountDigits characters through
// QString::arg's field width, so the amounts line up; that padding is why the editor and
// cellChanged trim the text.
QString amountCell(core::Money amount) {
    return QStringLiteral("%1").arg(amount.roundedForint(), kAmountDigits);
}

// The date cell drops down a calendar; the amount cell takes digits only.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The number and name cells are made read-only in fillGrid, so in practice only the date and
    // amount columns reach this; the amount gets the default line edit plus a digit validator.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() == DateColumn) {
            auto* edit = new QDateEdit(parent);
            edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
            edit->setCalendarPopup(true);
            return edit;
        }
        auto* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setValidator(digits(kAmountDigits, line));
        }
        return editor;
    }
    // Trims the padding that amountCell adds, so the editor holds only the digits its validator
    // accepts.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QDateEdit*>(editor)) {
            edit->setDate(core::parseDate(index.data().toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(line->text().trimmed());
        }
    }
    // Writes the date back in core::dateText form, the same text fillGrid writes and cellChanged
    // parses.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QDateEdit*>(editor)) {
            model->setData(index, core::dateText(edit->date()));
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Used for the subscriber number and name cells, which change only through the search dialog
// opened by a double-click.
QTableWidgetItem* readOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

// In choose mode the button reads Kiválaszt and the amount box is hidden, since the callback then
// receives zero money.
AbUgyfker::AbUgyfker(db::Database& db, core::Prompter& prompter, bool chooseMode, Pick pick,
                     QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), choose_(chooseMode), pick_(std::move(pick)) {
    setObjectName(QStringLiteral("AbUgyfker"));
    setWindowTitle(QStringLiteral("Ügyfél keresés"));
    resize(760, 450);

    grid_ = ui::named<QTableWidget>("Grid_Part", 0, 5);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Ügyfélkód"), QStringLiteral("Ügyfél"),
                                      QStringLiteral("Település"), QStringLiteral("Utca"),
                                      QStringLiteral("Házszám")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();

    // Every filter box reruns SZURO on each text change, so the grid follows typing without a
    // search button.
    const auto filterBox = [this](const char* name, int length) {
        auto* box = ui::named<QLineEdit>(name);
        box->setMaxLength(length);
        connect(box, &QLineEdit::textChanged, this, &AbUgyfker::SZURO);
        return box;
    };
    number_ = filterBox("Szuro_Kod", 6);
    number_->setValidator(digits(6, number_));
    name_ = filterBox("Szuro_Nev", 20);
    town_ = filterBox("Szuro_Telepules", 20);
    street_ = filterBox("Szuro_Utca", 20);
    house_ = filterBox("Szuro_Hazszam", 10);

    added_ = ui::named<QPlainTextEdit>("Edit_Felvitt");
    added_->setReadOnly(true);
    amount_ = ui::named<QLineEdit>("VFt");
    amount_->setValidator(digits(kAmountDigits, amount_));
    amount_->setAlignment(Qt::AlignRight);
    auto* amountLabel = ui::named<QLabel>("Label_VFt", QStringLiteral("Összeg:"));
    auto* add = ui::named<QPushButton>(
        "Button_Felvisz", chooseMode ? QStringLiteral("Kiválaszt") : QStringLiteral("Felvisz"));
    auto* quit = ui::named<QPushButton>("Button_Kilep", QStringLiteral("Kilép"));
    connect(add, &QPushButton::clicked, this, &AbUgyfker::SORTFEL);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &AbUgyfker::SORTFEL);
    if (chooseMode) {
        amount_->hide();
        amountLabel->hide();
    }

    auto* filters = new QHBoxLayout;
    filters->addWidget(ui::named<QLabel>("Label_Szuro", QStringLiteral("Szűrő ")));
    filters->addWidget(number_, 1);
    filters->addWidget(name_, 3);
    filters->addWidget(town_, 2);
    filters->addWidget(street_, 2);
    filters->addWidget(house_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(added_, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(amountLabel);
    side->addWidget(amount_);
    side->addWidget(add);
    side->addWidget(quit);
    side->addStretch();
    bottom->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 3);
    layout->addLayout(filters);
    layout->addLayout(bottom, 1);
    setTabOrder(number_, name_);

    // Runs the query once with empty filters before anything is typed.
    SZURO();
}

// The grid is emptied first and found_ is cleared on failure, so grid rows and found_ entries
// always match by index; SORTFEL relies on that to map currentRow to a subscriber.
void AbUgyfker::SZURO() {
    const auto found =
        invoicing::SZURO(db_, SubscriberFilter{number_->text(), name_->text(), town_->text(),
                                               street_->text(), house_->text()});
    grid_->setRowCount(0);
    if (!found) {
        found_.clear();
        core::show(prompter_, core::refusalOf(found.error()));
        return;
    }
    found_ = *found;
    grid_->setRowCount(static_cast<int>(found_.size()));
    for (int i = 0; i < found_.size(); ++i) {
        const FoundSubscriber& f = found_.at(i);
        grid_->setItem(i, 0, new QTableWidgetItem(f.id.toString()));
        grid_->setItem(i, 1, new QTableWidgetItem(f.name));
        grid_->setItem(i, 2, new QTableWidgetItem(f.town));
        grid_->setItem(i, 3, new QTableWidgetItem(f.street));
        grid_->setItem(i, 4, new QTableWidgetItem(f.house));
    }
    // Preselecting the first hit lets Felvisz or a double-click work without clicking a row first.
    if (!found_.isEmpty()) {
        grid_->selectRow(0);
    }
}

// Both the button and a double-click land here and need a selected row. Choose mode passes zero
// money and closes the dialog; otherwise the dialog stays open for more picks, an empty amount box
// parses to 0, and the chosen text is put on top of the log, so after adding A then B it reads B
// above A.
void AbUgyfker::SORTFEL() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= found_.size() || grid_->selectedItems().isEmpty()) {
        prompter_.message(QStringLiteral("Válassz ügyfelet"), QStringLiteral("Hiba"),
                          core::MessageKind::Stop);
        return;
    }
    const FoundSubscriber& chosen = found_.at(row);
    if (choose_) {
        pick_(chosen, core::Money());
        accept();
        return;
    }
    pick_(chosen, core::Money::fromForint(amount_->text().trimmed().toLongLong()));
    added_->setPlainText(chosen.text() + (added_->toPlainText().isEmpty()
                                              ? QString()
                                              : u'\n' + added_->toPlainText()));
}

// The payment date defaults to the clock's today and is copied into each line added later;
// changing it afterwards does not touch lines already in the grid.
CsopBefiz::CsopBefiz(PaymentWindowsContext& context, QWidget* parent)
    : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("CsopBefiz"));
    setWindowTitle(QStringLiteral("Csoportos Befizetés"));
    resize(707, 612);

    date_ = ui::named<QDateEdit>("BefDat");
    date_->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    date_->setCalendarPopup(true);
    date_->setDate(c_.clock.today());
    type_ = ui::named<QComboBox>("FizTip");
    type_->addItems(c_.session.CSOPFIZ);
    // With no payment types configured the combo is left with no current item.
    type_->setCurrentIndex(c_.session.CSOPFIZ.isEmpty() ? -1 : 0);
    printer_ = ui::named<QComboBox>("Nyomtval");
    const documents::PrinterList printers = c_.printing.printers();
    printer_->addItems(printers.names);
    // The default printer position is taken as one-based: a position of 1 selects the first name.
    printer_->setCurrentIndex(printers.defaultPosition - 1);

    grid_ = ui::named<QTableWidget>("Grid_BeFiz", 0, 4);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Dátum"), QStringLiteral("Ügyfélkód"),
                                      QStringLiteral("Ügyfél"), QStringLiteral("Összeg")});
    const int widths[] = {95, 70, 405, 70};
    for (int i = 0; i < 4; ++i) {
        grid_->setColumnWidth(i, widths[i]);
    }
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setAlternatingRowColors(true);
    grid_->setStyleSheet(
        QStringLiteral("QTableWidget { background: rgb(255, 255, 255); "
                       "alternate-background-color: rgb(222, 222, 222); }"));
    grid_->setItemDelegate(new LineDelegate(grid_));
    grid_->verticalHeader()->hide();
    connect(grid_, &QTableWidget::cellChanged, this, &CsopBefiz::cellChanged);
    // Only the read-only subscriber columns open the search, in choose mode, to replace the
    // subscriber on that row.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // The date and amount cells are edited in place.
        if (row >= 0 && (column == NumberColumn || column == TextColumn)) {
            UJTETEL(true);
        }
    });

    sum_ = ui::named<QLabel>("Label_Sum");
    auto* add = ui::named<QPushButton>("Button_1", QStringLiteral("Új tétel"));
    auto* remove = ui::named<QPushButton>("Button_2", QStringLiteral("Sor törlése"));
    auto* list = ui::named<QPushButton>("Button_8", QStringLiteral("Lista"));
    auto* book = ui::named<QPushButton>("FELVISZ", QStringLiteral("FELVISZ"));
    connect(add, &QPushButton::clicked, this, [this] { UJTETEL(false); });
    connect(remove, &QPushButton::clicked, this, &CsopBefiz::BEFSORTOROL);
    connect(list, &QPushButton::clicked, this, &CsopBefiz::BEFIZLISTA);
    connect(book, &QPushButton::clicked, this, &CsopBefiz::BEFIZFEL);

    auto* top = new QGridLayout;
    top->addWidget(ui::named<QLabel>("Label_1", QStringLiteral("Befizetés dátuma, típusa:")), 0, 0);
    top->addWidget(date_, 0, 1);
    top->addWidget(type_, 0, 2);
    top->addWidget(ui::named<QLabel>("Label_3", QStringLiteral("Nyomtató:")), 1, 0);
    top->addWidget(printer_, 1, 1, 1, 2);
    top->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(list);
    buttons->addStretch();
    buttons->addWidget(sum_);
    buttons->addWidget(book);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    BEFIZOSSZEG();
}

// Appends, repaints, selects the new last row and refreshes the total.
void CsopBefiz::addLine(const GroupLine& line) {
    lines_.append(line);
    fillGrid();
    grid_->selectRow(static_cast<int>(lines_.size()) - 1);
    BEFIZOSSZEG();
}

// Rebuilds every row from lines_; setItem emits cellChanged, so filling_ is raised for the whole
// pass and must be lowered again at the end.
void CsopBefiz::fillGrid() {
    filling_ = true;
    grid_->setRowCount(static_cast<int>(lines_.size()));
    for (int i = 0; i < lines_.size(); ++i) {
        const GroupLine& line = lines_.at(i);
        grid_->setItem(i, DateColumn, new QTableWidgetItem(core::dateText(line.date)));
        grid_->setItem(i, NumberColumn, readOnly(line.subscriberId.toString()));
        grid_->setItem(i, TextColumn, readOnly(line.subscriberText));
        auto* amount = new QTableWidgetItem(amountCell(line.amount));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(i, AmountColumn, amount);
    }
    filling_ = false;
}

// Edits from the grid arrive here. An invalid date is ignored; an amount is taken only when it
// parses and is not negative, an empty cell meaning 0. Either way the line's own values are then
// written back, so a rejected entry springs back to the previous value.
void CsopBefiz::cellChanged(int row, int column) {
    if (filling_ || row < 0 || row >= lines_.size()) {
        return;
    }
    // The row is already bounds-checked against lines_, and fillGrid creates items in every
    // column, so item() is not null here.
    const QString text = grid_->item(row, column)->text();
    GroupLine& line = lines_[row];
    if (column == DateColumn) {
        const QDate date = core::parseDate(text);
        if (date.isValid()) {
            line.date = date;
        }
    } else if (column == AmountColumn) {
        const QString typed = text.trimmed();
        bool ok = typed.size() <= kAmountDigits;
        const qint64 forint = typed.isEmpty() ? 0 : typed.toLongLong(&ok);
        if (ok && forint >= 0) {
            line.amount = core::Money::fromForint(forint);
        }
    }
    // The cell shows what the line holds (a wrong entry springs back).
    filling_ = true;
    grid_->item(row, DateColumn)->setText(core::dateText(line.date));
    grid_->item(row, AmountColumn)->setText(amountCell(line.amount));
    filling_ = false;
    BEFIZOSSZEG();
}

// The total is computed from lines_, not from the grid text.
void CsopBefiz::BEFIZOSSZEG() {
    sum_->setText(QStringLiteral("Összesen: ") +
                  core::formatAmount(invoicing::BEFIZOSSZEG(lines_)));
}

// Choose mode needs a current row. The row is captured before the modal dialog runs, so the
// callback edits that line even though the dialog can stay open. In add mode the callback may fire
// many times per dialog, adding one line per pick, each dated from the date box.
void CsopBefiz::UJTETEL(bool choose) {
    if (choose && (grid_->currentRow() < 0 || grid_->currentRow() >= lines_.size())) {
        return;
    }
    const int current = grid_->currentRow();
    AbUgyfker search(
        c_.db, c_.prompter, choose,
        [this, choose, current](const FoundSubscriber& chosen, core::Money amount) {
            if (choose) {
                GroupLine& line = lines_[current];
                line.subscriberId = chosen.id;
                line.subscriberText = chosen.text();
                fillGrid();
                grid_->selectRow(current);
                return;
            }
            addLine(GroupLine{date_->date(), chosen.id, chosen.text(), amount});
        },
        this);
    c_.runDialog(search);
}

// After removal the selection moves to the previous row, or to row 0 when the first row was
// removed: removing row 3 selects row 2, removing row 0 selects the new row 0.
void CsopBefiz::BEFSORTOROL() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= lines_.size() || grid_->selectedItems().isEmpty()) {
        c_.prompter.message(QStringLiteral("Válassz tételt"), QStringLiteral("HIBA"),
                            core::MessageKind::Stop);
        return;
    }
    lines_.removeAt(row);
    fillGrid();
    if (!lines_.isEmpty()) {
        grid_->selectRow(std::max(0, row - 1));
    }
    BEFIZOSSZEG();
}

// Builds the list for preview on the chosen printer, headed by the program name, today's date and
// the payment type; only a failure is reported.
void CsopBefiz::BEFIZLISTA() {
    reports::PreviewOutput preview(c_.printing, printer_->currentText());
    const auto shown = invoicing::BEFIZLISTA(
        preview, {c_.session.PROGNEV, c_.clock.today(), type_->currentText()}, lines_);
    if (!shown) {
        core::show(c_.prompter, core::refusalOf(shown.error()));
    }
}

// The verdict is shown whatever it holds. Only when it carries a value is the grid replaced by the
// lines that value keeps, with the first row selected.
void CsopBefiz::BEFIZFEL() {
    const auto verdict = invoicing::BEFIZFEL(c_.db, c_.prompter, {lines_, type_->currentText()});
    core::show(c_.prompter, verdict);
    if (!verdict || !verdict->value) {
        return;
    }
    lines_ = verdict->value->kept;
    fillGrid();
    if (!lines_.isEmpty()) {
        grid_->selectRow(0);
    }
    BEFIZOSSZEG();
}

// Escape and closing the window both come through reject, so each asks for confirmation before the
// dialog closes.
void CsopBefiz::reject() {
    if (c_.prompter.question(QStringLiteral("Bezárja az ablakot?"), QStringLiteral("Kérdés"))) {
        QDialog::reject();
    }
}

// The CSOPBEFIZ entry builds the window on the stack and runs it modally through runDialog, so it
// lives only for that call; the context must outlive the registry, which holds it by reference.
void registerGroupPaymentEntries(ui::EntryRegistry& entries, PaymentWindowsContext& context) {
    entries.add(QStringLiteral("CSOPBEFIZ"), [&context](QWidget* parent, const ui::EntryArgument&) {
        CsopBefiz window(context, parent);
        context.runDialog(window);
    });
}

}  // namespace tarvo::invoicing

#include "moc_group_payment_window.cpp"
