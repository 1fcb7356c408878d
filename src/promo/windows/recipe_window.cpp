/*
 * Runs the modal recipe dialog around a RecipeEditor. The left grid mirrors the editor's working
 * copy and the right grid lists the products offered by the filter. A double-click on a product
 * appends it, Töröl removes the selected row, and in-place edits of the three discount columns go
 * through DiscountDelegate and itemChanged into editor_.setDiscount. Every change is shown by
 * rebuilding the grid from the editor, and filling_ keeps these rebuilds from being read back as
 * user edits. closing_ marks a close already decided by a button, so only Escape and the window's
 * close box ask for confirmation. AKCIORECEPT loads the editor before the window opens, and
 * registerPromoEntries exposes it as a named entry.
 */
#include "promo/windows/recipe_window.h"

#include <QDir>

#include "ui/named.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace tarvo::promo {

namespace {

// Columns 3, 4 and 5 hold the Single, Duo and Trio discounts, so column minus this constant is the
// Tier value.
constexpr int kFirstDiscountColumn = 3;

// In-place editing of a discount cell with the picture "999999".
class DiscountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // The object name lets RECEPTMENT find an editor that is still open with findChild.
        auto* edit = ui::named<QLineEdit>("Edit_Kedvezmeny", parent);
        edit->setMaxLength(6);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,6}")), edit));
        return edit;
    }
};

// When there are fewer widths than headers, the remaining columns keep their default width.
QTableWidget* makeGrid(const char* name, const QStringList& headers, const QList<int>& widths,
                       QWidget* parent) {
    auto* grid = ui::named<QTableWidget>(name, parent);
    grid->setColumnCount(static_cast<int>(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i) {
        grid->setColumnWidth(i, widths[i]);
    }
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

// Each fill creates new items, and the table owns them once setItem is called. Only the discount
// cells are made editable.
QTableWidgetItem* cell(const QString& text, bool right, bool editable) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) {
        flags |= Qt::ItemIsEditable;
    }
    item->setFlags(flags);
    return item;
}

QPushButton* makeButton(const char* name, const QString& caption, int column, QWidget* parent) {
    auto* button = ui::named<QPushButton>(name, caption, parent);
    // The buttons sit in one row, and column is their x position.
    button->setGeometry(column, 2, 80, 80);
    // Pressed by a click, Space or Enter on it, never as the dialog's
    // default: Enter in the filter would otherwise also press "Töröl".
    button->setAutoDefault(false);
    return button;
}

}  // namespace

