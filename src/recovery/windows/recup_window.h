/*
 * Declares the debt recovery dialogs: the recovery register, a subscriber's invoices and payments,
 * and a subscriber's promotional discounts. The two dialogs that keep the context hold it by
 * reference, and through it reach the database, the prompter, the entry registry and callbacks
 * that yield the current subscriber and the user name. Recup keeps the loaded cases in a list,
 * RecupDeposits keeps one subscriber's id and invoice rows, and RecupDiscounts keeps only its
 * discount rows. registerRecoveryEntries takes the UI services by const reference.
 */
#pragma once

#include "core/prompter.h"
#include "core/subscriber_id.h"
#include "db/database.h"
#include "recovery/account.h"
#include "recovery/register.h"
#include "ui/entry_registry.h"

#include <QDialog>
#include <functional>

// Forward declarations are enough because the widgets below are held only through pointers.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvo::ui {
struct Services;
}

namespace tarvo::recovery {

// Every member except the two callbacks is a reference, so the database, prompter and entry
// registry must outlive every dialog built from this context.
struct RecoveryWindowsContext {
    db::Database& db;
    core::Prompter& prompter;
    ui::EntryRegistry& entries;
    // The dialogs call these to get the current subscriber and the user name rather than holding
    // copies of them.
    std::function<core::SubscriberId()> currentSubscriber;
    std::function<QString()> userName;
};

// recup: the debt recovery register.
class Recup : public QDialog {
    Q_OBJECT
public:
    Recup(RecoveryWindowsContext& context, QWidget* parent = nullptr);
    // RECUP_INIT's set-up: "sub_id" filters to the desk's subscriber.
    void init(const QString& mode);

    void RECUP_GRID_FILL();
    void ONCHANGE_RECUPGRID1();
    void ONACTION_IMPORTNEWRECORDS();
    void ONACTION_SAVERECUPERATIONRECORD();
    void ONACTION_PAY();
    void ONACTION_RECUPJELOLTEKTORLESE();
    void ONACTION_CLEARALLFILTER();
    void ONACTION_EXPORTTOCSV();
    void ONACTION_RECUPBROWSEAKCIOSKEDVEZMENYEK();
    void ONDBCLICK_RECUPGRID();

private:
    CaseFilter filter() const;
    const Case* current() const;
    void showRow(int row, const Case& c);
    bool save();

    // Stored by reference, so the context passed to the constructor must outlive the dialog.
    RecoveryWindowsContext& c_;
    QList<Case> cases_;
    bool filling_ = false;

    QLineEdit *searchId_, *searchCity_, *searchAddress_, *searchHouse_, *searchDate_;
    QComboBox *orderBy_, *statusFilter_, *setStatus_;
    QCheckBox *excludeFinish_, *closedNotCollected_, *extStatus_;
    QTableWidget* grid_;
    QLabel *customer_, *status_, *toke_, *egyenleg_, *behajtando_, *tokeCopy_, *behajtott_;
    QLabel *systemText_, *error_;
    QLineEdit *akcios_, *eszkozAr_, *kezelesi_, *kamat_, *eszkozTipus_, *eszkozAzon_, *eszkozTart_;
    QLineEdit *kulsoId_, *megjegyzes_, *recId_;
    QPushButton *save_, *discounts_;
};

// RECUP_WINDEPOSITS: a subscriber's invoices and payments.
class RecupDeposits : public QDialog {
    Q_OBJECT
public:
    RecupDeposits(RecoveryWindowsContext& context, core::SubscriberId subId,
                  QWidget* parent = nullptr);
    void RECUP_FOLYOSZLA();
    void RECUP_EGYENLEG();

private:
    // Held by reference like Recup's, and subId_ fixes the dialog to the one subscriber given at
    // construction.
    RecoveryWindowsContext& c_;
    core::SubscriberId subId_;
    QList<InvoiceRow> invoiceRows_;
    QCheckBox* archive_;
    QTableWidget *deposits_, *invoices_;
    QLabel *balance_, *balanceCaption_;
};

// DOBRW_RECUPAKCKEDV: the promotional discounts of a subscriber.
class RecupDiscounts : public QDialog {
    Q_OBJECT
public:
    // The context is taken here, but no member keeps it, so only the rows and widgets remain after
    // construction.
    RecupDiscounts(RecoveryWindowsContext& context, core::SubscriberId subId,
                   QWidget* parent = nullptr);

private:
    void rowChanged(int row);

    QList<DiscountRow> rows_;
    QTableWidget* grid_;
    QLabel *total_, *restAmount_, *restPieces_;
};

void registerRecoveryEntries(const ui::Services& services);

}  // namespace tarvo::recovery
