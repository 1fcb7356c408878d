#pragma once

#include "banking/import.h"
#include "core/clock.h"
#include "core/data_root.h"
#include "core/prompter.h"
#include "db/database.h"
#include "ui/services.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tarvo::banking {

class ArchivePage;
class WorkListPage;

struct CsopBefizContext {
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    core::DataRoot folders;
    // The payment-type list (CSOPFIZ, "Rendszer\Bank.dat"): a source's
    // number is its place in this list.
    QStringList paymentTypes;
    // The logged-in user, named in the import lock.
    std::function<QString()> userName;
    // The mandate import of the direct-debit subsystem; empty hooks are
    // skipped. Without a reloadWorkList of its own the window reloads
    // its Work list after an import.
    ImportHooks hooks;
    // Refreshes the desk's account page after a save (FOLYOSZLA); empty
    // when no desk is open.
    std::function<void()> refreshAccountPage;
};

// The places of the payment-type list that disagree with the sources, as
// one warning text; empty when the list is right.
QString paymentTypeMismatch(const QStringList& paymentTypes);

// CsopBefizNew: bank, direct-debit and postal-cheque files in, the monthly
// check, the Work list that identifies and books the deposits, and the
// archive of all deposits.
class CsopBefizNew : public QDialog {
    Q_OBJECT
public:
    explicit CsopBefizNew(CsopBefizContext& context, QWidget* parent = nullptr);

    // The opening sequence: the mandate import, the month of today, the
    // Work list, file discovery.
    void open();
    bool busy() const { return busy_; }
    // The files of Grid_FileList as the import takes them.
    QList<ListedFile> listedFiles() const;

    void FILLFILELISTGRID();
    void ONCHANGE_GRIDFILELIST();
    void ONCHANGE_COMBO_FIZTIP();
    void ACTION_IMPORTCSV();
    void GRIDFILL_CHECKBANKDEPOSITS();

    WorkListPage* workList() const { return workList_; }
    ArchivePage* archive() const { return archive_; }
    // The record details window (a seam for tests).
    void setDetailsWindow(std::function<void(const QString&, const QString&)> show);

    // The close request: refused while a step runs; manual assignments are
    // offered for saving first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setBankCell(int row, const QString& label);
    bool refuseWhileBusy();

    CsopBefizContext& c_;
    bool busy_ = false;
    bool syncing_ = false;
    QTabWidget* tabs_;
    QTableWidget* files_;
    QComboBox* paymentType_;
    QPushButton* start_;
    QProgressBar* progress_;
    QLineEdit* year_;
    QComboBox* month_;
    QTableWidget* summary_;
    QLabel* sumMonth_;
    WorkListPage* workList_;
    ArchivePage* archive_;
    std::function<void(const QString&, const QString&)> showDetails_;
};

// CSOPBEFIZNEW: builds, opens and shows the window.
void CSOPBEFIZNEW(CsopBefizContext& context, QWidget* parent);

// Registers CSOPBEFIZNEW from the program's services; refreshAccountPage
// refreshes the desk's account page after a save.
void registerBankingEntries(const ui::Services& services, std::function<void()> refreshAccountPage = {});

}  // namespace tarvo::banking