RecipeWindow::RecipeWindow(const RecipeContext& context, RecipeEditor& editor, QWidget* parent)
    : QDialog(parent), c_(context), editor_(editor) {
    setObjectName(QStringLiteral("Form_Recept"));
    setModal(true);
    setWindowTitle(editor_.productName() + QStringLiteral(" Receptje"));
    setFixedSize(990, 650);

    connect(makeButton("Button_Torol", QStringLiteral("Töröl"), 5, this), &QPushButton::clicked,
            this, &RecipeWindow::ONCLICK_TOROL);
    connect(makeButton("Button_Nyomtat", QStringLiteral("Nyomtat"), 175, this),
            &QPushButton::clicked, this, &RecipeWindow::ONCLICK_NYOMTAT);
    connect(makeButton("Button_Ment", QStringLiteral("Ment és kilép"), 345, this),
            &QPushButton::clicked, this, &RecipeWindow::RECEPTMENT);
    connect(makeButton("Button_Kilep", QStringLiteral("Kilép"), 430, this),
            &QPushButton::clicked, this, &RecipeWindow::ONCLICK_KILEP);

    ui::named<QLabel>("Label_Recept", QStringLiteral("RECEPT"), this)->setGeometry(5, 90, 200, 15);
    recipe_ = makeGrid("Grid_Recept",
                       {QStringLiteral("Id"), QStringLiteral("Név"), QStringLiteral("Ft"),
                        QStringLiteral("Akciós"), QStringLiteral("Duo"), QStringLiteral("Trio")},
                       {50, 220, 90, 60, 60, 60}, this);
    recipe_->setGeometry(5, 105, 550, 450);
    recipe_->setFont(QFont(QStringLiteral("Verdana"), 9));
    // Editing starts on a double-click or the edit key, and only in the editable discount cells.
    recipe_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    delegate_ = new DiscountDelegate(recipe_);
    for (int col = kFirstDiscountColumn; col < kFirstDiscountColumn + 3; ++col) {
        recipe_->setItemDelegateForColumn(col, delegate_);
    }
    // itemChanged also fires for setItem and setText made by the code, which is why discountEdited
    // checks filling_.
    connect(recipe_, &QTableWidget::itemChanged, this, &RecipeWindow::discountEdited);
    ui::named<QLabel>("Label_Modosit", QStringLiteral("Dupla kattintás a mennyiségre: Módosít"),
                      this)
        ->setGeometry(5, 590, 400, 15);

    ui::named<QLabel>("Label_Cikk", QStringLiteral("Díjtételek, dupla kattintás új tétel"), this)
        ->setGeometry(560, 2, 410, 13);
    products_ = makeGrid("Grid_Cikk", {QStringLiteral("Id"), QStringLiteral("Név"), QStringLiteral("Ft")},
                         {50, 260, 65}, this);
    products_->setGeometry(560, 15, 410, 565);
    products_->setFont(QFont(QStringLiteral("Courier New"), 10));
    products_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    products_->setStyleSheet(
        QStringLiteral("QTableWidget#Grid_Cikk { background-color: rgb(173, 216, 230); }"));
    // The double-clicked cell has become current, so RECEPTBE reads its row through currentRow.
    connect(products_, &QTableWidget::cellDoubleClicked, this, [this] { RECEPTBE(); });

    ui::named<QLabel>("Label_Szuro", QStringLiteral("Szűrő"), this)->setGeometry(560, 585, 45, 20);
    search_ = ui::named<QLineEdit>("cSearch", this);
    search_->setGeometry(610, 585, 200, 20);
    search_->setMaxLength(30);
    // Typed in capitals; the name match ignores case anyway.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int position = search_->cursorPosition();
            search_->setText(upper);
            search_->setCursorPosition(position);
        }
    });
    // The list is queried again only on Enter, not on every keystroke.
    connect(search_, &QLineEdit::returnPressed, this, &RecipeWindow::fillProducts);

    // The first row is selected when there is one, and -1 leaves the grid without a selection.
    fillRecipe(editor_.rows().isEmpty() ? -1 : 0);
    search_->clear();
    fillProducts();
    if (!parent) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
}

// Rebuilds every row from the editor. An out-of-range selected value, such as -1 after the last
// row was removed, leaves no current cell and no selection.
void RecipeWindow::fillRecipe(int selected) {
    filling_ = true;
    recipe_->clearContents();
    const QList<RecipeRow>& rows = editor_.rows();
    recipe_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const RecipeRow& row = rows[r];
        recipe_->setItem(r, 0, cell(row.id, true, false));
        recipe_->setItem(r, 1, cell(row.name, false, false));
        recipe_->setItem(r, 2, cell(priceText(row.price), true, false));
        for (int t = 0; t < 3; ++t) {
            recipe_->setItem(r, kFirstDiscountColumn + t,
                             cell(discountText(row.discounts[static_cast<size_t>(t)]), true, true));
        }
    }
    filling_ = false;
    if (selected >= 0 && selected < recipe_->rowCount()) {
        recipe_->setCurrentCell(selected, 0);
        recipe_->selectRow(selected);
    } else {
        recipe_->setCurrentCell(-1, -1);
        recipe_->clearSelection();
    }
}

void RecipeWindow::discountEdited(QTableWidgetItem* item) {
    if (filling_ || !item || item->column() < kFirstDiscountColumn) {
        return;
    }
    const int row = item->row();
    const auto tier = static_cast<Tier>(item->column() - kFirstDiscountColumn);
    // The return value is not needed, because the redisplay below shows the outcome. Typing "0250"
    // stores -250 forints and shows "250"; typing "12a" keeps and shows the old value.
    editor_.setDiscount(row, tier, item->text());
    // Shows what is kept: the typed amount, or the old one when refused.
    filling_ = true;
    item->setText(discountText(editor_.rows()[row].discounts[static_cast<size_t>(tier)]));
    filling_ = false;
}

void RecipeWindow::fillProducts() {
    // On failure the list becomes empty after the message, so the grid never shows rows of an
    // older filter.
    auto listed = offeredProducts(c_.db, search_->text());
    offered_ = listed ? std::move(*listed) : QList<OfferedProduct>{};
    if (!listed) {
        c_.prompter.message(listed.error().message, {}, core::MessageKind::Stop);
    }
    products_->clearContents();
    products_->setRowCount(static_cast<int>(offered_.size()));
    for (int r = 0; r < offered_.size(); ++r) {
        products_->setItem(r, 0, cell(offered_[r].id, true, false));
        products_->setItem(r, 1, cell(offered_[r].name, false, false));
        products_->setItem(r, 2, cell(priceText(offered_[r].price), true, false));
    }
    // Focus returns to the filter, ready for the next search.
    search_->setFocus();
}

