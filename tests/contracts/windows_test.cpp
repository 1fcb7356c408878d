/*
 * Tests the contract printing commands against a seeded test database. It covers
 * SZERZODESTNYOMTAT's checks of the current subscriber and tree item, the SZERZSUGO help text, a
 * direct merge when no promotion rate exists, and a preset dialog when promotion rates do exist.
 * The fixture seeds one subscriber with a service location and rates, and writes an ODT template
 * holding three placeholders. It hands the commands a context whose shell records opened paths and
 * whose subscriber callback reads the fixture's current field. mergedText reads back the merged
 * contract's first paragraph.
 */
#include "contracts/template_files.h"
#include "contracts/windows/contract_window.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::contracts;
using namespace Qt::StringLiterals;

namespace {

// Records every path it is asked to open and reports the opens flag as the outcome, so a test can
// simulate a finished document that the system fails to open.
class RecordingShell : public ui::Shell {
public:
    bool openPath(const QString& path) override {
        opened.append(path);
        return opens;
    }
    QStringList opened;
    bool opens = true;
};

class ContractWindows : public test::DatabaseTest {
protected:
    // Returns early on a fatal failure in the base setup, since the inserts need the database. The
    // rows tie subscriber 12 and location 5 to the same city, street and house number, with
    // product 1 rated from 2020 to 2050. The template lies under Dokumentumok in the temporary
    // root, which context also passes as both DataRoot roots.
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        exec(u"INSERT INTO cities (id, name, irsz) VALUES (2, 'Lajosmizse', '6050')");
        exec(u"INSERT INTO streets (id, name) VALUES (2, 'Kossuth utca')");
        exec(
            u"INSERT INTO subs (id, name, city_id, street_id, hsz) VALUES (12, 'Bús Béla', 2, 2, "
            u"'3')");
        exec(
            u"INSERT INTO provlocations (id, city_id, street_id, hsz, sub_id) VALUES (5, 2, 2, "
            u"'3', 12)");
        exec(
            u"INSERT INTO products (id, csoport, nev, itj, nice_name) VALUES (1, 1, 'KTV', "
            u"'64.20.30', 'Alap TV'),"
            u" (8, 8, 'AKCIO2026', '64.20', 'Akciós csomag')");
        exec(
            u"INSERT INTO rates (id, provlocation_id, product_id, sub_id, kezdete, lej) VALUES"
            u" (2, 5, 1, 12, '2020-01-01', '2050-01-01')");
        QDir(root.path()).mkpath(u"Dokumentumok"_s);
        source = root.filePath(u"Dokumentumok/szerzodes.odt"_s);
        ASSERT_TRUE(
            test::writeOdt(source, u"<text:p>[FID] [SZERZ_LEJAR] [MEGLEVO_CSOMAG]</text:p>"_s));
    }
    // Fails the test with the database's message when a statement is refused; inside this void
    // helper ASSERT_TRUE only returns from exec, so the calling test continues.
    void exec(QStringView statement) {
        const auto r = db().query(statement);
        ASSERT_TRUE(r.has_value()) << r.error().message.toStdString();
    }
    // The lambda captures this, so a test can change current after the context is built and the
    // commands see the new value on each call.
    ContractWindowsContext context() {
        return ContractWindowsContext{db(),
                                      nullptr,
                                      prompter(),
                                      clock_,
                                      core::DataRoot(root.path(), root.path()),
                                      shell,
                                      [this] {
                                          return current;
                                      }};
    }
    // Takes the text between the first <text:p> and the first </text:p> of the merged content.xml,
    // 8 being the length of "<text:p>". The merged file is the six-digit padded subscriber id
    // followed by the template's name, under Szerzodesek.
    QString mergedText() {
        const QByteArray xml = test::readZipPart(
            root.filePath(u"Szerzodesek/000012szerzodes.odt"_s), u"content.xml"_s);
        const qsizetype from = xml.indexOf("<text:p>");
        return QString::fromUtf8(xml.mid(from + 8, xml.indexOf("</text:p>") - from - 8));
    }

    QTemporaryDir root;
    QString source;
    RecordingShell shell;
    core::SubscriberId current{12};
    // A tree item of kind 'H' with id 5, the seeded location; the checks test passes kind 'C' as a
    // wrong selection.
    const ui::TreeItemRef location{u'H', 5, u"H 5"_s};
};

// Each of the first three calls fails exactly one check: no subscriber, no tree item, and an item
// of another kind. Each call shows one message and none asks for a file. The help text is split at
// CRLF into fourteen lines, the heading included.
TEST_F(ContractWindows, ChecksBeforeAnything) {
    auto c = context();
    current = {};
    SZERZODESTNYOMTAT(c, nullptr, u"SzolgHely"_s, location);
    current = 12;
    SZERZODESTNYOMTAT(c, nullptr, u"SzolgHely"_s, std::nullopt);
    SZERZODESTNYOMTAT(c, nullptr, u"SzolgHely"_s, ui::TreeItemRef{u'C', 2, u"C 2"_s});
    ASSERT_EQ(prompter().seen().size(), 3);
    EXPECT_EQ(prompter().seen()[0].text + u'|' + prompter().seen()[0].title,
              u"Válaszd ki az ügyfelet!|Hiba"_s);
    EXPECT_EQ(prompter().seen()[1].text, u"Kérem válasszon szolgáltatási helyet!"_s);
    EXPECT_EQ(prompter().seen()[2].text, u"Kérem válasszon szolgáltatási helyet a fa nézetben!"_s);
    EXPECT_TRUE(prompter().choices().isEmpty());

    prompter().clear();
    SZERZSUGO(prompter());
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen()[0].title, u"Súgó"_s);
    const QStringList lines = prompter().seen()[0].text.split(u"\r\n"_s);
    EXPECT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.first(), u"A Word Dokumentumban használható változók értékei:"_s);
    EXPECT_EQ(lines.value(1), u"[FID]   = Fogyasztó azonosító (Id)"_s);
    EXPECT_EQ(lines.last(), u"[SZDAT] = Napi dátum"_s);
}

