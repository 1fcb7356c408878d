#include "desk/desk_fixture.h"
#include "desk/pages.h"
#include "desk/windows/pult_window.h"
#include "ui/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::desk;
using ui::control;

namespace {

class RecordingShell : public ui::Shell {
public:
    bool openPath(const QString& path) override {
        opened.append(path);
        return true;
    }
    bool openUrl(const QString& url) override {
        opened.append(url);
        return true;
    }
    QStringList opened;
};

class DeskWindow : public test::DeskTest {
protected:
    void SetUp() override {
        test::DeskTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        session.AUSER.id = 3;
        session.AUSER.userName = QStringLiteral("kiss");
        session.AUSER.computerName = QStringLiteral("PULT1");
        session.AUSER.rights = QStringLiteral("00110021");
        session.CDATABASE = QStringLiteral("tarvo");
        session.CEGTOMB = {QStringLiteral("Kábel Kft.")};
        entries.add(QStringLiteral("ELOFIZETO"), [this](QWidget*, const QString& a) {
            opened.append(QStringLiteral("ELOFIZETO:") + a + u':' + session.AKTPARTID);
        });
        entries.add(QStringLiteral("BEFIZET"), [this](QWidget*, const QString& a) {
            opened.append(QStringLiteral("BEFIZET:") + a + u':' + session.AKTPARTID);
        });
    }

    std::unique_ptr<Pult> makeDesk() {
        DeskContext context{session, db(), &ticket(), prompter(), clock_, &log(), entries, shell,
                            QStringLiteral("PULT1"), root.path(), root.path()};
        DeskHooks hooks;
        hooks.setAlertVisible = [this](bool v) { alerts.append(v); };
        hooks.setTitle = [this](const QString& t) { title = t; };
        hooks.showBanner = [this](const QString& t) { banner = t; };
        hooks.logout = [this] { ++logouts; };
        auto desk = std::make_unique<Pult>(context, hooks);
        desk->resize(1600, 900);
        desk->setDialogRunner([](QDialog&) { return 0; });  // never a modal loop in a test
        return desk;
    }

    QStringList column(QTableWidget* grid, int c) {
        QStringList cells;
        for (int r = 0; r < grid->rowCount(); ++r) {
            cells.append(grid->item(r, c) ? grid->item(r, c)->text() : QString());
        }
        return cells;
    }

    app::Session session;
    ui::EntryRegistry entries;
    RecordingShell shell;
    QTemporaryDir root;
    QStringList opened;
    QList<bool> alerts;
    QString title, banner;
    int logouts = 0;
};

TEST_F(DeskWindow, OpeningFillsTheGridAndMakesRowOneCurrent) {
    exec("INSERT INTO system_events (modul, msg, `type`) VALUES ('x', 'baj', 'error')");
    session.LDEV = true;
    auto desk = makeDesk();
    desk->open();
    auto* grid = control<QTableWidget>(desk.get(), "GridPart");
    EXPECT_EQ(column(grid, 1), (QStringList{"1", "3", "4", "5", "6", "7", "2"}));
    EXPECT_EQ(session.AKTPARTID, QStringLiteral("1"));
    EXPECT_EQ(control<QLabel>(desk.get(), "label_GridpartRecords")->text(), QStringLiteral("1 / 7 sor"));
    EXPECT_EQ(control<QLabel>(desk.get(), "Label_Ids")->text(), QStringLiteral("10000016"));
    EXPECT_EQ(control<QLineEdit>(desk.get(), "Text_Name")->text(), QStringLiteral("Alma Anna"));
    EXPECT_EQ(control<QLineEdit>(desk.get(), "Text_Bank")->text(), QStringLiteral("OTP Bank Nyrt."));
    EXPECT_TRUE(title.startsWith(QStringLiteral("Orsel Tarvo 3.8.6          [ Kábel Kft. ] Adatbázis: tarvo "
                                                "Felhasználó: kiss  - [")));
    EXPECT_EQ(banner, QStringLiteral("* * * Teszt környezet! * * *"));
    EXPECT_EQ(alerts, (QList<bool>{false, true}));
    // Rows of the two special billing cycles are tinted.
    EXPECT_EQ(grid->item(1, 0)->background().color(), QColor(220, 255, 220));
    EXPECT_EQ(grid->item(6, 6)->background().color(), QColor(255, 220, 255));
    EXPECT_EQ(grid->item(0, 3)->background().color(), QColor(255, 255, 255));
    EXPECT_TRUE(prompter().seen().isEmpty());
}

TEST_F(DeskWindow, OneResultIsSelectedUnlessTheCodeWasTyped) {
    auto desk = makeDesk();
    desk->open();
    auto* grid = control<QTableWidget>(desk.get(), "GridPart");
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("Gál"));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(session.AKTPARTID, QStringLiteral("7"));

