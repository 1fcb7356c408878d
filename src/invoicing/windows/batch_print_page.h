#pragma once

#include "core/clock.h"
#include "core/prompter.h"
#include "db/database.h"
#include "documents/print_service.h"
#include "invoicing/batch_print.h"
#include "session/session.h"

#include <QList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSettings;
class QTableWidget;

namespace tarvo::invoicing {

struct BatchPrintContext {
    session::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    documents::PrintService& printing;
    QSettings& settings;  // the per-user values
    QString computerName;
};

// The " Nyomtatás " page of CsopSzlaKesz: the jobs of a month waiting for
// printing, their print marks and the print run by delivery mode. Every
// rule is in batch_print; the page paints and asks.
class BatchPrintPage : public QWidget {
    Q_OBJECT
public:
    BatchPrintPage(BatchPrintContext& context, QWidget* parent = nullptr);

    void ONCHANGE_TAB_SHEET();
    void GRID_FILL_PRN_SRC();
    void ONDBLCLICK_GRID_PRN_SRC(int row);
    void ONCLICK_BUTTON_SET_ALL_TO_PRINT_FLAG();
    void ONCLICK_BUTTON_RESET_TO_PRINT_FLAG();
    void ONCHANGE_COMBO_PRN_DELIVERYMODE();
    void ONCHANGE_SELECTPRINTER();
    void PRINTBYDELIVERYMODES();
    void ONEXIT();
    void EXPORT_TO_EXCEL_SZLAPRINT();
    // Opens a written export; the system's default application in the
    // program, a recorder in tests.
    std::function<bool(const QString&)> openFile;

private:
    class Progress;
    BatchPrintContext& c_;
    QList<QCheckBox*> modes_;
    QLabel* warning_;
    QComboBox* printer_;
    QLineEdit* year_;
    QComboBox* month_;
    QTableWidget* grid_;
    QLabel* status_;
    QCheckBox *slip_, *balance_, *arrears_, *preview_;
    QProgressBar* progress_;
    QList<batchprint::ListRow> rows_;
    bool building_ = true;
};

}  // namespace tarvo::invoicing
