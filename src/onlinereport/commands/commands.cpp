/*
 * Registers the nav commands of the command-line tool and implements them. send and status share
 * sendOrPoll(), which loads the settings from the installation's ini file, refuses to run when
 * they are incomplete, and makes one round through sendUnderLease() with a transport that logs
 * every exchange. It then prints the summary and the outbox count for each state. on and off
 * switch reporting in the database, and setup merges options and standard-input secrets into the
 * ini file before reading it back to report what is still missing.
 */
#include "onlinereport/commands/commands.h"

#include "app/commands/commands.h"
#include "core/clock.h"
#include "core/text_log.h"
#include "net/http.h"
#include "onlinereport/outbox.h"
#include "onlinereport/sender.h"

#include <QDir>
#include <QSettings>

namespace tarvo::onlinereport {

namespace {

using cli::Context;
using cli::Option;

// The ini file lives in the session's program folder, the same file the setup command writes.
QString iniPath(const app::Session& session) {
    return QDir(session.programFolder).filePath(QStringLiteral("Tarvo.Ini"));
}

// statusOnly is passed through to sendUnderLease(). It separates the status command from send.
int sendOrPoll(Context& c, bool statusOnly) {
    return app::withDatabase(c, [&](db::Database& db, app::Session& session) {
        QSettings ini(iniPath(session), QSettings::IniFormat);
        const Settings settings = Settings::fromIni(ini);
        // The failure message names what is missing and points to the ini section and the setup
        // command.
        if (!settings.ready()) {
            return c.fail(settings.missing() +
                          QStringLiteral(" (Tarvo.Ini, [NavOnline]; tarvo-cli nav setup)"));
        }
        core::SystemClock clock;
        core::TextLog log(session.programFolder, clock);
        // Each exchange goes to the log with the hash, signature and token masked.
        net::CurlTransport transport(
            [&log](const net::Exchange& e) {
                // Request and response are each cut to their first 4000 characters. The method,
                // URL, status and any transport error lead the entry.
                log.sqlLog(e.method + QLatin1Char(' ') + e.url + QStringLiteral(" -> ") +
                               QString::number(e.status) +
                               (e.error.isEmpty() ? QString() : QStringLiteral(" ") + e.error) +
                               QLatin1Char('\n') + e.requestText.left(4000) + QLatin1Char('\n') +
                               e.responseText.left(4000),
                           QStringLiteral("nav.log"), QStringLiteral("Force"));
            },
            secretNames());
        // The supplier is read from the session's defaults before any exchange, so a failure here
        // sends nothing.
        const auto supplier = readSupplier(db, session.ACEG);
        if (!supplier) {
            return c.fail(supplier.error().message);
        }
        const auto summary = sendUnderLease(db, transport, settings, *supplier, clock,
                                            session.AUSER.userName, statusOnly);
        if (!summary) {
            return c.fail(summary.error().message);
        }
        c.out(summaryText(*summary));
        // Counted after the round, so the printed numbers include whatever this run changed.
        const auto counts = countByState(db);
        if (!counts) {
            return c.fail(counts.error().message);
        }
        for (const auto& [state, count] : *counts) {
            c.out(stateCaption(state) + QStringLiteral(": ") + QString::number(count));
        }
        return 0;
    });
}

int send(Context& c) {
    return sendOrPoll(c, false);
}
int status(Context& c) {
    return sendOrPoll(c, true);
}

// Only flips the database switch through setReportingOn(). The message for on tells the clerk that
// every new invoice is now queued.
int switchTo(Context& c, bool on) {
    return app::withDatabase(c, [&](db::Database& db, app::Session&) {
        if (auto set = setReportingOn(db, on); !set) {
            return c.fail(set.error().message);
        }
        c.out(on ? QStringLiteral("Az online számla adatszolgáltatás bekapcsolva: minden új számla "
                                  "a küldési sorba "
                                  "kerül.")
                 : QStringLiteral("Az online számla adatszolgáltatás kikapcsolva."));
        return 0;
    });
}

int on(Context& c) {
    return switchTo(c, true);
}
int off(Context& c) {
    return switchTo(c, false);
}

// Starts from the stored settings, so options that are not given keep their current values.
int setup(Context& c) {
    const app::Session session = app::installation(c);
    QSettings ini(iniPath(session), QSettings::IniFormat);
    Settings s = Settings::fromIni(ini);
    // Overrides a field only when its option was given, and trims the value.
    const auto take = [&](const char* option, QString& into) {
        if (c.isSet(QString::fromLatin1(option))) {
            into = c.value(QString::fromLatin1(option)).trimmed();
        }
    };
    take("url", s.url);
    take("login", s.login);
    take("tax-number", s.taxNumber);
    take("software-id", s.software.id);
    take("dev-name", s.software.devName);
    take("dev-contact", s.software.devContact);
    take("dev-tax-number", s.software.devTaxNumber);
    // Secrets only from standard input, one line each, in this order.
    QString password;
    // The password is not kept in s. It goes to store(), which hashes it. When the flag is absent
    // the string stays empty and the stored hash is kept.
    if (c.isSet(QStringLiteral("password-stdin")) &&
        !c.secret(QStringLiteral("password"), password)) {
        return cli::exitFailure;
    }
    QString signKey;
    // Secrets are read only when their flag is set, in the order password, signing key, exchange
    // key. A failed read aborts before anything is written.
    if (c.isSet(QStringLiteral("sign-key-stdin"))) {
        if (!c.secret(QStringLiteral("sign-key"), signKey)) {
            return cli::exitFailure;
        }
        s.signKey = signKey.trimmed();
    }
    QString exchangeKey;
    if (c.isSet(QStringLiteral("exchange-key-stdin"))) {
        if (!c.secret(QStringLiteral("exchange-key"), exchangeKey)) {
            return cli::exitFailure;
        }
        s.exchangeKey = exchangeKey.trimmed().toUtf8();
    }
    // Written and flushed in one call, so the status check below sees any write failure.
    Settings::store(ini, s, password);
    if (ini.status() != QSettings::NoError) {
        return c.fail(QStringLiteral("A beállítás nem írható: ") + iniPath(session));
    }
    // Read back from the file, so the readiness report reflects what was actually written after
    // fromIni()'s trimming and upper-casing.
    const Settings stored = Settings::fromIni(ini);
    c.out(stored.ready() ? QStringLiteral("Az adatszolgáltatás beállítása kész.")
                         : stored.missing());
    // Exits non-zero when the written settings are still incomplete, even though the write itself
    // succeeded.
    return stored.ready() ? 0 : cli::exitFailure;
}

}  // namespace

void registerCommands(cli::Registry& registry) {
    // Splits a command's words on single spaces into its path, so "nav send" becomes the two words
    // nav and send.
    const auto words = [](const char* text) {
        return QString::fromUtf8(text).split(u' ');
    };
    registry.add(
        {words("nav send"),
         QStringLiteral(
             "online számla adatszolgáltatás: a sorban álló számlák küldése és az állapotuk "
             "lekérdezése"),
         {},
         {},
         send});
    registry.add(
        {words("nav status"),
         QStringLiteral(
             "online számla adatszolgáltatás: az elküldött számlák állapotának lekérdezése"),
         {},
         {},
         status});
    registry.add({words("nav on"),
                  QStringLiteral("online számla adatszolgáltatás bekapcsolása"),
                  {},
                  {},
                  on});
    registry.add({words("nav off"),
                  QStringLiteral("online számla adatszolgáltatás kikapcsolása"),
                  {},
                  {},
                  off});
    // An option that takes a value, shown under the given value name in the help.
    const auto text = [](const char* name, const char* value, const char* help) {
        return Option{
            QString::fromLatin1(name), QString::fromUtf8(value), QString::fromUtf8(help), {}};
    };
    // An option with no value. The setup command only tests whether it is set.
    const auto flag = [](const char* name, const char* help) {
        return Option{QString::fromLatin1(name), {}, QString::fromUtf8(help), {}};
    };
    registry.add(
        {words("nav setup"),
         QStringLiteral(
             "az adatszolgáltatás beállításai a Tarvo.Ini-be (a titkok csak a szabványos "
             "bemenetről)"),
         {},
         {text("url", "URL", "a szolgáltatás címe (teszt vagy éles), …/invoiceService/v3"),
          text("login", "NÉV", "a technikai felhasználó"),
          text("tax-number", "ADÓSZÁM", "a cég adószáma"),
          text("software-id", "AZONOSÍTÓ", "a szoftver 18 jegyű azonosítója"),
          text("dev-name", "NÉV", "a szoftver fejlesztője"),
          text("dev-contact", "CÍM", "a fejlesztő elérhetősége"),
          text("dev-tax-number", "ADÓSZÁM", "a fejlesztő adószáma"),
          flag("password-stdin", "a jelszó a következő sorból (csak a hash-e kerül a fájlba)"),
          flag("sign-key-stdin", "az aláírókulcs a következő sorból"),
          flag("exchange-key-stdin", "a cserekulcs a következő sorból")},
         setup});
}

}  // namespace tarvo::onlinereport