    control<QLineEdit>(desk.get(), "sName")->clear();
    grid->setCurrentCell(1, 0);
    ASSERT_EQ(session.AKTPARTID, QStringLiteral("3"));
    control<QLineEdit>(desk.get(), "sId")->setText(QStringLiteral("6"));
    EXPECT_EQ(column(grid, 1), QStringList{"6"});
    EXPECT_EQ(session.AKTPARTID, QStringLiteral("3"));  // nothing chosen for the clerk

    // Limit 0 and "-" leave the rows alone.
    control<QLineEdit>(desk.get(), "sId")->clear();
    control<QLineEdit>(desk.get(), "Tb_Limit")->setText(QStringLiteral("0"));
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("Alma"));
    EXPECT_EQ(grid->rowCount(), 7);
    control<QLineEdit>(desk.get(), "Tb_Limit")->setText(QStringLiteral("300"));
    ASSERT_EQ(grid->rowCount(), 1);
    control<QLineEdit>(desk.get(), "sKieg")->setText(QStringLiteral("-"));
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("e"));
    EXPECT_EQ(grid->rowCount(), 1);

    desk->ONACTION_CLEARTHESEARCHFIELDS();
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(control<QComboBox>(desk.get(), "combo_szur")->currentIndex(), 0);
    EXPECT_TRUE(prompter().seen().isEmpty());
}

TEST_F(DeskWindow, AQuoteInTheNameNeverBreaksTheGrid) {
    auto desk = makeDesk();
    desk->open();
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("O'Brien"));
    EXPECT_EQ(column(control<QTableWidget>(desk.get(), "GridPart"), 2),
              QStringList{"O'Brien Béla (Kézi számlázás)"});
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("x' OR '1'='1"));
    EXPECT_EQ(control<QTableWidget>(desk.get(), "GridPart")->rowCount(), 0);
    EXPECT_EQ(logouts, 0);
    EXPECT_TRUE(prompter().seen().isEmpty());
}

TEST_F(DeskWindow, JumpingAndTheInvoiceSearchWriteTheCodeField) {
    auto desk = makeDesk();
    desk->open();
    ui::Navigation navigation;
    desk->registerNavigation(navigation);
    ASSERT_TRUE(navigation.jumpToSubscriber(QStringLiteral("6")));
    EXPECT_EQ(control<QLineEdit>(desk.get(), "sId")->text(), QStringLiteral("6"));
    EXPECT_EQ(session.AKTPARTID, QStringLiteral("6"));

    prompter().type({QStringLiteral("NINCS"), QStringLiteral("SZ1"), QString()});
    desk->SZLASZAMKER();
    EXPECT_EQ(prompter().seen().back().text, QStringLiteral("Nincs ilyen bizonylatszám!"));
    desk->SZLASZAMKER();
    EXPECT_EQ(control<QLineEdit>(desk.get(), "sId")->text(), QStringLiteral("1"));
    desk->SZLASZAMKER();  // empty answer: nothing
    EXPECT_EQ(control<QLineEdit>(desk.get(), "sId")->text(), QStringLiteral("1"));
    EXPECT_EQ(prompter().messages(), QStringList{"Nincs ilyen bizonylatszám!"});
}

