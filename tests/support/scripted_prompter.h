#pragma once

#include "core/prompter.h"
#include "support/qt_printers.h"

#include <QList>
#include <QString>

namespace tarvo::test {

// Records every message and question; answers questions from a script
// (then with the default answer).
class ScriptedPrompter : public core::Prompter {
public:
    struct Seen {
        QString text;
        QString title;
        bool question = false;
        core::MessageKind kind = core::MessageKind::Info;
    };

    void message(const QString& text, const QString& title, core::MessageKind kind) override;
    bool question(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, bool secret) override;
    // Wait windows as "title / text", in the order shown.
    void showWait(const QString& title, const QString& text) override {
        waits_.append(title + QStringLiteral(" / ") + text);
    }
    const QStringList& waits() const { return waits_; }
    // Answers for input boxes in order; no value means "cancelled".
    void type(std::initializer_list<std::optional<QString>> inputs) { inputs_ += QList<std::optional<QString>>(inputs); }

    // Answers for file and folder choosers in order; no value means
    // "cancelled". Each chooser's title is recorded in choices().
    void choosePaths(std::initializer_list<std::optional<QString>> paths) { paths_ += QList<std::optional<QString>>(paths); }
    std::optional<QString> openFile(const core::PathChoice& choice) override { return path(choice); }
    std::optional<QString> saveFile(const core::PathChoice& choice) override { return path(choice); }
    std::optional<QString> chooseFolder(const core::PathChoice& choice) override { return path(choice); }
    const QList<core::PathChoice>& choices() const { return choices_; }

    void answer(std::initializer_list<bool> answers) { answers_ += QList<bool>(answers); }
    void setDefaultAnswer(bool answer) { defaultAnswer_ = answer; }

    const QList<Seen>& seen() const { return seen_; }
    QStringList texts() const;
    QStringList messages() const;
    QStringList questions() const;
    void clear() { seen_.clear(); }

private:
    std::optional<QString> path(const core::PathChoice& choice) {
        choices_.append(choice);
        return paths_.isEmpty() ? std::nullopt : paths_.takeFirst();
    }

    QList<std::optional<QString>> paths_;
    QList<core::PathChoice> choices_;
    QList<bool> answers_;
    QList<std::optional<QString>> inputs_;
    bool defaultAnswer_ = false;
    QList<Seen> seen_;
    QStringList waits_;
};

}  // namespace tarvo::test
