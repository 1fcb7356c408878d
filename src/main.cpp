// tarvo: the desktop program. Wires the session, the connections, the
// prompter and the windows together.

#include "app/info.h"
#include "app/rendszer.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/accounts.h"
#include "app/server_registry.h"
#include "app/windows/account_windows.h"
#include "app/windows/entries.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "app/windows/registry_window.h"
#include "app/windows/rendszer_window.h"
#include "audit/windows/nav_window.h"
#include "onlinereport/background.h"
#include "onlinereport/windows/outbox_window.h"
#include "banking/windows/csop_befiz_new.h"
#include "banking/windows/report_windows.h"
#include "banking/windows/w_ugiro.h"
#include "core/codecs.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/secondary.h"
#include "desk/windows/pult_window.h"
#include "contracts/windows/contract_window.h"
#include "editing/windows/editing_windows.h"
#include "events/windows/event_windows.h"
#include "invoicing/windows/invoice_window.h"
#include "invoicing/monthly_pdf.h"
#include "invoicing/windows/print_windows.h"
#include "net/http.h"
#include "promo/windows/recipe_window.h"
#include "provisioning/services.h"
#include "rates/windows/rate_window.h"
#include "refdata/windows/catalogue_window.h"
#include "recovery/windows/recup_window.h"
#include "reports/lists/windows/filter_windows.h"
#include "refdata/windows/entries.h"
#include "ui/document_painter.h"
#include "ui/entry_registry.h"
#include "ui/message_prompter.h"
#include "ui/navigation.h"
#include "ui/services.h"
#include "ui/screen_fit.h"
#include "session/server_options.h"

#include <QPointer>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QThread>

#include <algorithm>

using namespace tarvo;

namespace {

// "CreateMonthlyPdf [--server NAME]": the start-up steps, then last month's
// PDF archive, without a window or a display. The server is the registry
// entry NAME, else the TARVO_DB_* settings; 0 only when every file was
// written.
int createMonthlyPdf(int argc, char** argv, const QString& argument) {
    QCoreApplication core(argc, argv);
    app::Session session;
    core::ConsolePrompter prompter;
    if (app::runStartup(session, prompter, QDir::currentPath(), argument) != app::StartupEnd::Done) {
        return 1;
    }
    const QStringList args = core.arguments();
    db::ConnectParams server = session::serverFromEnvironment();
    if (const qsizetype at = args.indexOf(QStringLiteral("--server")); at > 0) {
        if (at + 1 >= args.size()) {
            prompter.message(QStringLiteral("Hiányzik a szerver neve (--server NÉV)."), {}, core::MessageKind::Stop);
            return 1;
        }
        const QString name = args.at(at + 1);
        app::ServerRegistry registry(QDir(session.programFolder).filePath(session.CSERVERTABLE),
                                     core::toCp1250(session.registryKeyWord));
        if (const auto ready = registry.ensure(); !ready) {
            prompter.message(ready.error().message, {}, core::MessageKind::Stop);
            return 1;
        }
        const auto entries = registry.entries();
        if (!entries) {
            prompter.message(entries.error().message, {}, core::MessageKind::Stop);
            return 1;
        }
        const auto found = std::find_if(entries->begin(), entries->end(),
                                        [&](const app::ServerEntry& e) { return e.name == name; });
        if (found == entries->end()) {
            prompter.message(QStringLiteral("Nincs ilyen szerver a nyilvántartásban: ") + name, {},
                             core::MessageKind::Stop);
            return 1;
        }
        session.CSERVER = found->server;
        session.CDATABASE = found->database;
        session.CUSER = found->user;
        session.CPASSWORD = found->password;
        session.CSOCKET = session::localSocketFor(found->server);
        server = session.mainParams();
    }
    core::SystemClock clock;
    core::TextLog log(session.programFolder, clock);
    db::Database database(db::createMariaDbConnection(), prompter, log);
    database.setInteractive(false);
    database.setParams(server);
    if (!database.SQL_CONNECT() || !database.SQL_DATABASE_CONNECT()) {
        return 1;
    }
    database.setUserName(QStringLiteral("CreateMonthlyPdf"));
    app::SQLTOMBTOLT(session, database, QStringLiteral("1"));
    const QDate month = clock.today().addMonths(-1);
    const auto request = invoicing::monthlyRequest(database, session.CEGTOMB, session.folders(),
                                                   session.programFolder, month.year(), month.month(),
                                                   session.CEGTOMB.value(0), clock.now(),
                                                   std::max(1, QThread::idealThreadCount()));
    if (!request) {
        prompter.message(request.error().message, {}, core::MessageKind::Stop);
        return 1;
    }
    const auto result = invoicing::generateMonthlyPdf(database, *request);
    if (!result) {
        prompter.message(result.error().message, {}, core::MessageKind::Stop);
        return 1;
    }
    prompter.message(invoicing::monthlyResultMessage(*result), QStringLiteral("Információ"),
                     core::MessageKind::Info);
    return result->complete() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argument == app::kCreateMonthlyPdf) {
        return createMonthlyPdf(argc, argv, argument);
    }

    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orsel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvo"));
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    application.setStyleSheet(
        QStringLiteral("QToolTip { color: black; background-color: rgb(255, 255, 0); }"));
    application.installEventFilter(new ui::ScreenFitter(&application));

