#pragma once

#include "audit/invoice_xml.h"
#include "core/clock.h"
#include "core/progress.h"
#include "core/result.h"
#include "db/database.h"
#include "session/session.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarvo::audit {

// No invoice before this date is ever exported, whatever the filter.
inline const QDate kFloorDate{2016, 1, 1};

// Texts of the export.
inline constexpr auto kQuestion =
    u"Indulhat az adatszolgáltatás a megadott célkönyvtárba XML file-ba?\nFigyelem\n"
    u"Számlamennyiség függvényében hosszabb időt vehet igénybe. "
    u"Kb. [30 perc..1 óra] is lehet egy havi számla lekérdezési ideje!";
inline constexpr auto kWaitText = u"Feldolgozási idő, kb 1 óra (is lehet) / 1 havi számla.";
inline constexpr auto kPhaseCollect = u"1/3. Előkészítés... (számlák legyűjtése)";
inline constexpr auto kPhaseRead = u"2/3. Előfeldolgozás: ";
inline constexpr auto kPhaseWrite = u"3/3. Számlák XML-be írása: ";
inline constexpr auto kMinimumDate = u"A kezdő dátum minimum 2016.01.01. lehet!";

// Which filter applies ("Számla kelte" or "Számla sorszáma").
enum class FilterBy { IssueDate, Number };

// The filter as the clerk gave it: dates, and invoice numbers as typed.
struct Selection {
    FilterBy by = FilterBy::IssueDate;
    QDate from;
    QDate to;
    QString firstNumber;
    QString lastNumber;
};

// A checked filter: numbers as numbers.
struct Filter {
    FilterBy by = FilterBy::IssueDate;
    QDate from;
    QDate to;
    qint64 first = 0;
    qint64 last = 0;
};

// The control a filter message sends the clerk back to.
enum class FilterField { DateTo, FirstNumber, LastNumber };
struct FilterError {
    QString message;
    FilterField focus;
};

// The filter checks in their order; the number fields take digits only.
std::expected<Filter, FilterError> checkSelection(const Selection& selection);

// The issuer's name and tax number from the company data, its seat from the
// installation's keys in the system parameters ("SzekhelyIrsz",
// "SzekhelyTelepules", "SzekhelyKozterulet", "SzekhelyHazszam"), a missing
// key giving the installation default.
Issuer loadIssuer(db::Database& db, const session::CompanyData& defaults);

// Szamla_<yyyymmdd>_<hhmmss>.xml of the start time.
QString fileName(const QDateTime& start);
// The file in the folder: a separator between them unless the folder ends
// with one; an empty folder is the current folder.
QString targetPath(const QString& folder, const QString& name);

struct ExportOutcome {
    QString path;
    qint64 invoices = 0;
    // What the schema could not take as stored, one line per point.
    QStringList notes;
};

// Invoices read per statement.
inline constexpr int kChunk = 2000;

// NAVSTARTNEW after the question and the filter check: writes every
// invoice of the filter to Szamla_<now>.xml in the folder. The file is
// written under a temporary name and takes its own only after a checked
// close; on any failure nothing is left behind. `started` gets the full
// name as soon as it is known.
core::Result<ExportOutcome> exportInvoices(db::Database& db, const Issuer& issuer,
                                           const Filter& filter, const QString& folder,
                                           const core::Clock& clock, core::Progress& progress,
                                           const std::function<void(const QString&)>& started = {},
                                           int chunk = kChunk);

// The success message with the file name and, where the schema could not
// take the data as stored, the invoices concerned (at most `maxNotes`).
QString successMessage(const ExportOutcome& outcome, int maxNotes = 30);

}  // namespace tarvo::audit
