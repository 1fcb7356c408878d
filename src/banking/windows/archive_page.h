/*
 * Declares the Archive page and the context it works through: the database and prompter it uses,
 * plus two optional callbacks to its owner.
 */
#pragma once

#include "banking/windows/work_list_model.h"
#include "core/prompter.h"
#include "db/database.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tarvo::banking {

// Holds references, so the database and prompter must outlive the page. Either callback may be
// empty; each is checked before it is called.
struct ArchiveContext {
    db::Database& db;
    core::Prompter& prompter;
    std::function<void()> refreshSummary;
    std::function<void(const QString& sourceNumber, const QString& line)> showDetails;
};

// The source combo's items: "--- Összes BANK ---" and the labels.
QStringList archiveBankItems();

// Page "Archívum": every deposit, searched by combined filters.
class ArchivePage : public QWidget {
    Q_OBJECT
public:
    ArchivePage(ArchiveContext context, const QDate& today, QWidget* parent = nullptr);

    ArchiveModel& model() { return model_; }
    void selectRow(int row);
    ArchiveFilter filter() const;

    // Public, so the owner can rerun the search when the page's tab is shown.
    void GRID_FILLARCHIVDEPOSITS();
    void ONCHANGE_ARCHIVEBANKDEPOSITSTABLE();
    void ONCLICK_RENEWCURRENTDEPOSITRECORD();

private:
    int currentRow() const;

    ArchiveContext c_;
    ArchiveModel model_;
    QLineEdit* custId_;
    QLineEdit* name_;
    QLineEdit* city_;
    QLineEdit* street_;
    QLineEdit* hsz_;
    QLineEdit* depositId_;
    QLineEdit* amount_;
    QComboBox* status_;
    QLineEdit* maxRows_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLineEdit* transaction_;
    QCheckBox* onlyTransaction_;
    QComboBox* bank_;
    QTableView* grid_;
    QLabel* records_;
    QLabel* csvRecord_;
    QLabel* detail_;
    QPushButton* renew_;
    // Set while GRID_FILLARCHIVDEPOSITS runs, so the signals it causes do not start a second fill.
    bool filling_ = false;
};

}  // namespace tarvo::banking
