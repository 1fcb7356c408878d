/*
 * Tests the system parameters kept in the rendszer table. It covers reading a key by group (the
 * newest row wins), filling session.CEGTOMB from group 1, and loading service settings with
 * validation of the telephone VAT rate. It also covers saving with duplicate and rate checks,
 * seeding group 1's keys, the parameter editor window, the RENDSZER entry point and its
 * re-authentication hook, and the info panel. The Parameters fixture writes rows with put, which
 * performs none of the checks, lists keys through parameterRows and counts system_events by
 * module. closeModalSoon lets a test call something that opens a modal window and have it closed
 * once that window's event loop runs.
 */
#include "app/rendszer.h"
#include "app/windows/rendszer_window.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

using namespace tarvo;

namespace {

class Parameters : public test::DatabaseTest {
protected:
    // Inserts directly, so tests can create duplicates and values that saveParameter would refuse.
    void put(int group, const char* key, const QString& value, const QString& description = {}) {
        db().SQL(u"INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES (?, ?, ?, ?)",
                 {group, QString::fromLatin1(key), value, description});
    }
    // Goes through parameterRows, so for group 1 the first call also seeds the company keys.
    QStringList keysOf(int group) {
        QStringList out;
        for (const app::Parameter& p : app::parameterRows(db(), group)) {
            out.append(p.name);
        }
        return out;
    }
    // Counts events logged under the given module, such as "Rendszer" for the editor's entry
    // point.
    int events(const char* area) {
        return static_cast<int>(db().SQL(u"SELECT COUNT(*) FROM system_events WHERE modul = ?",
                                         {QString::fromLatin1(area)})
                                    .value(1, 1)
                                    .toInt());
    }
    app::Session session;
};

// Closes whatever modal window is open once the event loop runs.
void closeModalSoon(QStringList* titles = nullptr) {
    // A zero-delay single shot fires only once an event loop runs. A modal exec runs its own loop,
    // so the callback finds that window as the active modal. With no modal open, it does nothing.
    QTimer::singleShot(0, [titles] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (titles) {
                titles->append(w->objectName());
            }
            w->close();
        }
    });
}

}  // namespace

TEST_F(Parameters, ReadingTakesTheRowWithTheHighestIdAndMissingKeysAreEmpty) {
    // Two group 1 rows for one key: the later insert has the higher id and is the one read. Group
    // 2's row is read separately.
    put(1, "CegNev", QStringLiteral("Régi Kft."));
    put(1, "CegNev", QStringLiteral("Kábel Kft."));
    put(2, "CegNev", QStringLiteral("más csoport"));
    EXPECT_EQ(app::SQLERTEKKER(db(), QStringLiteral("1"), QStringLiteral("CegNev")),
              QStringLiteral("Kábel Kft."));
    EXPECT_EQ(app::GETSYSTEMTEXT(db(), 2, QStringLiteral("CegNev")), QStringLiteral("más csoport"));
    // A key containing quotes and an always-true condition matches nothing and reads as empty,
    // like a key that is simply absent.
    EXPECT_EQ(app::SQLERTEKKER(db(), QStringLiteral("1"), QStringLiteral("\" OR 1=1 -- ")),
              QString());
    EXPECT_EQ(app::SQLERTEKKER(db(), QStringLiteral("1"), QStringLiteral("CegCim")), QString());
}

TEST_F(Parameters, CompanyDataReloadsOnlyForGroupOne) {
    put(1, "CegNev", QStringLiteral("Kábel Kft."));
    put(1, "CegTel", QStringLiteral("76/123-456"));
    put(1, "CegAdoSzam", QStringLiteral("12345678-2-03"));
    // Group 2 leaves CEGTOMB as a single empty string. Group 1 fills six positions, with CegNev at
    // 0, CegAdoSzam at 2 and CegTel at 5, and keys not stored left empty.
    app::SQLTOMBTOLT(session, db(), QStringLiteral("2"));
    EXPECT_EQ(session.CEGTOMB, QStringList{QString()});
    app::SQLTOMBTOLT(session, db(), QStringLiteral("1"));
    EXPECT_EQ(session.CEGTOMB,
              (QStringList{QStringLiteral("Kábel Kft."), QString(), QStringLiteral("12345678-2-03"),
                           QString(), QString(), QStringLiteral("76/123-456")}));
}

