#pragma once

#include "core/prompter.h"
#include "core/result.h"

#include <QList>
#include <QString>
#include <expected>

namespace tarvo::core {

// A message box the clerk is shown: text, title and kind.
struct Notice {
    QString text;
    QString title;
    MessageKind kind = MessageKind::Info;
};

// Why logic did not do what it was asked, as the clerk is told it. Where the
// server gave a reason it is in the text already; detail keeps it alone for
// the logs and the command line.
struct Refusal {
    QString text;
    QString title;
    MessageKind kind = MessageKind::Stop;
    QString detail;
};

// What logic did, and the notices the window shows after it, in order.
// Logic puts to the Prompter only the questions asked mid-way (and its wait
// windows); everything else it tells comes back here.
template <typename T>
struct Outcome {
    T value{};
    QList<Notice> notices;
};

// The outcome, or the refusal when nothing was done.
template <typename T>
using Verdict = std::expected<Outcome<T>, Refusal>;

inline std::unexpected<Refusal> refuse(QString text, QString title = {},
                                       MessageKind kind = MessageKind::Stop, QString detail = {}) {
    return std::unexpected<Refusal>(
        Refusal{std::move(text), std::move(title), kind, std::move(detail)});
}

// A failed read or write as a refusal: its message (which carries the
// server's reason); the technical detail stays in detail.
Refusal refusalOf(const Error& error, const QString& title = QStringLiteral("Hiba"));
inline std::unexpected<Refusal> refuse(const Error& error,
                                       const QString& title = QStringLiteral("Hiba")) {
    return std::unexpected<Refusal>(refusalOf(error, title));
}

// A refusal told after something was done already.
inline Notice asNotice(const Refusal& refusal) {
    return Notice{refusal.text, refusal.title, refusal.kind};
}

void show(Prompter& prompter, const Notice& notice);
void show(Prompter& prompter, const Refusal& refusal);
void show(Prompter& prompter, const QList<Notice>& notices);

// Shows the refusal, or the outcome's notices in order.
template <typename T>
void show(Prompter& prompter, const Verdict<T>& verdict) {
    if (verdict) {
        show(prompter, verdict->notices);
    } else {
        show(prompter, verdict.error());
    }
}

}  // namespace tarvo::core
