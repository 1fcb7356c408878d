/*
 * Registers and implements the command-line "billing preview" and "billing run" commands. Both
 * parse the month, billing cycle and optional town list through billingArgs and fail with a usage
 * exit before touching the database. preview runs a month preview and prints tab-separated tables
 * of towns, products, skipped subscribers and a total line. run also validates dates, the month
 * count and the remark, then inside one database session reports pre-checks as warnings, chooses
 * the towns to queue, and asks its questions before anything is written. It then queues the towns,
 * creates the invoices with console progress and prints the counts.
 */
#include "invoicing/commands/commands.h"

#include "app/commands/commands.h"
#include "core/clock.h"
#include "core/codes.h"
#include "invoicing/batch_run.h"

#include <QRegularExpression>

namespace tarvo::invoicing {

namespace {

using cli::Context;
using cli::Option;

// towns stays empty when --town is not given, which run reads as every town that can be queued.
struct BillingArgs {
    batch::Period period;
    QList<qint64> towns;
};

std::optional<BillingArgs> billingArgs(Context& c) {
    BillingArgs args;
    // Exactly four digits, a dash and two digits; the month number is then checked to lie in
    // 1..12, so a month part of 00 or 13 fails.
    static const QRegularExpression monthPattern(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = monthPattern.match(c.value(QStringLiteral("month")).trimmed());
    if (!m.hasMatch() || m.captured(2).toInt() < 1 || m.captured(2).toInt() > 12) {
        c.fail(QStringLiteral("Hibás vagy hiányzó hónap (--month ÉÉÉÉ-HH): ") +
               c.value(QStringLiteral("month")));
        return std::nullopt;
    }
    args.period.year = m.captured(1).toInt();
    args.period.month = m.captured(2).toInt();
    args.period.cycle = c.value(QStringLiteral("cycle")).trimmed();
    // The cycle must parse as a BillingCycle code; the error lists every accepted text.
    if (!core::parseCode<core::BillingCycle>(args.period.cycle)) {
        c.fail(QStringLiteral("Ismeretlen számlázási ciklus: ") + args.period.cycle +
               QStringLiteral(" (választható: ") +
               core::codeTexts<core::BillingCycle>().join(QStringLiteral(", ")) +
               QStringLiteral(")"));
        return std::nullopt;
    }
    if (c.isSet(QStringLiteral("town"))) {
        const batch::ParsedList towns = batch::parseIdList(c.value(QStringLiteral("town")));
        // A single unparsable entry, or a list with no numbers, rejects the whole option.
        if (towns.bad > 0 || towns.numbers.isEmpty()) {
            c.fail(QStringLiteral("Hibás település-azonosító (--town ID[,ID...]): ") +
                   c.value(QStringLiteral("town")));
            return std::nullopt;
        }
        args.towns = towns.numbers;
    }
    return args;
}

// An absent option yields the fallback; a present one must parse as yyyy-MM-dd, and an invalid one
// prints the error and yields nullopt.
std::optional<QDate> dateValue(Context& c, const QString& name, QDate fallback) {
    if (!c.isSet(name)) {
        return fallback;
    }
    const QDate date = QDate::fromString(c.value(name).trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        c.fail(QStringLiteral("Hibás dátum (ÉÉÉÉ-HH-NN): ") + c.value(name));
        return std::nullopt;
    }
    return date;
}

QString amounts(const batch::PreviewTotals& t) {
    // Invoice count, then gross, net and VAT as SQL text, separated by tabs, matching the header
    // lines printed by preview.
    return QString::number(t.invoices) + u'\t' + t.gross.toSqlText() + u'\t' + t.net.toSqlText() +
           u'\t' + t.vat.toSqlText();
}

int preview(Context& c) {
    const auto args = billingArgs(c);
    if (!args) {
        return cli::exitUsage;
    }
    core::SystemClock clock;
    return app::withDatabase(c, [&](db::Database& db, app::Session&) {
        const auto p = batch::previewMonth(db, args->period, args->towns, 1, clock.today());
        if (!p) {
            return c.fail(p.error().message);
        }
        c.out(QStringLiteral("# település\tnév\tszámla\tbruttó\tnettó\tÁFA"));
        for (auto it = p->towns.cbegin(); it != p->towns.cend(); ++it) {
            c.out(QString::number(it.key()) + u'\t' + it->name + u'\t' + amounts(*it));
        }
        c.out(QStringLiteral("# termék\tsor\tbruttó\tnettó\tÁFA"));
        for (const batch::PreviewTotals& t : p->products) {
            c.out(t.name + u'\t' + amounts(t));
        }
        c.out(QStringLiteral("# kihagyott előfizető\ttelepülés\tok"));
        for (const batch::PreviewSkip& s : p->skipped) {
            c.out(s.subscriberId.toString() + u'\t' + QString::number(s.cityId) + u'\t' + s.reason);
        }
        // The total line ends with the number of skipped subscribers.
        c.out(QStringLiteral("Össz.:\t") + amounts(p->total) + QStringLiteral("\tkihagyva: ") +
              QString::number(p->skipped.size()));
        return 0;
    });
}

int run(Context& c) {
    const auto args = billingArgs(c);
    if (!args) {
        return cli::exitUsage;
    }
    core::SystemClock clock;
    const QDate today = clock.today();
    batch::RunSettings settings;
    // All three dates are parsed before the check, so each bad date prints its own error in one
    // call.
    const auto fulfilment = dateValue(c, QStringLiteral("fulfilment"), today);
    const auto issued = dateValue(c, QStringLiteral("issued"), today);
    const auto due = dateValue(c, QStringLiteral("due"), today);
    if (!fulfilment || !issued || !due) {
        return cli::exitUsage;
    }
    settings.fulfilment = *fulfilment;
    settings.issue = *issued;
    settings.due = *due;
    bool monthsOk = false;
    // toInt fails on non-numeric text, and the range check also rejects 0 and values over 99.
    settings.months = c.value(QStringLiteral("months")).trimmed().toInt(&monthsOk);
    if (!monthsOk || settings.months < 1 || settings.months > 99) {
        c.fail(QStringLiteral("Hibás hónapszám (--months 1..99): ") +
               c.value(QStringLiteral("months")));
        return cli::exitUsage;
    }
    // Without --remark the remark is built from the month; either way it must fit in 40 QString
    // characters.
    settings.remark = c.isSet(QStringLiteral("remark")) ? c.value(QStringLiteral("remark"))
                                                        : batch::SETVIDOSZAK(args->period.month);
    if (settings.remark.size() > 40) {
        c.fail(QStringLiteral("A megjegyzés legfeljebb 40 karakter lehet."));
        return cli::exitUsage;
    }
    return app::withDatabase(c, [&](db::Database& db, app::Session& session) {
        // clock.now() is read once, so one worker value with one timestamp is passed to both
        // queuing and invoice creation.
        const batch::Worker worker{session.AUSER.userName, session.CEGTOMB.value(3), clock.now()};
        // The window's pre-checks: here they are warnings, the run goes on
        // as after "Nem".
        if (const auto checks = batch::preChecks(db, today); !checks) {
            return c.fail(checks.error().message);
        } else {
            if (checks->withoutRates > 0) {
                c.prompter().message(
                    QString::number(checks->withoutRates) +
                        QStringLiteral(" aktív előfizetőnek nincs érvényes díjtétele; nekik nem "
                                       "készül számla (lásd az eseménynaplót)."),
                    {}, core::MessageKind::Warning);
            }
            if (checks->newOnes > 0) {
                c.prompter().message(QStringLiteral("Van ") + QString::number(checks->newOnes) +
                                         QStringLiteral(" ÚJ, MÉG NEM AKTÍV elofizeto."),
                                     {}, core::MessageKind::Warning);
            }
        }
        const auto sources = batch::GRID_FILL_CITIESSRC(db, args->period, {}, today);
        if (!sources) {
            return c.fail(sources.error().message);
        }
        QList<batch::SourceTown> toQueue;
        if (args->towns.isEmpty()) {
            // The queue-all question is only asked when there is something to queue, and declining
            // exits before anything is written.
            if (!sources->isEmpty() &&
                !c.prompter().question(batch::kQueueAllQuestion, QStringLiteral("?"))) {
                return cli::exitFailure;
            }
            toQueue = *sources;
        } else {
            // Each requested town must be among the queueable sources; an unknown one is warned
            // about and skipped, and the run goes on.
            for (qint64 town : args->towns) {
                const auto found =
                    std::find_if(sources->cbegin(), sources->cend(),
                                 [&](const batch::SourceTown& t) { return t.cityId == town; });
                if (found != sources->cend()) {
                    toQueue.append(*found);
                } else {
                    c.prompter().message(
                        QStringLiteral("A(z) ") + QString::number(town) +
                            QStringLiteral(" település nem sorolható be (már sorban áll, "
                                           "elkészült, vagy nincs számlázandó előfizetője)."),
                        {}, core::MessageKind::Warning);
                }
            }
        }
        // Both questions before anything is written.
        if (!c.prompter().question(batch::kRunQuestion, batch::kRunQuestionTitle)) {
            return cli::exitFailure;
        }
        if (!toQueue.isEmpty()) {
            const auto queued =
                batch::ONCLICK_ALLCITIESTOCURRENTCITIESGRID(db, worker, args->period, toQueue);
            if (!queued) {
                return c.fail(queued.error().message);
            }
        }
        core::ConsoleProgress progress;
        const auto counts = batch::DO_CREATEINVOICES(db, worker, args->period, settings, progress);
        if (!counts) {
            return c.fail(counts.error().message);
        }
        c.out(batch::doneMessage(*counts));
        c.out(QStringLiteral("Települések: ") + QString::number(counts->jobs) +
              QStringLiteral(", számlák: ") + QString::number(counts->invoices) +
              QStringLiteral(", kihagyott előfizetők: ") + QString::number(counts->skipped) +
              QStringLiteral(", hibás számlák: ") + QString::number(counts->failed));
        // A single failed invoice makes the exit code a failure, even though the other invoices
        // were made.
        return counts->failed > 0 ? cli::exitFailure : 0;
    });
}

}  // namespace

void registerBillingCommands(cli::Registry& registry) {
    // month has no default, so leaving it out fails billingArgs' pattern; cycle defaults to Havi.
    const QList<Option> common{
        {QStringLiteral("month"),
         QStringLiteral("ÉÉÉÉ-HH"),
         QStringLiteral("a számlázott hónap"),
         {}},
        {QStringLiteral("cycle"), QStringLiteral("CIKLUS"),
         QStringLiteral("számlázási ciklus: Havi, Kézi, Időszakos"), QStringLiteral("Havi")},
        {QStringLiteral("town"),
         QStringLiteral("ID[,ID...]"),
         QStringLiteral("csak ezek a települések (alapértelmezés: minden még számlázandó)"),
         {}}};
    registry.add(
        {{QStringLiteral("billing"), QStringLiteral("preview")},
         QStringLiteral("egy hónap csoportos számlázásának próbája: számlák, kihagyottak, összegek "
                        "településenként és termékenként; semmit nem ír"),
         {},
         common,
         preview});
    // run takes the common options plus the dates, month count and remark; every date defaults to
    // today in run itself.
    QList<Option> runOptions = common;
    runOptions << Option{QStringLiteral("fulfilment"),
                         QStringLiteral("ÉÉÉÉ-HH-NN"),
                         QStringLiteral("teljesítés (ma)"),
                         {}}
               << Option{QStringLiteral("issued"),
                         QStringLiteral("ÉÉÉÉ-HH-NN"),
                         QStringLiteral("számla kelte (ma)"),
                         {}}
               << Option{QStringLiteral("due"),
                         QStringLiteral("ÉÉÉÉ-HH-NN"),
                         QStringLiteral("fizetési határidő (ma)"),
                         {}}
               << Option{QStringLiteral("months"), QStringLiteral("N"),
                         QStringLiteral("hónapok száma: minden mennyiség ennyiszerese"),
                         QStringLiteral("1")}
               << Option{QStringLiteral("remark"),
                         QStringLiteral("SZÖVEG"),
                         QStringLiteral("a számlák megjegyzése, 40 karakter (a hónap neve)"),
                         {}};
    registry.add(
        {{QStringLiteral("billing"), QStringLiteral("run")},
         QStringLiteral(
             "sorba teszi a településeket és elkészíti a hónap számláit (kérdez: --yes); a "
             "sorban álló munkákat is befejezi"),
         {},
         runOptions,
         run});
}

}  // namespace tarvo::invoicing
