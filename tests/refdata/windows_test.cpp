/*
 * Drives the reference-data windows (banks, towns, streets, street types, phones, phone ranges,
 * devices and the product catalogue) against a test database, then checks their grids, pick
 * results, prompts and stored rows. The Screens fixture gives every window a fresh ScreenContext
 * made from its session lists, database, scripted prompter, clock, a recording print service, a
 * temporary export folder, an INI settings file and a callback that collects recipe requests. Each
 * test seeds rows with insert, swaps the window's runForm and picker hooks for scripted lambdas,
 * and calls the ONCLICK_ handlers directly. A CatalogueWindow writes its settings when it is
 * destroyed, and the next one built on the same fixture reads them back.
 */
#include "refdata/windows/catalogue_window.h"
#include "refdata/windows/screen.h"
#include "support/database_test.h"
#include "ui/named.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace tarvo;

namespace {

// Print service with a single printer that stores every previewed document, so a test can read the
// texts on the pages a print button produced.
class RecordingPrint : public documents::PrintService {
public:
    documents::PrinterList printers() override {
        // Printer names, the default printer and the count, here one printer.
        return {{QStringLiteral("P1")}, QStringLiteral("P1"), 1};
    }
    std::optional<QString> choosePrinter(const QString&) override { return QStringLiteral("P1"); }
    void preview(const documents::Document& d, const QString&) override { previews.append(d); }
    QList<documents::Document> previews;
};

// Fixture shared by all window tests; it inherits the database and the scripted prompter from
// DatabaseTest.
class Screens : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The catalogue tests depend on this order: a product's csoport is the 1-based position of
        // its name here, so 1 is KTV, 2 is INTERNET and 8 is AKCIÓ.
        session.CIKKCSOP = {
            QStringLiteral("KTV"),     QStringLiteral("INTERNET"), QStringLiteral("EGYÉB"),
            QStringLiteral("TELEFON"), QStringLiteral("G5"),       QStringLiteral("G6"),
            QStringLiteral("G7"),      QStringLiteral("AKCIÓ"),    QStringLiteral("DIGI")};
        session.MERTEKEGYSEG = {QStringLiteral("hó"), QStringLiteral("db")};
        // The settings file lives in the temporary folder, so remembered catalogue state lasts
        // only for one test.
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("tarvo.ini")),
                                               QSettings::IniFormat);
    }
    // Builds a new context on each call. The last member is the recipe callback, which records
    // "id/name" (for example "2/Akció") when the catalogue's CIKKVALASZT fires.
    refdata::ScreenContext context() {
        return refdata::ScreenContext{session,
                                      db(),
                                      prompter(),
                                      clock_,
                                      printing,
                                      common::ExportTarget{dir.path(), nullptr, &clock_},
                                      settings.get(),
                                      [this](QWidget*, const QString& id, const QString& name) {
                                          recipes.append(id + u'/' + name);
                                      }};
    }
    // Answers a record form: fills fields, then presses its Ok.
    static std::function<bool(refdata::RecordForm&)> answer(
        QList<std::pair<const char*, QString>> fields, QStringList* titles = nullptr) {
        return [fields, titles](refdata::RecordForm& form) {
            if (titles)
                titles->append(form.windowTitle());
            for (const auto& [name, value] : fields) form.setText(name, value);
            form.ONCLICK_OK();
            // A failed validation leaves the form not Accepted, and the window reads false from
            // this lambda.
            return form.result() == QDialog::Accepted;
        };
    }
    // Runs a statement, reports the database error text when it fails, and returns the new row id
    // as a string that later inserts can bind as a parameter.
    QString insert(QStringView statement, const db::Params& params = {}) {
        const db::ResultSet r = db().SQL(statement, params);
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return QString::number(r.insertId());
    }
    // A cell with no item yields an empty string, so the list always has rowCount entries.
    static QStringList column(const QTableWidget* grid, int col) {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out.append(grid->item(r, col) ? grid->item(r, col)->text() : QString());
        return out;
    }
    // Makes the row both current and selected before a handler that acts on "the chosen row" runs.
    static void select(refdata::ReferenceWindow& w, int row) {
        w.grid()->setCurrentCell(row, 0);
        w.grid()->selectRow(row);
    }

    app::Session session;
    // Keeps every previewed document for inspection.
    RecordingPrint printing;
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    // Filled by the context's recipe callback.
    QStringList recipes;
};

