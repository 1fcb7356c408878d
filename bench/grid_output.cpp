// Prints a 10 000-row grid to PDF and exports a 20 000-row grid to .xlsx,
// the way a clerk's "Nyomtat" and "Excelbe" buttons do.

#include "common/grid_export.h"
#include "documents/pdf_writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvo;

namespace {

// Builds synthetic five-column subscriber grids and times two outputs: laying out 10 000 rows as a
// document and writing it as PDF, then writing 20 000 rows as an .xlsx file. grid returns the
// headers plus rows numbered from 1, with each row's cells in header order. Both files go into one
// temporary directory, and a failed write exits with status 1.
common::GridCells grid(int rows) {
    common::GridCells g;
    g.headers = {QStringLiteral("Id"), QStringLiteral("Név"), QStringLiteral("Cím"),
                 QStringLiteral("Díjcsomag"), QStringLiteral("Egyenleg")};
    g.rows.reserve(rows);
    for (int i = 1; i <= rows; ++i) {
        // The address number cycles through 0 to 199, and the balance is i * 37 modulo 100 000, so
        // row 3000 shows 11000 Ft.
        g.rows.append({QString::number(i), QStringLiteral("Kovács Ödön %1").arg(i),
                       QStringLiteral("6000 Kecskemét, Petőfi Sándor utca %1.").arg(i % 200),
                       QStringLiteral("Digitális alapcsomag + internet"),
                       QStringLiteral("%1 Ft").arg(i * 37 % 100000)});
    }
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    const common::GridCells printRows = grid(10000);
    QElapsedTimer t;
    t.start();
    const documents::Document doc = common::gridDocument(printRows, QStringLiteral("Előfizetők"),
                                                         QStringLiteral("Orsel Tarvo 3.8.6"),
                                                         QStringLiteral("2026-12-13 09:30:00"));
    // The timer is not restarted, so printed below counts layout plus PDF writing together.
    const qint64 layout = t.elapsed();
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    if (!documents::writePdf(doc, pdf)) {
        return 1;
    }
    const qint64 printed = t.elapsed();
    std::printf("PDF: 10 000 rows, %d pages, %lld KiB: layout %lld ms, total %lld ms\n",
                doc.pageCount(), QFileInfo(pdf).size() / 1024, layout, printed);

    // These rows are built before the restart, so generating them stays out of the export time.
    const common::GridCells exportRows = grid(20000);
    t.restart();
    const QString xlsx = dir.filePath(QStringLiteral("lista.xlsx"));
    if (!common::writeXlsx(xlsx, exportRows, {QStringLiteral("Előfizetők"), false, true})) {
        return 1;
    }
    std::printf("XLSX: 20 000 rows, %lld KiB: %lld ms\n", QFileInfo(xlsx).size() / 1024,
                t.elapsed());
    return 0;
}
