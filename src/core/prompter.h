#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::core {

enum class MessageKind { Info, Warning, Stop };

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
};

// Writes messages to stderr and answers every question with a fixed answer
// (used where no window may open: the command line, batch runs).
class ConsolePrompter : public Prompter {
public:
    explicit ConsolePrompter(bool answer = false) : answer_(answer) {}
    void message(const QString& text, const QString& title, MessageKind kind) override;
    bool question(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, bool secret) override;
    const QStringList& seen() const { return seen_; }

private:
    bool answer_;
    QStringList seen_;
};

}  // namespace tarvo::core
