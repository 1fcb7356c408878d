/*
 * Builds the main window's menu bar once and returns that same list on every call. Three helpers
 * make the rows: item for a module entry with an optional gate and argument, separator, and
 * submenu. Popups and their rows keep the order in which they are appended here.
 */
#include "app/menu.h"

namespace tarvo::app {

namespace {
// The gate defaults to None, so a row is open to everyone unless it names Invoicing or
// Administrator; icon and children stay empty and separator is false.
MenuItem item(const char* caption, const char* entry, Gate gate = Gate::None,
              const char* argument = "") {
    return MenuItem{QString::fromUtf8(caption), QString::fromUtf8(entry),
                    QString::fromUtf8(argument), gate, {}, {}, false};
}
// A separator has no caption and no entry; only its flag is set.
MenuItem separator() {
    MenuItem m;
    m.separator = true;
    return m;
}
// A submenu has no entry of its own; its children carry the entries.
MenuItem submenu(const char* caption, QList<MenuItem> children) {
    MenuItem m;
    m.caption = QString::fromUtf8(caption);
    m.children = std::move(children);
    return m;
}

// An entry can appear in more than one row: REGYENLEG and RENDSZERADATOKSUDO each appear twice
// with different arguments, and RBEFIZNEW appears in two popups with the same empty argument.
QList<MenuPopup> build() {
    QList<MenuPopup> menu;
    // The ampersand marks the access-key letter of the popup caption.
    menu.append({QStringLiteral("&NAPI MUNKA"),
                 {item("Csoportos befizetések", "CSOPBEFIZ"),
                  item("Csoportos befizetések ÚJ!", "CSOPBEFIZNEW"),
                  item("Befiz.Nyomt. ÚJ!", "RBEFIZNEW"),
                  item("Lista könyvelésre", "REP_BANKDEPOSIT"), separator(),
                  item("Csoportos számla készítés", "CSOPSZLAKESZ", Gate::Invoicing), separator(),
                  item("Havi PDF számlák generálása", "CREATEMONTHLYPDF", Gate::Invoicing)}});
    // No row here has a gate, so every user sees all the master tables.
    menu.append({QStringLiteral("&TÖRZSEK"),
                 {item("Települések", "TELEPULES"), item("Közterület típusok", "KOZT_TIPUS"),
                  item("Utcák", "UTCA"), item("Pénzintézetek", "BANK"), item("Termékek", "CIKK"),
                  item("Telefonszámok", "TELSZAM"), item("Boxok, kártyák típusa", "BOX"),
                  item("Digitális eszközök", "DIGITS"), separator(),
                  item("Adóság kezelés", "RECUP_INIT")}});
    // Submenus and separators are mixed into the rows; a submenu's children appear in the order
    // given here.
    menu.append(
        {QStringLiteral("&RIPORTOK"),
         {item("Számlák listája", "RSZLALISTA"),
          item("Ki nem nyomtatott számlák listája", "RSZLANONYOMTATVA"),
          item("Kinek nem készült számla", "RNINCSSZLA"),
          item("Elofizetok, díjcsomagok", "RUGYFDIJCSOM"),
          item("Számlák száma, csomagok szerint", "RSZLAKSZAMA"),
          item("Lejáró díjcsomagok", "RDIJLEJAR"),
          submenu("Befizetések", {item("Befizetések (új)", "RBEFIZNEW")}), separator(),
          submenu("Egyenleg adatok", {item("Egyenleg közlo", "REGYENLEG"),
                                      item("Részletes egyenleg közlo", "REGYENLEG", Gate::None, "R")}),
          separator(), item("Felszólítás", "RFELSZ"), separator(),
          submenu("Fogyasztási statisztikák",
                  {item("Díjcsomagok", "RDIJCSOM"), item("Program csomagok", "RPROGCSOM"),
                   item("Díjcsomagok településenként", "RDIJCSFALU"),
                   item("MKSZ adatszolgáltatás", "RDIJCSFALU1"),
                   item("Fogyasztási statisztika", "RFOGYSTAT"),
                   item("Telefon limit túllépés", "RTELLIMIT"),
                   item("Részletes telefon számla", "RTELSZLARESZLETES"),
                   item("Adott szolgáltatást kik vesznek igénybe", "RSZOLGVAL")}),
          separator(), item("Postai feladójegyzék...", "REP_POSTAIFELADOJEGYZEK"), separator(),
          item("Díjtétel összesíto (db,ár)", "REP_DIJTETELOSSZESITO")}});
    menu.append({QStringLiteral("&BANKI KAPCSOLATOK"),
                 {item("Ugiro állomány generálás -> OTP Electra", "UGIROTKSZ")}});
    // The manual is the only row with an icon, so it is built first and changed before it is
    // added.
    MenuItem manual = item("Kézikönyv [F1]", "HELP");
    manual.icon = QStringLiteral("SUGO");
    menu.append({QStringLiteral("&INFO"),
                 {item("Névjegy", "KESZITETTE"), separator(),
                  item("Cégadatok (info)", "CEGINFO"), separator(), manual, separator(),
                  item("Levél a szerzonek...", "LEVEL"), separator(), item("Ip cím", "IPCIM"),
                  item("Szabad hely", "SZABADHELY"), separator(),
                  item("Greenwich-i ido", "GMTIDO"),
                  item("WorkGroup és a számítógép neve", "GEPNEV"), separator(),
                  item("Esemény (alert)", "WINEVENTSALERT")}});
    menu.append({QStringLiteral("Adóhatósági ellenorzési adatszolgáltatás"),
                 {item("Adóhatósági ellenorzési adatszolgáltatás", "NAVNEW"),
                  item("Online számla adatszolgáltatás", "NAVONLINE")}});
    // Every row except the password change needs the Administrator gate; the two parameter rows
    // differ only in the argument 1 or 2, the same groups that isEditableGroup accepts.
    menu.append({QStringLiteral("&ADMIN"),
                 {item("Felhasználók", "USERS", Gate::Administrator), separator(),
                  item("Cégadatok, paraméterek...", "RENDSZERADATOKSUDO", Gate::Administrator, "1"),
                  item("Információs adatok...", "RENDSZERADATOKSUDO", Gate::Administrator, "2"),
                  separator(), item("Eseménynapló", "NAPLO", Gate::Administrator), separator(),
                  item("Jelszó módosítás", "JELSZOCSERE")}});
    menu.append({QStringLiteral("VÉGE"), {item("Kilépés a programból :) Bye Bye", "KILEPES")}});
    return menu;
}
}  // namespace

const QList<MenuPopup>& mainMenu() {
    // A function-local static is built on the first call, only once even with concurrent callers,
    // and lives for the whole program, so the returned reference stays valid.
    static const QList<MenuPopup> menu = build();
    return menu;
}

}  // namespace tarvo::app
