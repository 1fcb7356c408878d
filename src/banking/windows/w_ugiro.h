#pragma once

#include "banking/direct_debit.h"
#include "core/clock.h"
#include "core/data_root.h"
#include "core/prompter.h"
#include "db/database.h"
#include "documents/print_service.h"
#include "ui/services.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tarvo::banking {

struct UgiroContext {
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    core::DataRoot folders;
    QString iniPath;             // Tarvo.Ini of the workstation
    QString companyName;         // CegNev
    QStringList paymentMethods;  // FIZMODTOMB ("Rendszer\Fizmod.dat")
    documents::PrinterList printers;
};

// WUgiro: the collection file for the bank.
class WUgiro : public QDialog {
    Q_OBJECT
public:
    explicit WUgiro(UgiroContext& context, QWidget* parent = nullptr);

    // The bank list; a failed read is shown and leaves the list empty.
    void load();
    void ONCHANGE_BANKVAL();
    void ONCLICK_UTGOMB();
    // START: the file, its final message, then the window closes.
    void UGIROKI();

private:
    UgiroContext& c_;
    QList<DirectDebitBank> banks_;
    QComboBox* bank_;
    QDateEdit* due_;
    QComboBox* method_;
    QLineEdit* folder_;
    QComboBox* printer_;
    QProgressBar* progress_;
    QPushButton* start_;
};

// UGIROTKSZ: builds and shows the window.
void UGIROTKSZ(UgiroContext& context, QWidget* parent);

// Registers UGIROTKSZ from the program's services.
void registerDirectDebitEntries(const ui::Services& services);

}  // namespace tarvo::banking
