/*
 * Records every message, question and input prompt in one list, in call order, and answers them
 * from queued scripts. The text views return that list whole or split by whether an entry asked
 * for a reply.
 */
#include "support/scripted_prompter.h"

namespace tarvo::test {

void ScriptedPrompter::message(const QString& text, const QString& title, core::MessageKind kind) {
    seen_.append({text, title, false, kind});
}

bool ScriptedPrompter::question(const QString& text, const QString& title) {
    seen_.append({text, title, true, core::MessageKind::Info});
    // An empty script falls back to defaultAnswer_: after answer({true}), the first question gets
    // true and the second gets the default.
    return answers_.isEmpty() ? defaultAnswer_ : answers_.takeFirst();
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& title, bool) {
    // Input prompts are marked as questions, so questions() lists them too.
    seen_.append({prompt, title, true, core::MessageKind::Info});
    return inputs_.isEmpty() ? std::nullopt : inputs_.takeFirst();
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Seen& s : seen_) {
        out.append(s.text);
    }
    return out;
}

QStringList ScriptedPrompter::messages() const {
    QStringList out;
    for (const Seen& s : seen_) {
        if (!s.question) {
            out.append(s.text);
        }
    }
    return out;
}

QStringList ScriptedPrompter::questions() const {
    QStringList out;
    for (const Seen& s : seen_) {
        if (s.question) {
            out.append(s.text);
        }
    }
    return out;
}

}  // namespace tarvo::test
