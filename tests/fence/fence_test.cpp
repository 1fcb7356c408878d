// The Widgets fence: a logic library links Qt Core only, but Qt's include
// root is shared by every module, so a widget include there compiles and is
// caught only here.

#include "support/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QStringList toolkitModules = {QStringLiteral("QtGui"), QStringLiteral("QtWidgets"),
                                    QStringLiteral("QtPrintSupport")};

// Every header name of the toolkit modules ("QColor", "qpainter.h"), so a
// bare <QColor> is caught as well as <QtGui/QColor>.
QSet<QString> toolkitHeaders() {
    QSet<QString> names;
    for (const QString& dir : QStringLiteral(TARVO_TOOLKIT_HEADER_DIRS).split(u',', Qt::SkipEmptyParts)) {
        for (const QString& name : QDir(dir).entryList(QDir::Files)) {
            names.insert(name);
        }
    }
    return names;
}

bool crossesFence(const QString& header, bool angled, const QSet<QString>& toolkit) {
    const QString first = header.section(u'/', 0, 0);
    if (angled && (toolkitModules.contains(first) || toolkit.contains(header))) {
        return true;
    }
    return first == u"ui" || first == u"windows" || header.contains(QStringLiteral("/windows/"));
}

// "file:line: header" for each include in a logic library's folder that
// reaches the toolkit, the ui library or a windows folder. Windows folders
// inside it belong to the windows library and are skipped.
QStringList fenceViolations(const QString& folder, const QSet<QString>& toolkit) {
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QStringList found;
    const QDir root(folder);
    QDirIterator it(folder, {QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(QStringLiteral("windows/")) || relative.contains(QStringLiteral("/windows/"))) {
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found.append(relative + QStringLiteral(": nem olvasható"));
            continue;
        }
        int lineNo = 0;
        while (!file.atEnd()) {
            ++lineNo;
            const QString line = QString::fromUtf8(file.readLine());
            const auto m = include.match(line);
            if (m.hasMatch() && crossesFence(m.captured(2), m.captured(1) == u"<", toolkit)) {
                found.append(QStringLiteral("%1:%2: %3").arg(relative).arg(lineNo).arg(m.captured(2)));
            }
        }
    }
    found.sort();
    return found;
}

}  // namespace

TEST(Fence, FindsEveryKindOfCrossingInAPlantedSource) {
    const QSet<QString> toolkit = toolkitHeaders();
    ASSERT_TRUE(toolkit.contains(QStringLiteral("QWidget")));
    ASSERT_TRUE(toolkit.contains(QStringLiteral("QColor")));
    ASSERT_TRUE(toolkit.contains(QStringLiteral("QPrinter")));
    ASSERT_FALSE(toolkit.contains(QStringLiteral("QDate")));

    const QString fixture = qEnvironmentVariable("TARVO_TEST_DATA") + QStringLiteral("/fence/logic");
    EXPECT_EQ(fenceViolations(fixture, toolkit),
              QStringList({QStringLiteral("planted.cpp:3: ui/grid.h"),
                           QStringLiteral("planted.cpp:4: desk/windows/pult_window.h"),
                           QStringLiteral("planted.cpp:6: QtWidgets/QLabel"),
                           QStringLiteral("planted.cpp:7: QColor"),
                           QStringLiteral("planted.cpp:8: qpainter.h"),
                           QStringLiteral("planted.cpp:9: QtPrintSupport/QPrinter")}));
}

TEST(Fence, LogicLibrariesIncludeNoWidgetsGuiPrintSupportUiOrWindowsHeader) {
    QFile list(qEnvironmentVariable("TARVO_LOGIC_LIBRARIES"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text))
        << "TARVO_LOGIC_LIBRARIES: " << list.fileName().toStdString();
    const QSet<QString> toolkit = toolkitHeaders();
    QStringList libraries;
    for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QString target = line.section(u'=', 0, 0);
        const QString folder = line.section(u'=', 1);
        libraries.append(target);
        EXPECT_EQ(fenceViolations(folder, toolkit), QStringList()) << target.toStdString();
    }
    // The list comes from the build's own declarations; an empty one would
    // check nothing.
    EXPECT_TRUE(libraries.contains(QStringLiteral("tarvo_core")));
    EXPECT_TRUE(libraries.contains(QStringLiteral("tarvo_desk")));
    EXPECT_FALSE(libraries.contains(QStringLiteral("tarvo_ui")));
}
