/*
 * Parses the tool's arguments against a registry of commands, each named by a sequence of words,
 * prints help, builds the database connection and runs the chosen command. run reads the tokens
 * once. Option tokens are looked up among the matched command's own options first, then among the
 * common ones. Other tokens add words until exactly one registered command matches, and after that
 * they become positional arguments. Common options override the given connection parameters, then
 * the command gets a Context carrying its option values and an AnswerPolicyPrompter. That prompter
 * records every prompt it refuses, and a recorded refusal turns a successful exit into a failure.
 * processIo ties output, error messages and line input to the standard streams.
 */
#include "cli/command_line.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace tarvo::cli {

namespace {

const QString program = QStringLiteral("tarvo-cli");

// setGlobal handles every name here except "help". run catches "--help" before any option look-up,
// so that entry matters for the help text.
QList<Option> globalOptions() {
    return {
        {QStringLiteral("host"), QStringLiteral("cím"), QStringLiteral("Az SQL szerver címe (TARVO_DB_HOST).")},
        {QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("Port (TARVO_DB_PORT, alapból 3306).")},
        {QStringLiteral("socket"), QStringLiteral("útvonal"),
         QStringLiteral("Helyi socket a cím helyett (TARVO_DB_SOCKET).")},
        {QStringLiteral("user"), QStringLiteral("név"), QStringLiteral("SQL felhasználó (TARVO_DB_USER, alapból root).")},
        {QStringLiteral("password"), QStringLiteral("jelszó"),
         QStringLiteral("SQL jelszó. Nem ajánlott: a folyamatlistában bárki látja; helyette --password-stdin "
                        "vagy TARVO_DB_PASSWORD.")},
        {QStringLiteral("password-stdin"), {}, QStringLiteral("Az SQL jelszó a szabványos bemenet első sorából.")},
        {QStringLiteral("database"), QStringLiteral("név"),
         QStringLiteral("A fő adatbázis (TARVO_DB_NAME, alapból tarvo).")},
        {QStringLiteral("data-root"), QStringLiteral("mappa"),
         QStringLiteral("A kimenetek gyökérmappája (TARVO_DATA_ROOT, alapból az aktuális mappa).")},
        {QStringLiteral("yes"), {},
         QStringLiteral("A parancs kérdéseire igen a válasz; nélküle a parancs megáll, ahol kérdezne.")},
        {QStringLiteral("help"), {}, QStringLiteral("Ez a súgó; egy parancs után a parancs saját kapcsolói.")}};
}

// Returns the first option whose name matches exactly, or nullptr when none does.
const Option* findOption(const QList<Option>& options, QStringView name) {
    for (const Option& o : options) {
        if (o.name == name) {
            return &o;
        }
    }
    return nullptr;
}

// A flag shows as "--yes", and an option taking a value shows as "--port <port>".
QString optionColumn(const Option& o) {
    return QStringLiteral("--") + o.name + (o.flag() ? QString() : QStringLiteral(" <") + o.valueName + u'>');
}

// Every option column is padded to the widest column plus two spaces, so the help texts start at
// the same place. A non-empty default is added in parentheses.
QString optionLines(const QList<Option>& options) {
    qsizetype width = 0;
    for (const Option& o : options) {
        width = std::max(width, optionColumn(o).size());
    }
    QString text;
    for (const Option& o : options) {
        text += QStringLiteral("  ") + optionColumn(o).leftJustified(width + 2) + o.help;
        if (!o.defaultValue.isEmpty()) {
            text += QStringLiteral(" (alapból ") + o.defaultValue + u')';
        }
        text += u'\n';
    }
    return text;
}

// skipWords drops the group words that the usage line already shows. Under group "a", the command
// "a b" is listed as "b" followed by its arguments.
QString commandLines(const QList<const Command*>& commands, qsizetype skipWords) {
    qsizetype width = 0;
    QStringList names;
    for (const Command* c : commands) {
        QStringList words = c->words.mid(skipWords);
        names.append((words + c->arguments).join(u' '));
        width = std::max(width, names.last().size());
    }
    QString text;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        text += QStringLiteral("  ") + names[i].leftJustified(width + 2) + commands[i]->summary + u'\n';
    }
    return text;
}

