/*
 * Builds the subscriber desk: a search grid at the top and seven tab pages below it that show the
 * data of the subscriber picked in the grid. Every change to the filter combo, the limit, the
 * payment checkbox or a search field goes through PULTGRID_FILL, which runs runSearch and redraws
 * the grid. Picking a row goes through PULTGRID_CHANGED, which stores the row's code in
 * ctx_.session.AKTPARTID and refills the data sheet, the visible tab, the tickets and the NetAdmin
 * combo; that id is the state every page filler and button reads. The quiet_ flag lets code change
 * several search fields and refill once afterwards, while three timers record history, poll open
 * alerts and delay the sKieg search. Widgets are placed by hand in layOut and layOutAccount on
 * each resize, and open() must run after construction to apply rights, fill the grid and start the
 * alert polling.
 */
#include "desk/windows/pult_window.h"

#include "ui/tree_item.h"

#include "app/rights.h"
#include "common/numbers.h"
#include "common/windows/grid_tools.h"
#include "core/formats.h"
#include "desk/actions.h"
#include "desk/pages.h"
#include "ledger/balance.h"
#include "ui/named.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <string_view>

namespace tarvo::desk {

namespace {

// Right numbers passed to app::JOGOSULT. applyRights and ADATLAP_FILL read a result of 2 as view
// only and 3 as forbidden.
constexpr int kRightInvoicing = 1;
constexpr int kRightSubscriber = 2;
const QColor kWhite(255, 255, 255);
// Used only by layOutAccount: the window width up to which the account page is pulled in, and the
// most pixels it is pulled at the page's right edge.
constexpr int kNarrowScreen = 1900;
constexpr int kNarrowShift = 40;
// How long typing in sKieg rests before the grid is refilled.
constexpr int kSleepFillMs = 600;

// Every grid of the desk is read-only, selects whole rows one at a time and has 20-pixel rows. It
// starts with no rows and as many columns as there are headers.
QTableWidget* makeGrid(const char* name, const QStringList& headers, QWidget* parent) {
    auto* grid = ui::named<QTableWidget>(name, 0, int(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    return grid;
}

// Cells beyond the grid's column count are dropped, and columns beyond the given cells keep
// whatever they held. Each caller sets the row count before writing rows, and every written item
// gets the given background.
void setRow(QTableWidget* grid, int row, const QStringList& cells, const QColor& colour = kWhite) {
    for (int c = 0; c < cells.size() && c < grid->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(cells.at(c));
        item->setBackground(colour);
        grid->setItem(row, c, item);
    }
}

// Gives an empty string for a cell that holds no item, so callers can read sparse rows without
// checking.
QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// A small picture drawn in place of one missing from the picture folder.
QIcon drawnPicture(const QString& name) {
    // The names are compared exactly, so "Haz", "Termek" and "Telefon" get their own drawings. Any
    // other name, "Box" among them, gets the set-top box.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    if (name == u"Haz") {  // a house: walls and a red roof
        p.setBrush(QColor(240, 220, 170));
        p.drawRect(3, 7, 10, 8);
        p.setBrush(QColor(200, 40, 40));
        p.drawPolygon(QPolygon({QPoint(1, 8), QPoint(8, 1), QPoint(15, 8)}));
    } else if (name == u"Termek") {  // a parcel with its band
        p.setBrush(QColor(210, 170, 110));
        p.drawRect(2, 4, 12, 10);
        p.drawLine(8, 4, 8, 14);
        p.drawLine(2, 8, 14, 8);
    } else if (name == u"Telefon") {  // a desk phone
        p.setBrush(QColor(40, 40, 40));
        p.drawRoundedRect(1, 3, 14, 4, 2, 2);
        p.setBrush(QColor(90, 90, 90));
        p.drawRect(4, 7, 8, 7);
    } else {  // a set-top box with its lamp
        p.setBrush(QColor(70, 70, 90));
        p.drawRect(1, 6, 14, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 220, 0));
        p.drawEllipse(11, 8, 2, 2);
    }
    return QIcon(pixmap);
}

// The data sheet's fields are shown only; they are written by ADATLAP_FILL and cleared by
// clearPages, never typed into.
QLineEdit* readOnly(const char* name, QWidget* parent) {
    auto* edit = ui::named<QLineEdit>(name, parent);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

// Builds every widget at once but starts no timer: the events timer starts in open(), and the
// history timer starts on the first PULTGRID_CHANGED. Loading waits for open().
Pult::Pult(DeskContext context, DeskHooks hooks, QWidget* parent)
    : QWidget(parent), ctx_(std::move(context)), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("Pult"));
    setWindowTitle(QStringLiteral("Pult"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(217, 221, 162));
    setPalette(palette);
    // Dialogs run through this member rather than by calling exec directly, so STATUSZCSERE's
    // dialog can be run another way by whoever replaces it.
    runDialog_ = [](QDialog& dialog) { return dialog.exec(); };
    // No leftover subscriber from the session may feed a page before a grid row has been picked.
    ctx_.session.AKTPARTID = {};
    // The deposit booking marks its own payments through this variable.
    ctx_.db.setVariable(QStringLiteral("csoportos"), QString());
    // Builds the grid, the search row, the side buttons and all seven pages, so the timers below
    // only need those widgets to exist.
    buildUpper();

    historyTimer_ = ui::named<QTimer>("history", this);
    // The timer repeats every 7.5 seconds once started. PARTHISTORYNEW does nothing while the
    // current subscriber already heads the list, so resting on one subscriber writes its history
    // entry once.
    historyTimer_->setInterval(7500);
    connect(historyTimer_, &QTimer::timeout, this, &Pult::PARTHISTORYNEW);
    eventsTimer_ = ui::named<QTimer>("events", this);
    // The alert state is re-read every ten seconds for as long as the desk lives, once open() has
    // started the timer.
    eventsTimer_->setInterval(10000);
    connect(eventsTimer_, &QTimer::timeout, this, &Pult::EVENTS_ALERT);
    resize(1600, 900);
}

QPushButton* Pult::button(const char* name, const QString& caption, QWidget* parent) {
    return ui::named<QPushButton>(name, caption, parent);
}

void Pult::buildUpper() {
    // The combo's index plus one is the 1-based FilterMode that currentRequest sends to the
    // search.
    filter_ = ui::named<QComboBox>("combo_szur", this);
    filter_->addItems(filterEntries());
    filter_->setMaxVisibleItems(18);
    // This fires on changes made in code as well; showFiltered relies on that to refill the grid.
    // Inside setSearchQuietly the fill returns at once because quiet_ is set.
    connect(filter_, &QComboBox::currentIndexChanged, this, [this] { PULTGRID_FILL(); });

    auto* invoiceSearch = button("Button_27", QStringLiteral("Számlaszámot keres"), this);
    connect(invoiceSearch, &QPushButton::clicked, this, &Pult::SZLASZAMKER);
    // This button is the first entry of sideButtons_. layOut places it on the top row beside the
    // combo, and stacks the others in the right-hand column.
    sideButtons_.append(invoiceSearch);

    history_ = ui::named<QComboBox>("Combo_history", this);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPointSize(10);
    history_->setFont(fixed);
    // The drop-down list is wider than the combo itself, so history entries are not cut in the
    // list.
    history_->view()->setMinimumWidth(450);
    connect(history_, &QComboBox::activated, this, [this] { ONCHANGE_COMBO_HISTORY(); });

    auto* limitLabel = ui::named<QLabel>("Label_1", QStringLiteral("Limit:"), this);
    limitLabel->setObjectName(QStringLiteral("Label_1"));
    limit_ = ui::named<QLineEdit>("Tb_Limit", QStringLiteral("300"), this);
    // The validator takes 0 to 1000000 but lets the field be empty while typing. An empty field
    // reads as 0 in currentRequest, and a limit of 0 leaves the grid as it is.
    limit_->setValidator(new QIntValidator(0, 1000000, limit_));
    // Each keystroke in the limit runs a full search.
    connect(limit_, &QLineEdit::textChanged, this, [this] { PULTGRID_FILL(); });
    records_ = ui::named<QLabel>("label_GridpartRecords", QStringLiteral("0 sor"), this);
    showPayment_ = ui::named<QCheckBox>("Check_ShowPayment", QStringLiteral("Fiz.módok mutatása"), this);
    connect(showPayment_, &QCheckBox::toggled, this, [this] { PULTGRID_FILL(); });

    grid_ = makeGrid("GridPart",
                     {QStringLiteral("Status"), QStringLiteral("Kód"), QStringLiteral("Név"),
                      QStringLiteral("Település"), QStringLiteral("Utca"), QStringLiteral("Házszám"),
                      QStringLiteral("Valami")},
                     this);
    // These widths must match those in layOut, which place each search field exactly under its
    // column.
    const int widths[] = {80, 70, 300, 200, 200, 100, 140};
    for (int c = 0; c < 7; ++c) {
        grid_->setColumnWidth(c, widths[c]);
    }
    // currentCellChanged reports the new and the previous cell. Moving between columns of the same
    // row therefore does not reload the pages.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                if (row != previous) {
                    PULTGRID_CHANGED();
                }
            });
    // The subscriber's module may have changed the row, so the pages are read again for whichever
    // row is current after it closes.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (openEntry(QStringLiteral("ELOFIZETO"))) {
            PULTGRID_CHANGED();
        }
    });

    // The extra column's search waits until typing rests: its balance limit
    // reads every balance.
    sleepFill_ = ui::named<QTimer>("sleepFill", this);
    // start() restarts a running single-shot timer. The fill therefore runs only once typing has
    // paused for 600 ms, however many keys came before.
    sleepFill_->setSingleShot(true);
    sleepFill_->setInterval(kSleepFillMs);
    connect(sleepFill_, &QTimer::timeout, this, &Pult::PULTGRID_FILL);
    // The order matches SearchFields and the grid's columns. layOut and open() address these
    // fields by index (open clears only the first six).
    const char* names[] = {"sState", "sId", "sName", "sVaros", "sUtca", "sHsz", "sKieg"};
    for (const char* name : names) {
        auto* field = ui::named<QLineEdit>(name, this);
        // Only sKieg is delayed; every other field refills the grid on each change.
        if (std::string_view(name) == "sKieg") {
            connect(field, &QLineEdit::textChanged, this, &Pult::PULTGRID_SLEEP_FILL);
        } else {
            connect(field, &QLineEdit::textChanged, this, [this] { PULTGRID_FILL(); });
        }
        searchFields_.append(field);
    }
    // Named pointers into searchFields_, so currentRequest can read each field by meaning.
    sState_ = searchFields_[0];
    sId_ = searchFields_[1];
    sName_ = searchFields_[2];
    sVaros_ = searchFields_[3];
    sUtca_ = searchFields_[4];
    sHsz_ = searchFields_[5];
    sKieg_ = searchFields_[6];
    clear_ = button("Button_ToClearTheSearchFields", QStringLiteral("X"), this);
    clear_->setToolTip(QStringLiteral("Kereső mezők törlése"));
    connect(clear_, &QPushButton::clicked, this, &Pult::ONACTION_CLEARTHESEARCHFIELDS);

    auto* newSub = button("Button_1", QStringLiteral("Új előfizető"), this);
    connect(newSub, &QPushButton::clicked, this, [this] {
        // A new subscriber is opened with "UJ" and without requiring a current subscriber (the
        // last argument is false).
        openEntry(QStringLiteral("ELOFIZETO"), QStringLiteral("UJ"), false);
    });
    auto* edit = button("Button_2", QStringLiteral("Szerkesztés"), this);
    connect(edit, &QPushButton::clicked, this, [this] {
        if (openEntry(QStringLiteral("ELOFIZETO"))) {
            PULTGRID_CHANGED();
        }
    });
    // Changes the status letter of the highlighted row; STATUSZCSERE refuses when no row or no
    // subscriber is current.
    auto* status = button("Button_4", QStringLiteral("Státuszt változtat"), this);
    connect(status, &QPushButton::clicked, this, &Pult::STATUSZCSERE);
    auto* help = button("Button_Help", QStringLiteral("?"), this);
    help->setToolTip(QStringLiteral("Súgó a szerződéshez"));
    connect(help, &QPushButton::clicked, this,
            [this] { ctx_.entries.open(QStringLiteral("SZERZSUGO"), this); });
    auto* contract = button("Button_5", QStringLiteral("Szerződés nyomt."), this);
    connect(contract, &QPushButton::clicked, this, [this] {
        // The tree's selected item says which service location; an item
        // that stands for nothing goes as one without a kind.
        const QTreeWidgetItem* item = tree_->currentItem();
        // An item with a stored reference passes it on. An item without one passes a reference of
        // null kind, id 0 and the item's text. With no current item, only the mode goes.
        const auto ref = item ? ui::treeItemRef(item).value_or(ui::TreeItemRef{QChar(), 0, item->text(0)})
                              : std::optional<ui::TreeItemRef>{};
        const QString mode = QStringLiteral("SzolgHely");
        openEntry(QStringLiteral("SZERZODESTNYOMTAT"), ref ? ui::EntryArgument::of(*ref, mode) : ui::EntryArgument(mode));
    });
    auto* office = button("Button_6", QStringLiteral("Office-ba exportál"), this);
    connect(office, &QPushButton::clicked, this, [this] {
        common::GRID_TOOPENOFFICE(grid_, ctx_.prompter,
                                  common::ExportTarget{ctx_.exportFolder, &ctx_.shell, &ctx_.clock});
    });
    // The order of this list is the top-to-bottom order of the right-hand column that layOut
    // builds.
    sideButtons_ << newSub << edit << status << help << contract << office;

    // The tab indexes matter: PULTTAB_CHANGED loads page 1 (services), 2 (account), 3 (event log),
    // 4 (fault reports) and 6 (documents). Page 0 is loaded each time through ADATLAP_FILL, and
    // page 5 by PULTGRID_CHANGED through GRIDFILL_TICKETS.
    tabs_ = ui::named<QTabWidget>("Tab_2", this);
    const QStringList pages{QStringLiteral("Adatlap"), QStringLiteral("Szolgáltatások díjtételek"),
                            QStringLiteral("Folyószámla"), QStringLiteral("Eseménynapló"),
                            QStringLiteral("Hibajegyek"), QStringLiteral("ÚJ hibajegyek"),
                            QStringLiteral("Dokumentumok")};
    QList<QWidget*> widgets;
    for (const QString& caption : pages) {
        auto* page = new QWidget(tabs_);
        tabs_->addTab(page, caption);
        widgets.append(page);
    }
    // The builders take their pages by position, so this order must follow the captions above.
    buildDataSheet(widgets[0]);
    buildServices(widgets[1]);
    buildAccount(widgets[2]);
    buildEventLog(widgets[3]);
    buildFaultReports(widgets[4]);
    buildTickets(widgets[5]);
    buildDocuments(widgets[6]);
    // Switching tabs re-reads the data sheet and the newly shown page for the current subscriber.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { PULTTAB_CHANGED(); });
}

