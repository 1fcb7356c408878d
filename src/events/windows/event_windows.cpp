/*
 * Two modal dialogs over the events, and the entries that open them. WinEventsAlert lists the rows
 * from alertRows in a read-only grid and shows the selected row's message in a large red label. It
 * offers the resolve button only for an open row, rereads the list after resolveAlert, and on a
 * double click jumps to the row's subscriber and closes. DatumbeNaplo takes a period and a user,
 * reads logRows and sends them through printLog to a preview on the printer chosen in its
 * ReportRunBar. Both share one EventWindowsContext built by registerEventEntries, and each window
 * is filled (GRIDFILL_EVENTALERTS, load) before exec.
 */
#include "events/windows/event_windows.h"

#include "core/formats.h"
#include "events/event_log.h"
#include "reports/windows/report_controls.h"
#include "ui/named.h"
#include "ui/services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::events {
namespace {

// One grid column: its header caption, its width in pixels as given to setColumnWidth, and whether
// its cells are centred or left-aligned.
struct Column {
    const char16_t* caption;
    int width;
    bool centred;
};
// The grid's 11 columns, in the same order as the cells GRIDFILL_EVENTALERTS builds for each row.
// The grid's column count and each cell's alignment are looked up here by index, so a column added
// here needs a matching cell there.
constexpr Column kColumns[] = {
    {u"SysId", 5, true},   {u"SubId", 65, true},     {u"Name", 100, false},   {u"Cím", 200, false},
    {u"Dátum", 140, true}, {u"Modul", 120, true},    {u"Üzenet", 270, false}, {u"User", 60, true},
    {u"Típus", 100, true}, {u"Megoldva", 110, true}, {u"Megoldó", 80, true}};

}  // namespace

