#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::core {

enum class MessageKind { Info, Warning, Stop };

// A file or folder to choose: the dialog's title, the folder it opens in,
// the name it suggests and its filters ("Szövegfájlok (*.txt)").
struct PathChoice {
    QString title;
    QString startFolder;
    QString suggestedName;
    QStringList filters;
};

// Every message and question the program puts to the user goes through
// this: message boxes in the windows, flags and stderr in the command line,
// a script in the tests.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void message(const QString& text, const QString& title = {},
                         MessageKind kind = MessageKind::Info) = 0;
    // Yes / no; true means yes.
    virtual bool question(const QString& text, const QString& title = {}) = 0;
    // A one-line input box; no value when cancelled. A secret input hides
    // what is typed.
    virtual std::optional<QString> input(const QString& prompt, const QString& title = {},
                                         bool secret = false) = 0;
    // A wait window without buttons while slow outside work runs (title and
    // the step in hand); showing it again changes its text.
    virtual void showWait(const QString& title, const QString& text) {
        (void)title;
        (void)text;
    }
    virtual void hideWait() {}
    // File and folder choosers; no value when cancelled. Every chooser of
    // the program goes through these, so tests script them and the command
    // line answers them from its flags.
    virtual std::optional<QString> openFile(const PathChoice& choice) = 0;
    virtual std::optional<QString> saveFile(const PathChoice& choice) = 0;
    virtual std::optional<QString> chooseFolder(const PathChoice& choice) = 0;
};

// Writes messages to stderr and answers every question with a fixed answer
// (used where no window may open: the command line, batch runs).
class ConsolePrompter : public Prompter {
public:
    explicit ConsolePrompter(bool answer = false) : answer_(answer) {}
    void message(const QString& text, const QString& title, MessageKind kind) override;
    bool question(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, bool secret) override;
    // Paths come from the command line's flags; without one the chooser is
    // refused, naming what it asked for.
    std::optional<QString> openFile(const PathChoice& choice) override;
    std::optional<QString> saveFile(const PathChoice& choice) override;
    std::optional<QString> chooseFolder(const PathChoice& choice) override;
    void setPath(const QString& path) { path_ = path; }
    const QStringList& seen() const { return seen_; }

private:
    std::optional<QString> path(const PathChoice& choice);

    bool answer_;
    std::optional<QString> path_;
    QStringList seen_;
};

}  // namespace tarvo::core
