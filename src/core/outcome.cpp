/*
 * Turns a failed read or write into a Stop refusal, and hands notices and refusals to the Prompter
 * as message boxes, in list order.
 */
#include "core/outcome.h"

namespace tarvo::core {

Refusal refusalOf(const Error& error, const QString& title) {
    return Refusal{error.message, title, MessageKind::Stop, error.detail};
}

void show(Prompter& prompter, const Notice& notice) {
    prompter.message(notice.text, notice.title, notice.kind);
}

void show(Prompter& prompter, const Refusal& refusal) {
    // The refusal's detail never reaches the message box; only text, title and kind are passed on.
    prompter.message(refusal.text, refusal.title, refusal.kind);
}

void show(Prompter& prompter, const QList<Notice>& notices) {
    for (const Notice& notice : notices) {
        show(prompter, notice);
    }
}

}  // namespace tarvo::core