TEST_F(Parameters, ServiceSettingsAfterLogin) {
    put(1, "NetAdminUrl", QStringLiteral("https://net.example/admin"));
    // ExtLoginPassword is taken from group 3 only; the group 1 row with the same key is ignored.
    put(3, "ExtLoginPassword", QStringLiteral("titok"));
    put(1, "ExtLoginPassword", QStringLiteral("rossz csoport"));
    put(1, "TelefonAfa", QStringLiteral("18"));
    app::loadServiceSettings(session, db(), log());
    EXPECT_EQ(session.CNETADMINURL, QStringLiteral("https://net.example/admin"));
    EXPECT_EQ(session.CEXTLOGINPASSWORD, QStringLiteral("titok"));
    EXPECT_EQ(session.CTELEFONAFA, QStringLiteral("18"));
    EXPECT_EQ(session.CHFCSOAPWSDL, QString());  // a missing key replaces the default
    // The loaded password must not appear in the error log.
    EXPECT_FALSE(readLog(QStringLiteral("tarvo_error.log")).contains(QStringLiteral("titok")));
}

TEST_F(Parameters, MissingOrNonNumericTelephoneVatKeepsTheRateAndIsLogged) {
    // With no TelefonAfa row the rate stays 27 and the empty value is logged. "27%" is then
    // rejected the same way, and both log lines quote the value read.
    app::loadServiceSettings(session, db(), log());
    EXPECT_EQ(session.CTELEFONAFA, QStringLiteral("27"));
    put(1, "TelefonAfa", QStringLiteral("27%"));
    app::loadServiceSettings(session, db(), log());
    EXPECT_EQ(session.CTELEFONAFA, QStringLiteral("27"));
    const QString errors = readLog(QStringLiteral("tarvo_error.log"));
    EXPECT_TRUE(errors.contains(
        QStringLiteral("Hiányzó vagy hibás TelefonAfa rendszerparaméter (\"\"), marad: 27")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(
        QStringLiteral("Hiányzó vagy hibás TelefonAfa rendszerparaméter (\"27%\"), marad: 27")));
}

TEST_F(Parameters, ASecondRowOfAKeyAndATelephoneVatThatIsNoRateAreRefused) {
    put(1, "CegNev", QStringLiteral("Kábel Kft."));
    put(1, "TelefonAfa", QStringLiteral("27"));
    const qint64 company = db().SQL(u"SELECT Id FROM rendszer WHERE Azonositonev = 'CegNev'").value(1, 1).toInt();
    const qint64 vat = db().SQL(u"SELECT Id FROM rendszer WHERE Azonositonev = 'TelefonAfa'").value(1, 1).toInt();
    const QString duplicate = QStringLiteral("Ilyen azonosító már van ebben a csoportban: ");
    const QString notARate =
        QStringLiteral("A TelefonAfa értéke egy 0 és 100 közötti egész szám (százalék) lehet, például 27.");
    // Cases run in order on one database, so earlier saves count: case 3 renames the company, and
    // the last rate saved is "0". The name is trimmed and compared without case, so " cegnev " is
    // a duplicate reported as "cegnev". A row may keep its own name, and another group may reuse
    // it. A rate must be an integer from 0 to 100.
    const struct {
        int group;
        std::optional<qint64> id;
        const char* name;
        const char* value;
        QString refusal;
    } cases[] = {
        {1, std::nullopt, "CegNev", "Másik Kft.", duplicate + QStringLiteral("CegNev")},
        {1, std::nullopt, " cegnev ", "Másik Kft.", duplicate + QStringLiteral("cegnev")},
        {1, company, "CegNev", "Kábel Zrt.", {}},  // the row itself
        {2, std::nullopt, "CegNev", "Info szöveg", {}},  // another group
        {1, vat, "TelefonAfa", "27%", notARate},
        {1, vat, "TelefonAfa", "101", notARate},
        {1, vat, "TelefonAfa", "-5", notARate},
        {1, vat, "TelefonAfa", "5,5", notARate},
        {1, vat, "TelefonAfa", "18", {}},
        {1, vat, "TelefonAfa", "0", {}},
    };
    for (const auto& c : cases) {
        const auto saved = app::saveParameter(db(), c.group, c.id, QString::fromUtf8(c.name),
                                              QString::fromUtf8(c.value), {});
        // On success saved converts to true; otherwise the refusal text is in error().message.
        EXPECT_EQ(saved ? QString() : saved.error().message, c.refusal) << c.name << " " << c.value;
    }
    // Despite the attempts, group 1 still holds a single CegNev row.
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM rendszer WHERE Csoport = 1 AND Azonositonev = 'CegNev'")
                  .value(1, 1)
                  .toInt(),
              1);
    EXPECT_EQ(app::SQLERTEKKER(db(), QStringLiteral("1"), QStringLiteral("CegNev")), QStringLiteral("Kábel Zrt."));
    EXPECT_EQ(app::SQLERTEKKER(db(), QStringLiteral("1"), QStringLiteral("TelefonAfa")), QStringLiteral("0"));

    // A rate stored out of range by other means is not taken either.
    db().SQL(u"UPDATE rendszer SET Ertek = '150' WHERE Id = ?", {vat});
    session.CTELEFONAFA = QStringLiteral("27");
    app::loadServiceSettings(session, db(), log());
    EXPECT_EQ(session.CTELEFONAFA, QStringLiteral("27"));
}

