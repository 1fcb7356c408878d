#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>

namespace tarvo::test {

// The authority's schemas, copied unchanged into tests/data.
inline QString navSchema() {
    return qEnvironmentVariable("TARVO_TEST_DATA") + QStringLiteral("/online-szamla-3.0/all.xsd");
}

// xmllint's complaints about a document against the authority's schemas;
// empty when it is valid.
inline QString schemaErrors(const QByteArray& xml) {
    QTemporaryFile file;
    if (!file.open()) {
        return QStringLiteral("no temporary file");
    }
    file.write(xml);
    file.flush();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                           navSchema(), file.fileName()});
    if (!lint.waitForFinished(60000)) {
        return QStringLiteral("xmllint did not finish");
    }
    if (lint.exitCode() == 0) {
        return {};
    }
    return QString::fromUtf8(lint.readAllStandardError());
}

}  // namespace tarvo::test
