#pragma once

#include "core/prompter.h"
#include "db/connection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarvo::cli {

// One --option of a command (or of the program). A flag has no value name.
struct Option {
    QString name;
    QString valueName;
    QString help;
    QString defaultValue;
    bool flag() const { return valueName.isEmpty(); }
};

// Where a command's words go: results to out, messages to err, secrets read
// line by line from in (no value at the end of input).
struct Io {
    std::function<void(const QString&)> out;
    std::function<void(const QString&)> err;
    std::function<std::optional<QString>()> readLine;
};

// The answer policy of the command line: messages go to standard error;
// a question is answered yes only under --yes, otherwise it is refused and
// the command fails naming the question (where a window would have asked).
// An input box has nobody to type into it: refused the same way.
class AnswerPolicyPrompter : public core::Prompter {
public:
    AnswerPolicyPrompter(const Io& io, bool yes) : io_(io), yes_(yes) {}
    void message(const QString& text, const QString& title, core::MessageKind kind) override;
    bool question(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, bool secret) override;
    // A file or folder the command's own option named answers the chooser;
    // without one it is refused like an input.
    std::optional<QString> openFile(const core::PathChoice& choice) override { return path(choice); }
    std::optional<QString> saveFile(const core::PathChoice& choice) override { return path(choice); }
    std::optional<QString> chooseFolder(const core::PathChoice& choice) override { return path(choice); }
    void setPath(const QString& path) { path_ = path; }
    // The questions and inputs left without an answer, in order.
    const QStringList& refused() const { return refused_; }

private:
    std::optional<QString> path(const core::PathChoice& choice);

    const Io& io_;
    bool yes_;
    std::optional<QString> path_;
    QStringList refused_;
};

// The program's own options, given before or after the command words.
struct GlobalOptions {
    std::optional<QString> host, port, socket, user, password, database;
    bool passwordStdin = false;
    QString dataRoot;  // --data-root, else TARVO_DATA_ROOT
    bool yes = false;
};

class Context;
using Run = std::function<int(Context&)>;

struct Command {
    QStringList words;        // "db", "demo"
    QString summary;          // one line for the list of commands
    QStringList arguments;    // positional arguments, e.g. "NÉV"
    QList<Option> options;
    Run run;
};

// Commands by their words; each subsystem adds its own (registerCommands
// in its commands/ folder), as windows libraries register their entries.
class Registry {
public:
    void add(Command command);
    const QList<Command>& commands() const { return commands_; }

private:
    QList<Command> commands_;
};

// What a running command sees: its arguments and option values, the
// program's options, the answer policy and the output streams.
class Context {
public:
    Context(const Command& command, const GlobalOptions& global, db::ConnectParams server, Io& io,
            AnswerPolicyPrompter& prompter)
        : command_(command), global_(global), server_(std::move(server)), io_(io), prompter_(prompter) {}

    const QStringList& arguments() const { return arguments_; }
    bool isSet(const QString& option) const { return values_.contains(option); }
    // The option's value, else its default.
    QString value(const QString& option) const;
    const GlobalOptions& global() const { return global_; }
    // The main database's server: the environment, then the program's options.
    const db::ConnectParams& server() const { return server_; }
    AnswerPolicyPrompter& prompter() { return prompter_; }

    // A secret from --<name>-stdin (the next line of standard input) or,
    // not recommended, from --<name>; empty when neither is given. False
    // (with the message written) when standard input has no line for it.
    bool secret(const QString& name, QString& into);

    void out(const QString& line) { io_.out(line); }
    // Writes "HIBA: text" to standard error; returns the failure exit code.
    int fail(const QString& text);

private:
    friend int run(const Registry&, const QStringList&, Io&, const db::ConnectParams&);
    const Command& command_;
    const GlobalOptions& global_;
    db::ConnectParams server_;
    Io& io_;
    AnswerPolicyPrompter& prompter_;
    QStringList arguments_;
    QHash<QString, QString> values_;
};

inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// Parses the command line (without the program name), prints help where
// asked, runs the command and returns the exit code: 0 done, 1 failed (or a
// question refused), 2 a wrong command line. `server` is the main database's
// server from the environment before the program's options.
int run(const Registry& registry, const QStringList& args, Io& io, const db::ConnectParams& server);

// Standard output, standard error and standard input of the process.
Io processIo();

}  // namespace tarvo::cli
