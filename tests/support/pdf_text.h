#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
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

}  // namespace tarvo::test