WinEventsAlert::WinEventsAlert(EventWindowsContext& context, QWidget* parent)
    : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("WinEventsAlert"));
    setWindowTitle(QStringLiteral("Események, amelyekkel foglalkozni kell"));
    setModal(true);
    resize(1356, 626);

    // Starts with no rows; GRIDFILL_EVENTALERTS sets the row count.
    grid_ = ui::named<QTableWidget>("Grid_Events", 0, static_cast<int>(std::size(kColumns)), this);
    grid_->setFont(QFont(QStringLiteral("Arial"), 9));
    QStringList captions;
    for (const Column& col : kColumns) {
        captions.append(QString::fromUtf16(col.caption));
    }
    grid_->setHorizontalHeaderLabels(captions);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        grid_->setColumnWidth(i, kColumns[i].width);
    }
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();

    auto* hint = ui::named<QLabel>(
        "Label_Hint", QStringLiteral("A kijelölt tételen dupla klikkelés az előfizetőhöz ugrik."),
        this);
    message_ = ui::named<QLabel>("Label_Message", this);
    QFont big(QStringLiteral("Arial"), 12);
    big.setBold(true);
    message_->setFont(big);
    message_->setStyleSheet(QStringLiteral("color: red;"));
    message_->setWordWrap(true);
    message_->setFixedSize(1320, 100);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message_->setText(QStringLiteral("Üzenet bővebb helye..."));
    showSolved_ = ui::named<QCheckBox>("Check_ShowSolved",
                                       QStringLiteral("Megoldottak is jelenjenek meg"), this);
    solved_ = ui::named<QPushButton>("Button_EventSolved",
                                     QStringLiteral("A kijelölt bejegyzést megoldottam"), this);
    solved_->setFont(big);
    auto* close = ui::named<QPushButton>("Button_Close", QStringLiteral("Bezár"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(hint);
    layout->addWidget(message_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showSolved_);
    buttons->addStretch();
    buttons->addWidget(solved_);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Selection changes keep the message label and the resolve button in step with the selected
    // row. Toggling the checkbox rereads the list with or without the resolved events.
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &WinEventsAlert::ONCHANGE_GRIDEVENTS);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &WinEventsAlert::ONDBCLICK_EVENTGRID);
    connect(showSolved_, &QCheckBox::toggled, this, &WinEventsAlert::GRIDFILL_EVENTALERTS);
    connect(solved_, &QPushButton::clicked, this, &WinEventsAlert::ONCLICK_EVENTRESOLVED);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void WinEventsAlert::GRIDFILL_EVENTALERTS() {
    // Cleared first so that an old message does not stay on screen when the new list is empty.
    message_->clear();
    const auto rows = alertRows(c_.db, showSolved_->isChecked());
    // A failed read is reported but does not stop the refill: the grid is then rebuilt from an
    // empty list.
    if (!rows) {
        c_.prompter.message(rows.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
    }
    rows_ = rows.value_or(QList<AlertRow>{});
    {
        // Blocks itemSelectionChanged while the grid is rebuilt, so ONCHANGE_GRIDEVENTS does not
        // run against half-built rows. The blocker ends with this scope, before selectRow below.
        const QSignalBlocker block(grid_);
        grid_->clearContents();
        grid_->setRowCount(static_cast<int>(rows_.size()));
        for (int r = 0; r < rows_.size(); ++r) {
            const AlertRow& a = rows_.at(r);
            const QStringList cells{QString::number(a.id),
                                    a.subscriberId,
                                    a.name,
                                    a.address,
                                    a.date,
                                    a.area,
                                    a.message,
                                    a.user,
                                    a.type,
                                    a.resolved,
                                    a.resolver};
            for (int col = 0; col < cells.size(); ++col) {
                auto* item = new QTableWidgetItem(cells.at(col));
                // The column index picks the alignment from kColumns, which is why the cell list
                // and kColumns must have the same length and order.
                item->setTextAlignment(kColumns[col].centred ? Qt::AlignCenter
                                                             : Qt::AlignLeft | Qt::AlignVCenter);
                grid_->setItem(r, col, item);
            }
        }
    }
    // Selecting row 0 fires itemSelectionChanged, which is no longer blocked, so the first message
    // shows at once.
    if (!rows_.isEmpty()) {
        grid_->selectRow(0);
        grid_->setFocus();
    } else if (rows) {
        // Only a list that was read says that nothing is waiting.
        if (c_.setAlertVisible) {
            // The alert image is only hidden here and never shown; a non-empty list leaves it as
            // it is.
            c_.setAlertVisible(false);
        }
    }
    // Called explicitly as well, because an empty grid fires no selection signal and the resolve
    // button must still be hidden.
    ONCHANGE_GRIDEVENTS();
}

const AlertRow* WinEventsAlert::selected() const {
    const QList<QTableWidgetItem*> items = grid_->selectedItems();
    if (items.isEmpty()) {
        return nullptr;
    }
    // Only the first selected item's row counts; with SelectRows and SingleSelection, all selected
    // items share that row.
    const int row = items.first()->row();
    // Guards against a grid row that has no entry in rows_. The returned pointer stays valid only
    // until rows_ is next reassigned.
    return row >= 0 && row < rows_.size() ? &rows_.at(row) : nullptr;
}

void WinEventsAlert::ONCHANGE_GRIDEVENTS() {
    const AlertRow* a = selected();
    if (a) {
        message_->setText(a->message);
    }
    // Hidden when nothing is selected or when the selected event is no longer open.
    solved_->setVisible(a && a->open());
}

void WinEventsAlert::ONCLICK_EVENTRESOLVED() {
    const AlertRow* a = selected();
    if (!a) {
        c_.prompter.message(kChooseEvent, {}, core::MessageKind::Warning);
        return;
    }
    // The id is copied before the question dialog, so the resolve call below does not depend on
    // the row pointer.
    const qint64 id = a->id;
    if (c_.prompter.question(resolveQuestion(a->message))) {
        // The resolving user is the session's current user name.
        const auto done = resolveAlert(c_.db, id, c_.session.AUSER.userName);
        if (!done) {
            c_.prompter.message(done.error().message, QStringLiteral("Hiba"),
                                core::MessageKind::Stop);
        } else if (!done->ours) {
            c_.prompter.message(resolvedByOtherText(*done), QStringLiteral("Figyelem!"),
                                core::MessageKind::Warning);
        }
    }
    // Rereads whether or not the user confirmed, so the grid also picks up changes made elsewhere.
    GRIDFILL_EVENTALERTS();
}

void WinEventsAlert::ONDBCLICK_EVENTGRID() {
    const AlertRow* a = selected();
    if (!a) {
        return;
    }
    // A row whose subscriber text does not parse to a valid id does nothing on a double click.
    const core::SubscriberId id = core::SubscriberId::fromText(a->subscriberId);
    if (!id.isValid()) {
        return;
    }
    c_.navigation.jumpToSubscriber(id);
    // Closes the alert window once the main window has moved to the subscriber.
    accept();
}

DatumbeNaplo::DatumbeNaplo(EventWindowsContext& context, QWidget* parent)
    : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("DatumbeNaplo"));
    setWindowTitle(QStringLiteral("Szűrőfeltétel megadása"));
    setModal(true);
    setFixedSize(400, 300);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The background colour comes from the RGB setting held in the session.
    const auto& bg = c_.session.AHATTERSZIN;
    pal.setColor(QPalette::Window, QColor(bg.r, bg.g, bg.b));
    setPalette(pal);

    const QDate today = c_.clock.today();
    // Both pickers start on the clock's today, so by default the log covers a single day.
    const auto datePicker = [this, today](const char* name) {
        auto* d = ui::named<QDateEdit>(name, this);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setDate(today);
        return d;
    };
    from_ = datePicker("VMtol");
    to_ = datePicker("VMig");
    user_ = ui::named<QComboBox>("Combo_UserSelect", this);
    // The frame's printer combo, progress bar and buttons; this list goes to
    // the preview only.
    bar_ = new reports::ReportRunBar(c_.printing, this);
    // Only the run, cancel and printer controls stay visible; the log goes to the preview only.
    bar_->pdfButton()->hide();
    bar_->excelButton()->hide();

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Mettől"), this), 0, 0);
    form->addWidget(from_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Meddig"), this), 1, 0);
    form->addWidget(to_, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Felhasználó:"), this), 2, 0);
    form->addWidget(user_, 2, 1);
    form->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(bar_);

    // runRequested starts the preview; cancelRequested closes the dialog as rejected.
    connect(bar_, &reports::ReportRunBar::runRequested, this, &DatumbeNaplo::start);
    connect(bar_, &reports::ReportRunBar::cancelRequested, this, &QDialog::reject);
}

void DatumbeNaplo::load() {
    const auto users = logUsers(c_.db);
    if (!users) {
        // On a failed read the error is shown and the combo is left empty.
        c_.prompter.message(users.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
    }
    user_->clear();
    user_->addItems(users.value_or(QStringList{}));
    // With no users, index -1 leaves the combo without a current text.
    user_->setCurrentIndex(user_->count() > 0 ? 0 : -1);
}

void DatumbeNaplo::start() {
    // Both date edges are inclusive, as logRows reads them.
    const auto rows = logRows(c_.db, user_->currentText(), from_->date(), to_->date());
    if (!rows) {
        c_.prompter.message(rows.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        // The dialog stays open so the user can change the filter and try again.
        return;
    }
    // setRunning brackets printLog, which reports its progress through the bar's progress sink.
    bar_->setRunning(true);
    reports::PreviewOutput preview(c_.printing, bar_->printerName());
    // The heading's print time is read from the clock at this moment.
    const auto printed = printLog(
        preview, *rows,
        LogHeading{c_.session.PROGNEV, core::DATETIME(c_.clock), from_->date(), to_->date()},
        bar_->progressSink());
    bar_->setRunning(false);
    if (!printed) {
        c_.prompter.message(printed.error().message, QStringLiteral("Hiba"),
                            core::MessageKind::Stop);
        // A print failure also leaves the dialog open; only a successful print closes it.
        return;
    }
    accept();
}

void WINEVENTSALERT(EventWindowsContext& context, QWidget* parent) {
    WinEventsAlert window(context, parent);
    // The list is read before exec, so the window opens already filled.
    window.GRIDFILL_EVENTALERTS();
    window.exec();
}

void NAPLO(EventWindowsContext& context, QWidget* parent) {
    // Without a reauthenticate function the log dialog opens directly; when the function returns
    // false, nothing opens.
    if (context.reauthenticate && !context.reauthenticate()) {
        return;
    }
    DatumbeNaplo window(context, parent);
    // Fills the user combo before the dialog is shown.
    window.load();
    window.exec();
}

void registerEventEntries(const ui::Services& services, std::function<void(bool)> setAlertVisible,
                          std::function<bool()> reauthenticate) {
    // The context holds references to the services and takes ownership of both callbacks.
    auto context = std::make_shared<EventWindowsContext>(EventWindowsContext{
        services.session, services.db, services.prompter, services.clock, services.printing,
        services.navigation, std::move(setAlertVisible), std::move(reauthenticate)});
    // The context is handed to entries.keep before the lambdas capture a plain reference to it.
    // That reference is valid only as long as this shared object lives.
    services.entries.keep(context);
    EventWindowsContext& c = *context;
    // Each entry ignores its argument and opens its window with the given parent.
    services.entries.add(
        QStringLiteral("WINEVENTSALERT"),
        [&c](QWidget* parent, const ui::EntryArgument&) { WINEVENTSALERT(c, parent); });
    services.entries.add(QStringLiteral("NAPLO"),
                         [&c](QWidget* parent, const ui::EntryArgument&) { NAPLO(c, parent); });
}

}  // namespace tarvo::events

#include "moc_event_windows.cpp"
