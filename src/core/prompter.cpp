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
    printLine(title, text + (answer_ ? QStringLiteral(" -> igen") : QStringLiteral(" -> nem")));
    return answer_;
}

std::optional<QString> ConsolePrompter::input(const QString& prompt, const QString& title, bool) {
    seen_.append(prompt);
    printLine(title, prompt + QStringLiteral(" -> (nincs válasz)"));
    return std::nullopt;
}

}  // namespace tarvo::core
