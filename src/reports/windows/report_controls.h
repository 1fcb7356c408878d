#pragma once

// The windows side of the report frame, shared by every filter window:
//
//     auto* bar = new reports::ReportRunBar(printing, this);         // Nyomtval, ProgressBar1,
//     layout->addWidget(bar);                                         // Start, PDF, Excel, Mégsem
//     connect(bar, &reports::ReportRunBar::runRequested, this, [this](reports::OutputKind k) {
//         auto out = reports::chooseOutput(k, {prompter, printing, folders, clock},
//                                          bar->printerName(), u"Számlák"_s);
//         if (!out) return;                                           // the clerk cancelled
//         reports::Report report(*out->output, setup, fej);
//         report.setProgress(bar->progressSink());
//         ... lay the rows out, report.finish() ...
//         reports::announce(prompter, *out, result);                  // file written or the error
//     });
//     connect(bar, &reports::ReportRunBar::cancelRequested, this, &QDialog::reject);

#include "core/clock.h"
#include "core/data_root.h"
#include "core/prompter.h"
#include "documents/print_service.h"
#include "reports/report.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QProgressBar;
class QPushButton;

namespace tarvo::reports {

enum class OutputKind { Preview, Pdf, Excel };

// NYOMTATOVAL: the installed printers with the default one chosen. With no
// printer installed the combo stays empty and the preview uses the
// system's default, so the reports still run.
void fillPrinters(QComboBox* combo, const documents::PrinterList& printers);

// "Nyomtató" with the combo Nyomtval, the bar ProgressBar1 (1 to 100) and
// the buttons Start, PDF, Excel and Mégsem. Captions follow the window
// ("Start"/"Mégsem" or "START"/"MÉGSEM").
class ReportRunBar : public QWidget {
    Q_OBJECT
public:
    ReportRunBar(documents::PrintService& printing, QWidget* parent,
                 bool upperCaseCaptions = false);

    QString printerName() const;
    QComboBox* printerCombo() const { return printer_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* excelButton() const { return excel_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Report::setProgress's target: sets the bar and lets it paint.
    std::function<void(int)> progressSink();
    // Start, PDF and Excel are disabled while a run is going.
    void setRunning(bool running);

signals:
    void runRequested(tarvo::reports::OutputKind kind);
    void cancelRequested();

private:
    QComboBox* printer_;
    QProgressBar* progress_;
    QPushButton *start_, *pdf_, *excel_, *cancel_;
};

struct OutputServices {
    core::Prompter& prompter;
    documents::PrintService& printing;
    core::DataRoot folders;
    const core::Clock& clock;
};

struct ChosenOutput {
    OutputKind kind = OutputKind::Preview;
    std::unique_ptr<ReportOutput> output;
    QString path;  // the file of a PDF or .xlsx run
};

// The output of a run: the preview of the chosen printer, or a file whose
// name the clerk confirms in the save dialog (in the data root's PDF_EXPORT
// folder, "<title>_yyyyMMdd_HHmmss.pdf" / ".xlsx" suggested). Nothing when
// the clerk cancelled or the folder cannot be made (said in a message).
std::optional<ChosenOutput> chooseOutput(OutputKind kind, const OutputServices& services,
                                         const QString& printer, const QString& title);

// After the run: a file output says where the file is (only once it
// exists), a failed run shows its reason; nothing for a preview.
void announce(core::Prompter& prompter, const ChosenOutput& output,
              const core::Result<void>& result);

}  // namespace tarvo::reports