    app::Session session;
    ui::MessagePrompter prompter;
    if (app::runStartup(session, prompter, QDir::currentPath(), argument) != app::StartupEnd::OpenWindows) {
        return 1;
    }
    core::SystemClock clock;
    core::TextLog log(session.programFolder, clock);
    const app::HostInfo host = app::currentHost();

    db::Database database(db::createMariaDbConnection(), prompter, log);
    const db::SecondaryDatabase::Host secondaryHost{host.computerName, host.osUserName};
    db::SecondaryDatabase external(
        db::SecondaryDatabase::Kind::External, db::createMariaDbConnection,
        [&session] { return session.externalParams(); }, prompter, log, secondaryHost);
    db::SecondaryDatabase channels(
        db::SecondaryDatabase::Kind::Channels, db::createMariaDbConnection,
        [&session] { return session.channelsParams(); }, prompter, log, secondaryHost);
    db::SecondaryDatabase ticket(
        db::SecondaryDatabase::Kind::Ticket, db::createMariaDbConnection,
        [&session] { return session.ticketParams(); }, prompter, log, secondaryHost);
    session.OSERVER = &database;
    session.OEXTSERVER = &external;
    session.OCHANNELSSERVER = &channels;
    session.OTICKETSERVER = &ticket;

    // The services every windows library registers from, built once. The
    // main window exists before the entries that use it.
    ui::EntryRegistry entries;
    ui::Shell shell;
    ui::Navigation navigation;
    ui::QtPrintService printing;
    QSettings workstationSettings(QStringLiteral("Orsel"), QStringLiteral("Tarvo"));
    // Every exchange with an outside service, secrets masked by the transport.
    net::CurlTransport http([&log](const net::Exchange& e) {
        log.append(QStringLiteral("http.log"),
                   QStringLiteral("%1 %2 -> %3%4\n%5\n%6")
                       .arg(e.method, e.url)
                       .arg(e.status)
                       .arg(e.error.isEmpty() ? QString() : QStringLiteral(" ") + e.error,
                            e.requestText, e.responseText));
    });
    app::MainWindow window(session, prompter, entries, shell, host, {});
    prompter.setParent(&window);
    const ui::Services services{session,      database, ticket,  prompter, clock,
                                log,          workstationSettings, printing, http,
                                entries,      shell,    navigation, host.computerName,
                                [&window] { window.endSession(); }};

    const app::AccountContext accounts = app::registerApplicationEntries(services, window, host);
    app::ServerRegistry registry(QDir(session.programFolder).filePath(session.CSERVERTABLE),
                                 core::toCp1250(session.registryKeyWord));
    // Another workstation holds the registry: say so; the answer is the wait.
    registry.setLockWait([&prompter](int attempt, bool record) {
        prompter.message(app::lockWaitText(QStringLiteral("Server"), record, attempt),
                         QStringLiteral("Info"), core::MessageKind::Info);
    });

    // Reference screens and the product catalogue, whose "Akciók" opens the
    // promotion recipe of the product.
    refdata::registerReferenceEntries(services, [&entries](QWidget* parent, const QString& id,
                                                           const QString& name) {
        entries.open(QStringLiteral("AKCIORECEPT"), parent,
                     ui::EntryArgument::of(promo::RecipeProduct{id, name}));
    });
    promo::registerPromoEntries(services);
    // Bank statement import, deposit matching and booking; a save refreshes
    // the desk's account page when the desk is open.
    QPointer<desk::Pult> currentDesk;
    banking::registerBankingEntries(services, [&currentDesk] {
        if (currentDesk) {
            currentDesk->FOLYOSZLA();
        }
    });
    // The direct-debit collection file.
    banking::registerDirectDebitEntries(services);
    // The payments report and the list of unmatched deposits.
    banking::registerReportEntries(services);

