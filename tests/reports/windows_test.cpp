/*
 * Builds the report filter windows on the fixture's data and drives them through their named child
 * controls: ui::control finds a widget by object name, and the checked, enabled and date helpers
 * read its state. Each window gets a context built from a session set up in SetUp, the test
 * database, the prompter, the clock and a fake print service that records each preview instead of
 * printing. The tests check titles, sizes and defaults, which controls follow which radios,
 * refused runs, and the previews, files and messages a run produces.
 */
#include "lists_fixture.h"
#include "reports/lists/windows/filter_windows.h"
#include "ui/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace tarvo;
using ui::control;

namespace {

class Printing : public documents::PrintService {
public:
    documents::PrinterList printers() override {
        // Two printers with Lézer as the default, which is what the printer combos start on.
        return {{QStringLiteral("Alfa"), QStringLiteral("Lézer")}, QStringLiteral("Lézer"), 2};
    }
    std::optional<QString> choosePrinter(const QString&) override { return std::nullopt; }
    void preview(const documents::Document& d, const QString& printer) override {
        // Keeps the printer name and job name of each preview and a copy of the last document to
        // look into.
        shown.append(printer + u':' + d.jobName());
        last = d;
    }
    QStringList shown;
    documents::Document last;
};

class FilterWindows : public test::ListsFixture {
protected:
    void SetUp() override {
        ListsFixture::SetUp();
        session.TIPUSTOMB = {QStringLiteral("Mindenki"), QStringLiteral("Lakossági"),
                             QStringLiteral("Céges")};
        // The program folder and the data folder both point into the temporary folder, so files a
        // window writes land there.
        session.programFolder = root.path();
        session.dataRoot = root.path();
        session.PROGNEV = QStringLiteral("Tarvo");
    }
    reports::ReportWindowsContext& context() {
        // Each call makes a fresh context and keeps it in c for the window under test.
        c = std::make_unique<reports::ReportWindowsContext>(
            reports::ReportWindowsContext{session, db(), prompter(), clock_, printing});
        return *c;
    }
    static bool checked(const QWidget* w, const char* name) {
        return control<QAbstractButton>(w, name)->isChecked();
    }
    static bool enabled(const QWidget* w, const char* name) {
        return control<QWidget>(w, name)->isEnabled();
    }
    static QDate date(const QWidget* w, const char* name) {
        return control<QDateEdit>(w, name)->date();
    }

    QTemporaryDir root;
    session::Session session;
    Printing printing;
    std::unique_ptr<reports::ReportWindowsContext> c;
};

// The date the date fields start on.
const QDate kToday(2026, 12, 13);

}  // namespace

TEST_F(FilterWindows, DateWindowsCaptionsSizesAndDefaults) {
    reports::WSzuro w(context());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Szűrőfeltétel megadása"));
    EXPECT_EQ(w.size(), QSize(480, 309));
    EXPECT_TRUE(checked(&w, "Radio1_1"));
    EXPECT_EQ(control<QRadioButton>(&w, "Radio1_2")->text(), QStringLiteral("Számla kelte"));
    EXPECT_EQ(date(&w, "VMtol"), kToday);
    EXPECT_EQ(date(&w, "VMig"), kToday);
    EXPECT_EQ(control<QComboBox>(&w, "Nyomtval")->currentText(), QStringLiteral("Lézer"));
    EXPECT_EQ(control<QPushButton>(&w, "Start")->text(), QStringLiteral("Start"));
    EXPECT_EQ(control<QPushButton>(&w, "Megsem")->text(), QStringLiteral("Mégsem"));

    reports::Datumbe d(context(), reports::Datumbe::Report::Unprinted);
    EXPECT_EQ(d.size(), QSize(405, 258));
    EXPECT_EQ(date(&d, "VMig"), kToday);

    reports::WDijLejar l(context());
    EXPECT_EQ(l.windowTitle(), QStringLiteral("Lejáró díjcsomagok nyomtatása"));
    EXPECT_EQ(l.size(), QSize(405, 398));
    // The expiry window starts at the first day of this month and ends at the last day of next
    // month.
    EXPECT_EQ(date(&l, "VMtol"), QDate(2026, 12, 1));
    EXPECT_EQ(date(&l, "VMig"), QDate(2027, 1, 31));
    EXPECT_TRUE(checked(&l, "RadioGroup_1_1"));
    EXPECT_EQ(control<QRadioButton>(&l, "RadioGroup_1_2")->text(),
              QStringLiteral("Egyéb lejáró tételek nyomtatása"));
}