// Whole words are compared, not characters, and an empty prefix matches every command.
bool startsWith(const QStringList& words, const QStringList& prefix) {
    return words.size() >= prefix.size() && words.mid(0, prefix.size()) == prefix;
}

// The registry's order is kept, and help lists commands in that order.
QList<const Command*> commandsUnder(const Registry& registry, const QStringList& prefix) {
    QList<const Command*> found;
    for (const Command& c : registry.commands()) {
        if (startsWith(c.words, prefix)) {
            found.append(&c);
        }
    }
    return found;
}

QString rootHelp(const Registry& registry) {
    return QStringLiteral("Használat: %1 [közös kapcsolók] PARANCS [kapcsolók]\n\n"
                          "A Tarvo parancssori eszköze: telepítés, kötegelt munkák, automatizálás.\n\n"
                          "Parancsok:\n")
               .arg(program) +
           commandLines(commandsUnder(registry, {}), 0) +
           QStringLiteral("\nKözös kapcsolók (a parancs előtt vagy után):\n") + optionLines(globalOptions()) +
           QStringLiteral(
               "\nEgy parancs saját kapcsolói: %1 PARANCS --help\n"
               "Az eredmények a szabványos kimenetre, az üzenetek a hibakimenetre mennek. Kilépési kód: "
               "0 kész, 1 hiba vagy megválaszolatlan kérdés, 2 hibás parancssor.\n"
               "Több jelszó a szabványos bemenetről soronként jön: előbb a --password-stdin, aztán a "
               "parancsé.\n"
               "A Tarvo.Ini és a Rendszer mappa a TARVO_HOME mappában (alapból az aktuális mappában) van.\n")
               .arg(program);
}

QString groupHelp(const Registry& registry, const QStringList& words) {
    return QStringLiteral("Használat: %1 %2 PARANCS [kapcsolók]\n\nParancsok:\n")
               .arg(program, words.join(u' ')) +
           commandLines(commandsUnder(registry, words), words.size()) +
           QStringLiteral("\nKözös kapcsolók: %1 --help\n").arg(program);
}

// The first line is "Használat: " followed by the usage. run reuses that line in its
// argument-count error.
QString commandHelp(const Command& c) {
    QString usage = program + u' ' + c.words.join(u' ');
    for (const QString& a : c.arguments) {
        usage += u' ' + a;
    }
    if (!c.options.isEmpty()) {
        usage += QStringLiteral(" [kapcsolók]");
    }
    QString text = QStringLiteral("Használat: ") + usage + QStringLiteral("\n\n") + c.summary + u'\n';
    if (!c.options.isEmpty()) {
        text += QStringLiteral("\nKapcsolók:\n") + optionLines(c.options);
    }
    return text + QStringLiteral("\nKözös kapcsolók: %1 --help\n").arg(program);
}

// Flags store true and ignore the value. A name not handled here is ignored.
void setGlobal(GlobalOptions& g, const QString& name, const QString& value) {
    if (name == u"host") g.host = value;
    else if (name == u"port") g.port = value;
    else if (name == u"socket") g.socket = value;
    else if (name == u"user") g.user = value;
    else if (name == u"password") g.password = value;
    else if (name == u"password-stdin") g.passwordStdin = true;
    else if (name == u"database") g.database = value;
    else if (name == u"data-root") g.dataRoot = value;
    else if (name == u"yes") g.yes = true;
}

// The message goes to the error stream, and the usage exit code is returned for run to pass on.
int usageError(Io& io, const QString& text) {
    io.err(QStringLiteral("HIBA: ") + text);
    return exitUsage;
}

}  // namespace