    // Company data and service settings after login.
    const auto loadParameters = [&] {
        app::SQLTOMBTOLT(session, database, QStringLiteral("1"));
        app::loadServiceSettings(session, database, log);
    };

    // Subscriber and service-location editing; rates of the service
    // locations. The telephone carrier and the conditional-access service are
    // not set up yet: their requests are refused, so nothing is reported as
    // sent.
    editing::registerEditingEntries(services);
    provisioning::NotConfigured outsideServices;
    rates::registerRateEntries(services, outsideServices, outsideServices);
    // The single invoice, cancellation and credit notes of the desk's account page.
    invoicing::registerInvoiceEntries(services);
    invoicing::registerPrintEntries(services);
    audit::registerAuditEntries(services);
    onlinereport::registerOnlineReportEntries(services);
    // The debt recovery register, its account window and discount list.
    recovery::registerRecoveryEntries(services);
    // The list reports of the report menu and the desk's reminder.
    reports::registerReportEntries(services);
    // Contracts from the templates of the documents folder, and their help.
    contracts::registerContractEntries(services);
    // The alert window (an empty list hides the main window's alert image)
    // and the printed event log behind an administrator's re-authentication.
    events::registerEventEntries(
        services, [&window](bool visible) { window.setAlertVisible(visible); },
        [&session, &accounts, &window] {
            if (session.AUSER.admin != 1) {
                return true;
            }
            session.LSUDO = false;
            app::GETPASSWDFORSUDO(accounts, &window);
            return session.LSUDO;
        });

    // The subscriber desk, placed in the main window after login.
    const auto openDesk = [&] {
        desk::DeskContext context{session, database, &ticket, prompter, clock, &log, entries, shell,
                                  host.computerName, session.folders(),
                                  QDir(session.programFolder).absolutePath()};
        desk::DeskHooks deskHooks;
        deskHooks.setAlertVisible = [&](bool visible) { window.setAlertVisible(visible); };
        deskHooks.setTitle = [&](const QString& title) { window.setWindowTitle(title); };
        deskHooks.showBanner = [&](const QString& text) { window.setBanner(text); };
        deskHooks.logout = [&] { window.endSession(); };
        desk::Pult* pult = desk::PULT(context, deskHooks, &window);
        currentDesk = pult;
        window.setDesk(pult);
        pult->registerNavigation(navigation);
        pult->open();
    };

    // The online invoice reporting's sender, on the machine that holds the
    // sending settings; the others only queue.
    std::unique_ptr<onlinereport::BackgroundSender> navSender;
    const auto startNavSender = [&] {
        QSettings ini(QDir(session.programFolder).filePath(QStringLiteral("Tarvo.Ini")), QSettings::IniFormat);
        const onlinereport::Settings navSettings = onlinereport::Settings::fromIni(ini);
        if (navSettings.ready()) {
            navSender = std::make_unique<onlinereport::BackgroundSender>(
                database.params(), navSettings, session.ACEG,
                clock, session.programFolder, session.AUSER.userName);
        }
    };

    app::MainWindow::Hooks hooks;
    hooks.login = [&] {
        if (const auto ready = registry.ensure(); !ready) {
            prompter.message(ready.error().message, {}, core::MessageKind::Stop);
        }
        app::LoginWindow login(
            session, database, registry, prompter,
            [&](QWidget* parent) {
                app::SZERVEREK(session, registry, prompter, session.registryMasterPassword, parent,
                               [&](app::ServerRegistryWindow& editor) {
                                   editor.exec();
                                   if (auto* loginWindow = qobject_cast<app::LoginWindow*>(parent)) {
                                       loginWindow->refreshServers();
                                   }
                               });
            },
            clock, &window);
        if (login.exec() != QDialog::Accepted) {
            window.close();
            return;
        }
        app::completeLogin(session, database, prompter, clock, loadParameters,
                           [&] { app::JELSZOCSERE(accounts, &window); });
        if (session.AUSER.isEmpty()) {
            return;  // the server went away meanwhile: the login comes again
        }
        openDesk();
        startNavSender();
    };
    hooks.logout = [&] {
        navSender.reset();
        app::LOGOUT(database, session);
    };
    window.setHooks(hooks);
    // A lost server logs the user out; before a login there is nobody to log out.
    database.setLogoutHandler([&] {
        if (!session.AUSER.isEmpty()) {
            window.endSession();
        }
    });

    // Position 0, 0 and the size of the desktop, even without a window manager.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.setGeometry(screen->availableGeometry());
        window.setFixedSize(screen->availableGeometry().size());
    }
    window.showMaximized();
    return application.exec();
}
