#pragma once

#include "invoicing/monthly_pdf.h"
#include "invoicing/windows/print_windows.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QProgressBar;

namespace tarvo::invoicing {

// CreateMonthlyPdf: the month's invoices archived as one PDF per town.
class MonthlyPdfWindow : public QDialog {
    Q_OBJECT
public:
    MonthlyPdfWindow(PrintWindowsContext& context, QWidget* parent = nullptr);

    // GENERATEMONTHLYPDF: asks, then writes the files with the progress
    // shown; the result is told at the end. The work runs on worker threads
    // while this window stays responsive.
    void GENERATEMONTHLYPDF();

    std::optional<MonthlyResult> lastResult() const { return result_; }

private:
    PrintWindowsContext& c_;
    QLineEdit* year_;
    QComboBox* month_;
    QProgressBar* progress_;
    std::optional<MonthlyResult> result_;
};

}  // namespace tarvo::invoicing