void Pult::buildDataSheet(QWidget* page) {
    auto* layout = new QGridLayout(page);
    int row = 0;
    // Puts one caption per grid row with its named fields side by side. ADATLAP_FILL finds the
    // fields by name, and clearPages finds them by their "Text_" prefix.
    const auto line = [&](const QString& caption, std::initializer_list<const char*> names) {
        layout->addWidget(new QLabel(caption, page), row, 0);
        auto* box = new QHBoxLayout;
        for (const char* name : names) {
            box->addWidget(readOnly(name, page));
        }
        layout->addLayout(box, row, 1);
        ++row;
    };
    line(QStringLiteral("Ügyfélszám"), {"Text_Id"});
    line(QStringLiteral("Név"), {"Text_Name", "Text_Name2"});
    line(QStringLiteral("Cím"), {"Text_Irsz", "Text_City", "Text_Street", "Text_Hsz"});
    line(QStringLiteral("Típus"), {"Text_Tipus"});
    line(QStringLiteral("Fizetési mód"), {"Text_Fizmod"});
    line(QStringLiteral("Anyja neve, születési helye, ideje"), {"Text_Anyanev", "Text_Szulhely", "Text_Szulido"});
    line(QStringLiteral("Szem. ig. sz., adószám, cégjegyzék sz."), {"Text_Szigszam", "Text_Adoszam", "Text_Cegszam"});
    line(QStringLiteral("Bankszámla száma, bank neve"), {"Text_Bankszla", "Text_Bank"});
    line(QStringLiteral("Nyitó összeg, szerződéskötés dátuma"), {"Text_NyitoFT", "Text_Szerzdat"});
    // The opening amount is a number, so it lines up on the right.
    ui::control<QLineEdit>(page, "Text_NyitoFT")->setAlignment(Qt::AlignRight);

    layout->addWidget(new QLabel(QStringLiteral("Befiz. azonosító"), page), row, 0);
    // Shows the payer id built by common::SUBID2LUHN in PULTGRID_CHANGED, in large selectable type
    // so it can be copied.
    payerId_ = ui::named<QLabel>("Label_Ids", page);
    QFont big = payerId_->font();
    big.setPointSize(20);
    payerId_->setFont(big);
    payerId_->setToolTip(QStringLiteral("Ellenőrző kóddal ellátott befizető azonosító"));
    payerId_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(payerId_, row++, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("Fiz.Sátusz:"), page));
    paymentStatus_ = ui::named<QLabel>("Label_FizStatus", page);
    paymentStatus_->setStyleSheet(QStringLiteral("color: green;"));
    statusRow->addWidget(paymentStatus_);
    statusRow->addWidget(new QLabel(QStringLiteral("Számlázás:"), page));
    billingCycle_ = ui::named<QLabel>("Label_billing_cycle", page);
    QFont cycleFont = billingCycle_->font();
    cycleFont.setPointSize(14);
    billingCycle_->setFont(cycleFont);
    statusRow->addWidget(billingCycle_);
    statusRow->addStretch();
    layout->addLayout(statusRow, row++, 1);

    // Column 0 holds the row id used by save and delete, column 2 the name compared with
    // kOwnNumberName, and column 5 the full number that ONCHANGE_PHONEGRID splits into the editor.
    phoneBook_ = makeGrid("Grid_PhoneBook",
                          {QStringLiteral("#id"), QStringLiteral("Telefon./Email"), QStringLiteral("Név"),
                           QStringLiteral("Dátum"), QStringLiteral("Megj"),
                           QStringLiteral("Teljes telefonszám")},
                          page);
    // The id column is only 5 pixels wide; it is there to be read, not seen.
    phoneBook_->setColumnWidth(0, 5);
    phoneBook_->setColumnWidth(1, 140);
    phoneBook_->setColumnWidth(2, 160);
    // Any cell change, even within one row, refills the phone editor from the current row.
    connect(phoneBook_, &QTableWidget::currentCellChanged, this, [this] { ONCHANGE_PHONEGRID(); });
    // After nine caption rows, the payer id row and the status row, row is 11. The phone book then
    // spans grid rows 0 to 9 of column 2, and the editor takes row 10 beside the status line.
    layout->addWidget(phoneBook_, 0, 2, row - 1, 1);
    auto* editor = new QHBoxLayout;
    phoneCountry_ = ui::named<QLineEdit>("phoneCountry", page);
    // The country and area codes take at most two characters each, and the number at most 15.
    phoneCountry_->setMaxLength(2);
    phoneArea_ = ui::named<QLineEdit>("phoneArea", page);
    phoneArea_->setMaxLength(2);
    phoneNumber_ = ui::named<QLineEdit>("phoneNumber", page);
    phoneNumber_->setMaxLength(15);
    phoneName_ = ui::named<QLineEdit>("phoneName", page);
    newPhone_ = button("Button_NewPhone", QStringLiteral("Új telefon"), page);
    savePhone_ = button("Button_SavePhone", QStringLiteral("Ment"), page);
    deletePhone_ = button("Button_DeletePhone", QStringLiteral("Töröl"), page);
    connect(newPhone_, &QPushButton::clicked, this, &Pult::ONCLICK_INSERTPHONE);
    connect(savePhone_, &QPushButton::clicked, this, &Pult::ONCLICK_SAVEPHONENUMBER);
    connect(deletePhone_, &QPushButton::clicked, this, &Pult::ONCLICK_DELETEPHONENUMBER);
    for (QWidget* w : std::initializer_list<QWidget*>{phoneCountry_, phoneArea_, phoneNumber_, phoneName_,
                                                      newPhone_, savePhone_, deletePhone_}) {
        editor->addWidget(w);
    }
    layout->addLayout(editor, row - 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
}

