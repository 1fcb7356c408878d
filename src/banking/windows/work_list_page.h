#pragma once

#include "banking/booking.h"
#include "banking/status.h"
#include "banking/windows/work_list_model.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

namespace tarvo::banking {

// What the Work list needs from its window and the program.
struct WorkListContext {
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    core::TextLog& log;
    std::function<QString()> userName;
    bool& busy;  // the window's busy flag
    // After a save: the monthly summary and the desk's account page.
    std::function<void()> refreshSummary;
    std::function<void()> refreshAccountPage;
    // The record details window (a seam for tests).
    std::function<void(const QString& sourceNumber, const QString& line)> showDetails;
};

// The status combo's 16 items and the place a status is shown at (-1 for
// statuses the combo does not show).
QStringList workStatusItems();
int workStatusItem(const QString& status);

// Page "Feldolgozás": identification in the grid, manual assignment, the
// save.
class WorkListPage : public QWidget {
    Q_OBJECT
public:
    WorkListPage(WorkListContext context, QWidget* parent = nullptr);

    WorkListModel& model() { return model_; }
    int currentRow() const;
    void selectRow(int row);

    void GRIDFILL_BANKDEPOSITSTABLE();
    void ONCHANGE_BANKDEPOSITSGRID();
    void ONCHANGE_COMBO_STATUS(int index);
    void ONCLICK_SET_ETC();
    void ONCLICK_SET_PAUSE();
    void ONACTION_SETDATEFROMDATEPICKER();
    void ONCLICK_ALREADYPAYEDBUT_OK();
    void ONCLICK_ALREADYPAYEDBUT_NO();
    void ONCHANGE_INPUT_SEARCHCUSRTOMER();
    void ONCHANGE_INPUTBILLID_SEARCH();
    void ONCHANGE_GRID_CUSTOMERS();
    void GRID_FILL_LASTBILLS(qint64 subId);
    void ONCLICK_OVERWRITEDEPOSITGRIDRECORD();
    void ONCLICK_SAVENEWBANKDEPOSITS();
    // The close check; false keeps the window open.
    bool ONCLICK_WINDOWCLOSE();

private:
    void setCurrent(const WorkRow& row);
    void setFixed(DepositStatus status, const char16_t* caption);
    void updateRefreshButton();
    void fail(const core::Error& error);

    WorkListContext c_;
    WorkListModel model_;
    QTableView* grid_;
    QComboBox* status_;
    QPushButton* etc_;
    QPushButton* pause_;
    QDateEdit* picker_;
    QPushButton* setDate_;
    QPushButton* paidOk_;
    QPushButton* paidNo_;
    QPushButton* save_;
    QPushButton* refresh_;
    QProgressBar* progress_;
    QLabel* customer_;
    QLabel* csvRecord_;
    QLineEdit* subId_;
    QLineEdit* name_;
    QLineEdit* city_;
    QLineEdit* street_;
    QLineEdit* hsz_;
    QTableWidget* customers_;
    QPushButton* overwrite_;
    QLineEdit* billId_;
    QCheckBox* archive_;
    QTableWidget* history_;
    QTableWidget* bills_;
    bool clearing_ = false;
};

}  // namespace tarvo::banking
