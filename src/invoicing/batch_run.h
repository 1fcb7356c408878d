#pragma once

#include "core/money.h"
#include "core/progress.h"
#include "core/result.h"
#include "core/subscriber_id.h"
#include "db/database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarvo::invoicing::batch {

// The batch run works town by town: every unit of work is a job row in
// cities_for_invoices (one per town, year, month and billing cycle, or one
// per correction or credit pass with town 0). Queueing and running hold one
// named lock, so two workstations never queue or bill the same job.

// The named lock of queueing and running, and what its refusal calls the work.
inline const QString kLockName = QStringLiteral("csoportos_szamlakeszites");
inline const QString kLockWhat = QStringLiteral("A csoportos számlakészítés");

// The month and billing cycle the window or the command line works on.
struct Period {
    int year = 0;
    int month = 0;
    QString cycle;  // "Havi", "Kézi", "Időszakos"
};

// The month's name ("Január" ... "December"); the period text of SETVIDOSZAK.
QString monthName(int month);
QString SETVIDOSZAK(int month);
// "Január" ... "December".
QStringList monthNames();

// A town still to invoice for the period (a row of the source list).
struct SourceTown {
    qint64 cityId = 0;
    QString name, postcode;
    int active = 0;  // active subscribers of the cycle with a current rate at a location
    int statusA = 0, statusM = 0, statusS = 0, statusL = 0;  // all subscribers of the town
    QString cycle;
};

// The three phases of filling the source list, as the wait window shows them.
inline const QStringList kSourcePhases{QStringLiteral("Adatok előkészítése... (1/3)"),
                                       QStringLiteral("Adatok lekérdezése... (2/3)"),
                                       QStringLiteral("Adatok beltöltése GRID-be... (3/3)")};

// GRID_FILL_CITIESSRC: towns of subscribers of the cycle that have no job
// row for the period yet, by name, optionally only those whose name starts
// with the prefix. One grouped statement counts every town. Reports the
// first two phases; the caller reports the third while it paints.
core::Result<QList<SourceTown>> GRID_FILL_CITIESSRC(db::Database& db, const Period& period,
                                                    const QString& namePrefix, QDate today,
                                                    core::Progress* progress = nullptr);

// A job row as the queued and the processed lists show it.
struct Job {
    qint64 id = 0;
    qint64 cityId = 0;
    QString town, postcode;
    int subscribers = 0;  // count_subs
    int invoices = 0;     // count_invoices
    int headers = 0;      // invoiceheader_count
    int errors = 0;       // count_invoice_errors
    QString cycle;
};

// GRID_FILL_CITIESSELECTED: queued town jobs of the period, by town name.
core::Result<QList<Job>> GRID_FILL_CITIESSELECTED(db::Database& db, const Period& period);
// GRID_FILL_CITIESFINISH: processed town jobs of the period (no correction
// or credit pass), by town name and postal code.
core::Result<QList<Job>> GRID_FILL_CITIESFINISH(db::Database& db, const Period& period);

// The two summary rows under a list: "=====" and "Össz.:" with the sums.
struct JobTotals {
    int subscribers = 0, invoices = 0, headers = 0, errors = 0;
};
JobTotals totalsOf(const QList<Job>& jobs);

// Who works: the user on the lines and headers, the lock's owner, the
// operator's bank account on every invoice and the time of the work.
struct Worker {
    QString user;
    QString companyBankAccount;
    QDateTime now;
};

// ONDBLCLICK_CITIESSRCGRID: queues one town of the source list (with the
// cycle of its row). Refuses a town that has a job row for the period
// meanwhile. The value is the new job's id.
core::Result<qint64> ONDBLCLICK_CITIESSRCGRID(db::Database& db, const Worker& worker,
                                              const Period& period, const SourceTown& town);
