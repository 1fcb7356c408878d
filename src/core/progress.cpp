/*
 * Writes progress lines to standard error, and uses a timer to hold count lines to about one a
 * second.
 */
#include "core/progress.h"

#include <cstdio>

namespace tarvo::core {

void ConsoleProgress::phase(const QString& text) {
    phase_ = text;
    // Invalidating the timer lets the first count after a new phase print at once.
    lastLine_.invalidate();
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void ConsoleProgress::advance(qint64 done, qint64 total) {
    // A count that reaches a known total always prints, so the one-second limit never hides the
    // end.
    const bool last = total > 0 && done >= total;
    if (!last && lastLine_.isValid() && lastLine_.elapsed() < 1000) {
        return;
    }
    lastLine_.start();
    const QString count = total > 0 ? QStringLiteral("%1 / %2").arg(done).arg(total)
                                    : QString::number(done);
    std::fprintf(stderr, "%s %s\n", phase_.toUtf8().constData(), count.toUtf8().constData());
}

}  // namespace tarvo::core