// Every message goes to the error stream, whatever its kind.
void AnswerPolicyPrompter::message(const QString& text, const QString& title, core::MessageKind) {
    io_.err(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
}

// With --yes the question is logged and answered yes. Without it the text is recorded as refused
// and the answer is no. run later turns such a refusal into a failed exit.
bool AnswerPolicyPrompter::question(const QString& text, const QString& title) {
    const QString shown = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    if (yes_) {
        io_.err(shown + QStringLiteral(" -> igen (--yes)"));
        return true;
    }
    refused_.append(text);
    io_.err(QStringLiteral("HIBA: A parancs itt kérdezne: \"%1\" Válasz nélkül nem folytatom; "
                           "igen válaszhoz adja meg a --yes kapcsolót.")
                .arg(text));
    return false;
}

// There is no one to ask on the command line, so every input request is refused and recorded.
std::optional<QString> AnswerPolicyPrompter::input(const QString& prompt, const QString& title, bool) {
    refused_.append(prompt);
    io_.err(QStringLiteral("HIBA: A parancs itt adatot kérne: \"%1\" (%2) A parancssorban nincs kitől.")
                .arg(prompt, title));
    return std::nullopt;
}

// A path set in the prompter answers every path request. Without one, the request is refused and
// recorded.
std::optional<QString> AnswerPolicyPrompter::path(const core::PathChoice& choice) {
    if (path_) {
        return path_;
    }
    refused_.append(choice.title);
    io_.err(QStringLiteral("HIBA: A parancs itt fájlt vagy mappát kérne: \"%1\" A parancssorban a "
                           "parancs kapcsolójával adható meg.")
                .arg(choice.title));
    return std::nullopt;
}

void Registry::add(Command command) { commands_.append(std::move(command)); }

// The lookup order is the value given on the command line, then the option's declared default,
// then an empty string.
QString Context::value(const QString& option) const {
    if (const auto it = values_.constFind(option); it != values_.cend()) {
        return *it;
    }
    const Option* o = findOption(command_.options, option);
    return o ? o->defaultValue : QString();
}

// When "--<name>-stdin" is set, the next standard input line is used. run has already read the
// line for --password-stdin, so the command's secret comes from the line after it, as the help
// text says. Without the flag, the option's value (possibly empty) is used. The only failure is
// running out of input, and the message is printed before false is returned.
bool Context::secret(const QString& name, QString& into) {
    if (isSet(name + QStringLiteral("-stdin"))) {
        const std::optional<QString> line = io_.readLine();
        if (!line) {
            fail(QStringLiteral("A --%1-stdin kapcsoló a szabványos bemenetről olvasná a jelszót, de ott nincs "
                                "több sor.")
                     .arg(name));
            return false;
        }
        into = *line;
        return true;
    }
    into = value(name);
    return true;
}

// Returns exitFailure so that a command can write "return context.fail(...)".
int Context::fail(const QString& text) {
    io_.err(QStringLiteral("HIBA: ") + text);
    return exitFailure;
}

// A token loop first sorts each token into an option, a command word or an argument. An unknown
// option or command stops at once with a usage error, even if --help is also given. After the
// loop, help is printed, the command and argument count are checked, the connection parameters are
// built, and the command runs.
int run(const Registry& registry, const QStringList& args, Io& io, const db::ConnectParams& server) {
    const QList<Option> globals = globalOptions();
    GlobalOptions global;
    global.dataRoot = qEnvironmentVariable("TARVO_DATA_ROOT");
    QStringList words;
    const Command* command = nullptr;
    QStringList arguments;
    QHash<QString, QString> values;
    bool help = false;
    bool onlyArguments = false;

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& token = args[i];
        // After "--", every token counts as a command word or an argument, even one that starts
        // with dashes.
        if (!onlyArguments && token == u"--") {
            onlyArguments = true;
            continue;
        }
        if (!onlyArguments && (token == u"-h" || token == u"--help")) {
            help = true;
            continue;
        }
        if (!onlyArguments && token.startsWith(QStringLiteral("--"))) {
            // Both "--name=value" and "--name value" are accepted. The name is everything after
            // the dashes, up to any '='.
            const qsizetype eq = token.indexOf(u'=');
            const QString name = token.mid(2, eq < 0 ? -1 : eq - 2);
            // A command's own options are known only once its words have matched. An own option
            // written before the command words is therefore reported as unknown.
            const Option* own = command ? findOption(command->options, name) : nullptr;
            const Option* option = own ? own : findOption(globals, name);
            if (!option) {
                return usageError(io, QStringLiteral("Ismeretlen kapcsoló: --%1. Lásd: %2 %3--help")
                                          .arg(name, program, words.isEmpty() ? QString() : words.join(u' ') + u' '));
            }
            QString value;
            // A flag may not take "=value". A value option takes the text after '=', or else the
            // next token. A value option with nothing after it is a usage error.
            if (option->flag()) {
                if (eq >= 0) {
                    return usageError(io, QStringLiteral("A --%1 kapcsolónak nincs értéke.").arg(name));
                }
            } else if (eq >= 0) {
                value = token.mid(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return usageError(io, QStringLiteral("A --%1 kapcsoló után adja meg: %2").arg(name, option->valueName));
            }
            if (own) {
                values.insert(name, value);
            } else {
                setGlobal(global, name, value);
            }
            continue;
        }
        if (command) {
            arguments.append(token);
            continue;
        }
        // Each word narrows the set of matching commands. A command is chosen only when a single
        // one remains and its words equal those typed. With "x y" and "x z" both registered, "x"
        // stays a group and "x y" picks the command.
        words.append(token);
        const QList<const Command*> under = commandsUnder(registry, words);
        if (under.isEmpty()) {
            return usageError(io, QStringLiteral("Ismeretlen parancs: %1. Lásd: %2 --help").arg(words.join(u' '), program));
        }
        if (under.size() == 1 && under.first()->words == words) {
            command = under.first();
        }
    }

    // The help shown depends on how far parsing got: the command's own help, a group's command
    // list, or the root help.
    if (help) {
        io.out(command ? commandHelp(*command)
                       : words.isEmpty() ? rootHelp(registry) : groupHelp(registry, words));
        return 0;
    }
    if (!command) {
        return usageError(io, words.isEmpty()
                                  ? QStringLiteral("Adjon meg egy parancsot. Lásd: %1 --help").arg(program)
                                  : QStringLiteral("Hiányos parancs: %1. Lásd: %2 %1 --help").arg(words.join(u' '), program));
    }
    // The number of arguments must match exactly. The error repeats the usage line of commandHelp
    // without its 11-character "Használat: " prefix.
    if (arguments.size() != command->arguments.size()) {
        return usageError(io, QStringLiteral("Használat: ") + commandHelp(*command).section(u'\n', 0, 0).mid(11));
    }

    db::ConnectParams params = server;
    if (global.host) {
        params.host = *global.host;
        // Giving a host clears the default socket so that the host is used, unless a socket was
        // given as an option or through TARVO_DB_SOCKET.
        if (!global.socket && qEnvironmentVariable("TARVO_DB_SOCKET").isEmpty()) {
            params.socket.clear();
        }
    }
    if (global.port) {
        bool ok = false;
        // A port that is not a number is a usage error rather than a connection failure.
        params.port = global.port->toUInt(&ok);
        if (!ok) {
            return usageError(io, QStringLiteral("Hibás port: ") + *global.port);
        }
    }
    if (global.socket) params.socket = *global.socket;
    if (global.user) params.user = *global.user;
    if (global.password) params.password = *global.password;
    if (global.database) params.database = *global.database;
    // The SQL password line is read here, before the command runs. That is why it takes the first
    // input line and Context::secret gets the lines after it.
    if (global.passwordStdin) {
        const std::optional<QString> line = io.readLine();
        if (!line) {
            io.err(QStringLiteral("HIBA: A --password-stdin kapcsoló a szabványos bemenetről olvasná az SQL "
                                  "jelszót, de a bemenet üres."));
            return exitFailure;
        }
        params.password = *line;
    }

    AnswerPolicyPrompter prompter(io, global.yes);
    Context context(*command, global, params, io, prompter);
    context.arguments_ = arguments;
    context.values_ = values;
    const int code = command->run(context);
    // A refused question fails the command even where the logic took "no"
    // as a way to go on.
    return code == 0 && !prompter.refused().isEmpty() ? exitFailure : code;
}

// Output gets a newline only when the text lacks one, and is flushed after every write. Error
// messages always get a newline. readLine gives nullopt at end of input and drops a trailing '\r',
// so lines ending in CRLF read the same as lines ending in LF.
Io processIo() {
    Io io;
    io.out = [](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
        if (!text.endsWith(u'\n')) {
            std::fputc('\n', stdout);
        }
        std::fflush(stdout);
    };
    io.err = [](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };
    io.readLine = []() -> std::optional<QString> {
        std::string line;
        if (!std::getline(std::cin, line)) {
            return std::nullopt;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return QString::fromStdString(line);
    };
    return io;
}

}  // namespace tarvo::cli
