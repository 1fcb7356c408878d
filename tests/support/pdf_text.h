#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

namespace tarvo::test {

// Runs a poppler tool (pdftotext, pdfinfo) on PDF bytes and returns its
// output as UTF-8 text.
inline QString popplerOutput(const QByteArray& pdf, const QString& tool,
                             QStringList arguments = {}) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.pdf"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        return {};
    }
    f.write(pdf);
    f.close();
    QProcess p;
    arguments << file;
    if (tool == u"pdftotext") {
        arguments << QStringLiteral("-");
    }
    p.start(tool, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A PDF file's text as pdftotext -raw gives it, runs of blanks as one.
inline QString pdfFileText(const QString& path) {
    return popplerOutput(fileBytes(path), QStringLiteral("pdftotext"), {QStringLiteral("-raw")})
        .replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
}

}  // namespace tarvo::test
