/*
 * Tests the NavNew export dialog through its named child controls. The fixture extends AuditTest
 * with a session rooted in a temporary folder and builds the NavContext from that session, the
 * database, the scripted prompter and the clock. Tests look controls up by object name and drive
 * them with clicks, text and synthetic focus events. The prompter replays queued answers and
 * chosen paths, and records the questions, messages and wait texts the window produces.
 */
#include "audit/windows/nav_window.h"
#include "audit_fixture.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace tarvo;
using test::Invoice;

namespace {

class NavWindowTest : public test::AuditTest {
protected:
    void SetUp() override {
        AuditTest::SetUp();
        // The temporary folder must exist before its path becomes both the data root and the
        // program folder.
        ASSERT_TRUE(root_.isValid());
        session_.dataRoot = root_.path();
        session_.programFolder = root_.path();
        // Built here, after the base SetUp has prepared the database, which the context is given.
        context_.emplace(audit::NavContext{session_, db(), prompter_, clock_});
    }
    template <typename T>
    static T* get(QWidget* w, const char* name) {
        // A missing control is reported by name.
        T* c = ui::control<T>(w, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static int filter(QWidget* w) {
        // The group's ids are 1 for the issue-date filter and 2 for the number filter.
        return ui::control<QButtonGroup>(w, "Radio_SzuroFelt")->checkedId();
    }
    static void focus(QWidget* control, QEvent::Type type) {
        // The event goes straight to the control, so the window's focus handling runs without the
        // widget being shown or focused.
        QFocusEvent e(type, Qt::TabFocusReason);
        QCoreApplication::sendEvent(control, &e);
    }

    session::Session session_;
    QTemporaryDir root_;
    std::optional<audit::NavContext> context_;
};

}  // namespace

TEST_F(NavWindowTest, OpensWithTheFilterByIssueDateOfTodayAndTheNavFolder) {
    audit::NavNew w(*context_);
    EXPECT_EQ(w.objectName(), QStringLiteral("NavNew"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Adóhatósági ellenőrzési adatszolgáltatás"));
    EXPECT_EQ(w.size(), QSize(578, 402));
    EXPECT_EQ(get<QGroupBox>(&w, "Frame_1")->title(), QStringLiteral("Szűrőfeltételek"));
    EXPECT_EQ(get<QRadioButton>(&w, "Radio_SzuroFelt_1")->text(), QStringLiteral("Számla kelte"));
    EXPECT_EQ(get<QRadioButton>(&w, "Radio_SzuroFelt_2")->text(),
              QStringLiteral("Számla sorszáma"));
    EXPECT_EQ(filter(&w), 1);
    EXPECT_EQ(get<QDateEdit>(&w, "Date_tol")->date(), QDate(2026, 12, 13));
    EXPECT_EQ(get<QDateEdit>(&w, "Date_ig")->date(), QDate(2026, 12, 13));
    // 15 matches the digit limit checkSelection applies to invoice numbers.
    EXPECT_EQ(get<QLineEdit>(&w, "Text_1")->maxLength(), 15);
    EXPECT_EQ(get<QLabel>(&w, "Label_7")->text(), QStringLiteral("Mentés helye:"));
    // The default target is a NAV subfolder of the data root, shown with native separators.
    EXPECT_EQ(get<QLineEdit>(&w, "VMentUt")->text(),
              QDir::toNativeSeparators(root_.path() + QStringLiteral("/NAV/")));
    EXPECT_EQ(get<QPushButton>(&w, "UtGomb")->text(), QStringLiteral("Választ"));
    EXPECT_EQ(get<QLabel>(&w, "Label_8")->text(), QStringLiteral("Adatfájl neve: Szamla.xml"));
    EXPECT_EQ(get<QPushButton>(&w, "Button_1")->text(), QStringLiteral("Export indul"));
    EXPECT_EQ(get<QPushButton>(&w, "Button_2")->text(), QStringLiteral("Mégsem"));
    EXPECT_EQ(get<QProgressBar>(&w, "IndexCsik")->value(), 0);

    // Leaving a number box selects the number filter, entering a date box
    // the date filter; a start before 2016 is warned about.
    focus(get<QLineEdit>(&w, "Text_2"), QEvent::FocusOut);
    EXPECT_EQ(filter(&w), 2);
    focus(get<QDateEdit>(&w, "Date_ig"), QEvent::FocusIn);
    EXPECT_EQ(filter(&w), 1);
    // Setting a start date before 2016-01-01 produces a warning message at once.
    get<QDateEdit>(&w, "Date_tol")->setDate(QDate(2015, 12, 31));
    EXPECT_EQ(prompter_.messages(),
              QStringList{QStringLiteral("A kezdő dátum minimum 2016.01.01. lehet!")});

    // The next folder dialog returns this path, and the dialog shows it in native form.
    prompter_.choosePaths({QStringLiteral("/adat/ellenorzes")});
    get<QPushButton>(&w, "UtGomb")->click();
    EXPECT_EQ(get<QLineEdit>(&w, "VMentUt")->text(),
              QDir::toNativeSeparators(QStringLiteral("/adat/ellenorzes")));
}

// "Export indul": the question first, then the filter (no file on an
// error), then the file in the default folder with the wait texts, the
// file name in Label_8, the full bar and the success message.
TEST_F(NavWindowTest, ExportAsksChecksAndWritesTheFile) {
    Invoice inv;
    inv.biz = QStringLiteral("77");
    inv.datum = QDate(2026, 12, 1);
    add(inv);
    audit::NavNew w(*context_);
    w.show();
    get<QDateEdit>(&w, "Date_tol")->setDate(QDate(2026, 12, 1));

    // A "no" to the opening question must stop everything: no message and no export.
    prompter_.answer({false});
    get<QPushButton>(&w, "Button_1")->click();
    EXPECT_EQ(prompter_.questions().size(), 1);
    EXPECT_TRUE(prompter_.questions()[0].startsWith(QStringLiteral(
        "Indulhat az adatszolgáltatás a megadott célkönyvtárba XML file-ba?\nFigyelem\n")));
    EXPECT_TRUE(prompter_.messages().isEmpty());

    get<QRadioButton>(&w, "Radio_SzuroFelt_2")->setChecked(true);
    get<QLineEdit>(&w, "Text_1")->setText(QStringLiteral("10"));
    get<QLineEdit>(&w, "Text_2")->setText(QStringLiteral("9"));
    prompter_.answer({true});
    get<QPushButton>(&w, "Button_1")->click();
    EXPECT_EQ(prompter_.messages(),
              QStringList{QStringLiteral("A kezdősorszám nem lehet nagyobb a záró sorszámnál!")});
    // The filter error stops the export before the target folder is created.
    EXPECT_FALSE(QDir(root_.filePath(QStringLiteral("NAV"))).exists());

    prompter_.clear();
    get<QLineEdit>(&w, "Text_1")->setText(QStringLiteral("9"));
    get<QLineEdit>(&w, "Text_2")->setText(QStringLiteral("100"));
    prompter_.answer({true});
    get<QPushButton>(&w, "Button_1")->click();
    // The NAV folder and the file are created on the first valid run, named from the clock's start
    // time.
    const QString path = root_.filePath(QStringLiteral("NAV/Szamla_20261213_093000.xml"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(schemaErrors(path), QString());
    EXPECT_EQ(get<QLabel>(&w, "Label_8")->text(),
              QStringLiteral("XML file neve: ") + QDir::toNativeSeparators(path));
    EXPECT_EQ(get<QProgressBar>(&w, "IndexCsik")->value(), 100);
    // Every wait text starts with this prefix. It is shown alone first, then once for each of the
    // three steps with their counters.
    const QString wait =
        QStringLiteral("Feldolgozási idő, kb 1 óra (is lehet) / 1 havi számla. / ");
    EXPECT_EQ(prompter_.waits(),
              (QStringList{
                  wait,
                  wait + QStringLiteral("1/3. Előkészítés... (számlák legyűjtése)"),
                  wait + QStringLiteral("2/3. Előfeldolgozás: 1 / 1"),
                  wait + QStringLiteral("3/3. Számlák XML-be írása: 1 / 1"),
              }));
    // With no notes, the success message is just the heading and the native path.
    EXPECT_EQ(
        prompter_.messages(),
        QStringList{
            QStringLiteral(
                "Az adóhatósági ellenőrzési adatszolgáltatás XML file-ja exportálva lett! \n") +
            QDir::toNativeSeparators(path)});
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// A folder that takes no file: the reason, no success, no file, the window
// stays open.
TEST_F(NavWindowTest, UnwritableFolderGivesNoSuccess) {
    Invoice inv;
    inv.biz = QStringLiteral("1");
    inv.datum = QDate(2026, 12, 13);
    add(inv);
    audit::NavNew w(*context_);
    w.show();
    // A path two levels deep under the root that does not exist.
    get<QLineEdit>(&w, "VMentUt")->setText(root_.filePath(QStringLiteral("nincs/ilyen")));
    prompter_.answer({true});
    get<QPushButton>(&w, "Button_1")->click();
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(
        prompter_.messages()[0].startsWith(QStringLiteral("Nem hozható létre az XML file: ")));
    EXPECT_TRUE(w.isVisible());
    // Nothing at all is created under the root, neither folder nor file.
    EXPECT_EQ(QDir(root_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{});
}