void Pult::buildServices(QWidget* page) {
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    tree_ = ui::named<QTreeWidget>("Tree1", page);
    tree_->setHeaderHidden(true);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPointSize(12);
    tree_->setFont(fixed);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { TREEVISSZA(item); });
    left->addWidget(tree_);
    auto* bottom = new QHBoxLayout;
    showOlds_ = ui::named<QCheckBox>("cb_showOlds", QStringLiteral("Lejárt díjtételek mutatása"), page);
    showOlds_->setToolTip(QStringLiteral("Még nincs teljesen kész, de már működik!"));
    connect(showOlds_, &QCheckBox::toggled, this, [this] { TREETOLT(); });
    warning_ = ui::named<QLabel>("Label_Warning", page);
    warning_->setStyleSheet(QStringLiteral("color: red;"));
    bottom->addWidget(showOlds_);
    bottom->addWidget(warning_, 1);
    left->addLayout(bottom);
    layout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    // The entries flagged true are the deletes; they are handed the tree's selected item so that
    // the module knows what to remove.
    addEntryButtons(buttons, page, {{"Button_8", "Új hely", "HELYFEL", "UJ"},
                   {"Button_10", "Hely törlés", "HELYTOROL", "", true},
                   {"Button_11", "Új díjcsomag", "DIJFEL", "UJ"},
                   {"Button_13", "Díjtétel törlés", "DIJTOROL", "", true},
                   {"Button_9", "Új telefon", "TELFEL", "UJ"},
                   {"Button_14", "Telefon törlés", "TELTOROL", "", true},
                   {"Button_15", "Interfész", "TELINTERFESZ", ""},
                   {"Button_26", "Részletes számla", "TELSZLARESZLETEZ", ""},
                   {"Button_12", "Új Digitális", "BOXFEL", "UJ"},
                   {"Button_28", "Digitális törlés", "BOXTOROL", "", true},
                   {"Button_36", "Digi-Fész", "DIGIPANEL", ""}});
    buttons->addStretch();
    layout->addLayout(buttons);
}

// Makes one button per entry. The caption is read as UTF-8, while the entry and argument are read
// as Latin-1 and turned into QStrings once, then captured by value in the click handler.
void Pult::addEntryButtons(QBoxLayout* row, QWidget* page, std::initializer_list<EntryButton> list) {
    for (const EntryButton& a : list) {
        auto* b = button(a.name, QString::fromUtf8(a.caption), page);
        const QString entry = QString::fromLatin1(a.entry);
        const QString argument = QString::fromLatin1(a.argument);
        const bool selected = a.selectedItem;
        connect(b, &QPushButton::clicked, this, [this, entry, argument, selected] {
            // The deletes get the tree's selected item.
            const auto ref = selected ? ui::treeItemRef(tree_->currentItem()) : std::nullopt;
            openEntry(entry, ref ? ui::EntryArgument::of(*ref, argument) : ui::EntryArgument(argument));
        });
        row->addWidget(b);
    }
}

// This page has no layout: every widget is placed by layOutAccount, and the two button lists
// decide the order of the button lines.
void Pult::buildAccount(QWidget* page) {
    // Placed by layOutAccount, so that narrow screens can shift it.
    paymentsLabel_ = new QLabel(QStringLiteral("Befizetések"), page);
    payments_ = makeGrid("Grid_Befiz",
                         {QStringLiteral("Dátum"), QStringLiteral("Biz"), QStringLiteral("Összeg"),
                          QStringLiteral("Megj"), QStringLiteral("Rontott"), QStringLiteral("Created"),
                          QStringLiteral("ID")},
                         page);
    payments_->setToolTip(QStringLiteral("Dupla kattintással megtekinthető a bizonylat!"));
    connect(payments_, &QTableWidget::cellDoubleClicked, this, [this] {
        // With no selected payment, the payment module opens with an empty argument.
        const auto selected = selectedPayment();
        openEntry(QStringLiteral("BEFIZET"), selected ? ui::EntryArgument::of(*selected) : ui::EntryArgument());
    });
    invoicesLabel_ = new QLabel(QStringLiteral("Számlák"), page);
    invoices_ = makeGrid("Grid_Szamla",
                         {QStringLiteral("Dátum"), QStringLiteral("Szlasz."), QStringLiteral("Összeg"),
                          QStringLiteral("Nyomtatva"), QStringLiteral("Rontott"), QStringLiteral("Csekk"),
                          QStringLiteral("NAV")},
                         page);
    invoices_->setToolTip(QStringLiteral("Dupla kattintással megtekinthető a számla tartalma!"));
    // A double click does the same as the "Button_34" button: it opens the invoice view with mode
    // "2".
    connect(invoices_, &QTableWidget::cellDoubleClicked, this,
            [this] { openInvoiceEntry(QStringLiteral("EGYSZLANYOM"), QStringLiteral("2")); });

    balanceFrame_ = ui::named<QGroupBox>("F_Egyenleg", QStringLiteral("Egyenleg"), page);
    auto* balance = new QHBoxLayout(balanceFrame_);
    balance->setContentsMargins(8, 0, 8, 0);  // one line under the caption
    // Adds the labels to the balance line from left to right. L_Ir and L_Egyenleg get their
    // caption, colour and amount from showBalance.
    const auto label = [&](const char* name, const QString& text = {}) {
        auto* l = ui::named<QLabel>(name, text, balanceFrame_);
        balance->addWidget(l);
        return l;
    };
    label("Label_12", QStringLiteral("Nyitó:"));
    balanceOpening_ = label("L_Nyito");
    label("Label_13", QStringLiteral("Számla:"));
    balanceInvoiced_ = label("L_Szamla");
    label("Label_14", QStringLiteral("Befizetés:"));
    balancePaid_ = label("L_Befiz");
    balanceKind_ = label("L_Ir");
    balanceAmount_ = label("L_Egyenleg");
    // Takes the balance line's place when the subscriber's debt is under recovery;
    // showRecoveryState shows either this message or the balance frame.
    recoveryMessage_ = ui::named<QLabel>(
        "Label_HatralekosUzenet",
        QStringLiteral("Tartozás behajtás alatt áll! Kérem kattintson a hátralékos gombra az "
                       "egyenlege megtekintéséhez..."),
        page);
    recoveryMessage_->setStyleSheet(QStringLiteral("color: red; font-size: 14pt;"));
    recoveryMessage_->setWordWrap(true);
    recoveryMessage_->hide();

    // leftSide puts a button under the payments, otherwise under the invoices. The table order is
    // the order in which layOutAccount lines them up.
    const struct {
        const char* name;
        const char* caption;
        const char* entry;
        bool leftSide;
    } actions[] = {{"Button_16", "Új Befizetés", "BEFIZET", true},
                   {"Button_17", "Nyomtat", "BEFIZNYOM", true},
                   {"Button_18", "Rontott / Élő", "BIZSTORNO", true},
                   {"Button_25", "Egyenleg közlő", "EKOZLO", true},
                   {"Button_23", "Fizetési felszólítás", "RFELSZ", true},
                   {"Button_24", "Csekk nyomtatás", "ECSEKK", true},
                   {"Button_19", "Új Számla", "UJSZAMLA", false},
                   {"Button_20", "Számlát nyomtat", "EGYSZLANYOMNEW", false},
                   {"Button_22", "Számla storno", "SZLASTORNO", false},
                   {"Button_21", "Jóváírás", "JOVAIR", false},
                   {"Button_34", "Számlát néz", "EGYSZLANYOM", false},
                   {"Button_CreatePdfInvoice", "Mentés PDF-be", "CREATEPDFINVOICE", false}};
    for (const auto& a : actions) {
        auto* b = button(a.name, QString::fromUtf8(a.caption), page);
        const QString entry = QString::fromLatin1(a.entry);
        // archive_ is created only after this loop, but the handler reads it only on a click, by
        // which time it exists.
        connect(b, &QPushButton::clicked, this, [this, b, entry] {
            // The arguments these modules take from the desk.
            QString argument;
            // Examples: "Button_16" opens the payment entry with "UJ". "BEFIZNYOM" with no
            // selected payment falls through to openEntry with an empty argument. "EKOZLO" gets
            // "1" while the archive box is checked.
            if (b->objectName() == u"Button_16") {
                argument = QStringLiteral("UJ");
            } else if (entry == u"RFELSZ") {
                // The payment reminder gets the current subscriber's id as text, which is empty
                // when none is current.
                argument = ctx_.session.AKTPARTID.toString();
            } else if (entry == u"EGYSZLANYOMNEW") {
                openInvoiceEntry(entry, QStringLiteral("1"));
                return;
            } else if (entry == u"EGYSZLANYOM") {
                openInvoiceEntry(entry, QStringLiteral("2"));
                return;
            } else if (entry == u"BEFIZNYOM" || entry == u"BIZSTORNO") {
                if (const auto selected = selectedPayment()) {
                    openEntry(entry, ui::EntryArgument::of(*selected, selected->number));
                    return;
                }
            } else if (entry == u"EKOZLO") {
                argument = archive_->isChecked() ? QStringLiteral("1") : QString();
            } else if (entry == u"SZLASTORNO" || entry == u"JOVAIR" || entry == u"CREATEPDFINVOICE") {
                openInvoiceEntry(entry, {});
                return;
            }
            openEntry(entry, argument);
        });
        (a.leftSide ? accountLeft_ : accountRight_).append(b);
        // Kept so that showRecoveryState can hide the new-payment button while the debt is under
        // recovery.
        if (b->objectName() == u"Button_16") {
            newPayment_ = b;
        }
    }
    // Added after the buttons, so the archive box comes last on the payments side; toggling it
    // reloads both grids with or without archived rows.
    archive_ = ui::named<QCheckBox>("Check_archiv", QStringLiteral("Archiv"), page);
    connect(archive_, &QCheckBox::toggled, this, [this] { FOLYOSZLA(); });
    accountLeft_.append(archive_);
    // Hidden until FOLYOSZLA finds a recovery record for the subscriber; it then replaces the
    // new-payment button.
    recoveryButton_ = button("Button_Hatralekosok", QStringLiteral("Hátralékos"), page);
    QFont bold = recoveryButton_->font();
    bold.setBold(true);
    bold.setPointSize(12);
    recoveryButton_->setFont(bold);
    recoveryButton_->hide();
    connect(recoveryButton_, &QPushButton::clicked, this,
            [this] { openEntry(QStringLiteral("RECUP_INIT"), QStringLiteral("sub_id")); });
    accountRight_.append(recoveryButton_);
}

