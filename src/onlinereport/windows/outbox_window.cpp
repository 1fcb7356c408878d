/*
 * A dialog over the report outbox: it lists rows filtered by state and creation date, shows the
 * authority's messages for the chosen row, and puts a failed or aborted row back in the queue
 * after the clerk confirms the data were corrected. refresh fills the grid and keeps the listed
 * rows in rows_, in the same order as the grid's rows, so a grid row number picks its outbox row
 * directly; rowChosen and resend rely on that. The window starts empty until refresh is called,
 * which NAVONLINE does before showing it.
 */
#include "onlinereport/windows/outbox_window.h"

#include "core/formats.h"
#include "onlinereport/sender.h"
#include "ui/named.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvo::onlinereport {

namespace {

// The column order must match the cells list built in refresh.
const QStringList kColumns{
    QStringLiteral("Számla"),     QStringLiteral("Művelet"),  QStringLiteral("Állapot"),
    QStringLiteral("Tranzakció"), QStringLiteral("Index"),    QStringLiteral("Próbák"),
    QStringLiteral("Készült"),    QStringLiteral("Elküldve"), QStringLiteral("Lezárva")};

// The order of the state combo's entries after "all", so combo index k stands for kStates[k - 1].
const QList<State> kStates{State::Queued, State::Sent, State::Done, State::Aborted, State::Failed};

// Unset times, such as a row not yet sent, show as an empty cell.
QString when(const QDateTime& t) {
    return t.isValid() ? core::dateTimeText(t) : QString();
}

}  // namespace

NavOutbox::NavOutbox(OutboxContext& context, QWidget* parent) : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("NavOutbox"));
    setWindowTitle(QStringLiteral("Online számla adatszolgáltatás"));
    resize(1000, 600);

    state_ = ui::named<QComboBox>("State");
    state_->addItem(QStringLiteral("Mind"));
    for (State s : kStates) {
        state_->addItem(stateCaption(s));
    }
    const QDate today = c_.clock.now().date();
    // The date filter starts at the last 30 days up to today.
    from_ = ui::named<QDateEdit>("From", today.addDays(-30));
    to_ = ui::named<QDateEdit>("To", today);
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    }
    auto* show = ui::named<QPushButton>("Refresh", QStringLiteral("Frissít"));
    auto* resendButton = ui::named<QPushButton>("Resend", QStringLiteral("Újraküldés"));
    auto* close = ui::named<QPushButton>("Close", QStringLiteral("Bezár"));

    grid_ = ui::named<QTableWidget>("Grid", 0, static_cast<int>(kColumns.size()));
    grid_->setHorizontalHeaderLabels(kColumns);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    messages_ = ui::named<QPlainTextEdit>("Messages");
    messages_->setReadOnly(true);
    messages_->setMaximumHeight(110);
    counts_ = ui::named<QLabel>("Counts");

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Állapot:")));
    filter->addWidget(state_);
    filter->addWidget(new QLabel(QStringLiteral("Készült:")));
    filter->addWidget(from_);
    filter->addWidget(new QLabel(QStringLiteral("–")));
    filter->addWidget(to_);
    filter->addWidget(show);
    filter->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(counts_);
    buttons->addStretch();
    buttons->addWidget(resendButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(grid_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Az adóhatóság üzenetei:")));
    layout->addWidget(messages_);
    layout->addLayout(buttons);

    connect(show, &QPushButton::clicked, this, &NavOutbox::refresh);
    connect(resendButton, &QPushButton::clicked, this, &NavOutbox::resend);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &NavOutbox::rowChosen);
}

void NavOutbox::refresh() {
    Filter filter;
    // Index 0 is the "all" entry and leaves the state unset; index 2, for example, gives
    // kStates[1], Sent.
    if (state_->currentIndex() > 0) {
        filter.state = kStates.value(state_->currentIndex() - 1);
    }
    filter.from = from_->date();
    filter.to = to_->date();
    const auto found = list(c_.db, filter);
    if (!found) {
        c_.prompter.message(found.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        return;
    }
    rows_ = *found;
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_.at(i);
        // A modification shows the credited invoice's number in parentheses; op_index 0, a row not
        // yet sent, shows as empty.
        const QStringList cells{r.number,
                                operationText(r.operation) +
                                    (r.operation == Operation::Modify
                                         ? QStringLiteral(" (") + r.baseNumber + QStringLiteral(")")
                                         : QString()),
                                stateCaption(r.state),
                                r.transactionId,
                                r.index > 0 ? QString::number(r.index) : QString(),
                                QString::number(r.attempts),
                                when(r.created),
                                when(r.sentAt),
                                when(r.finishedAt)};
        for (int col = 0; col < cells.size(); ++col) {
            grid_->setItem(i, col, new QTableWidgetItem(cells.at(col)));
        }
    }
    // The old messages are cleared because the chosen row may now be a different one.
    messages_->clear();
    const auto counts = countByState(c_.db);
    // The counts label is only changed when counting succeeds; otherwise it keeps its earlier
    // text.
    if (counts) {
        QStringList parts;
        for (const auto& [state, count] : *counts) {
            parts.append(stateCaption(state) + QStringLiteral(": ") + QString::number(count));
        }
        counts_->setText(parts.join(QStringLiteral(", ")));
    }
}

void NavOutbox::rowChosen() {
    const int row = grid_->currentRow();
    // currentRow is -1 when nothing is chosen, which leaves the messages empty.
    messages_->setPlainText(row >= 0 && row < rows_.size() ? rows_.at(row).messages : QString());
}

void NavOutbox::resend() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= rows_.size()) {
        c_.prompter.message(QStringLiteral("Válassz sort!"), QStringLiteral("!"),
                            core::MessageKind::Warning);
        return;
    }
    const Row& r = rows_.at(row);
    // Only Failed and Aborted rows can be requeued here; rows waiting or already accepted are
    // refused with a warning.
    if (r.state != State::Failed && r.state != State::Aborted) {
        c_.prompter.message(QStringLiteral("Csak hibás vagy elutasított sor küldhető újra."),
                            QStringLiteral("!"), core::MessageKind::Warning);
        return;
    }
    if (!c_.prompter.question(
            QStringLiteral("Javította a(z) ") + r.number +
                QStringLiteral(" számú számla adatait? A számla újra a küldési sorba kerül."),
            QStringLiteral("?"))) {
        return;
    }
    if (auto done = requeue(c_.db, r.id); !done) {
        c_.prompter.message(done.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        return;
    }
    // Relisting shows the row's new state and keeps rows_ in step with the grid.
    refresh();
}

void NAVONLINE(OutboxContext& context, QWidget* parent) {
    NavOutbox window(context, parent);
    window.refresh();
    window.exec();
}

// The entry captures only a raw pointer to the context, and the shared pointer is handed to
// entries.keep, so the context's lifetime rests on what keep holds.
void registerOnlineReportEntries(const ui::Services& services) {
    auto context = std::make_shared<OutboxContext>(
        OutboxContext{services.db, services.prompter, services.clock});
    services.entries.keep(context);
    services.entries.add(
        QStringLiteral("NAVONLINE"),
        [c = context.get()](QWidget* parent, const QString&) { NAVONLINE(*c, parent); });
}

}  // namespace tarvo::onlinereport

#include "moc_outbox_window.cpp"