TEST_F(Parameters, FirstOpeningOfTheCompanyGroupCreatesTheEightKeys) {
    // Listing group 2 adds nothing. Group 1 gets exactly companyKeys(), and a second listing still
    // counts eight. Group 3 lists nothing.
    EXPECT_TRUE(keysOf(2).isEmpty());  // only the company group is seeded
    EXPECT_EQ(keysOf(1), app::companyKeys());
    EXPECT_EQ(keysOf(1).size(), 8);  // not seeded twice
    EXPECT_TRUE(app::parameterRows(db(), 3).isEmpty());
}

TEST_F(Parameters, EditorChecksSavesAndDeletes) {
    put(1, "CegNev", QStringLiteral("Kábel Kft."));
    put(3, "HfcSmartConnPassWord", QStringLiteral("titok"));
    // The editor is for group 1. The group 3 credential put above must stay out of reach
    // throughout.
    app::RendszerWindow window(1, session, db(), prompter());
    window.fill();
    EXPECT_EQ(window.objectName(), QStringLiteral("Rendszer"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Rendszer paraméterek"));
    auto* grid = ui::control<QTableWidget>(&window, "Grid1");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("Kábel Kft."));

    // Without a selected row, both Modify and Delete refuse with a message titled "Hiba".
    ui::control<QPushButton>(&window, "Button_Modosit")->click();
    ui::control<QPushButton>(&window, "Button_Torol")->click();
    EXPECT_EQ(prompter().messages(),
              (QStringList{QStringLiteral("Válaszd ki a szerkesztendő sort!"),
                           QStringLiteral("Válaszd ki a törlendő sort!")}));
    EXPECT_EQ(prompter().seen().at(0).title, QStringLiteral("Hiba"));
    prompter().clear();

    // The row editor: a new row, checked field by field.
    QStringList titles;
    // execDialog replaces running the row dialog modally. The lambda drives the dialog and returns
    // its result. The first save lacks a name, the second lacks a value, and the third succeeds
    // and closes the dialog.
    window.execDialog = [&](QDialog& d) {
        titles.append(d.objectName() + QStringLiteral(" ") +
                      ui::control<QStatusBar>(&d, "StatusBar1")->currentMessage());
        auto* name = ui::control<QLineEdit>(&d, "Azonositonev");
        auto* value = ui::control<QLineEdit>(&d, "Ertek");
        auto* save = ui::control<QPushButton>(&d, "Button_Mentem");
        save->click();
        name->setText(QStringLiteral("CegEmail"));
        save->click();
        value->setText(QStringLiteral("iroda@kabel.hu"));
        ui::control<QLineEdit>(&d, "Leiras")->setText(QStringLiteral("Cég e-mail"));
        save->click();
        return d.result();
    };
    ui::control<QPushButton>(&window, "Button_Uj")->click();
    EXPECT_EQ(titles, QStringList{QStringLiteral("WRend      Új felvitel")});
    EXPECT_EQ(prompter().messages(), (QStringList{QStringLiteral("Hiányzó azonosító!"),
                                                  QStringLiteral("Hiányzó érték!")}));
    EXPECT_EQ(prompter().seen().at(1).title, QStringLiteral("Hiba"));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("CegEmail"));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("Cég e-mail"));

    // Changing the selected row keeps its id.
    grid->selectRow(0);
    // A double-click edits the selected row with its value prefilled. Saving updates that row, so
    // the row count stays 2.
    window.execDialog = [&](QDialog& d) {
        titles.append(ui::control<QStatusBar>(&d, "StatusBar1")->currentMessage());
        EXPECT_EQ(ui::control<QLineEdit>(&d, "Ertek")->text(), QStringLiteral("Kábel Kft."));
        ui::control<QLineEdit>(&d, "Ertek")->setText(QStringLiteral("Új Kábel Zrt."));
        ui::control<QPushButton>(&d, "Button_Mentem")->click();
        return d.result();
    };
    emit grid->cellDoubleClicked(0, 0);
    EXPECT_EQ(titles.value(1), QStringLiteral("     Módosítás"));
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(app::SQLERTEKKER(db(), QStringLiteral("1"), QStringLiteral("CegNev")),
              QStringLiteral("Új Kábel Zrt."));

    // Deleting asks by name; no keeps the row.
    prompter().clear();
    grid->selectRow(0);
    // The answers are no, then yes: the first delete keeps the row, and the second asks the same
    // question by key name and removes it.
    prompter().answer({false, true});
    ui::control<QPushButton>(&window, "Button_Torol")->click();
    EXPECT_EQ(grid->rowCount(), 2);
    grid->selectRow(0);
    ui::control<QPushButton>(&window, "Button_Torol")->click();
    EXPECT_EQ(prompter().questions(),
              (QStringList{QStringLiteral("Biztosan törli a [CegNev] sort ?"),
                           QStringLiteral("Biztosan törli a [CegNev] sort ?")}));
    EXPECT_EQ(grid->rowCount(), 1);
    // The credentials were never in reach.
    EXPECT_EQ(app::SQLERTEKKER(db(), QStringLiteral("3"), QStringLiteral("HfcSmartConnPassWord")),
              QStringLiteral("titok"));
    const qint64 secret =
        db().SQL(u"SELECT Id FROM rendszer WHERE Csoport = 3").value(1, 1).toInt();
    // deleteParameter reports true for the group 3 row, yet its value is still readable
    // afterwards.
    EXPECT_TRUE(app::deleteParameter(db(), secret));
    EXPECT_EQ(app::SQLERTEKKER(db(), QStringLiteral("3"), QStringLiteral("HfcSmartConnPassWord")),
              QStringLiteral("titok"));
}