void Pult::buildEventLog(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    systemEvents_ = makeGrid("Grid_SystemEvents",
                             {QStringLiteral("Dátum"), QStringLiteral("Modul"), QStringLiteral("User"),
                              QStringLiteral("Esemény"), QStringLiteral("Típus")},
                             page);
    systemEvents_->setColumnWidth(0, 140);
    systemEvents_->setColumnWidth(3, 700);
    // The type column is nearly hidden; SYSTEMEVENTS shows the type through the row colour
    // instead.
    systemEvents_->setColumnWidth(4, 5);
    // Shows the full text of the event in column 3, which may be cut in the grid.
    connect(systemEvents_, &QTableWidget::cellDoubleClicked, this, &Pult::ONCLICK_SYSTEMEVENT);
    layout->addWidget(systemEvents_);
    showAllEvents_ = ui::named<QCheckBox>("Check_ShowAllEvents", QStringLiteral("Minden eseményt mutat"), page);
    connect(showAllEvents_, &QCheckBox::toggled, this, [this] { SYSTEMEVENTS(); });
    layout->addWidget(showAllEvents_);
}

void Pult::buildFaultReports(QWidget* page) {
    auto* layout = new QHBoxLayout(page);
    faultReports_ = makeGrid("Grid_UserEvents",
                             {QStringLiteral("Id"), QStringLiteral("Dátum"), QStringLiteral("Időpont"),
                              QStringLiteral("Panasz"), QStringLiteral("Panasz kat."),
                              QStringLiteral("Hiba leírás"), QStringLiteral(" Elhárítás")},
                             page);
    // A double click does the same as the "Button_HibaJavit" button: it opens the fault entry with
    // "J".
    connect(faultReports_, &QTableWidget::cellDoubleClicked, this,
            [this] { openEntry(QStringLiteral("HIBAFELVET"), QStringLiteral("J")); });
    layout->addWidget(faultReports_, 1);
    auto* buttons = new QVBoxLayout;
    addEntryButtons(buttons, page, {{"Button_Munkalap", "Munkalap nyomtatás", "MUNKALAP", ""},
                   {"Button_HibaFelvet", "Hiba felvétel", "HIBAFELVET", ""},
                   {"Button_HibaJavit", "Felvételt javít", "HIBAFELVET", "J"},
                   {"Button_HibaElharit", "Elhárítás", "HIBELHARIT", ""},
                   {"Button_HibaTorol", "Töröl", "HIBATOROL", ""}});
    buttons->addStretch();
    layout->addLayout(buttons);
}

void Pult::buildTickets(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    tickets_ = makeGrid("GridTickets",
                        {QStringLiteral("#id"), QStringLiteral("Leírás"), QStringLiteral("Tulaj"),
                         QStringLiteral("Nyitó"), QStringLiteral("Állapot"), QStringLiteral("Váró sor"),
                         QStringLiteral("Szolg.-ok"), QStringLiteral("Nyitva"), QStringLiteral("Lezárva")},
                        page);
    tickets_->setColumnWidth(1, 400);
    // The double click and the button both open the ticket whose id is in column 0 of the current
    // row.
    connect(tickets_, &QTableWidget::cellDoubleClicked, this, &Pult::ONDBCLICK_TICKETGRID_OPEN_TICKET);
    layout->addWidget(tickets_);
    auto* row = new QHBoxLayout;
    auto* open = button("Button_OpenTicket", QStringLiteral("<- Ticket megnyitás"), page);
    connect(open, &QPushButton::clicked, this, &Pult::ONDBCLICK_TICKETGRID_OPEN_TICKET);
    auto* refresh = button("Button_RefreshTickets", QStringLiteral("Frissítés !!!"), page);
    connect(refresh, &QPushButton::clicked, this, &Pult::GRIDFILL_TICKETS);
    auto* site = button("Button_OpenTicketSite", QStringLiteral("Előfiz.hibajegy old."), page);
    connect(site, &QPushButton::clicked, this, &Pult::ONCLICK_OPEN_TICKETSITE);
    row->addWidget(open);
    row->addWidget(refresh);
    row->addWidget(site);
    row->addWidget(ui::named<QLabel>("Label_NetAdmin", QStringLiteral("NetAdmin-hoz szolg.hely:"), page));
    // Index 0 of this combo is a prompt. netAdminIds_ holds the location id for each index, so it
    // must be filled in step with the combo.
    netAdmin_ = ui::named<QComboBox>("Combo_SzolgHelyNetAdminhoz", page);
    netAdmin_->setMinimumWidth(400);
    connect(netAdmin_, &QComboBox::activated, this, [this] { ONCHANGE_COMBOOPENNETADMIN(); });
    row->addWidget(netAdmin_);
    row->addStretch();
    layout->addLayout(row);
}

void Pult::buildDocuments(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    documents_ = makeGrid("Grid_ScannedPages",
                          {QStringLiteral("Id"), QStringLiteral("File neve"), QStringLiteral("Leírás"),
                           QStringLiteral("File dátum")},
                          page);
    documents_->setColumnWidth(1, 400);
    documents_->setColumnWidth(2, 250);
    // The double click and the load button both open the file named in column 1 of the current
    // row.
    connect(documents_, &QTableWidget::cellDoubleClicked, this, &Pult::SCANNED_PDFVIEW_SUB);
    layout->addWidget(documents_);
    auto* row = new QHBoxLayout;
    auto* load = button("Button_PdfView", QStringLiteral("PDF betöltése"), page);
    connect(load, &QPushButton::clicked, this, &Pult::SCANNED_PDFVIEW_SUB);
    auto* import = button("Button_PdfImport", QStringLiteral("PDF Import..."), page);
    connect(import, &QPushButton::clicked, this, [this] { openEntry(QStringLiteral("PDFIMPORT")); });
    row->addWidget(load);
    row->addWidget(import);
    row->addStretch();
    layout->addLayout(row);
}

void Pult::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // All placement is by hand, so every resize must re-run it.
    layOut();
}

// Example: a window 1600 pixels wide gives a grid and tab control 1390 pixels wide, leaving 200
// pixels on the right for the side buttons at x 1410. The grid never gets narrower than 400
// pixels.
void Pult::layOut() {
    const int w = width();
    const int h = height();
    const int gridWidth = std::max(w - 210, 400);
    filter_->setGeometry(10, 5, 260, 24);
    sideButtons_.first()->setGeometry(280, 5, 150, 24);
    history_->setGeometry(440, 5, 450, 24);
    ui::control<QLabel>(this, "Label_1")->setGeometry(900, 5, 40, 24);
    limit_->setGeometry(940, 5, 60, 24);
    showPayment_->setGeometry(1010, 5, 160, 24);
    records_->setGeometry(1180, 5, 160, 24);
    grid_->setGeometry(10, 35, gridWidth, 230);
    const int widths[] = {80, 70, 300, 200, 200, 100, 140};
    // Starts past the grid's row header, so each search field sits under its column.
    int x = 10 + grid_->verticalHeader()->sizeHint().width();
    for (int i = 0; i < 7; ++i) {
        searchFields_[i]->setGeometry(x, 268, widths[i], 24);
        x += widths[i];
    }
    clear_->setGeometry(x + 5, 268, 28, 24);
    // Example: a window 900 pixels high gives the tabs 590 pixels; they never get less than 200.
    tabs_->setGeometry(10, 300, gridWidth, std::max(h - 310, 200));
    // The account page is laid out again because its size follows the tab control just placed.
    layOutAccount();
    int y = 35;
    // Starts at 1 because entry 0, the invoice search button, sits on the top row. The rest stack
    // 36 pixels apart from y 35.
    for (qsizetype i = 1; i < sideButtons_.size(); ++i) {
        sideButtons_[i]->setGeometry(w - 190, y, 180, 30);
        y += 36;
    }
}

void Pult::layOutAccount() {
    // The page as the tab control gives it (the tab bar and frame taken off).
    const int pageWidth = std::max(tabs_->width() - 10, 400);
    const int pageHeight = std::max(tabs_->height() - 30, 200);
    // Screens up to 1900 pixels wide: each edge of a control moves left by
    // a part of 40 pixels in proportion to where it sits, so the right-hand
    // buttons stay inside the page and nothing overlaps.
    const bool narrow = width() <= kNarrowScreen;
    // Example: on a narrow screen with a page 1380 pixels wide, x 0 stays 0, x 690 moves 20 pixels
    // to 670, and x 1380 moves 40 pixels to 1340. Integer arithmetic drops any fraction.
    const auto shifted = [&](int x) { return narrow ? x - kNarrowShift * x / pageWidth : x; };
    const auto place = [&](QWidget* w, int x, int y, int cw, int ch) {
        // The width comes from the two shifted edges, so controls further right lose a little
        // width as well as moving.
        w->setGeometry(shifted(x), y, shifted(x + cw) - shifted(x), ch);
    };
    // Captions, the two grids (the tab height less 110), then the balance
    // line (or the recovery message) and the buttons under them. Each half's
    // buttons wrap onto a further line where they do not fit beside each
    // other; the grids give up the room.
    const int half = (pageWidth - 30) / 2;
    // Gives each widget its x and its line number (as a QPoint's x and y), with 4 pixels between
    // buttons. A widget starts a new line when its shifted right edge would pass the half's,
    // unless it is already the first on its line.
    const auto lines = [&](const QList<QWidget*>& row, int start) {
        QList<QPoint> at;
        int x = start;
        int line = 0;
        for (QWidget* w : row) {
            const int cw = w->sizeHint().width();
            if (x > start && shifted(x + cw) > shifted(start + half)) {
                x = start;
                ++line;
            }
            at.append({x, line});
            x += cw + 4;
        }
        return at;
    };
    const QList<QPoint> left = lines(accountLeft_, 10);
    const QList<QPoint> right = lines(accountRight_, 20 + half);
    // The higher line count of the two halves sets how much room the extra button lines need, 30
    // pixels each.
    const int extraLines = std::max(left.isEmpty() ? 0 : left.last().y(), right.isEmpty() ? 0 : right.last().y());
    // Example: with tabs 590 high and one extra line, the grids get 590 - 110 - 30 = 450 pixels.
    // They never get less than 60.
    const int gridHeight = std::max(tabs_->height() - 110 - 30 * extraLines, 60);
    place(paymentsLabel_, 10, 0, half, 16);
    place(invoicesLabel_, 20 + half, 0, half, 16);
    place(payments_, 10, 16, half, gridHeight);
    place(invoices_, 20 + half, 16, half, gridHeight);
    // The balance line goes under the grids, but no lower than leaves room for it and every button
    // line inside the page.
    const int below = std::min(16 + gridHeight, pageHeight - 68 - 30 * extraLines);
    place(balanceFrame_, 10, below, half, 40);
    // The frame and the message share this place; showRecoveryState keeps only one of them
    // visible.
    place(recoveryMessage_, 10, below, pageWidth - 20, 40);
    const int buttonsTop = below + 41;
    for (const auto& [row, at] : {std::pair{&accountLeft_, &left}, std::pair{&accountRight_, &right}}) {
        for (qsizetype i = 0; i < row->size(); ++i) {
            QWidget* w = (*row)[i];
            place(w, (*at)[i].x(), buttonsTop + 30 * (*at)[i].y(), w->sizeHint().width(), 26);
        }
    }
}