TEST_F(Screens, BankFormSavesSearchesByTheFirstLetterAndPicks) {
    insert(u"INSERT INTO banks (Name) VALUES ('Erste')");
    refdata::BankWindow w(context());
    EXPECT_EQ(w.objectName(), QStringLiteral("Bank"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pénzintézetek"));
    QStringList titles;
    // The name has surrounding spaces and an apostrophe. After saving, it is stored trimmed, and
    // the search box takes its first letter "O". The grid then shows only names starting with O,
    // and the seeded 'Erste' drops out.
    w.runForm = answer({{"Text_Nev", QStringLiteral(" O'Neill Bank ")},
                        {"Text_Bankszla", QStringLiteral("11773016-00000000")},
                        {"Text_Ugiro", QStringLiteral("A123")}},
                       &titles);
    w.ONCLICK_UJ();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Új tétel")});
    EXPECT_EQ(w.search()->text(), QStringLiteral("O"));
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(column(w.grid(), 1), QStringList{QStringLiteral("O'Neill Bank")});
    EXPECT_EQ(column(w.grid(), 2), QStringList{QStringLiteral("11773016-00000000")});

    // Column 0 holds the record id, which the pick result returns.
    const QString id = w.grid()->item(0, 0)->text();
    // An edit that sets only the name leaves the other fields as they were, as the unchanged Ugiro
    // value in column 3 shows.
    w.runForm = answer({{"Text_Nev", QStringLiteral("OTP Bank")}}, &titles);
    w.ONCLICK_SZERKESZT();
    EXPECT_EQ(titles.last(), QStringLiteral("Módosít"));
    EXPECT_EQ(column(w.grid(), 1), QStringList{QStringLiteral("OTP Bank")});
    EXPECT_EQ(column(w.grid(), 3), QStringList{QStringLiteral("A123")});

    // With no selection, picking shows a message and leaves the empty pick result {"0", ""}. Once
    // a row is selected, the pick yields {id, name} and accepts the dialog.
    w.grid()->clearSelection();
    w.ONCLICK_KIVALASZT();
    EXPECT_EQ(prompter().messages(), QStringList{QStringLiteral("Válassz bankot")});
    EXPECT_EQ(w.pickResult(), (QStringList{QStringLiteral("0"), QString()}));
    select(w, 0);
    w.ONCLICK_KIVALASZT();
    EXPECT_EQ(w.pickResult(), (QStringList{id, QStringLiteral("OTP Bank")}));
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(Screens, ExportAndPrintCarryTheWindowTitle) {
    insert(u"INSERT INTO banks (Name, Bankszla) VALUES ('OTP', '11773016')");
    refdata::BankWindow w(context());
    // The file name joins the window title with the fixed clock's time stamp, inside the export
    // target's folder.
    w.button(QStringLiteral("Excelbe"))->click();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Pénzintézetek_20261213_093000.xlsx"))));
    w.button(QStringLiteral("Nyomtat"))->click();
    ASSERT_EQ(printing.previews.size(), 1);
    const QStringList texts = printing.previews[0].page(0).texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Pénzintézetek")));
    EXPECT_TRUE(texts.contains(QStringLiteral("11773016")));
}

TEST_F(Screens, DeleteRefusesRowsInUseAndAsksForFreeOnes) {
    // Kecel is referenced by one subscriber, so its delete is refused with a message that counts
    // subscribers and service places. No confirmation is asked, and the row stays.
    const QString used = insert(u"INSERT INTO cities (name, irsz) VALUES ('Kecel', '6237')");
    insert(u"INSERT INTO cities (name, irsz) VALUES ('Kiskőrös', '6200')");
    insert(u"INSERT INTO subs (name, city_id) VALUES ('Kiss Éva', ?)", {used});
    refdata::TownWindow w(context());
    ASSERT_EQ(column(w.grid(), 1),
              (QStringList{QStringLiteral("Kecel"), QStringLiteral("Kiskőrös")}));
    select(w, 0);
    w.ONCLICK_TOROL();
    EXPECT_EQ(
        prompter().messages(),
        QStringList{QStringLiteral(
            "A település nem törölhető, mert 1 előfizető és 0 szolgáltatási hely hivatkozik rá!")});
    EXPECT_TRUE(prompter().questions().isEmpty());
    EXPECT_EQ(w.grid()->rowCount(), 2);

    // The scripted yes is used up by the confirmation for the unreferenced Kiskőrös. The row then
    // leaves both the grid and the cities table.
    prompter().answer({true});
    select(w, 1);
    w.ONCLICK_TOROL();
    EXPECT_EQ(prompter().questions().size(), 1);
    EXPECT_TRUE(prompter().questions().first().startsWith(QStringLiteral("Törlöd: ")));
    EXPECT_EQ(column(w.grid(), 1), QStringList{QStringLiteral("Kecel")});
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM cities").value(1, 1).toInt(), 1);
}

TEST_F(Screens, TownFormNeedsADeliveryModeAndSelectsTheSavedTown) {
    insert(u"INSERT INTO cities (name) VALUES ('Kiskunhalas')");
    refdata::TownWindow w(context());
    // Stands in for the delivery-mode chooser that the form's Bt_Kezbesites button opens.
    w.pickDelivery = [](const QString&, QWidget*) {
        return QStringLiteral("Posta");
    };
    bool firstTry = true;
    w.runForm = [&](refdata::RecordForm& form) {
        form.setText("Text_Nev", QStringLiteral("Kecel"));
        form.setText("Text_Irsz", QStringLiteral("6237"));
        // Without a delivery mode, Ok shows a message and keeps the form open. After the button
        // sets a mode, the same Ok accepts.
        form.ONCLICK_OK();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        firstTry = false;
        ui::control<QPushButton>(&form, "Bt_Kezbesites")->click();
        form.ONCLICK_OK();
        return form.result() == QDialog::Accepted;
    };
    w.ONCLICK_UJ();
    EXPECT_FALSE(firstTry);
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("Kérlek válassz jellemző kézbesítési módot!")});
    // After a save, the window selects the saved town's row. Its pick result holds the name and
    // postcode after the first element.
    const int row = w.selectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(w.cell(row, 1), QStringLiteral("Kecel"));
    w.ONCLICK_KIVALASZT();
    EXPECT_EQ(w.pickResult().mid(1),
              (QStringList{QStringLiteral("Kecel"), QStringLiteral("6237")}));
}

TEST_F(Screens, ClosedPickersReturnTheEmptyResult) {
    // Each picker closed without a choice keeps its own empty result: two entries ({"0", ""}) for
    // streets, three empty strings for towns and thirteen for the catalogue.
    refdata::StreetWindow streets(context());
    streets.button(QStringLiteral("Bezár"))->click();
    EXPECT_EQ(streets.pickResult(), (QStringList{QStringLiteral("0"), QString()}));
    refdata::TownWindow towns(context());
    EXPECT_EQ(towns.pickResult(), QStringList(3, QString()));
    refdata::CatalogueWindow products(context(), {});
    EXPECT_EQ(products.pickResult(), QStringList(13, QString()));
}

TEST_F(Screens, PhonesPickOnlyFreeNumbersAndStayUnique) {
    insert(u"INSERT INTO subs (id, name) VALUES (5, 'Kiss Éva')");
    insert(
        u"INSERT INTO phones (telszam, sub_id, szamhordoz) VALUES ('76100001', 5, 'I'), "
        u"('76100002', 0, 'N')");
    refdata::PhonesWindow w(context());
    // The first row is selected on opening. 76100001 belongs to subscriber 5, so it shows the name
    // and cannot be picked, and the dialog stays Rejected.
    EXPECT_EQ(w.selectedRow(), 0);
    EXPECT_EQ(column(w.grid(), 2), (QStringList{QStringLiteral("Kiss Éva"), QString()}));
    w.ONCLICK_KIVALASZT();
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("Válassz mást, ez a szám nem szabad!")});
    EXPECT_EQ(w.result(), QDialog::Rejected);

    // Editing the free number into the taken one is refused.
    select(w, 1);
    // Renaming the free number to one that already exists is refused with a message.
    w.runForm = [](refdata::RecordForm& form) {
        form.setText("Text_Telszam", QStringLiteral("76100001"));
        form.ONCLICK_OK();
        return form.result() == QDialog::Accepted;
    };
    w.ONCLICK_SZERKESZT();
    EXPECT_EQ(prompter().messages().last(), QStringLiteral("A szám már létezik!"));

    // The name filter and the number search are both applied by fill(). The name "Kiss" keeps only
    // the taken number, and the prefix "761000" shows both rows again.
    w.nameSearch()->setText(QStringLiteral("Kiss"));
    w.fill();
    EXPECT_EQ(column(w.grid(), 1), QStringList{QStringLiteral("76100001")});
    w.nameSearch()->clear();
    w.search()->setText(QStringLiteral("761000"));
    w.fill();
    select(w, 1);
    w.ONCLICK_KIVALASZT();
    // Picking a free phone returns only its number.
    EXPECT_EQ(w.pickResult(), QStringList{QStringLiteral("76100002")});
}

