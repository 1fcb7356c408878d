/*
 * Implements the tarvo-cli commands for single invoices, cancellation, credit notes, cash payments
 * and monthly PDFs, and registers them with their options. Each handler checks its options first
 * and returns cli::exitUsage on bad input before app::withDatabase is opened; the lambda then
 * reads the session and calls the invoicing routine. In create, cancel and credit the routine
 * answers with a verdict: an error becomes its refusal text through refused, an empty value means
 * a prompted question was declined and gives cli::exitFailure, and a value is printed and gives 0.
 */
#include "invoicing/commands/commands.h"

#include "app/commands/commands.h"
#include "core/clock.h"
#include "invoicing/invoice.h"
#include "invoicing/monthly_pdf.h"
#include "invoicing/payments.h"

#include <QThread>

namespace tarvo::invoicing {

namespace {

using cli::Context;
using cli::Option;

// Parses --subscriber. An absent or malformed value gives an invalid id, which is reported through
// c.fail here, so callers only map nullopt to cli::exitUsage.
std::optional<core::SubscriberId> subscriberOption(Context& c) {
    const core::SubscriberId id = core::SubscriberId::fromText(c.value(QStringLiteral("subscriber")));
    if (!id.isValid()) {
        c.fail(QStringLiteral("Hibás előfizető-azonosító: ") + c.value(QStringLiteral("subscriber")));
        return std::nullopt;
    }
    return id;
}

// Returns fallback when the option is not given at all, and the parsed date when it is a trimmed
// yyyy-MM-dd text. When it is set but does not parse, it reports and returns nullopt, so a month
// 13 or a blank value is rejected rather than defaulted.
std::optional<QDate> dateOption(Context& c, const QString& name, QDate fallback) {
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

// Turns a refusal from an invoicing routine into the command's exit code by passing its text to
// c.fail and returning what that gives.
int refused(Context& c, const core::Refusal& refusal) { return c.fail(refusal.text); }

// Only checks that --number is present and not blank after trimming; cancel and credit read the
// option again themselves.
std::optional<QString> numberOption(Context& c) {
    const QString number = c.value(QStringLiteral("number")).trimmed();
    if (number.isEmpty()) {
        c.fail(QStringLiteral("Hiányzik a számla sorszáma (--number)."));
        return std::nullopt;
    }
    return number;
}

int create(Context& c) {
    const auto subscriber = subscriberOption(c);
    if (!subscriber) {
        return cli::exitUsage;
    }
    // One clock reading serves as the issue date, the default fulfilment and due dates, the day
    // whose lines are collected and the time passed to SZLAMENT, so all of them agree even when
    // the command runs across midnight.
    core::SystemClock clock;
    const QDateTime now = clock.now();
    const auto fulfilment = dateOption(c, QStringLiteral("date"), now.date());
    const auto due = dateOption(c, QStringLiteral("due"), now.date());
    // Both dates are checked before the database is opened, so a mistyped date never reaches
    // withDatabase.
    if (!fulfilment || !due) {
        return cli::exitUsage;
    }
    return app::withDatabase(c, [&](db::Database& db, app::Session& session) {
        // A failure to collect the lines ends the command with its message before any invoice is
        // built.
        const auto lines = collectInvoiceLines(db, {*subscriber}, now.date());
        if (!lines) {
            return c.fail(lines.error().message);
        }
        SingleInvoice invoice;
        invoice.subscriberId = *subscriber;
        invoice.lines = *lines;
        // The charge ids are derived from the same lines list, so they always match the lines on
        // the invoice.
        invoice.collectedChargeIds = chargeIdsOf(*lines);
        invoice.fulfilment = *fulfilment;
        invoice.issue = now.date();
        invoice.due = *due;
        invoice.remark = c.value(QStringLiteral("remark"));
        invoice.user = session.AUSER.userName;
        // Index 3 is the bank account, in the order Company::fromList reads the same list.
        invoice.companyBankAccount = session.CEGTOMB.value(3);
        const auto verdict = SZLAMENT(db, c.prompter(), invoice, now);
        if (!verdict) {
            return refused(c, verdict.error());
        }
        if (!verdict->value) {
            return cli::exitFailure;  // a question was refused; the policy said which
        }
        // On success the only output is the new invoice's number.
        c.out(verdict->value->number);
        return 0;
    });
}

int cancel(Context& c) {
    const auto subscriber = subscriberOption(c);
    if (!subscriber || !numberOption(c)) {
        return cli::exitUsage;
    }
    core::SystemClock clock;
    return app::withDatabase(c, [&](db::Database& db, app::Session&) {
        const auto verdict =
            SZLASTORNO(db, c.prompter(), SelectedInvoice{c.value(QStringLiteral("number")), *subscriber, {}},
                       clock.today());
        if (!verdict) {
            return refused(c, verdict.error());
        }
        if (!verdict->value) {
            return cli::exitFailure;
        }
        // The printed word is the invoice's resulting state: "rontott" for
        // core::Cancellation::Cancelled, "élő" for any other value.
        c.out(*verdict->value == core::Cancellation::Cancelled ? QStringLiteral("rontott") : QStringLiteral("élő"));
        return 0;
    });
}

int credit(Context& c) {
    const auto subscriber = subscriberOption(c);
    if (!subscriber || !numberOption(c)) {
        return cli::exitUsage;
    }
    core::SystemClock clock;
    return app::withDatabase(c, [&](db::Database& db, app::Session& session) {
        const QString number = c.value(QStringLiteral("number")).trimmed();
        const auto verdict = JOVAIR(db, c.prompter(),
                                    CreditRequest{number, *subscriber, true, session.AUSER.userName, clock.now()});
        if (!verdict) {
            return refused(c, verdict.error());
        }
        if (!verdict->value) {
            return cli::exitFailure;
        }
        // A value of "0" means the invoice had no lines and no credit note was made, which is
        // reported as a failure naming the number; any other value is printed as the new number.
        if (*verdict->value == u"0") {
            return c.fail(QStringLiteral("A számlának nincs tétele, jóváíró számla nem készült: ") + number);
        }
        c.out(*verdict->value);
        return 0;
    });
}

int pdfMonthly(Context& c) {
    // Appending "-01" turns the yyyy-MM option into the first day of that month, so the full date
    // format can parse it; a blank, day-bearing or malformed option yields an invalid date.
    const QDate month = QDate::fromString(c.value(QStringLiteral("month")).trimmed() + QStringLiteral("-01"),
                                          QStringLiteral("yyyy-MM-dd"));
    if (!month.isValid()) {
        c.fail(QStringLiteral("Hibás hónap (ÉÉÉÉ-HH): ") + c.value(QStringLiteral("month")));
        return cli::exitUsage;
    }
    // Defaults to the machine's ideal thread count; an explicit --workers must parse as an integer
    // of at least 1, so "0", "-2" or "abc" are usage errors.
    int workers = QThread::idealThreadCount();
    if (c.isSet(QStringLiteral("workers"))) {
        bool ok = false;
        workers = c.value(QStringLiteral("workers")).toInt(&ok);
        if (!ok || workers < 1) {
            c.fail(QStringLiteral("Hibás szálszám: ") + c.value(QStringLiteral("workers")));
            return cli::exitUsage;
        }
    }
    core::SystemClock clock;
    return app::withDatabase(c, [&](db::Database& db, app::Session& session) {
        // Index 0 is the company name, in the order Company::fromList reads the list.
        const auto request = monthlyRequest(db, session.CEGTOMB, session.folders(), session.programFolder,
                                            month.year(), month.month(), session.CEGTOMB.value(0), clock.now(),
                                            workers);
        if (!request) {
            return c.fail(request.error().message);
        }
        // Starting at -1 means the first progress report is always printed, even with no town done
        // yet. After that a line is printed only when the finished-town count changes, so progress
        // on invoices within one town stays silent.
        int lastTowns = -1;
        const auto result = generateMonthlyPdf(db, *request, [&](const MonthlyProgress& p) {
            if (p.townsDone != lastTowns) {
                lastTowns = p.townsDone;
                c.out(QStringLiteral("%1/%2 település, %3/%4 számla")
                          .arg(p.townsDone)
                          .arg(p.townsTotal)
                          .arg(p.invoicesDone)
                          .arg(p.invoicesTotal));
            }
        });
        if (!result) {
            return c.fail(result.error().message);
        }
        // The files made are listed even after a partial run, then the summary; the exit code is 0
        // only when result->complete() holds, else cli::exitFailure.
        for (const QString& file : result->files) {
            c.out(file);
        }
        c.out(monthlyResultMessage(*result).trimmed());
        return result->complete() ? 0 : cli::exitFailure;
    });
}

int paymentAdd(Context& c) {
    const auto subscriber = subscriberOption(c);
    if (!subscriber) {
        return cli::exitUsage;
    }
    core::SystemClock clock;
    const auto date = dateOption(c, QStringLiteral("date"), clock.today());
    if (!date) {
        return cli::exitUsage;
    }
    const QString amountText = c.value(QStringLiteral("amount")).trimmed();
    // The amount must be 1 to 7 characters, all digits, so the largest accepted sum is 9999999; a
    // sign, decimal point or inner space makes it a usage error before the database is opened.
    bool digits = !amountText.isEmpty() && amountText.size() <= 7;
    for (const QChar ch : amountText) {
        digits = digits && ch.isDigit();
    }
    if (!digits) {
        c.fail(QStringLiteral("Hibás összeg (egész forint, legfeljebb 7 számjegy): ") + amountText);
        return cli::exitUsage;
    }
    return app::withDatabase(c, [&](db::Database& db, app::Session& session) {
        // Counts matching subscribers first, so an unknown id gets its own message; the count is
        // read at row 1, column 1.
        const auto exists = db.query(u"SELECT COUNT(*) FROM subs WHERE id = ?", {*subscriber});
        if (!exists) {
            return c.fail(exists.error().message);
        }
        if (exists->value(1, 1).toInt() == 0) {
            return c.fail(QStringLiteral("Nincs ilyen előfizető: ") + subscriber->toString());
        }
        // The type as the counter's list spells it (first six characters are stored).
        QString type = c.isSet(QStringLiteral("type")) ? c.value(QStringLiteral("type")).trimmed() : kCashType;
        // A type is accepted when its stored form appears in BEFIZTIPUSOK or in CSOPFIZ, yet the
        // error message lists only the BEFIZTIPUSOK entries.
        const int known = typeIndex(session.BEFIZTIPUSOK, storedType(type));
        if (known < 0 && typeIndex(session.CSOPFIZ, storedType(type)) < 0) {
            return c.fail(QStringLiteral("Ismeretlen befizetés típus: ") + type + QStringLiteral(" (választható: ") +
                          session.BEFIZTIPUSOK.join(QStringLiteral(", ")) + QStringLiteral(")"));
        }
        // The form keeps the full type text. The remark is upper-cased, and without --remark the
        // fixed text "PÉNZTÁRI BEFIZETÉS" is used.
        const PaymentForm form{*date, core::Money::fromForint(amountText.toLongLong()),
                               c.isSet(QStringLiteral("remark")) ? c.value(QStringLiteral("remark")).toUpper()
                                                                 : QStringLiteral("PÉNZTÁRI BEFIZETÉS"),
                               type};
        const auto verdict = BEFIZMENT(db, c.prompter(), PaymentSave{*subscriber, 0, form}, clock.today());
        if (!verdict) {
            return refused(c, verdict.error());
        }
        // Prints the value BEFIZMENT returned, which the command's help names as the receipt
        // number.
        c.out(verdict->value);
        return 0;
    });
}

}  // namespace

void registerCommands(cli::Registry& registry) {
    // Splits a command path such as "invoice create" on spaces into the word list each registry
    // entry starts with.
    const auto words = [](const char* text) { return QString::fromUtf8(text).split(u' '); };
    // The subscriber and number options are built once and reused by several commands below.
    const Option subscriber{QStringLiteral("subscriber"), QStringLiteral("ID"), QStringLiteral("az előfizető azonosítója"),
                            {}};
    const Option number{QStringLiteral("number"), QStringLiteral("N"), QStringLiteral("a számla sorszáma"), {}};
    registry.add({words("invoice create"),
                  QStringLiteral("számla az előfizető mai tételeiből (kérdez: --yes); kiírja a számla sorszámát"),
                  {},
                  {subscriber,
                   {QStringLiteral("date"), QStringLiteral("ÉÉÉÉ-HH-NN"),
                    QStringLiteral("teljesítés kelte (alapértelmezés: ma; a számla kelte mindig a mai nap)"), {}},
                   {QStringLiteral("due"), QStringLiteral("ÉÉÉÉ-HH-NN"),
                    QStringLiteral("fizetési határidő (alapértelmezés: ma)"), {}},
                   {QStringLiteral("remark"), QStringLiteral("SZÖVEG"), QStringLiteral("a számla megjegyzése"), {}}},
                  create});
    registry.add({words("invoice cancel"),
                  QStringLiteral("számla rontása vagy visszaállítása (kérdez: --yes); kiírja az új állapotot"),
                  {},
                  {number, subscriber},
                  cancel});
    registry.add({words("invoice credit"),
                  QStringLiteral("jóváíró számla egy számláról (kérdez: --yes); kiírja az új sorszámot"),
                  {},
                  {number, subscriber},
                  credit});
    registry.add({words("payment add"),
                  QStringLiteral("pénztári befizetés (készpénznél 5 Ft-ra kerekítve); kiírja a bizonylat számát"),
                  {},
                  {subscriber,
                   {QStringLiteral("amount"), QStringLiteral("FT"), QStringLiteral("az összeg egész forintban"), {}},
                   {QStringLiteral("date"), QStringLiteral("ÉÉÉÉ-HH-NN"), QStringLiteral("a befizetés dátuma (ma)"), {}},
                   {QStringLiteral("type"), QStringLiteral("TÍPUS"), QStringLiteral("befizetés típusa (PTAR)"), {}},
                   {QStringLiteral("remark"), QStringLiteral("SZÖVEG"), QStringLiteral("megjegyzés"), {}}},
                  paymentAdd});
    registry.add({words("pdf monthly"),
                  QStringLiteral("a hónap számlái településenként egy-egy PDF-be (PDF_SZAMLAK/ÉÉÉÉ/HH); "
                                 "0 csak ha minden fájl elkészült"),
                  {},
                  {{QStringLiteral("month"), QStringLiteral("ÉÉÉÉ-HH"), QStringLiteral("a számlák hónapja"), {}},
                   {QStringLiteral("workers"), QStringLiteral("N"),
                    QStringLiteral("párhuzamos szálak száma (alapértelmezés: a magok száma)"), {}}},
                  pdfMonthly});
    // The billing commands are added by registerBillingCommands, so one call to registerCommands
    // installs both sets.
    registerBillingCommands(registry);
}

}  // namespace tarvo::invoicing