// The order matters. The subscriber is cleared before anything loads, rights are applied before
// the grid is filled, and only one fill runs after the fields are cleared quietly. Alert polling
// starts once the first check is done.
void Pult::open() {
    ctx_.session.AKTPARTID = {};
    const app::Session& s = ctx_.session;
    if (hooks_.setTitle) {
        // The title holds the program name, ten spaces, the first entry of CEGTOMB (empty when the
        // list is empty), the database, the user and the working folder.
        hooks_.setTitle(s.PROGNEV + QString(10, u' ') + QStringLiteral("[ ") + s.CEGTOMB.value(0) +
                        QStringLiteral(" ]") + QStringLiteral(" Adatbázis: ") + s.CDATABASE +
                        QStringLiteral(" Felhasználó: ") + s.AUSER.userName + QStringLiteral("  - [") +
                        QDir::toNativeSeparators(QDir::currentPath()) + QStringLiteral("] "));
    }
    if (s.LDEV && hooks_.showBanner) {
        hooks_.showBanner(QStringLiteral("* * * Teszt környezet! * * *"));
    }
    if (hooks_.setAlertVisible) {
        hooks_.setAlertVisible(false);
    }
    applyRights();
    setSearchQuietly([this] {
        // Only the first six fields are cleared; sKieg keeps its text across open().
        for (int i = 0; i < 6; ++i) {
            searchFields_[i]->clear();
        }
    });
    PULTGRID_FILL();
    sId_->setFocus();
    if (grid_->rowCount() > 0) {
        // The fill leaves no row current, because the subscriber was cleared above. Moving to row
        // 0 therefore signals a row change, and PULTGRID_CHANGED loads that subscriber's pages.
        grid_->setCurrentCell(0, 0);
    }
    COMBO_PARTHISTORY_FILLNEW();
    EVENTS_ALERT();
    eventsTimer_->start();
    activateWindow();
}

// Lets other windows send the desk to a subscriber or to a filtered list through the shared
// navigation.
void Pult::registerNavigation(ui::Navigation& navigation) {
    navigation.setJumpToSubscriber(
        [this](core::SubscriberId id, bool clearSearch) { jumpToSubscriber(id, clearSearch); });
    navigation.setShowFiltered([this](int page, int filter) { showFiltered(page, filter); });
}

// Both page and filter are 1-based: page 1 is the first tab, and filter 1 is the combo's first
// entry, the FilterMode numbering.
void Pult::showFiltered(int page, int filter) {
    tabs_->setCurrentIndex(page - 1);
    // Setting the index it already has emits no change, so the grid is refilled here instead.
    if (filter_->currentIndex() == filter - 1) {
        PULTGRID_FILL();
    } else {
        filter_->setCurrentIndex(filter - 1);  // refills the grid
    }
    // The first row's pages are loaded explicitly, even when that row was current before.
    if (grid_->rowCount() > 0) {
        grid_->setCurrentCell(0, 0);
        PULTGRID_CHANGED();
    }
    grid_->setFocus();
}

// clearSearch empties all seven fields without a fill; setting the code then runs one fill that
// shows that subscriber.
void Pult::jumpToSubscriber(core::SubscriberId subscriberId, bool clearSearch) {
    if (clearSearch) {
        setSearchQuietly([this] {
            for (QLineEdit* f : searchFields_) {
                f->clear();
            }
        });
    }
    {
        // The subscriber may have been saved a moment ago through another
        // node of a cluster.
        db::CausalReads fresh(ctx_.db);
        // The fill runs inside this block: setting the code emits textChanged, which calls
        // PULTGRID_FILL before setText returns.
        setSubscriberCode(subscriberId.toString());
    }
    if (grid_->rowCount() > 0) {
        grid_->setCurrentCell(0, 0);
        PULTGRID_CHANGED();
    }
    grid_->setFocus();
}

void Pult::setSubscriberCode(const QString& code) {
    // Writing the field refills the grid even when it already holds the
    // code: the jump after an edit must show the saved row, not the old one.
    if (sId_->text() == code) {
        PULTGRID_FILL();
    } else {
        sId_->setText(code);
    }
}

// Buttons missing from the window are skipped by show. A view-only subscriber right keeps the edit
// button but renames it, while a forbidden one hides it and the other subscriber actions.
void Pult::applyRights() {
    const int invoicing = app::JOGOSULT(ctx_.session, kRightInvoicing, ctx_.computerName);
    const int editing = app::JOGOSULT(ctx_.session, kRightSubscriber, ctx_.computerName);
    const auto show = [this](const char* name, bool visible) {
        if (auto* b = ui::control<QPushButton>(this, name)) {
            b->setVisible(visible);
        }
    };
    // View only: look at invoices, change nothing; forbidden: not even look.
    show("Button_34", invoicing != 3);
    show("Button_CreatePdfInvoice", invoicing != 3);
    for (const char* name : {"Button_20", "Button_19", "Button_21", "Button_22"}) {
        show(name, invoicing != 2 && invoicing != 3);
    }
    show("Button_1", editing != 2 && editing != 3);
    ui::control<QPushButton>(this, "Button_2")
        ->setText(editing == 2 ? QStringLiteral("Megnéz") : QStringLiteral("Szerkesztés"));
    for (const char* name : {"Button_2", "Button_Help", "Button_4", "Button_5", "Button_6"}) {
        show(name, editing != 3);
    }
}

SearchRequest Pult::currentRequest() const {
    SearchRequest r;
    // Every field is trimmed, so leading or trailing blanks never narrow the search.
    r.fields = {sState_->text().trimmed(), sId_->text().trimmed(), sName_->text().trimmed(),
                sVaros_->text().trimmed(),  sUtca_->text().trimmed(), sHsz_->text().trimmed(),
                sKieg_->text().trimmed()};
    r.mode = filter_->currentIndex() + 1;
    // Text that is not a number reads as 0, which leaves the grid as it stands.
    r.limit = limit_->text().trimmed().toInt();
    r.showPayment = showPayment_->isChecked();
    return r;
}

// The handlers check quiet_ and return while it is set, so the caller can change many fields and
// then run one PULTGRID_FILL itself.
void Pult::setSearchQuietly(const std::function<void()>& change) {
    quiet_ = true;
    change();
    quiet_ = false;
}

// Each keystroke restarts the wait, unless the field is being changed quietly.
void Pult::PULTGRID_SLEEP_FILL() {
    if (!quiet_) {
        sleepFill_->start();
    }
}

void Pult::PULTGRID_FILL() {
    if (quiet_) {
        return;
    }
    sleepFill_->stop();  // this fill reads the extra field too
    const SearchRequest request = currentRequest();
    // A failed search is taken as a lost database: the error is shown and the hook logs the user
    // out.
    const auto found = runSearch(ctx_.db, request, ctx_.clock.now().date(), ctx_.log);
    if (!found) {
        ctx_.prompter.message(found.error().message, {}, core::MessageKind::Stop);
        if (hooks_.logout) {
            hooks_.logout();
        }
        return;
    }
    if (!*found) {
        return;  // limit 0 or "-": the grid stays
    }
    const QList<GridRow>& rows = **found;
    // With signals blocked, clearing and rebuilding the rows cannot report cell changes.
    // PULTGRID_CHANGED therefore does not run for a half-built grid.
    grid_->blockSignals(true);
    grid_->clearContents();
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow& r = rows.at(i);
        QColor colour = kWhite;
        // Periodic billing tints the row light green and manual billing light pink; other rows
        // stay white.
        switch (rowTint(r)) {
            case RowTint::Periodic: colour = QColor(220, 255, 220); break;
            case RowTint::Manual: colour = QColor(255, 220, 255); break;
            case RowTint::White: break;
        }
        setRow(grid_, i, {r.status, r.code, r.name, r.town, r.street, r.houseNumber, r.extra}, colour);
    }
    // The highlighted row stays the current subscriber's, wherever the new
    // rows put it, or no row is highlighted: row-level actions (the status
    // change) must never act on one subscriber while showing another.
    int current = -1;
    // Example: if the current subscriber's code is now in row 5, current becomes 5; if the
    // subscriber is not among the rows, it stays -1.
    for (int i = 0; i < rows.size() && ctx_.session.AKTPARTID.isValid(); ++i) {
        if (core::SubscriberId::fromText(rows.at(i).code) == ctx_.session.AKTPARTID) {
            current = i;
            break;
        }
    }
    grid_->clearSelection();
    // A found row keeps the current column when there is one, otherwise column 0. Row -1 with
    // column -1 leaves no cell current.
    grid_->setCurrentCell(current, current < 0 ? -1 : std::max(grid_->currentColumn(), 0));
    grid_->blockSignals(false);
    // With no rows, PULTGRID_CHANGED finds no current row, clears the subscriber and empties the
    // pages.
    if (rows.isEmpty()) {
        PULTGRID_CHANGED();  // nobody is selected any more
    } else if (rows.size() == 1 && request.fields.id.isEmpty()) {
        grid_->setCurrentCell(0, 0);
        PULTGRID_CHANGED();
        grid_->setFocus();
    }
    updateRecordsLabel();
}