TEST_F(Screens, RangeWindowReportsItsTexts) {
    refdata::PhoneRangeWindow w(context());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tartomány hozzáadás"));
    // An empty start value gives an error message titled HIBA.
    w.ONCLICK_START();
    ASSERT_EQ(prompter().seen().size(), 1);
    EXPECT_EQ(prompter().seen().first().text, QStringLiteral("Töltse ki a kezdőértéket !"));
    EXPECT_EQ(prompter().seen().first().title, QStringLiteral("HIBA"));
    ui::control<QLineEdit>(&w, "Text_Kezdet")->setText(QStringLiteral("76200005"));
    ui::control<QLineEdit>(&w, "Text_Veg")->setText(QStringLiteral("76200001"));
    // With a start above the end, the run still reports completion and adds no phone rows.
    w.ONCLICK_START();
    EXPECT_EQ(prompter().messages().last(), QStringLiteral("Feladat végrehajtva!"));
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM phones").value(1, 1).toInt(), 0);
}

TEST_F(Screens, StreetTypesPickDeleteAndEditInTheGrid) {
    insert(u"INSERT INTO koztertip (ktnev) VALUES ('utca'), ('tér'), ('köz')");
    refdata::StreetTypeWindow w(context());
    // The type name is in column 2, in insertion order.
    EXPECT_EQ(column(w.grid(), 2),
              (QStringList{QStringLiteral("utca"), QStringLiteral("tér"), QStringLiteral("köz")}));
    // The search applies as soon as the text changes, without a fill() call. It matches any name
    // that contains the text, so "é" keeps only "tér".
    w.search()->setText(QStringLiteral("é"));
    EXPECT_EQ(column(w.grid(), 2), QStringList{QStringLiteral("tér")});
    w.search()->clear();

    prompter().answer({true});
    // A double-click on column 3 asks to delete that row. Once it is confirmed, the row goes and
    // the current row moves to 0.
    w.ONDBLCLICK_GRID(1, 3);
    EXPECT_EQ(prompter().questions(), QStringList{QStringLiteral("Törlöd: tér")});
    EXPECT_EQ(column(w.grid(), 2), (QStringList{QStringLiteral("utca"), QStringLiteral("köz")}));
    EXPECT_EQ(w.grid()->currentRow(), 0);

    // The new type is appended and becomes the current row (2). A double-click on column 0 then
    // picks it and accepts the dialog.
    w.runForm = answer({{"Text_Nev", QStringLiteral("sétány")}});
    w.ONCLICK_UJ();
    EXPECT_EQ(w.grid()->currentRow(), 2);
    w.ONDBLCLICK_GRID(2, 0);
    EXPECT_EQ(w.pickResult().value(1), QStringLiteral("sétány"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(Screens, DeviceFormStaysOpenForTheNextDevice) {
    const QString type = insert(u"INSERT INTO digit_types (name) VALUES ('HD box')");
    refdata::DigitsWindow w(context());
    // Stands in for the device-type chooser that the form's Bt_Tipus button opens.
    w.pickType = [&](QWidget*) {
        return QStringList{type, QStringLiteral("HD box")};
    };
    int oks = 0;
    w.runForm = [&](refdata::RecordForm& form) {
        // The purchase date is prefilled from the fixed clock in dotted year.month.day form.
        EXPECT_EQ(form.text("Text_Megvasarolva"), QStringLiteral("2026.12.13"));
        form.setText("Text_Serial", QStringLiteral("SN1"));
        // Ok without a type shows a message and saves nothing, so only the two later Oks add
        // devices.
        form.ONCLICK_OK();
        EXPECT_EQ(prompter().messages().value(0), QStringLiteral("Adjál meg típust!"));
        ui::control<QPushButton>(&form, "Bt_Tipus")->click();
        for (const char* serial : {"SN1", "SN2"}) {
            form.setText("Text_Serial", QString::fromLatin1(serial));
            form.setText("Text_LMac", QStringLiteral("AA:BB"));
            // Each accepted Ok saves a device, clears the serial and MAC fields and keeps the form
            // open for the next device. That is why runForm can return false while both rows still
            // end up in the grid.
            form.ONCLICK_OK();
            ++oks;
            EXPECT_EQ(form.text("Text_Serial"), QString());
            EXPECT_EQ(form.text("Text_LMac"), QString());
            EXPECT_EQ(form.result(), QDialog::Rejected);  // still open
        }
        return false;
    };
    w.ONCLICK_UJ();
    EXPECT_EQ(oks, 2);
    EXPECT_EQ(column(w.grid(), 3), (QStringList{QStringLiteral("SN1"), QStringLiteral("SN2")}));
    EXPECT_EQ(column(w.grid(), 2),
              (QStringList{QStringLiteral("HD box"), QStringLiteral("HD box")}));
    // Label_Talalat shows the current row count.
    EXPECT_EQ(ui::control<QLabel>(&w, "Label_Talalat")->text(), QStringLiteral("Találat: 2"));
    // The search matches part of the serial, so "N2" keeps SN2 only, and picking returns the
    // serial alone.
    w.search()->setText(QStringLiteral("N2"));
    EXPECT_EQ(column(w.grid(), 3), QStringList{QStringLiteral("SN2")});
    select(w, 0);
    w.ONCLICK_KIVALASZT();
    EXPECT_EQ(w.pickResult(), QStringList{QStringLiteral("SN2")});
}

TEST_F(Screens, CatalogueRemembersItsSettingsAcrossOpenings) {
    insert(
        u"INSERT INTO products (id, csoport, nev, itj, status, ft, afa) VALUES "
        u"(1, 1, 'KTV alap', '1', 1, 4500, 27), (2, 8, 'Akció', '2', 1, 100, 27), "
        u"(3, 8, 'Régi akció', '3', 0, 0, 27), (4, 0, 'Csoport nélkül', '4', 1, 0, 5)");
    // Two rates use product 2, which becomes the Darab count in column 8.
    insert(u"INSERT INTO rates (product_id) VALUES (2), (2)");
    {
        refdata::CatalogueWindow w(context(), {});
        EXPECT_EQ(w.windowTitle(),
                  QStringLiteral("Termékek - Növekvő rendezés: Csoport+Név szerint"));
        // The default sort is group then name, so product 4 (csoport 0) comes first. Product 3 has
        // status 0 and stays hidden while the status box is checked.
        EXPECT_EQ(column(w.grid(), 0), (QStringList{"4", "1", "2"}));
        EXPECT_EQ(column(w.grid(), 1), (QStringList{"KTV", "KTV", "AKCIÓ"}));
        EXPECT_EQ(column(w.grid(), 8), (QStringList{"0", "0", "2"}));
        EXPECT_EQ(w.grid()->horizontalHeaderItem(8)->text(), QStringLiteral("Darab"));
        // A click on header 6 sorts by Ft ascending: 0 (id 4), 100 (id 2), 4500 (id 1). The window
        // title names the new order.
        w.grid()->horizontalHeader()->sectionClicked(6);  // "B Ft"
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Termékek - Növekvő rendezés: Ft szerint"));
        EXPECT_EQ(column(w.grid(), 0), (QStringList{"4", "2", "1"}));
        // Row 8 selects group 8 (AKCIÓ), because row 0 holds "Mind".
        w.groups()->setCurrentRow(8);
        // A search with an apostrophe matches nothing and shows no message. Unchecking status also
        // shows the inactive 'Régi akció', which sorts ahead by its Ft of 0.
        w.search()->setText(QStringLiteral("'kci"));
        EXPECT_EQ(w.grid()->rowCount(), 0);
        w.search()->setText(QStringLiteral("kci"));
        EXPECT_EQ(column(w.grid(), 0), QStringList{"2"});
        w.status()->setChecked(false);
        EXPECT_EQ(column(w.grid(), 0), (QStringList{"3", "2"}));
        w.status()->setChecked(true);
    }
    {
        refdata::CatalogueWindow w(context(), {});
        // The second window restores the search, the group row and the sort order, and selects the
        // first row.
        EXPECT_EQ(w.search()->text(), QStringLiteral("kci"));
        EXPECT_EQ(w.groups()->currentRow(), 8);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Termékek - Növekvő rendezés: Ft szerint"));
        EXPECT_EQ(w.selectedRow(), 0);
        w.ONCLICK_KIVALASZT();
        // The thirteen fields include the group name, áfa and Ft with two decimals, and the rate
        // count.
        EXPECT_EQ(w.pickResult(), (QStringList{"2", "AKCIÓ", "Akció", "2", "27.00", "", "100.00",
                                               "1", "2", "0", "", "", ""}));
        w.CIKKVALASZT();
        EXPECT_EQ(recipes, QStringList{QStringLiteral("2/Akció")});
        // The reset clears the search and sets the group back to "Mind". On destruction the window
        // stores the group filter as the row plus one, here 1, and an empty search.
        w.ONCLICK_RESET();
    }
    EXPECT_EQ(settings->value(QStringLiteral("Cikk_List_SelectGroupFilter")).toInt(), 1);
    EXPECT_EQ(settings->value(QStringLiteral("Cikk_cSearch")).toString(), QString());
    // A preset wins over the remembered group and is remembered itself.
    settings->setValue(QStringLiteral("Cikk_cSearch"),
                       QStringLiteral("'; DROP TABLE products; --"));
    {
        // The preset "AKC" selects the AKCIÓ group row even over a remembered group. It is then
        // saved as 9, which is row 8 plus one.
        refdata::CatalogueWindow w(context(), QStringLiteral("AKC"));
        EXPECT_EQ(w.groups()->currentRow(), 8);
        EXPECT_EQ(w.grid()->rowCount(), 0);
        EXPECT_TRUE(prompter().messages().isEmpty());
    }
    EXPECT_EQ(settings->value(QStringLiteral("Cikk_List_SelectGroupFilter")).toInt(), 9);
    EXPECT_EQ(db().SQL(u"SELECT COUNT(*) FROM products").value(1, 1).toInt(), 4);
}

TEST_F(Screens, CatalogueRememberingAGroupBeyondTheListOpensOnAll) {
    insert(u"INSERT INTO products (id, csoport, nev, itj, status) VALUES (1, 1, 'KTV alap', '1', 1), "
           u"(2, 2, 'Net', '2', 1)");
    // With nine groups the list has rows 0 to 9. A stored 10 opens on row 9, while 11, 0 and -3
    // open on row 0 "Mind" and show both products.
    const int groups = static_cast<int>(context().session.CIKKCSOP.size());
    for (const int remembered : {groups + 2, groups + 1, 0, -3}) {
        settings->setValue(QStringLiteral("Cikk_List_SelectGroupFilter"), remembered);
        refdata::CatalogueWindow w(context(), {});
        EXPECT_EQ(w.groups()->currentRow(), remembered == groups + 1 ? groups : 0) << remembered;
        if (remembered != groups + 1) {
            EXPECT_EQ(w.groups()->currentItem()->text(), QStringLiteral("Mind"));
            EXPECT_EQ(w.grid()->rowCount(), 2) << remembered;
        }
    }
}

TEST_F(Screens, CatalogueFormSavesAndRefusesDeletingAProductInUse) {
    insert(
        u"INSERT INTO products (id, csoport, nev, itj, status) VALUES (1, 1, 'KTV alap', '1', 1)");
    insert(u"INSERT INTO rates (product_id) VALUES (1)");
    refdata::CatalogueWindow w(context(), QStringLiteral("ALL"));
    select(w, 0);
    // The delete is refused with the number of rates that use the product, and the row stays.
    w.ONCLICK_TOROL();
    EXPECT_EQ(prompter().messages(),
              QStringList{QStringLiteral("A termék nem törölhető, mert 1 díjtétel használja!")});
    EXPECT_EQ(w.grid()->rowCount(), 1);

    // The Ft value "6 990" contains a space. After saving, INTERNET is stored as group 2 and Ft as
    // 6990.00. The unit is hó, the first MERTEKEGYSEG entry, status is 1, and a ChPkId of "0" is
    // stored as NULL.
    w.runForm = answer({{"Combo_Csoport", QStringLiteral("INTERNET")},
                        {"Text_Nev", QStringLiteral("Net 100")},
                        {"Text_Itj", QStringLiteral("61.10")},
                        {"Text_Afa", QStringLiteral("27")},
                        {"Text_Ft", QStringLiteral("6 990")},
                        {"Text_ChPkId", QStringLiteral("0")}});
    w.ONCLICK_UJ();
    EXPECT_EQ(w.selectedRow(), 0);
    EXPECT_EQ(column(w.grid(), 2), (QStringList{"KTV alap", "Net 100"}));
    const db::ResultSet r = db().SQL(
        u"SELECT CONCAT_WS('|', csoport, me, ft, status, IFNULL(channels_package_id, 'NULL')) FROM "
        u"products WHERE nev = 'Net 100'");
    EXPECT_EQ(r.value(1, 1).toString(), QStringLiteral("2|hó|6990.00|1|NULL"));

    // A non-numeric áfa is refused with a message.
    w.runForm = answer({{"Text_Afa", QStringLiteral("huszonhét")}});
    select(w, 1);
    w.ONCLICK_SZERKESZT();
    EXPECT_EQ(prompter().messages().last(), QStringLiteral("Az áfa kulcs csak szám lehet!"));
}

}  // namespace
