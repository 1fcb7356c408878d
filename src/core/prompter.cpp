/*
 * Answers the Prompter's calls on standard error without waiting for anyone. Every message text,
 * question, input prompt and chooser title is added to seen in call order, and each call prints
 * one line, "title: text" or the text alone when the title is empty.
 */
#include "core/prompter.h"

#include <cstdio>

namespace tarvo::core {

namespace {
void printLine(const QString& title, const QString& text) {
    const QString line = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}
}  // namespace

void ConsolePrompter::message(const QString& text, const QString& title, MessageKind) {
    seen_.append(text);
    printLine(title, text);
}

bool ConsolePrompter::question(const QString& text, const QString& title) {
    seen_.append(text);
    // The fixed answer given at construction is printed beside the question, so the log shows what
    // was assumed.
    printLine(title, text + (answer_ ? QStringLiteral(" -> igen") : QStringLiteral(" -> nem")));
    return answer_;
}

std::optional<QString> ConsolePrompter::input(const QString& prompt, const QString& title, bool) {
    seen_.append(prompt);
    printLine(title, prompt + QStringLiteral(" -> (nincs válasz)"));
    // Input always comes back with no value, as if cancelled.
    return std::nullopt;
}

}  // namespace tarvo::core

namespace tarvo::core {

std::optional<QString> ConsolePrompter::path(const PathChoice& choice) {
    seen_.append(choice.title);
    // Without a path from setPath, the chooser is cancelled and the printed line names its title.
    if (!path_) {
        printLine(choice.title, QStringLiteral("nincs megadva útvonal (a parancssorban adható meg)"));
        return std::nullopt;
    }
    return path_;
}

// All three choosers return the same single path, whatever filters or suggested name the choice
// carries.
std::optional<QString> ConsolePrompter::openFile(const PathChoice& choice) { return path(choice); }
std::optional<QString> ConsolePrompter::saveFile(const PathChoice& choice) { return path(choice); }
std::optional<QString> ConsolePrompter::chooseFolder(const PathChoice& choice) { return path(choice); }

}  // namespace tarvo::core