void Pult::updateRecordsLabel() {
    // currentRow is -1 with nothing selected, which makes the first number 0.
    records_->setText(recordsLabel(grid_->currentRow() + 1, grid_->rowCount()));
}

// A current row outside the grid means no subscriber: the id is cleared and every page emptied.
// Otherwise column 1's code becomes the current subscriber. The sheet and visible tab, the tickets
// and the NetAdmin combo are then refilled, whichever tab is showing.
void Pult::PULTGRID_CHANGED() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= grid_->rowCount()) {
        ctx_.session.AKTPARTID = {};
        clearPages();
        updateRecordsLabel();
        return;
    }
    ctx_.session.AKTPARTID = core::SubscriberId::fromText(cell(grid_, row, 1));
    // Restarting the timer means the subscriber is written to the history only after 7.5 seconds
    // on it.
    historyTimer_->start();
    payerId_->setText(common::SUBID2LUHN(ctx_.session.AKTPARTID));
    PULTTAB_CHANGED();
    GRIDFILL_TICKETS();
    COMBOFILL_OPENTONETADMIN();
    updateRecordsLabel();
}

void Pult::clearPages() {
    payerId_->clear();
    // The data sheet's fields are found by their "Text_" prefix on the first page.
    for (QLineEdit* edit : tabs_->widget(0)->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^Text_")))) {
        edit->clear();
    }
    for (QTableWidget* grid : {phoneBook_, payments_, invoices_, systemEvents_, faultReports_, tickets_, documents_}) {
        grid->setRowCount(0);
    }
    tree_->clear();
    warning_->clear();
    clearBalance();
}

void Pult::clearBalance() {
    for (QLabel* l : {balanceOpening_, balanceInvoiced_, balancePaid_, balanceKind_, balanceAmount_}) {
        l->clear();
    }
}

// The data sheet is read on every call, whichever tab is showing. Tabs 0 and 5 need nothing
// further here.
void Pult::PULTTAB_CHANGED() {
    ADATLAP_FILL();
    switch (tabs_->currentIndex()) {
        case 1: TREETOLT(); break;
        case 2: FOLYOSZLA(); break;
        case 3: SYSTEMEVENTS(); break;
        case 4: USEREVENTS(); break;
        case 6: GRIDFILL_SCANNEDPAGES(); break;
        default: break;
    }
}

void Pult::PARTHISTORYNEW() {
    const QString current = ctx_.session.AKTPARTID.toString();
    // Nothing is written without a subscriber, or while historyEntryId of the top entry already
    // gives the current one.
    if (current.isEmpty() || (history_->count() > 0 && historyEntryId(history_->itemText(0)) == current)) {
        return;
    }
    // If the write fails the list is left as it is; the repeating timer tries again 7.5 seconds
    // later.
    if (auto done = touchHistory(ctx_.db, ctx_.session.AUSER.userName, current.toLongLong(), ctx_.clock);
        !done) {
        return;
    }
    COMBO_PARTHISTORY_FILLNEW();
}

// The combo is emptied even when the read fails; on success the newest entry, the first, is shown.
void Pult::COMBO_PARTHISTORY_FILLNEW() {
    const auto entries = historyEntries(ctx_.db, ctx_.session.AUSER.userName);
    history_->clear();
    if (entries) {
        history_->addItems(*entries);
        history_->setCurrentIndex(entries->isEmpty() ? -1 : 0);
    }
}

// activated fires only on the user's choice. The jump clears every search field, so the grid shows
// just that subscriber.
void Pult::ONCHANGE_COMBO_HISTORY() {
    const QString id = historyEntryId(history_->currentText());
    if (id.isEmpty()) {
        return;
    }
    jumpToSubscriber(core::SubscriberId::fromText(id), true);
}

void Pult::EVENTS_ALERT() {
    // An unreadable list leaves the alert as it stands rather than hiding it.
    const auto open = hasOpenAlerts(ctx_.db);
    if (open && hooks_.setAlertVisible) {
        hooks_.setAlertVisible(*open);
    }
}

// Warns with kChooseSubscriber when no subscriber is current, so callers can simply return.
bool Pult::requireSubscriber() {
    if (!ctx_.session.AKTPARTID.isValid()) {
        ctx_.prompter.message(kChooseSubscriber, QStringLiteral("!"), core::MessageKind::Warning);
        return false;
    }
    return true;
}

// The invoice number cell of the current row must itself be selected, not only current. A checked
// column 4 marks the invoice cancelled, and column 5 supplies the slip text.
std::optional<ledger::InvoiceRef> Pult::selectedInvoice() const {
    const int row = invoices_->currentRow();
    if (row < 0 || !invoices_->item(row, 1) || !invoices_->item(row, 1)->isSelected()) {
        return std::nullopt;
    }
    const QString number = invoices_->item(row, 1)->text().trimmed();
    if (number.isEmpty()) {
        return std::nullopt;
    }
    const bool cancelled = invoices_->item(row, 4) && invoices_->item(row, 4)->checkState() == Qt::Checked;
    return ledger::InvoiceRef{number, ctx_.session.AKTPARTID,
                              cancelled ? core::Cancellation::Cancelled : core::Cancellation::Live,
                              invoices_->item(row, 5) ? invoices_->item(row, 5)->text().trimmed() : QString()};
}

// Example: "EGYSZLANYOM" with a selected invoice gets that invoice with mode "2", and without one
// only "2". An empty mode sends the invoice number in its place.
bool Pult::openInvoiceEntry(const QString& entry, const QString& mode) {
    // The invoice as the grid shows it; none without a selection.
    if (const auto selected = selectedInvoice()) {
        return openEntry(entry, ui::EntryArgument::of(*selected, mode.isEmpty() ? selected->number : mode));
    }
    return openEntry(entry, mode);
}

