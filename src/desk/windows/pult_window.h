#pragma once

#include "app/session.h"
#include "core/clock.h"
#include "core/data_root.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/secondary.h"
#include "desk/search.h"
#include "ledger/invoice_ref.h"
#include "ui/entry_registry.h"
#include "ui/navigation.h"

#include <QIcon>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QBoxLayout;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvo::desk {

// What the desk works with; all of it outlives the desk.
struct DeskContext {
    app::Session& session;
    db::Database& db;
    db::SecondaryDatabase* ticket = nullptr;  // phone book and tickets
    core::Prompter& prompter;
    const core::Clock& clock;
    core::TextLog* log = nullptr;
    ui::EntryRegistry& entries;
    ui::Shell& shell;
    QString computerName;
    core::DataRoot folders;  // the subscribers' document folders among them
    QString exportFolder;  // grid exports
};

// What the desk does to the main window around it.
struct DeskHooks {
    std::function<void(bool)> setAlertVisible;
    std::function<void(const QString&)> setTitle;
    std::function<void(const QString&)> showBanner;  // the test-environment label
    std::function<void()> logout;
};

// Pult: the subscriber desk, a caption-less panel of the main window.
class Pult : public QWidget {
    Q_OBJECT
public:
    Pult(DeskContext context, DeskHooks hooks, QWidget* parent = nullptr);

    // The opening steps after the window is placed: title, banner, rights,
    // the default search, the first row, history and alert check.
    void open();
    // Offers "jump to a subscriber" to the other windows.
    void registerNavigation(ui::Navigation& navigation);
    // Writes the id into sId and selects row 1 of GridPart; clearSearch
    // first empties the other search fields without refilling for each.
    void jumpToSubscriber(core::SubscriberId subscriberId, bool clearSearch = false);
    // Turns to a page and a filter (both from 1) and selects row 1.
    void showFiltered(int page, int filter);

    // Modal dialogs run through this (tests answer them without an event loop).
    void setDialogRunner(std::function<int(QDialog&)> runner) { runDialog_ = std::move(runner); }

    void PULTGRID_FILL();
    // Refills once typing rests (sKieg).
    void PULTGRID_SLEEP_FILL();
    void PULTGRID_CHANGED();
    void PULTTAB_CHANGED();
    void PARTHISTORYNEW();
    void COMBO_PARTHISTORY_FILLNEW();
    void ONCHANGE_COMBO_HISTORY();
    void EVENTS_ALERT();
    void STATUSZCSERE();
    void SZLASZAMKER();
    void ONACTION_CLEARTHESEARCHFIELDS();

    void ADATLAP_FILL();
    void ONCHANGE_PHONEGRID();
    void ONCLICK_INSERTPHONE();
    void ONCLICK_SAVEPHONENUMBER();
    void ONCLICK_DELETEPHONENUMBER();
    void TREETOLT();
    void TREEVISSZA(QTreeWidgetItem* item);
    void FOLYOSZLA();
    void SYSTEMEVENTS();
    void ONCLICK_SYSTEMEVENT();
    void USEREVENTS();
    void GRIDFILL_TICKETS();
    void ONDBCLICK_TICKETGRID_OPEN_TICKET();
    void ONCLICK_OPEN_TICKETSITE();
    void COMBOFILL_OPENTONETADMIN();
    void ONCHANGE_COMBOOPENNETADMIN();
    void GRIDFILL_SCANNEDPAGES();
    void SCANNED_PDFVIEW_SUB();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUpper();
    void buildDataSheet(QWidget* page);
    void buildServices(QWidget* page);
    void buildAccount(QWidget* page);
    void buildEventLog(QWidget* page);
    void buildFaultReports(QWidget* page);
    void buildTickets(QWidget* page);
    void buildDocuments(QWidget* page);
    void layOut();
    void layOutAccount();
    void applyRights();
    void updateRecordsLabel();
    SearchRequest currentRequest() const;
    void setSearchQuietly(const std::function<void()>& change);
    // Writes sId as the jump and the invoice-number search do.
    void setSubscriberCode(const QString& code);
    void clearPages();
    void clearBalance();
    // Subscriber-level actions: false (after "Válaszd ki az ügyfelet!")
    // when no subscriber is current.
    bool requireSubscriber();
    // Opens a module's window by its entry name, then refreshes.
    bool openEntry(const QString& entry, const ui::EntryArgument& argument = {},
                   bool needsSubscriber = true);
    void showRecoveryState(bool recovery);
    // The invoice selected in Grid_Szamla, as shown.
    std::optional<ledger::InvoiceRef> selectedInvoice() const;
    // Opens an invoice module with the selected invoice, if any, and a mode.
    bool openInvoiceEntry(const QString& entry, const QString& mode);
    // The payment selected in Grid_Befiz, as shown.
    std::optional<ledger::PaymentRef> selectedPayment() const;
    void showBalance();
    QPushButton* button(const char* name, const QString& caption, QWidget* parent);
    // A button that opens a module's entry with a fixed argument.
    struct EntryButton {
        const char* name;
        const char* caption;
        const char* entry;
        const char* argument;
        bool selectedItem = false;  // hands over the tree's selected item
    };
    void addEntryButtons(QBoxLayout* row, QWidget* page, std::initializer_list<EntryButton> list);

    DeskContext ctx_;
    DeskHooks hooks_;
    std::function<int(QDialog&)> runDialog_;
    bool quiet_ = false;

    QComboBox* filter_;
    QComboBox* history_;
    QLineEdit* limit_;
    QLabel* records_;
    QCheckBox* showPayment_;
    QTableWidget* grid_;
    QList<QLineEdit*> searchFields_;
    QLineEdit *sState_, *sId_, *sName_, *sVaros_, *sUtca_, *sHsz_, *sKieg_;
    QPushButton* clear_;
    QList<QPushButton*> sideButtons_;
    QTabWidget* tabs_;
    QTimer* historyTimer_;
    QTimer* eventsTimer_;
    QTimer* sleepFill_;

    // Data sheet
    QLabel* payerId_;
    QLabel* paymentStatus_;
    QLabel* billingCycle_;
    QTableWidget* phoneBook_;
    QLineEdit *phoneCountry_, *phoneArea_, *phoneNumber_, *phoneName_;
    QPushButton *newPhone_, *savePhone_, *deletePhone_;
    // Services
    QTreeWidget* tree_;
    QCheckBox* showOlds_;
    QLabel* warning_;
    // Account
    QTableWidget* payments_;
    QTableWidget* invoices_;
    QCheckBox* archive_;
    QGroupBox* balanceFrame_;
    QLabel *balanceOpening_, *balanceInvoiced_, *balancePaid_, *balanceKind_, *balanceAmount_;
    QLabel* recoveryMessage_;
    QPushButton* recoveryButton_;
    QPushButton* newPayment_;
    QLabel *paymentsLabel_, *invoicesLabel_;
    QList<QWidget*> accountLeft_, accountRight_;
    // Event log, fault reports, tickets, documents
    QTableWidget* systemEvents_;
    QCheckBox* showAllEvents_;
    QTableWidget* faultReports_;
    QTableWidget* tickets_;
    QComboBox* netAdmin_;
    QList<qint64> netAdminIds_;
    QTableWidget* documents_;
};

// The picture of a tree node from the picture folder (any letter case and
// format); a small drawn one when the folder has none of that name.
QIcon treePicture(const QString& folder, const QString& name);

// PULT: builds the desk into the main window's panel and opens it.
Pult* PULT(DeskContext context, DeskHooks hooks, QWidget* parent);

}  // namespace tarvo::desk
