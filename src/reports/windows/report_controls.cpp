/*
 * Builds the run bar that filter windows embed, plus the free functions around a report run.
 * ReportRunBar lays out a printer combo, a 1–100 progress bar and four buttons. Its button clicks
 * become runRequested with an OutputKind, or cancelRequested. The window passes that kind and
 * printerName to chooseOutput, hands progressSink to the report, and finishes with announce, which
 * reports the result through the Prompter. The bar keeps no run state of its own; setRunning only
 * toggles buttons.
 */
#include "reports/windows/report_controls.h"

#include "ui/named.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tarvo::reports {

// defaultPosition counts from 1: a value of 3 selects the third name (index 2). A value of 0, or
// one past the end of the list, falls back to matching defaultName.
void fillPrinters(QComboBox* combo, const documents::PrinterList& printers) {
    combo->clear();
    combo->addItems(printers.names);
    if (printers.defaultPosition > 0 && printers.defaultPosition <= printers.names.size()) {
        combo->setCurrentIndex(printers.defaultPosition - 1);
    } else if (!printers.defaultName.isEmpty()) {
        // When defaultName is not in the list, indexOf gives -1, which leaves the combo with no
        // current item.
        combo->setCurrentIndex(printers.names.indexOf(printers.defaultName));
    }
}

// Every child widget is parented to the bar, so Qt deletes them with it, and the member pointers
// stay valid for the bar's lifetime.
ReportRunBar::ReportRunBar(documents::PrintService& printing, QWidget* parent,
                           bool upperCaseCaptions)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ReportRunBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(QStringLiteral("Nyomtató"), this));
    printer_ = ui::named<QComboBox>("Nyomtval", this);
    fillPrinters(printer_, printing.printers());
    printerRow->addWidget(printer_, 1);
    layout->addLayout(printerRow);
    progress_ = ui::named<QProgressBar>("ProgressBar1", this);
    progress_->setRange(1, 100);
    progress_->setValue(1);
    layout->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    start_ = ui::named<QPushButton>(
        "Start", upperCaseCaptions ? QStringLiteral("START") : QStringLiteral("Start"), this);
    pdf_ = ui::named<QPushButton>("PDF", QStringLiteral("PDF"), this);
    excel_ = ui::named<QPushButton>("Excel", QStringLiteral("Excel"), this);
    cancel_ = ui::named<QPushButton>(
        "Megsem", upperCaseCaptions ? QStringLiteral("MÉGSEM") : QStringLiteral("Mégsem"), this);
    buttons->addWidget(start_);
    buttons->addWidget(pdf_);
    buttons->addWidget(excel_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // Start maps to a preview. The bar only reports which button was pressed; the connected window
    // decides what each kind does.
    connect(start_, &QPushButton::clicked, this,
            [this] { emit runRequested(OutputKind::Preview); });
    connect(pdf_, &QPushButton::clicked, this, [this] { emit runRequested(OutputKind::Pdf); });
    connect(excel_, &QPushButton::clicked, this, [this] { emit runRequested(OutputKind::Excel); });
    connect(cancel_, &QPushButton::clicked, this, [this] { emit cancelRequested(); });
}

QString ReportRunBar::printerName() const {
    return printer_->currentText();
}

// The sink captures a QPointer rather than the raw bar, so a call after the bar is destroyed does
// nothing. processEvents lets the bar repaint while a run blocks the event loop. Excluding user
// input keeps clicks from being handled in the middle of a report.
std::function<void(int)> ReportRunBar::progressSink() {
    return [bar = QPointer<QProgressBar>(progress_)](int percent) {
        if (bar) {
            bar->setValue(percent);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
}

// The cancel button is not touched here, so it keeps whatever enabled state it already had.
void ReportRunBar::setRunning(bool running) {
    start_->setEnabled(!running);
    pdf_->setEnabled(!running);
    excel_->setEnabled(!running);
}

namespace {

// Each run of characters other than Unicode word characters and hyphens becomes one underscore, so
// "Havi lista/2" gives "Havi_lista_2". A title of only spaces becomes "_"; only an empty title
// falls back to "lista". Appending the time as _yyyyMMdd_HHmmss gives repeated exports distinct
// names down to the second.
QString fileStem(const QString& title, const core::Clock& clock) {
    static const QRegularExpression unsafe(QStringLiteral("[^\\w\\-]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString stem = title;
    stem.replace(unsafe, QStringLiteral("_"));
    if (stem.isEmpty()) {
        stem = QStringLiteral("lista");
    }
    return stem + clock.now().toString(u"_yyyyMMdd_HHmmss");
}

}  // namespace

std::optional<ChosenOutput> chooseOutput(OutputKind kind, const OutputServices& services,
                                         const QString& printer, const QString& title) {
    ChosenOutput chosen;
    chosen.kind = kind;
    // A preview writes no file, so it needs neither the export folder nor a save dialog, and its
    // path stays empty.
    if (kind == OutputKind::Preview) {
        chosen.output = std::make_unique<PreviewOutput>(services.printing, printer);
        return chosen;
    }
    // ensure yields either the folder or an error. On error the clerk sees a stop message and no
    // output is made.
    const auto folder = services.folders.ensure(core::Folder::PdfExport);
    if (!folder) {
        services.prompter.message(folder.error().message, {}, core::MessageKind::Stop);
        return std::nullopt;
    }
    const bool pdf = kind == OutputKind::Pdf;
    core::PathChoice choice;
    choice.title = pdf ? QStringLiteral("PDF mentése") : QStringLiteral("Excel mentése");
    choice.startFolder = *folder;
    choice.suggestedName =
        fileStem(title, services.clock) + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx"));
    choice.filters = {pdf ? QStringLiteral("PDF fájlok (*.pdf)")
                          : QStringLiteral("Excel munkafüzetek (*.xlsx)")};
    const auto path = services.prompter.saveFile(choice);
    // A cancelled dialog and an empty answer both end quietly with nothing, and no message is
    // shown.
    if (!path || path->isEmpty()) {
        return std::nullopt;
    }
    chosen.path = *path;
    // The returned ChosenOutput owns the output through a unique_ptr, so it must outlive the
    // report that writes into it.
    if (pdf) {
        documents::DocumentInfo info;
        info.title = title;
        info.created = services.clock.now();
        chosen.output = std::make_unique<PdfOutput>(chosen.path, info);
    } else {
        chosen.output = std::make_unique<XlsxOutput>(chosen.path, title);
    }
    return chosen;
}

void announce(core::Prompter& prompter, const ChosenOutput& output,
              const core::Result<void>& result) {
    // A failure shows its message, with the detail on a second line only when the detail is
    // non-empty. It returns before any file notice.
    if (!result) {
        prompter.message(
            result.error().message + (result.error().detail.isEmpty()
                                          ? QString()
                                          : QStringLiteral("\n") + result.error().detail),
            {}, core::MessageKind::Stop);
        return;
    }
    // The file notice requires the file to exist, so a successful run that wrote nothing stays
    // silent. The path is shown with the platform's native separators.
    if (output.kind != OutputKind::Preview && QFile::exists(output.path)) {
        prompter.message(QStringLiteral("A fájl elkészült:\n") +
                         QDir::toNativeSeparators(output.path));
    }
}

}  // namespace tarvo::reports

#include "moc_report_controls.cpp"