// ONCLICK_ALLCITIESTOCURRENTCITIESGRID (after its question): queues every
// listed town; the value is how many were queued.
core::Result<int> ONCLICK_ALLCITIESTOCURRENTCITIESGRID(db::Database& db, const Worker& worker,
                                                       const Period& period,
                                                       const QList<SourceTown>& towns);
inline const QString kQueueAllQuestion =
    QStringLiteral("Az összes településnek szeretnél számlázni?");
// ONDBLCLICK_GRIDSELECTEDCITIES: unqueues a queued job (deletes its row).
// A job that already made invoices is refused: it can only be finished.
core::Result<void> ONDBLCLICK_GRIDSELECTEDCITIES(db::Database& db, const Worker& worker,
                                                 qint64 jobId);

// What every invoice of a run gets.
struct RunSettings {
    QDate fulfilment, issue, due;  // VTelj, VSzlaKelt, VFizHat
    int months = 1;                // VHo: every quantity is multiplied by it
    QString remark;                // Vidoszak (40 characters)
};

// What the caller is told as the run goes.
struct RunProgress {
    QString job;             // the town (or the pass)
    qint64 subscriber = 0;   // n of ...
    qint64 subscribers = 0;  // ... m of the job
    int invoices = 0;        // made so far in this run
    int skipped = 0;         // skipped so far in this run
};
using ProgressCallback = std::function<void(const RunProgress&)>;

struct RunCounts {
    int jobs = 0;            // jobs finished
    int invoices = 0;        // invoices made
    int skipped = 0;         // subscribers skipped (event-log warnings)
    int failed = 0;          // invoices that failed and were rolled back (logged)
    int wrong = 0;           // credit pass: numbers that made no credit note
    bool cancelled = false;  // stopped between two subscribers; the job stays queued
    qint64 jobId = 0;        // the pass's own job (correction and credit passes)
    QStringList numbers;     // invoice (or credit-note) numbers made
};

// The questions and answers of the run, the exact texts of the window.
inline const QString kRunQuestion = QStringLiteral("Indulhat a számlák készítése?");
inline const QString kRunQuestionTitle = QStringLiteral("Kérdés:");
inline const QString kCorrectionQuestion = QStringLiteral(
    "Figyelem! Csak az AKTÍV ügyfeleknek készül számla! Ha olyan ügyfél számot adtál meg ami nem "
    "létezik vagy "
    "nem AKTÍV a státusza, akkor nem készül számla.");
inline const QString kCorrectionQuestionTitle = QStringLiteral("Indulhat a számlák készítése?");
inline const QString kCreditQuestion = QStringLiteral("Indulhat a jóváíró számlák készítése?");
inline const QString kCreditQuestionTitle = QStringLiteral("?");
inline const QString kCorrectionPass = QStringLiteral("CsoportosJavitoSzamlak");
// "Kész, N db számla készült!" (title "!").
QString doneMessage(const RunCounts& counts);
// "N darab jóváíró számla készült. Hibásan megadott ... M darab."
QString creditDoneMessage(const RunCounts& counts);

// The event-log texts of a skipped subscriber (module "Do_CreateInvoices",
// type "warning").
inline const QString kSkipArea = QStringLiteral("Do_CreateInvoices");
QString noLinesWarning(core::SubscriberId id);
inline const QString kVatWarning =
    QStringLiteral("Számla nem készült, mert az ÁFA tartalom több lenne mint 100 eFt.");
// The batch's own limit: a VAT content of 100 000 Ft or more is skipped.
inline constexpr std::int64_t kBatchVatLimitForints = 100000;

// DO_CREATEINVOICES: runs the queued town jobs of the period in list order.
// Each subscriber's invoice, its carrier marks and the job's counters are
// one transaction; a subscriber that already has a live invoice of the job
// is passed over, so a run stopped anywhere is finished by running again.
core::Result<RunCounts> DO_CREATEINVOICES(db::Database& db, const Worker& worker,
                                          const Period& period, const RunSettings& settings,
                                          core::Progress& progress,
                                          const ProgressCallback& onProgress = {});