void RecipeWindow::RECEPTBE() {
    const int row = products_->currentRow();
    // The grid rows follow offered_ index by index, so the row number picks the product.
    if (row < 0 || row >= offered_.size()) {
        return;
    }
    editor_.add(offered_[row]);
    // The new row is last in the list and is selected.
    fillRecipe(static_cast<int>(editor_.rows().size()) - 1);
}

void RecipeWindow::ONCLICK_TOROL() {
    // A current cell without a selected row counts as no choice, and the editor then asks the user
    // to pick a row.
    const bool chosen = recipe_->selectionModel()->hasSelection();
    const auto next = editor_.remove(chosen ? recipe_->currentRow() : -1);
    if (next) {
        fillRecipe(*next);
    }
}

void RecipeWindow::ONCLICK_NYOMTAT() {
    const auto printer = c_.printing.choosePrinter(QStringLiteral("Recept"));
    if (!printer) {
        return;
    }
    // The document is built from the working copy, so unsaved edits are printed too.
    c_.printing.preview(recipeDocument(editor_.productName(), editor_.rows(), c_.logoPath),
                        *printer);
}

void RecipeWindow::RECEPTMENT() {
    // An edit still open in a cell counts as typed.
    if (auto* open = recipe_->findChild<QLineEdit*>(QStringLiteral("Edit_Kedvezmeny"))) {
        // Committing makes the view write the editor's text into the item. That fires itemChanged
        // and then discountEdited, so the value reaches the editor before the save.
        emit delegate_->commitData(open);
    }
    // When the save fails, the dialog stays open and keeps the working copy for another try.
    if (!editor_.save()) {
        return;
    }
    // This is set before done(), so a close event that follows does not ask again.
    closing_ = true;
    done(QDialog::Accepted);
}

void RecipeWindow::ONCLICK_KILEP() {
    closing_ = true;
    done(QDialog::Rejected);
}

// Asks the user only when no button has already decided to close.
bool RecipeWindow::confirmClose() {
    return closing_ || c_.prompter.question(QStringLiteral("Biztosan bezárod?"));
}

// Escape ends up here, and the dialog closes only after confirmation.
void RecipeWindow::reject() {
    if (confirmClose()) {
        closing_ = true;
        QDialog::reject();
    }
}

void RecipeWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The numeric keypad's Enter carries KeypadModifier, so it counts as a plain Enter.
    const Qt::KeyboardModifiers others =
        event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (!enter || others != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // The filter has taken its Enter already; elsewhere only a button with
    // the focus is pressed.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
    }
    // The key is accepted without calling the base handler, so QDialog never presses a default
    // button on Enter.
    event->accept();
}

// The window's close box ends up here. Ignoring the event keeps the dialog open.
void RecipeWindow::closeEvent(QCloseEvent* event) {
    if (confirmClose()) {
        closing_ = true;
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void AKCIORECEPT(const RecipeContext& context, QWidget* parent, const RecipeProduct& product) {
    // The id is trimmed here. When load() fails, the user has already seen a message and no window
    // opens.
    RecipeEditor editor(context.db, context.prompter, product.id.trimmed(), product.name);
    if (!editor.load()) {
        return;
    }
    // The window keeps a reference to editor, which lives on this stack frame until exec()
    // returns.
    RecipeWindow window(context, editor, parent);
    window.exec();
}

void registerPromoEntries(ui::EntryRegistry& entries, const RecipeContext& context) {
    // The product comes typed; a bare text is its id.
    entries.add(QStringLiteral("AKCIORECEPT"), [context](QWidget* parent, const ui::EntryArgument& argument) {
        AKCIORECEPT(context, parent,
                    argument.value<RecipeProduct>().value_or(RecipeProduct{argument.text(), {}}));
    });
}

void registerPromoEntries(const ui::Services& services) {
    // The context is shared and kept alive by the registry. The logo path is built under the
    // program folder whether or not the file exists, and recipeDocument checks for it when
    // printing.
    const auto context = std::make_shared<const RecipeContext>(RecipeContext{
        services.db, services.prompter, services.printing,
        QDir(services.session.programFolder).filePath(QStringLiteral("Kepek/ceglogo.bmp"))});
    services.entries.keep(context);
    registerPromoEntries(services.entries, *context);
}

}  // namespace tarvo::promo

#include "moc_recipe_window.cpp"
