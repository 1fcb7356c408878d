/*
 * Checks the report run bar and the choice of output. The printer combo presets the print
 * service's default printer, and with no printers the bar stays usable, emitting runRequested with
 * the output kind for each button. chooseOutput sends a preview to the print service and asks for
 * file outputs through a save dialog that starts in the PDF export folder. announce then tells
 * where the file went.
 */
#include "reports/windows/report_controls.h"
#include "support/database_test.h"
#include "support/scripted_prompter.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tarvo;

namespace {

// Fake print service: it counts previews and remembers the printer each one used, and its
// choosePrinter always declines.
class Printers : public documents::PrintService {
public:
    documents::PrinterList list;
    int previews = 0;
    QString previewPrinter;
    documents::PrinterList printers() override { return list; }
    std::optional<QString> choosePrinter(const QString&) override { return std::nullopt; }
    void preview(const documents::Document&, const QString& printer) override {
        ++previews;
        previewPrinter = printer;
    }
};

}  // namespace

TEST(ReportControls, PrinterComboPresetsTheDefaultAndStaysUsableWithoutPrinters) {
    Printers printers;
    // Printer names, the default printer and the count.
    printers.list = {{QStringLiteral("Alfa"), QStringLiteral("Béta")}, QStringLiteral("Béta"), 2};
    QWidget window;
    reports::ReportRunBar bar(printers, &window, true);
    EXPECT_EQ(bar.printerName(), QStringLiteral("Béta"));
    EXPECT_EQ(bar.startButton()->text(), QStringLiteral("START"));
    EXPECT_EQ(bar.cancelButton()->text(), QStringLiteral("MÉGSEM"));
    EXPECT_EQ(ui::control<QProgressBar>(&window, "ProgressBar1")->minimum(), 1);

    Printers none;
    // With an empty printer list, the combo has no entries and START stays enabled. START asks for
    // a Preview, and the Excel button asks for Excel.
    reports::ReportRunBar empty(none, &window);
    EXPECT_EQ(empty.printerCombo()->count(), 0);
    EXPECT_TRUE(empty.startButton()->isEnabled());
    std::vector<reports::OutputKind> asked;
    QObject::connect(&empty, &reports::ReportRunBar::runRequested,
                     [&](reports::OutputKind k) { asked.push_back(k); });
    empty.startButton()->click();
    empty.excelButton()->click();
    EXPECT_EQ(asked, (std::vector{reports::OutputKind::Preview, reports::OutputKind::Excel}));

    // A preview with no printer goes to the system's default.
    test::ScriptedPrompter prompter;
    test::FixedClock clock;
    QTemporaryDir root;
    // An empty printer name is passed through, so the finished preview reaches the print service
    // with an empty printer name.
    const auto out =
        reports::chooseOutput(reports::OutputKind::Preview,
                              {prompter, none, core::DataRoot(root.path(), root.path()), clock},
                              empty.printerName(), QStringLiteral("Számlák"));
    ASSERT_TRUE(out);
    reports::Report report(*out->output, {.title = QStringLiteral("Számlák")}, {});
    ASSERT_TRUE(report.finish());
    EXPECT_EQ(none.previews, 1);
    EXPECT_EQ(none.previewPrinter, QString());
}

TEST(ReportControls, FileOutputsAskForANameInThePdfExportFolderAndSayWhereTheFileIs) {
    Printers printers;
    test::ScriptedPrompter prompter;
    test::FixedClock clock;
    QTemporaryDir root;
    const core::DataRoot folders(root.path(), root.path());
    const QString target = root.filePath(QStringLiteral("szamlak.pdf"));
    // The first save dialog returns the target path, and the second is cancelled.
    prompter.choosePaths({target, std::nullopt});
    auto pdf = reports::chooseOutput(reports::OutputKind::Pdf, {prompter, printers, folders, clock},
                                     {}, QStringLiteral("Számlák"));
    ASSERT_TRUE(pdf);
    // The suggested name joins the title with the fixed clock's time stamp and the file extension.
    EXPECT_EQ(prompter.choices().at(0).suggestedName,
              QStringLiteral("Számlák_20261213_093000.pdf"));
    EXPECT_EQ(prompter.choices().at(0).startFolder, folders.path(core::Folder::PdfExport));
    reports::Report report(*pdf->output, {.title = QStringLiteral("Számlák")}, {});
    const auto done = report.finish();
    ASSERT_TRUE(done);
    // The message shows the path with native separators.
    reports::announce(prompter, *pdf, done);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("A fájl elkészült:\n") +
                                               QDir::toNativeSeparators(target)});

    // Cancelling the save dialog runs nothing.
    EXPECT_FALSE(reports::chooseOutput(reports::OutputKind::Excel,
                                       {prompter, printers, folders, clock}, {},
                                       QStringLiteral("Számlák")));
}