TEST_F(FilterWindows, GroupFilterCombosFollowTheirRadios) {
    reports::CsopSzur w(context());
    EXPECT_EQ(w.size(), QSize(720, 409));
    EXPECT_EQ(control<QPushButton>(&w, "Start")->text(), QStringLiteral("START"));
    EXPECT_TRUE(checked(&w, "Radio1_1"));
    // Both combos stay disabled until their radio picks a single group or town.
    EXPECT_FALSE(enabled(&w, "CsopVal"));
    EXPECT_FALSE(enabled(&w, "Faluval"));
    control<QRadioButton>(&w, "Radio1_2")->click();
    EXPECT_TRUE(enabled(&w, "CsopVal"));
    EXPECT_FALSE(enabled(&w, "Faluval"));
    control<QRadioButton>(&w, "RFaluval_2")->click();
    EXPECT_TRUE(enabled(&w, "Faluval"));
    auto* towns = control<QComboBox>(&w, "Faluval");
    // The town combo lists all three fixture towns, Ba_a among them.
    EXPECT_EQ(towns->count(), 3);
    EXPECT_NE(towns->findText(QStringLiteral("Ba_a")), -1);
}

TEST_F(FilterWindows, SubscriberFilterDefaultsAndTheSingleSubscriberForm) {
    reports::ESzur w(context(), reports::ESzur::Report::Balance);
    EXPECT_EQ(w.size(), QSize(625, 531));
    EXPECT_TRUE(checked(&w, "Radio1_1"));
    EXPECT_EQ(control<QRadioButton>(&w, "Radio1_3")->text(), QStringLiteral("Céges"));
    // C1, c2, c3 and c4 are the status boxes and start checked; C5 and the zero-balance box start
    // unchecked.
    for (const char* box : {"C1", "c2", "c3", "c4", "Archiv"}) {
        EXPECT_TRUE(checked(&w, box)) << box;
    }
    EXPECT_FALSE(checked(&w, "C5"));
    EXPECT_FALSE(checked(&w, "Check_NullaForintosIs"));
    EXPECT_EQ(control<QLineEdit>(&w, "VTartFt")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLineEdit>(&w, "VTartFt")->toolTip(),
              QStringLiteral("A tartozás összgét pozitv számként kell megadni"));
    EXPECT_TRUE(checked(&w, "Radio2_1"));
    EXPECT_EQ(control<QComboBox>(&w, "Combo_Rendez")->currentText(), QStringLiteral("Cím"));
    EXPECT_FALSE(control<QLabel>(&w, "label_sub_id")->isVisibleTo(&w));
    EXPECT_EQ(date(&w, "VMig"), kToday);

    // Given a subscriber id, the window shows it and disables the group, town, subscriber and
    // order controls, leaving only the date open.
    reports::ESzur one(context(), reports::ESzur::Report::Reminder, nullptr, core::SubscriberId(5),
                       QStringLiteral("x"));
    EXPECT_TRUE(control<QLabel>(&one, "label_sub_id")->isVisibleTo(&one));
    EXPECT_EQ(control<QLabel>(&one, "label_sub_id")->text(), QStringLiteral("5"));
    for (const char* name : {"Radio1", "RFaluval", "Frame_Ugyfel", "Combo_Rendez"}) {
        EXPECT_FALSE(enabled(&one, name)) << name;
    }
    EXPECT_TRUE(enabled(&one, "VMig"));

    // Unlike ESzur, FaluVal starts with c4 unchecked.
    reports::FaluVal f(context(), QStringLiteral("Díjcsomagok"), {});
    EXPECT_EQ(f.size(), QSize(593, 384));
    EXPECT_TRUE(checked(&f, "c3"));
    EXPECT_FALSE(checked(&f, "c4"));
}