// TextBox of the correction page split at commas (line breaks ignored),
// items trimmed: whole numbers, and the items that are not.
struct ParsedList {
    QList<qint64> numbers;  // in order, repeats dropped
    int bad = 0;            // empty or not a whole number
    QStringList badItems;   // those items as typed (trimmed)
};
ParsedList parseIdList(const QString& text);

// DO_CREATEINVOICES("CsoportosJavitoSzamlak"): one job born processed,
// invoices for the listed active subscribers whatever their cycle; the job
// records the given cycle, the new numbers and the finished headers.
core::Result<RunCounts> correctionPass(db::Database& db, const Worker& worker, const QString& cycle,
                                       const QString& idList, const RunSettings& settings,
                                       core::Progress& progress,
                                       const ProgressCallback& onProgress = {});

// ONCLICK_BUTTON_JAVCSOPJOVAIR: credit notes of the listed invoice numbers,
// each without asking, counted on a job of their own. Repeats are dropped;
// an empty or malformed item, an unknown number, one credited already or
// one whose number several subscribers' invoices carry count as wrong.
core::Result<RunCounts> ONCLICK_BUTTON_JAVCSOPJOVAIR(db::Database& db, const Worker& worker,
                                                     const QString& cycle,
                                                     const QString& numberList,
                                                     core::Progress& progress);

// The pre-checks of opening the window.
struct PreChecks {
    int withoutRates = 0;  // active subscribers without a current rate
    int newOnes = 0;       // subscribers of status U
};
core::Result<PreChecks> preChecks(db::Database& db, QDate today);
inline const QString kWithoutRatesQuestion = QStringLiteral(
    "Van olyan elofizeto, akinek még nincs vagy már lejártak a szolgáltatási díjtételei!\r\nKérem "
    "nézze át a "
    "listát és tegye konzisztenssé az "
    "adatbázist.\r\n--------------------------------------------------------\r\n"
    "- Ha Igennel válaszol, akkor bezáródik ez a modul és a szurt listát javíthatja.\r\n- Ha "
    "Nemmel válaszol, "
    "akkor továbbléphet a csoportos számlázás program "
    "modulban.\r\n-----------------------\r\nJavítás nélküli "
    "továbblépés esetén, azoknak az elofizetoknek nem készül számla, viszont bejegyzésre kerülnek "
    "az "
    "eseménynaplóba és a program bal felso sarkában a piros ESEMÉNY gombra kattintva könnyedén "
    "megtalálhatók "
    "lesznek a tételek. Nekik majd kézi számlát kell kiálíltani.\r\nTovábbi jó munkát kívánok ;-)");
QString newSubscribersQuestion(int count);
// The desk filters the two questions lead to.
inline constexpr int kFilterWithoutRates = 15;
inline constexpr int kFilterNew = 16;

// The dry run: what a run of the month would make, writing nothing.
struct PreviewInvoice {
    core::SubscriberId subscriberId;
    qint64 cityId = 0;
    int lines = 0;
    core::Money gross, net, vat;
};
struct PreviewSkip {
    core::SubscriberId subscriberId;
    qint64 cityId = 0;
    QString reason;  // the event-log text a run would write
};
struct PreviewTotals {
    QString name;
    int invoices = 0;  // towns: invoices; products: lines
    core::Money gross, net, vat;
};
struct Preview {
    QList<PreviewInvoice> invoices;
    QList<PreviewSkip> skipped;
    QMap<qint64, PreviewTotals> towns;      // by town id
    QMap<QString, PreviewTotals> products;  // by line text (telephone traffic as one)
    PreviewTotals total;
};
// towns empty: every town not yet processed for the period. Subscribers
// invoiced by a queued job already are left out, as a run would.
core::Result<Preview> previewMonth(db::Database& db, const Period& period,
                                   const QList<qint64>& towns, int months, QDate today,
                                   core::Progress* progress = nullptr);

}  // namespace tarvo::invoicing::batch