// Column 6 must hold a positive id and column 1, the document number, must be selected. A checked
// column 4 marks the payment cancelled.
std::optional<ledger::PaymentRef> Pult::selectedPayment() const {
    const int row = payments_->currentRow();
    if (row < 0 || !payments_->item(row, 6) || !payments_->item(row, 1)->isSelected()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = payments_->item(row, 6)->text().trimmed().toLongLong(&ok);
    if (!ok || id <= 0) {
        return std::nullopt;
    }
    const bool cancelled = payments_->item(row, 4) && payments_->item(row, 4)->checkState() == Qt::Checked;
    return ledger::PaymentRef{id, payments_->item(row, 1)->text().trimmed(), ctx_.session.AKTPARTID,
                              cancelled ? core::Cancellation::Cancelled : core::Cancellation::Live};
}

// A module that opened may have changed the subscriber's data, so the sheet and visible tab are
// read again; the grid itself is not refilled.
bool Pult::openEntry(const QString& entry, const ui::EntryArgument& argument, bool needsSubscriber) {
    if (needsSubscriber && !requireSubscriber()) {
        return false;
    }
    if (!ctx_.entries.open(entry, this, argument)) {
        return false;
    }
    if (ctx_.session.AKTPARTID.isValid()) {
        PULTTAB_CHANGED();
    }
    return true;
}

void Pult::STATUSZCSERE() {
    const int row = grid_->currentRow();
    if (row < 0 || !ctx_.session.AKTPARTID.isValid()) {
        ctx_.prompter.message(kChooseSubscriber, QStringLiteral("!"), core::MessageKind::Warning);
        return;
    }
    // The dialog is built anew on each call and destroyed when this method returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("StatusCsere"));
    dialog.setWindowTitle(QStringLiteral("Ügyfél státusz csere"));
    dialog.setFixedSize(383, 278);
    auto* layout = new QVBoxLayout(&dialog);
    // The frame's caption is the subscriber's name from column 2 of the highlighted row.
    auto* frame = ui::named<QGroupBox>("Frame_Status", cell(grid_, row, 2), &dialog);
    auto* radios = new QVBoxLayout(frame);
    auto* group = new QButtonGroup(&dialog);
    const QString currentLetter = cell(grid_, row, 0).trimmed();
    int id = 0;
    for (const StatusChoice& choice : statusChoices()) {
        auto* radio = new QRadioButton(choice.label, frame);
        radio->setObjectName(QStringLiteral("Radio_") + choice.letter);
        // Each radio's id in the group is its index in statusChoices; the one matching the row's
        // current letter in column 0 starts checked.
        radio->setChecked(currentLetter == QString(choice.letter));
        group->addButton(radio, id++);
        radios->addWidget(radio);
    }
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    auto* cancel = button("Button_Megsem", QStringLiteral("Mégsem"), &dialog);
    auto* change = button("Button_Valtoztat", QStringLiteral("Változtat"), &dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(change);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Captures by reference: dialog, group and row live until runDialog_ returns, and the handler
    // can only run while the dialog is open.
    connect(change, &QPushButton::clicked, &dialog, [&] {
        const int chosen = group->checkedId();
        // With no radio checked, nothing is changed, but the dialog still closes as accepted.
        if (chosen >= 0) {
            const QChar letter = statusChoices().at(chosen).letter;
            // The bank account comes from the data sheet, which ADATLAP_FILL filled for this
            // subscriber.
            const QString account = ui::control<QLineEdit>(this, "Text_Bankszla")->text();
            // STATUSCSEREL
            const auto changed =
                STATUSCSEREL(ctx_.db, ctx_.session.AKTPARTID, letter, account);
            core::show(ctx_.prompter, changed);
            if (changed) {
                // On success, only the status cell of the row is rewritten; the grid is not
                // searched again.
                if (QTableWidgetItem* item = grid_->item(row, 0)) {
                    item->setText(QString(letter));
                }
            }
        }
        dialog.accept();
    });
    runDialog_(dialog);
}

void Pult::SZLASZAMKER() {
    const auto answer = ctx_.prompter.input(QStringLiteral("Kérem a számlaszámot:"),
                                            QStringLiteral("Számlaszám kereső"));
    // A cancelled prompt and a blank answer both end the search silently.
    if (!answer || answer->trimmed().isEmpty()) {
        return;
    }
    // Gives an error, no value (no such document), or the subscriber's id.
    const auto subscriber = subscriberOfDocument(ctx_.db, answer->trimmed());
    if (!subscriber) {
        core::show(ctx_.prompter, core::refusalOf(subscriber.error()));
        return;
    }
    if (!*subscriber) {
        ctx_.prompter.message(QStringLiteral("Nincs ilyen bizonylatszám!"));
        return;
    }
    // Going through the code field refills the grid with that subscriber, even when the field
    // already held it.
    setSubscriberCode(QString::number(**subscriber));
}

void Pult::ONACTION_CLEARTHESEARCHFIELDS() {
    // All seven fields and the filter, reset to its first entry, change without a fill; one fill
    // follows.
    setSearchQuietly([this] {
        for (QLineEdit* f : searchFields_) {
            f->clear();
        }
        filter_->setCurrentIndex(0);
    });
    PULTGRID_FILL();
    sId_->setFocus();
}

// Pages ---------------------------------------------------------------------

void Pult::ADATLAP_FILL() {
    // Fills the data sheet and the phone book for the current subscriber. A read error logs the
    // user out, like a failed search.
    if (!ctx_.session.AKTPARTID.isValid()) {
        // The current subscriber is never guessed: the sheet stays empty.
        ctx_.prompter.message(QStringLiteral("Valahol el lett vesztve az Aktuális partner ID, kérlek "
                                             "jelezd a gazdának, hogy mit csináltál..."));
        clearPages();
        return;
    }
    const core::SubscriberId id = ctx_.session.AKTPARTID;
    const auto sheet = readDataSheet(ctx_.db, id);
    if (!sheet) {
        ctx_.prompter.message(sheet.error().message, {}, core::MessageKind::Stop);
        if (hooks_.logout) {
            hooks_.logout();
        }
        return;
    }
    // Under the forbidden subscriber right, or with no stored sheet, every field is written with
    // the empty values of DataSheet{}.
    const bool allowed = app::JOGOSULT(ctx_.session, kRightSubscriber, ctx_.computerName) != 3;
    const auto set = [this](const char* name, const QString& text) {
        ui::control<QLineEdit>(this, name)->setText(text);
    };
    const DataSheet d = (allowed && *sheet) ? **sheet : DataSheet{};
    set("Text_Id", d.id);
    set("Text_Name", d.name);
    set("Text_Name2", d.name2);
    set("Text_Irsz", d.postalCode);
    set("Text_City", d.town);
    set("Text_Street", d.street);
    set("Text_Hsz", d.houseNumber);
    set("Text_Tipus", d.type);
    set("Text_Fizmod", d.paymentMode);
    set("Text_Anyanev", d.motherName);
    set("Text_Szulhely", d.birthPlace);
    set("Text_Szulido", d.birthDate);
    set("Text_Szigszam", d.idCard);
    set("Text_Adoszam", d.taxNumber);
    set("Text_Cegszam", d.companyNumber);
    set("Text_Bankszla", d.bankAccount);
    set("Text_Bank", d.bankName);
    set("Text_NyitoFT", allowed && *sheet ? d.opening.toSqlText() : QString());
    set("Text_Szerzdat", d.contractDate);
    paymentStatus_->setText(d.paymentStatus);
    billingCycle_->setText(d.billingCycle);

    // Signals are blocked while the rows are rebuilt, so the phone editor is not filled from a
    // half-built grid. Rows of the operator's own number get their first four cells in light
    // green.
    const auto book = phoneBook(ctx_.db, ctx_.ticket, id);
    phoneBook_->blockSignals(true);
    phoneBook_->setRowCount(0);
    if (book) {
        phoneBook_->setRowCount(int(book->size()));
        for (int i = 0; i < book->size(); ++i) {
            const PhoneBookRow& p = book->at(i);
            setRow(phoneBook_, i, {p.id, p.shown, p.name, p.date, p.remark, p.full});
            if (p.name == kOwnNumberName) {
                for (int c = 0; c < 4; ++c) {
                    phoneBook_->item(i, c)->setBackground(QColor(220, 255, 220));
                }
            }
        }
    }
    phoneBook_->blockSignals(false);
    // The first row becomes current without a signal, so the editor stays empty until the operator
    // picks a row.
    if (phoneBook_->rowCount() > 0) {
        phoneBook_->blockSignals(true);
        phoneBook_->setCurrentCell(0, 1);
        phoneBook_->blockSignals(false);
    }
    for (QLineEdit* f : {phoneCountry_, phoneArea_, phoneNumber_, phoneName_}) {
        f->clear();
    }
    // A visible "Új telefon" button tells ONCLICK_SAVEPHONENUMBER that an existing row is being
    // edited.
    newPhone_->show();
}

void Pult::ONCHANGE_PHONEGRID() {
    const int row = phoneBook_->currentRow();
    if (row < 0) {
        return;
    }
    // The editor is filled from column 5's full number, split into country, area and number.
    const PhoneParts parts = splitPhone(cell(phoneBook_, row, 5));
    phoneCountry_->setText(parts.country);
    phoneArea_->setText(parts.area);
    phoneNumber_->setText(parts.number);
    phoneName_->setText(cell(phoneBook_, row, 2));
    // The operator's own numbers cannot be edited or deleted here, so the editor and the save and
    // delete buttons are hidden for them.
    const bool own = cell(phoneBook_, row, 2) == kOwnNumberName;
    for (QWidget* w : std::initializer_list<QWidget*>{phoneCountry_, phoneArea_, phoneNumber_, phoneName_,
                                                      savePhone_, deletePhone_}) {
        w->setVisible(!own);
    }
    newPhone_->show();
}

// Hiding "Új telefon" puts the editor in new-number mode; the save then inserts a row instead of
// updating one. The country code starts as 36.
void Pult::ONCLICK_INSERTPHONE() {
    for (QLineEdit* f : {phoneCountry_, phoneArea_, phoneNumber_, phoneName_}) {
        f->clear();
    }
    newPhone_->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{phoneCountry_, phoneArea_, phoneNumber_, phoneName_,
                                                      savePhone_, deletePhone_}) {
        w->show();
    }
    phoneCountry_->setText(QStringLiteral("36"));
    phoneArea_->setFocus();
}

void Pult::ONCLICK_SAVEPHONENUMBER() {
    if (!requireSubscriber()) {
        return;
    }
    // Taken as typed: a blank anywhere makes the number invalid.
    const auto phone = composePhone({phoneCountry_->text(), phoneArea_->text(), phoneNumber_->text()});
    if (!phone) {
        ctx_.prompter.message(kPhoneRefused, QStringLiteral("NINCS MENTVE!!"),
                              core::MessageKind::Stop);
        return;
    }
    // Without a ticket connection nothing is saved and nothing is said.
    if (!ctx_.ticket) {
        return;
    }
    std::optional<qint64> rowId;
    // "Új telefon" visible means an existing row is being edited; the
    // operator's own numbers are not rows of the phone book.
    if (!newPhone_->isHidden()) {
        const int row = phoneBook_->currentRow();
        if (row >= 0 && cell(phoneBook_, row, 2) != kOwnNumberName) {
            // The id comes from column 0; text that is not a number gives 0.
            rowId = cell(phoneBook_, row, 0).toLongLong();
        }
    }
    const auto saved = savePhone(*ctx_.ticket, rowId, ctx_.session.AKTPARTID, *phone,
                                 phoneName_->text(), ctx_.clock);
    if (!saved) {
        ctx_.prompter.message(saved.error().message, {}, core::MessageKind::Stop);
    }
    // Showing the button ends new-number mode. Reading the sheet again clears the editor and shows
    // the saved row.
    newPhone_->show();
    ADATLAP_FILL();
}

void Pult::ONCLICK_DELETEPHONENUMBER() {
    const int row = phoneBook_->currentRow();
    // No row or an own-number row only gets a request to choose a number. Otherwise the delete
    // needs a yes and a ticket connection.
    if (row < 0 || cell(phoneBook_, row, 2) == kOwnNumberName) {
        ctx_.prompter.message(QStringLiteral("Kérlek válassz telefonszámot!"));
    } else if (ctx_.prompter.question(QStringLiteral("Valóban törölni szeretnéd a telefonszámot?"),
                                      QStringLiteral("Kérdés:")) &&
               ctx_.ticket) {
        deletePhone(*ctx_.ticket, cell(phoneBook_, row, 0).toLongLong());
    }
    // The sheet is read again whether or not anything was deleted.
    if (ctx_.session.AKTPARTID.isValid()) {
        ADATLAP_FILL();
    }
}

void Pult::TREETOLT() {
    if (!requireSubscriber()) {
        return;
    }
    tree_->clear();
    warning_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("Szolgáltatási helyek")});
    // The VAT rate is read from the session's text; text that is not a number gives 0.
    const int vat = ctx_.session.CTELEFONAFA.trimmed().toInt();
    // The free function of the same name builds the tree for the subscriber: expired rates are
    // included when the box is checked, today's date and the VAT rate are used.
    const auto tree = desk::TREETOLT(ctx_.db, ctx_.session.AKTPARTID, showOlds_->isChecked(),
                                     ctx_.clock.now().date(), vat);
    if (!tree) {
        ctx_.prompter.message(tree.error().message, {}, core::MessageKind::Stop);
        if (hooks_.logout) {
            hooks_.logout();
        }
        return;
    }
    const QString pictures = QDir(ctx_.session.programFolder).filePath(QStringLiteral("Kepek"));
    const auto icon = [&](const char* name) { return treePicture(pictures, QString::fromLatin1(name)); };
    // Every location node stores its kind and id for TREEVISSZA. A group node is added only when
    // it has lines, and each line stores its own kind and id.
    for (const TreeLocation& loc : tree->locations) {
        auto* location = new QTreeWidgetItem(root, {loc.header.text});
        ui::setTreeItemRef(location, loc.header.kind, loc.header.id);
        location->setIcon(0, icon("Haz"));
        const auto group = [&](const QString& header, const QList<TreeLine>& items, const char* picture) {
            if (items.isEmpty()) {
                return;
            }
            auto* node = new QTreeWidgetItem(location, {header});
            node->setIcon(0, icon(picture));
            for (const TreeLine& line : items) {
                ui::setTreeItemRef(new QTreeWidgetItem(node, {line.text}), line.kind, line.id);
            }
        };
        group(kPackagesHeader, loc.packages, "Termek");
        group(QStringLiteral("Telefon(ok)"), loc.phones, "Telefon");
        group(QStringLiteral("Digitális TV"), loc.boxes, "Box");
    }
    tree_->expandAll();
    // The tree's warning text goes to the red label under it; it may be empty.
    warning_->setText(tree->warning);
}