TEST_F(FilterWindows, ARunWithoutStatusOrWithABadAmountIsRefusedAndTheWindowStays) {
    reports::ESzur w(context(), reports::ESzur::Report::Balance);
    // With every status box cleared, Start shows the message, previews nothing and leaves the
    // dialog result at 0.
    for (const char* box : {"C1", "c2", "c3", "c4"}) {
        control<QCheckBox>(&w, box)->setChecked(false);
    }
    control<QPushButton>(&w, "Start")->click();
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("Legalább egy ügyfélstátuszt ki kell választani!")});
    EXPECT_TRUE(printing.shown.isEmpty());
    EXPECT_EQ(w.result(), 0);

    control<QCheckBox>(&w, "C1")->setChecked(true);
    control<QCheckBox>(&w, "C5")->setChecked(true);
    // With C5 checked, a negative amount is refused with its own message.
    control<QLineEdit>(&w, "VTartFt")->setText(QStringLiteral("-5"));
    prompter().clear();
    control<QPushButton>(&w, "Start")->click();
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("A tartozás összegét pozitív számként kell megadni!")});

    reports::FaluVal f(context(), QStringLiteral("Díjcsomagok"), {});
    // c4 starts unchecked here, so clearing the other three leaves no status.
    control<QCheckBox>(&f, "C1")->setChecked(false);
    control<QCheckBox>(&f, "c2")->setChecked(false);
    control<QCheckBox>(&f, "c3")->setChecked(false);
    prompter().clear();
    control<QPushButton>(&f, "Start")->click();
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("Legalább egy ügyfélstátuszt ki kell választani!")});
}

TEST_F(FilterWindows, StartShowsThePreviewOnTheChosenPrinterAndPdfWritesTheFile) {
    reports::WSzuro w(context());
    // Invoice date over November gives the same five-invoice list that the report test checks. The
    // preview goes to the default printer under the job name Számlák, and the dialog is accepted.
    control<QRadioButton>(&w, "Radio1_2")->click();
    control<QDateEdit>(&w, "VMtol")->setDate(QDate(2026, 11, 1));
    control<QDateEdit>(&w, "VMig")->setDate(QDate(2026, 11, 30));
    control<QPushButton>(&w, "Start")->click();
    EXPECT_EQ(printing.shown, QStringList{QStringLiteral("Lézer:Számlák")});
    EXPECT_NE(printing.last.page(0).findText(QStringLiteral("5 db számla")), nullptr);
    EXPECT_EQ(w.result(), int(QDialog::Accepted));

    reports::Datumbe d(context(), reports::Datumbe::Report::CountsByPackage);
    const QString path = root.filePath(QStringLiteral("darab.pdf"));
    // The prompter returns this path when the PDF button asks for a file; the window writes there
    // and reports the path in native form.
    prompter().choosePaths({path});
    control<QPushButton>(&d, "PDF")->click();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("A fájl elkészült:\n") + QDir::toNativeSeparators(path)});
}

TEST_F(FilterWindows, ReminderNeedsATemplateAndAsksBeforeASubscriberWithoutArrears) {
    // With no template given and no file chosen, the window asks for a file under the title Nyitás
    // and stops with Nem történt választás.
    reports::RFELSZ(context(), nullptr, std::nullopt);
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Nem történt választás")});
    EXPECT_EQ(prompter().choices().at(0).title, QStringLiteral("Nyitás"));
    EXPECT_EQ(prompter().choices().at(0).filters,
              (QStringList{QStringLiteral("Minden sablon (Szöveges fájlok) (*.txt*)"),
                           QStringLiteral("Minden fájl (*.*)")}));

    prompter().clear();
    reports::ESzur w(context(), reports::ESzur::Report::Reminder, nullptr, core::SubscriberId(5),
                     QStringLiteral("Tisztelt Ügyfelünk!"));
    // Varga has no arrears, so each Start asks first. The first answer, false, prints nothing; the
    // second, true, prints one letter and shows the count.
    prompter().answer({false, true});
    control<QPushButton>(&w, "Start")->click();
    EXPECT_EQ(prompter().questions(),
              QStringList{QStringLiteral(
                  "Az ügyfélnek nincs hátraléka. Mégis nyomtassam a felszólítást?")});
    EXPECT_TRUE(printing.shown.isEmpty());
    control<QPushButton>(&w, "Start")->click();
    EXPECT_EQ(printing.shown, QStringList{QStringLiteral("Lézer:Felszólítás")});
    EXPECT_EQ(w.printed(), 1);
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("ÖSSZESEN: 1 Ügyfél")});
}
