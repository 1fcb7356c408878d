#pragma once

#include "core/clock.h"
#include "core/prompter.h"
#include "db/database.h"
#include "onlinereport/outbox.h"
#include "ui/services.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace tarvo::onlinereport {

struct OutboxContext {
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
};

// NavOutbox: the online invoice reporting's outbox, by state and date, with
// the authority's messages of the chosen row and the resend of a failed or
// refused row after its invoice was corrected.
class NavOutbox : public QDialog {
    Q_OBJECT
public:
    explicit NavOutbox(OutboxContext& context, QWidget* parent = nullptr);

    // Reads the rows of the filter.
    void refresh();
    // "Újraküldés": the selected row back in the queue.
    void resend();
    const QList<Row>& rows() const { return rows_; }

private:
    void rowChosen();

    OutboxContext& c_;
    QComboBox* state_;
    QDateEdit* from_;
    QDateEdit* to_;
    QTableWidget* grid_;
    QPlainTextEdit* messages_;
    QLabel* counts_;
    QList<Row> rows_;
};

// NAVONLINE: opens the window.
void NAVONLINE(OutboxContext& context, QWidget* parent);
void registerOnlineReportEntries(const ui::Services& services);

}  // namespace tarvo::onlinereport