// Without a promotion rate the template is merged at once, so the dialog callback must not run.
// One file choice is made, starting in the Dokumentumok folder, and the result is written under
// Szerzodesek and handed to the shell.
TEST_F(ContractWindows, WithoutPromotionTheMergeRunsAtOnce) {
    auto c = context();
    prompter().choosePaths({source});
    SZERZODESTNYOMTAT(c, nullptr, u"SzolgHely"_s, location, [](QDialog&) -> int {
        ADD_FAILURE() << "no window without a promotion";
        return 0;
    });
    ASSERT_EQ(prompter().choices().size(), 1);
    const core::PathChoice& choice = prompter().choices().first();
    EXPECT_EQ(choice.title, u"Nyitás"_s);
    EXPECT_EQ(QDir(choice.startFolder).canonicalPath(),
              QDir(root.filePath(u"Dokumentumok"_s)).canonicalPath());
    EXPECT_EQ(choice.filters, (QStringList{u"Összes fájl (*)"_s, u"DOC* fájlok (M$) (*.doc*)"_s,
                                           u"OD* Fájlok (OpenOffice) (*.od* *.ott)"_s}));
    EXPECT_EQ(shell.opened, (QStringList{root.filePath(u"Szerzodesek/000012szerzodes.odt"_s)}));
    // The expiry on the last day of this month two years on; no package text.
    EXPECT_EQ(mergedText(), u"000012 2028.12.31. [MEGLEVO_CSOMAG]"_s);
    EXPECT_TRUE(prompter().messages().isEmpty());

    // No choice; then a contract the system cannot open.
    prompter().choosePaths({std::nullopt});
    // SZERZNYOMTOPEN is called directly with location id 5; a cancelled file choice ends with a
    // notice and no merge.
    SZERZNYOMTOPEN(c, {}, 5);
    EXPECT_EQ(prompter().seen().last().text + u'|' + prompter().seen().last().title,
              u"Nem történt választás|!"_s);
    // From here the shell reports failure, so the command still writes the contract but then
    // reports that it could not be opened, giving the full path with native separators.
    shell.opens = false;
    prompter().answer({true});
    prompter().choosePaths({source});
    SZERZNYOMTOPEN(c, {}, 5);
    EXPECT_EQ(prompter().messages().last(),
              u"A szerződés elkészült, de nem sikerült megnyitni: "_s +
                  QDir::toNativeSeparators(root.filePath(u"Szerzodesek/000012szerzodes.odt"_s)));
}

// Two promotion rates on product 8 make the command first warn with kSeveralPromotions, then open
// the window preset from rate 30, whose loyalty end is 2027.02.10. The package line is product 8's
// nice_name followed by the other rated product's nice_name and a semicolon in parentheses. The
// test replaces it with text holding angle brackets and presses Load. The merged output shows
// those brackets as XML entities.
TEST_F(ContractWindows, PromotionPresetsTheWindow) {
    exec(
        u"INSERT INTO rates (id, provlocation_id, product_id, sub_id, kezdete, lej, huseg_lej) "
        u"VALUES"
        u" (30, 5, 8, 12, '2026-02-01', '2050-01-01', '2027-02-10'),"
        u" (31, 5, 8, 12, '2026-02-01', '2050-01-01', '2027-05-10')");
    auto c = context();
    prompter().choosePaths({source});
    bool shown = false;
    SZERZODESTNYOMTAT(c, nullptr, u"SzolgHely"_s, location, [&](QDialog& d) {
        shown = true;
        EXPECT_EQ(d.objectName(), u"SzerzodestNyomtat"_s);
        EXPECT_EQ(d.windowTitle(), u"Szerződés, hűség, ... dokumentumok nyomtatása"_s);
        EXPECT_EQ(d.size(), QSize(565, 605));
        EXPECT_EQ(ui::control<QLabel>(&d, "Label_PromoId")->text(), u"30"_s);
        EXPECT_EQ(ui::control<QLabel>(&d, "Label_PromoName")->text(), u"AKCIO2026"_s);
        EXPECT_EQ(ui::control<QLabel>(&d, "Label_PromoEnd")->text(), u"2027.02.10"_s);
        EXPECT_EQ(ui::control<QLabel>(&d, "Label_Address")->text(),
                  u"6050 Lajosmizse, Kossuth utca 3"_s);
        EXPECT_EQ(ui::control<QDateEdit>(&d, "Date_Expiry")->date(), QDate(2028, 2, 28));
        auto* package = ui::control<QLineEdit>(&d, "Edit_Package");
        EXPECT_EQ(package->text(), u"Akciós csomag (Alap TV;)"_s);
        package->setText(u"Saját <leírás>"_s);
        ui::control<QPushButton>(&d, "Button_Load")->click();
        // Returning d.result() after the click hands the dialog's outcome back to the command as
        // if exec had returned it.
        return d.result();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(prompter().seen().first().text, kSeveralPromotions);
    EXPECT_EQ(prompter().seen().first().title, u"F-I-G-Y-E-L-E-M !!!"_s);
    EXPECT_EQ(mergedText(), u"000012 2028.02.28. Saját &lt;leírás&gt;"_s);
}

}  // namespace