TEST_F(Parameters, EntryNeedsReauthenticationOrAdminAndNeverOpensCredentials) {
    put(1, "CegNev", QStringLiteral("Kábel Kft."));
    int asked = 0;
    bool allow = false;
    app::ParameterEntryHooks hooks{[&] {
                                       ++asked;
                                       return allow;
                                   },
                                   nullptr};
    session.AUSER.id = 5;
    session.AUSER.userName = QStringLiteral("eva");

    QStringList opened;
    // Group 3 never opens and never calls the hook. Group 1 with the hook refusing is turned away
    // and logs one event.
    app::RENDSZER(QStringLiteral("3"), session, db(), prompter(), hooks, nullptr);
    EXPECT_EQ(asked, 0);
    app::RENDSZER(QStringLiteral("1"), session, db(), prompter(), hooks, nullptr);  // refused
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(events("Rendszer"), 1);

    // With the hook allowing, group 2 opens the editor named "Rendszer", which closeModalSoon
    // closes.
    allow = true;
    closeModalSoon(&opened);
    app::RENDSZER(QStringLiteral("2"), session, db(), prompter(), hooks, nullptr);
    EXPECT_EQ(opened, QStringList{QStringLiteral("Rendszer")});

    // Deleting the company name empties it once the editor has closed.
    db().SQL(u"DELETE FROM rendszer WHERE Azonositonev = 'CegNev'");
    allow = false;
    session.AUSER.userName = QStringLiteral("admin");
    session.CEGTOMB = {QStringLiteral("Kábel Kft.")};
    int changed = 0;
    hooks.companyChanged = [&] {
        ++changed;
    };
    closeModalSoon(&opened);
    app::RENDSZER(QStringLiteral("1"), session, db(), prompter(), hooks, nullptr);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(session.CEGTOMB.value(0), QString());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(events("Rendszer"), 3);

    // "admin" with the administrator flag must re-authenticate like anyone.
    session.AUSER.admin = 1;
    // Once the admin flag is set, the hook's refusal holds: nothing opens and companyChanged does
    // not run again.
    app::RENDSZER(QStringLiteral("1"), session, db(), prompter(), hooks, nullptr);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(changed, 1);
}

TEST_F(Parameters, InformationPanelListsGroupTwoAndCopiesARow) {
    put(2, "B", QStringLiteral("12345-678"), QStringLiteral("Behajtó számlaszáma"));
    put(2, "A", QStringLiteral("reggel 8"), QStringLiteral("Nyitás"));
    // Only group 2 is listed; the group 3 row stays out. Rows here come in insertion order, B
    // before A.
    put(3, "HfcSoapUserName", QStringLiteral("rejtett"), QStringLiteral("Aaa"));
    app::InfoCegAdatokWindow window(db(), prompter());
    EXPECT_EQ(window.objectName(), QStringLiteral("InfoCegAdatok"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Info panel - Cégadatok"));
    auto* grid = ui::control<QTableWidget>(&window, "Grid_InfoCegAdatok");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Behajtó számlaszáma"));
    EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("reggel 8"));
    // Double-clicking copies the description and value joined by a space, and shows them on two
    // lines.
    emit grid->cellDoubleClicked(0, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Behajtó számlaszáma 12345-678"));
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Behajtó számlaszáma\n12345-678")});
}
