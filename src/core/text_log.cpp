/*
 * Appends UTF-8 lines ending in CR LF to log files in the program folder; sqlLog and errorLog
 * choose the file and whether a timestamp leads the line.
 */
#include "core/text_log.h"

#include <QDir>
#include <QFile>

namespace tarvo::core {

QString TextLog::path(const QString& fileName) const {
    // An absolute name is used as it stands; any other is taken inside the folder.
    return QDir::isAbsolutePath(fileName) ? fileName : QDir(folder_).filePath(fileName);
}

bool TextLog::append(const QString& fileName, const QString& text, bool withTime) {
    QFile file(path(fileName));
    // ReadWrite, not only Append, lets the last byte be read back below.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        return false;
    }
    QByteArray line;
    // Start on a new line even when someone left the last line open.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.peek(1) != "\n") {
        line += "\r\n";
    }
    if (withTime) {
        line += clock_.now().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")).toUtf8() + ": ";
    }
    line += text.toUtf8() + "\r\n";
    // The position goes back to the end after the peek, so the line follows the existing text.
    file.seek(file.size());
    return file.write(line) == line.size();
}

void TextLog::sqlLog(const QString& text, const QString& fileName, const QString& mode) {
    // Any mode other than Force writes only in debug mode, which is on from construction.
    if (mode != u"Force" && !debugMode_) {
        return;
    }
    // An empty name falls back to sql.log; only "NoTime" leaves out the timestamp.
    append(fileName.isEmpty() ? QStringLiteral("sql.log") : fileName, text, mode != u"NoTime");
}

void TextLog::errorLog(const QString& text, const QString& mode) {
    append(QStringLiteral("tarvo_error.log"), text, mode != u"NoTime");
}

}  // namespace tarvo::core