// The root and the group nodes hold no reference and are ignored, as are kinds treeTarget gives no
// entry for.
void Pult::TREEVISSZA(QTreeWidgetItem* item) {
    if (!item) {
        return;
    }
    const auto ref = ui::treeItemRef(item);
    if (!ref) {
        return;
    }
    if (const auto target = treeTarget(ref->kind, ref->id)) {
        openEntry(target->entry, target->id);
    }
}

// Exactly one of the balance line and the recovery message is visible. The new-payment button
// disappears while the recovery button shows.
void Pult::showRecoveryState(bool recovery) {
    balanceFrame_->setVisible(!recovery);
    newPayment_->setVisible(!recovery);
    recoveryButton_->setVisible(recovery);
    recoveryMessage_->setVisible(recovery);
}

void Pult::showBalance() {
    if (balanceFrame_->isHidden()) {
        return;  // the recovery state hides the line
    }
    // Read fresh from the ledger for the current subscriber on each call.
    const auto balance = ledger::EGYENLEG(ctx_.db, ctx_.session.AKTPARTID);
    if (!balance) {
        // Another subscriber's figures must never stand under this one.
        clearBalance();
        return;
    }
    balanceOpening_->setText(core::formatAmount(balance->opening));
    balanceInvoiced_->setText(core::formatAmount(balance->invoiced));
    balancePaid_->setText(core::formatAmount(balance->paid));
    // ledger::balanceDisplay chooses the shown amount, the caption before it and the caption's
    // colour.
    const ledger::BalanceDisplay shown = ledger::balanceDisplay(*balance);
    balanceAmount_->setText(core::formatAmount(shown.amount));
    balanceKind_->setText(shown.caption);
    balanceKind_->setStyleSheet(
        QStringLiteral("color: rgb(%1, %2, %3);").arg(shown.red).arg(shown.green).arg(shown.blue));
}

// Both grids are read with or without archived rows, as the archive box says. A failed read leaves
// that grid empty.
void Pult::FOLYOSZLA() {
    if (!requireSubscriber()) {
        return;
    }
    const core::SubscriberId id = ctx_.session.AKTPARTID;
    // Cancelled rows take the session's red as their background.
    const QColor red(ctx_.session.SZIN_PIROS.r, ctx_.session.SZIN_PIROS.g, ctx_.session.SZIN_PIROS.b);
    const auto paid = paymentRows(ctx_.db, id, archive_->isChecked());
    payments_->setRowCount(0);
    if (paid) {
        payments_->setRowCount(int(paid->size()));
        for (int i = 0; i < paid->size(); ++i) {
            const PaymentRow& p = paid->at(i);
            setRow(payments_, i, {p.date, p.number, p.amount, p.remark, QString(), p.created, p.id},
                   p.cancelled ? red : kWhite);
            payments_->item(i, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The check state of column 4 records the cancellation; selectedPayment and
            // selectedInvoice read it back from here.
            payments_->item(i, 4)->setCheckState(p.cancelled ? Qt::Checked : Qt::Unchecked);
        }
    }
    const auto billed = invoiceRows(ctx_.db, id, archive_->isChecked());
    invoices_->setRowCount(0);
    if (billed) {
        invoices_->setRowCount(int(billed->size()));
        for (int i = 0; i < billed->size(); ++i) {
            const InvoiceRow& r = billed->at(i);
            setRow(invoices_, i, {r.date, r.number, r.amount, r.printed, QString(), r.slip, r.report},
                   r.cancelled ? red : kWhite);
            invoices_->item(i, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            invoices_->item(i, 4)->setCheckState(r.cancelled ? Qt::Checked : Qt::Unchecked);
        }
    }
    const auto recovery = VANERECUPREKORD(ctx_.db, id);
    // If the recovery record cannot be read, the subscriber is shown as not under recovery, but
    // without balance figures.
    if (!recovery) {
        showRecoveryState(false);
        clearBalance();
        return;
    }
    showRecoveryState(*recovery);
    showBalance();
}

void Pult::SYSTEMEVENTS() {
    if (!ctx_.session.AKTPARTID.isValid()) {
        return;
    }
    // The checkbox decides whether every event is listed or only part of them.
    const auto rows = systemEventRows(ctx_.db, ctx_.session.AKTPARTID, showAllEvents_->isChecked());
    systemEvents_->setRowCount(0);
    if (!rows) {
        return;
    }
    systemEvents_->setRowCount(int(rows->size()));
    for (int i = 0; i < rows->size(); ++i) {
        const SystemEventRow& e = rows->at(i);
        QColor colour = kWhite;
        // Rows of type "hidden" are tinted pink and rows of type "warning" yellow; other rows stay
        // white.
        if (e.type == u"hidden") {
            colour = QColor(255, 220, 220);
        } else if (e.type == u"warning") {
            colour = QColor(240, 240, 180);
        }
        setRow(systemEvents_, i, {e.date, e.module, e.user, e.message, e.type}, colour);
    }
}

void Pult::ONCLICK_SYSTEMEVENT() {
    const int row = systemEvents_->currentRow();
    if (row >= 0) {
        ctx_.prompter.message(cell(systemEvents_, row, 3));
    }
}

void Pult::USEREVENTS() {
    if (!ctx_.session.AKTPARTID.isValid()) {
        return;
    }
    // Each row is written as it comes, one cell per column.
    const auto rows = faultReportRows(ctx_.db, ctx_.session.AKTPARTID);
    faultReports_->setRowCount(0);
    if (!rows) {
        return;
    }
    faultReports_->setRowCount(int(rows->size()));
    for (int i = 0; i < rows->size(); ++i) {
        setRow(faultReports_, i, rows->at(i));
    }
}

void Pult::GRIDFILL_TICKETS() {
    // Emptied first, so a missing ticket connection or a failed read never leaves another
    // subscriber's tickets on the page.
    tickets_->setRowCount(0);
    if (!ctx_.ticket || !ctx_.session.AKTPARTID.isValid()) {
        return;
    }
    const auto rows = ticketRows(*ctx_.ticket, ctx_.session.AKTPARTID);
    if (!rows) {
        return;
    }
    tickets_->setRowCount(int(rows->size()));
    for (int i = 0; i < rows->size(); ++i) {
        setRow(tickets_, i, rows->at(i));
    }
}

void Pult::ONDBCLICK_TICKETGRID_OPEN_TICKET() {
    const int row = tickets_->currentRow();
    if (row < 0) {
        ctx_.prompter.message(QStringLiteral("Előbb válassz hibajegyet!"));
        return;
    }
    ctx_.shell.openUrl(ticketUrl(ctx_.session, cell(tickets_, row, 0)));
}

void Pult::ONCLICK_OPEN_TICKETSITE() {
    if (!requireSubscriber()) {
        return;
    }
    ctx_.shell.openUrl(subscriberTicketsUrl(ctx_.session, ctx_.session.AKTPARTID));
}

// Entry 0 is always the prompt with id 0, which keeps netAdminIds_ at the same indexes as the
// combo.
void Pult::COMBOFILL_OPENTONETADMIN() {
    netAdmin_->clear();
    netAdminIds_.clear();
    netAdmin_->addItem(kChooseLocation);
    netAdminIds_.append(0);
    if (!ctx_.session.AKTPARTID.isValid()) {
        return;
    }
    if (const auto rows = netAdminLocations(ctx_.db, ctx_.session.AKTPARTID)) {
        for (const LocationChoice& c : *rows) {
            netAdmin_->addItem(c.text);
            netAdminIds_.append(c.id);
        }
    }
}

void Pult::ONCHANGE_COMBOOPENNETADMIN() {
    const int index = netAdmin_->currentIndex();
    // Index 0, the prompt, opens nothing.
    if (index > 0 && index < netAdminIds_.size()) {
        ctx_.shell.openUrl(netAdminUrl(ctx_.session, netAdminIds_.at(index)));
    }
}

// The list comes from the subscriber's scanned documents in the configured folders; the id column
// shows each document's number.
void Pult::GRIDFILL_SCANNEDPAGES() {
    documents_->setRowCount(0);
    if (!ctx_.session.AKTPARTID.isValid()) {
        ctx_.prompter.message(QStringLiteral("Kérem válasszon ügyfelet a fenti listából."),
                              QStringLiteral("Üzenet"));
        return;
    }
    const auto files = scannedDocuments(ctx_.folders, ctx_.session.AKTPARTID);
    documents_->setRowCount(int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        const ScannedDocument& d = files.at(i);
        setRow(documents_, i, {QString::number(d.number), d.fileName, d.description, d.date});
    }
}

void Pult::SCANNED_PDFVIEW_SUB() {
    const int row = documents_->currentRow();
    if (row < 0 || !ctx_.session.AKTPARTID.isValid()) {
        ctx_.prompter.message(QStringLiteral("Válassz dokumentumot!"));
        return;
    }
    // The same folder the list was read from (file systems may tell case).
    ctx_.shell.openPath(QDir(ctx_.folders.subscriberFolder(ctx_.session.AKTPARTID))
                            .filePath(cell(documents_, row, 1)));
}

QIcon treePicture(const QString& folder, const QString& name) {
    // Picture files are named in any letter case and format.
    const QDir dir(folder);
    // Example: for "Haz", a file "haz.PNG" matches, since the part before the last dot is compared
    // without case. A matching file that will not load is skipped, and with no loadable match the
    // picture is drawn.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files)) {
        if (file.completeBaseName().compare(name, Qt::CaseInsensitive) == 0) {
            QPixmap pixmap(file.filePath());
            if (!pixmap.isNull()) {
                return QIcon(pixmap);
            }
        }
    }
    return drawnPicture(name);
}

Pult* PULT(DeskContext context, DeskHooks hooks, QWidget* parent) {
    // Qt's parent ownership applies: a parent deletes the desk with itself, otherwise the caller
    // owns it.
    auto* desk = new Pult(std::move(context), std::move(hooks), parent);
    return desk;
}

}  // namespace tarvo::desk

#include "moc_pult_window.cpp"
