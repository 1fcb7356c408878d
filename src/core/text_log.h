#pragma once

#include "core/clock.h"

#include <QString>

namespace tarvo::core {

// The dated text logs of the program folder ("sql.log", "tarvo_error.log",
// and the ones the modules name). A line reads
// "yyyy.mm.dd hh:mm:ss: text", or the text alone in "NoTime" mode.
class TextLog {
public:
    TextLog(QString folder, const Clock& clock) : folder_(std::move(folder)), clock_(clock) {}

    // SQLLOG: writes when mode is "Force" or debug mode is on.
    void sqlLog(const QString& text, const QString& fileName = QStringLiteral("sql.log"),
                const QString& mode = {});
    // ERRORLOG: always writes to "tarvo_error.log".
    void errorLog(const QString& text, const QString& mode = {});
    // Appends one line to a log of the program folder.
    bool append(const QString& fileName, const QString& text, bool withTime = true);

    void setDebugMode(bool on) { debugMode_ = on; }
    bool debugMode() const { return debugMode_; }
    const QString& folder() const { return folder_; }
    const Clock& clock() const { return clock_; }
    QString path(const QString& fileName) const;

private:
    QString folder_;
    const Clock& clock_;
    bool debugMode_ = true;
};

}  // namespace tarvo::core