TEST_F(DeskWindow, HistoryEntersTheCurrentSubscriberAndJumpsBack) {
    auto desk = makeDesk();
    desk->open();
    desk->PARTHISTORYNEW();
    control<QTableWidget>(desk.get(), "GridPart")->setCurrentCell(6, 0);
    desk->PARTHISTORYNEW();
    auto* history = control<QComboBox>(desk.get(), "Combo_history");
    ASSERT_EQ(history->count(), 2);
    EXPECT_EQ(history->itemText(0), QStringLiteral("    2 - O'Brien Béla; Kecskemét, Kossuth tér 12"));
    history->setCurrentIndex(1);
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("Fekete"));
    desk->ONCHANGE_COMBO_HISTORY();
    EXPECT_EQ(control<QLineEdit>(desk.get(), "sId")->text(), QStringLiteral("1"));
    EXPECT_TRUE(control<QLineEdit>(desk.get(), "sName")->text().isEmpty());
    EXPECT_EQ(session.AKTPARTID, QStringLiteral("1"));
}

TEST_F(DeskWindow, TheStatusDialogChangesTheRowAtOnce) {
    exec("INSERT INTO recuperations (sub_id, status) VALUES (2, 'felhivni')");
    auto desk = makeDesk();
    desk->open();
    auto* grid = control<QTableWidget>(desk.get(), "GridPart");
    QString frame;
    QChar pick = u'M';
    desk->setDialogRunner([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ügyfél státusz csere"));
        frame = control<QGroupBox>(&dialog, "Frame_Status")->title();
        EXPECT_TRUE(control<QRadioButton>(&dialog, "Radio_A")->isChecked());
        control<QRadioButton>(&dialog, (QStringLiteral("Radio_") + pick).toLatin1().constData())->setChecked(true);
        control<QPushButton>(&dialog, "Button_Valtoztat")->click();
        return int(dialog.result());
    });
    desk->STATUSZCSERE();
    EXPECT_EQ(frame, QStringLiteral("Alma Anna"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("M"));
    EXPECT_EQ(db().SQL(u"SELECT aktiv FROM subs WHERE id = 1").value(1, 1).toString(), QStringLiteral("M"));

    // Activation is refused while the recovery case is open.
    grid->setCurrentCell(6, 0);
    pick = u'A';
    desk->setDialogRunner([&](QDialog& dialog) {
        control<QRadioButton>(&dialog, "Radio_A")->setChecked(true);
        control<QPushButton>(&dialog, "Button_Valtoztat")->click();
        return 1;
    });
    desk->STATUSZCSERE();
    EXPECT_EQ(prompter().seen().back().title, QStringLiteral("* * * Nem történt módosítás! * * *"));
    EXPECT_EQ(grid->item(6, 0)->text(), QStringLiteral("S"));
}

TEST_F(DeskWindow, ALostSubscriberIsNeverReplaced) {
    auto desk = makeDesk();
    desk->open();
    control<QLineEdit>(desk.get(), "sName")->setText(QStringLiteral("Nincs ilyen"));
    EXPECT_TRUE(session.AKTPARTID.isEmpty());
    desk->ADATLAP_FILL();
    EXPECT_EQ(prompter().messages(),
              QStringList{"Valahol el lett vesztve az Aktuális partner ID, kérlek jelezd a gazdának, "
                          "hogy mit csináltál..."});
    EXPECT_TRUE(session.AKTPARTID.isEmpty());
    EXPECT_TRUE(control<QLineEdit>(desk.get(), "Text_Name")->text().isEmpty());
    prompter().clear();
    control<QPushButton>(desk.get(), "Button_2")->click();
    control<QPushButton>(desk.get(), "Button_16")->click();
    desk->STATUSZCSERE();
    EXPECT_EQ(prompter().messages(), (QStringList{"Válaszd ki az ügyfelet!", "Válaszd ki az ügyfelet!",
                                                  "Válaszd ki az ügyfelet!"}));
    EXPECT_EQ(prompter().seen().at(0).title, QStringLiteral("!"));
    EXPECT_TRUE(opened.isEmpty());
    // A new subscriber needs no current one.
    control<QPushButton>(desk.get(), "Button_1")->click();
    EXPECT_EQ(opened, QStringList{"ELOFIZETO:UJ:"});
}

TEST_F(DeskWindow, RightsDecideTheButtons) {
    struct Case {
        const char* rights;
        QStringList shown, hidden;
        const char* editCaption;
    };
    const Case cases[] = {
        {"00110011", {"Button_1", "Button_2", "Button_20", "Button_19", "Button_34"}, {}, "Szerkesztés"},
        {"00120012", {"Button_2", "Button_34", "Button_CreatePdfInvoice", "Button_4"},
         {"Button_1", "Button_20", "Button_19", "Button_21", "Button_22"}, "Megnéz"},
        {"00130013", {"Button_16"},
         {"Button_1", "Button_2", "Button_Help", "Button_4", "Button_5", "Button_6", "Button_34",
          "Button_CreatePdfInvoice", "Button_20"}, "Szerkesztés"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        session.AUSER.rights = QString::fromLatin1(c.rights);
        auto desk = makeDesk();
        desk->open();
        for (const QString& name : c.shown) {
            EXPECT_FALSE(control<QPushButton>(desk.get(), name.toLatin1().constData())->isHidden())
                << name.toStdString();
        }
        for (const QString& name : c.hidden) {
            EXPECT_TRUE(control<QPushButton>(desk.get(), name.toLatin1().constData())->isHidden())
                << name.toStdString();
        }
        EXPECT_EQ(control<QPushButton>(desk.get(), "Button_2")->text(), QString::fromUtf8(c.editCaption));
        // Forbidden subscriber data leaves the sheet empty.
        EXPECT_EQ(control<QLineEdit>(desk.get(), "Text_Name")->text(),
                  c.rights[7] == '3' ? QString() : QStringLiteral("Alma Anna"));
        EXPECT_EQ(session.AKTPARTID, QStringLiteral("1"));
    }
}

TEST_F(DeskWindow, TheAccountPageShowsTheBalanceOrTheRecoveryState) {
    auto desk = makeDesk();
    desk->open();
    control<QTabWidget>(desk.get(), "Tab_2")->setCurrentIndex(2);
    EXPECT_EQ(column(control<QTableWidget>(desk.get(), "Grid_Szamla"), 1), (QStringList{"SZ2", "SZ1"}));
    EXPECT_EQ(control<QTableWidget>(desk.get(), "Grid_Szamla")->item(0, 0)->background().color(),
              QColor(255, 0, 0));
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Nyito")->text(), QStringLiteral("      1 000"));
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Szamla")->text(), QStringLiteral("      3 000"));
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Befiz")->text(), QStringLiteral("      1 500"));
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Ir")->text(), QStringLiteral("Hátralék:"));
    EXPECT_EQ(control<QLabel>(desk.get(), "L_Egyenleg")->text(), QStringLiteral("        500"));
    EXPECT_TRUE(control<QPushButton>(desk.get(), "Button_Hatralekosok")->isHidden());

    exec("INSERT INTO recuperations (sub_id, status) VALUES (1, 'uj')");
    desk->FOLYOSZLA();
    EXPECT_TRUE(control<QGroupBox>(desk.get(), "F_Egyenleg")->isHidden());
    EXPECT_TRUE(control<QPushButton>(desk.get(), "Button_16")->isHidden());
    EXPECT_FALSE(control<QPushButton>(desk.get(), "Button_Hatralekosok")->isHidden());
    EXPECT_FALSE(control<QLabel>(desk.get(), "Label_HatralekosUzenet")->isHidden());

    // A payment opens the payment window for the current subscriber.
    exec("DELETE FROM recuperations");
    desk->FOLYOSZLA();
    control<QPushButton>(desk.get(), "Button_16")->click();
    EXPECT_EQ(opened, QStringList{"BEFIZET:UJ:1"});
}

TEST_F(DeskWindow, ServiceTreePhoneBookAndDocumentsPages) {
    auto desk = makeDesk();
    desk->open();
    auto* tabs = control<QTabWidget>(desk.get(), "Tab_2");
    tabs->setCurrentIndex(1);
    auto* tree = control<QTreeWidget>(desk.get(), "Tree1");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Szolgáltatási helyek"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->child(0)->text(0), kPackagesHeader);
    EXPECT_EQ(control<QLabel>(desk.get(), "Label_Warning")->text(),
              QStringLiteral("Aktív telefon számhoz nincs tel. díjtétel! "));
    control<QCheckBox>(desk.get(), "cb_showOlds")->setChecked(true);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);

    // Phone book: a short number is refused and nothing is written.
    control<QPushButton>(desk.get(), "Button_NewPhone")->click();
    EXPECT_EQ(control<QLineEdit>(desk.get(), "phoneCountry")->text(), QStringLiteral("36"));
    control<QLineEdit>(desk.get(), "phoneArea")->setText(QStringLiteral("20"));
    control<QLineEdit>(desk.get(), "phoneNumber")->setText(QStringLiteral("12345"));
    control<QPushButton>(desk.get(), "Button_SavePhone")->click();
    EXPECT_EQ(prompter().seen().back().title, QStringLiteral("NINCS MENTVE!!"));
    EXPECT_EQ(prompter().seen().back().text, kPhoneRefused);
    control<QPushButton>(desk.get(), "Button_NewPhone")->click();
    control<QLineEdit>(desk.get(), "phoneArea")->setText(QStringLiteral("20"));
    control<QLineEdit>(desk.get(), "phoneNumber")->setText(QStringLiteral("1234567"));
    control<QLineEdit>(desk.get(), "phoneName")->setText(QStringLiteral("Mobil"));
    control<QPushButton>(desk.get(), "Button_SavePhone")->click();
    auto* book = control<QTableWidget>(desk.get(), "Grid_PhoneBook");
    EXPECT_EQ(column(book, 1), (QStringList{"  76/123-456", "  20/123-45-67"}));
    EXPECT_EQ(book->item(0, 0)->background().color(), QColor(220, 255, 220));
    // Editing the saved row keeps one row; the operator's number has no editor.
    book->setCurrentCell(1, 1);
    book->setCurrentCell(0, 1);
    EXPECT_TRUE(control<QPushButton>(desk.get(), "Button_SavePhone")->isHidden());
    book->setCurrentCell(1, 1);
    EXPECT_FALSE(control<QPushButton>(desk.get(), "Button_SavePhone")->isHidden());
    EXPECT_EQ(control<QLineEdit>(desk.get(), "phoneNumber")->text(), QStringLiteral("1234567"));
    control<QLineEdit>(desk.get(), "phoneName")->setText(QStringLiteral("Mobil 2"));
    control<QPushButton>(desk.get(), "Button_SavePhone")->click();
    EXPECT_EQ(column(book, 2), (QStringList{"* V.mar tel.", "Mobil 2"}));
    book->setCurrentCell(1, 1);
    prompter().answer({true});
    control<QPushButton>(desk.get(), "Button_DeletePhone")->click();
    EXPECT_EQ(prompter().questions(), QStringList{"Valóban törölni szeretnéd a telefonszámot?"});
    EXPECT_EQ(book->rowCount(), 1);

    QDir().mkpath(root.filePath(QStringLiteral("subs/000001")));
    QFile pdf(root.filePath(QStringLiteral("subs/000001/2024-SZKTV-LEMOND.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    tabs->setCurrentIndex(6);
    auto* docs = control<QTableWidget>(desk.get(), "Grid_ScannedPages");
    EXPECT_EQ(column(docs, 2), QStringList{"Lemondó nyilatkozat"});
    docs->setCurrentCell(0, 1);
    control<QPushButton>(desk.get(), "Button_PdfView")->click();
    EXPECT_EQ(shell.opened, QStringList{subscriberFolder(root.path(), 1) + QStringLiteral("2024-SZKTV-LEMOND.pdf")});
}

}  // namespace
