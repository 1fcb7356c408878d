#pragma once

#include "core/data_root.h"
#include "core/subscriber_id.h"
#include "db/connection.h"

#include <QSettings>
#include <QString>
#include <QStringList>

namespace tarvo::db {
class Database;
class SecondaryDatabase;
}  // namespace tarvo::db

namespace tarvo::session {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

// The logged-in user; empty (id 0, no name) while nobody is logged in.
struct LoggedUser {
    int id = 0;
    QString userName;
    QString passwordHash;
    QString computerName;
    QString rights;
    int admin = 0;
    bool isEmpty() const { return id == 0 && userName.isEmpty(); }
};

// The program-wide values, in parts a subsystem can take one at a time:
// the lookup lists, the company data, the colours, the service settings
// and the database endpoints. Session holds them all under the names the
// program has always used for them.

struct Colours {
    Rgb AHATTERSZIN{217, 221, 162};
    Rgb CHATTER{71, 89, 135};
    Rgb SZIN_KEK{65, 105, 225};
    Rgb SZIN_KEKES{0, 0, 255};
    Rgb SZIN_HALVKEK{108, 108, 255};
    Rgb SZIN_FEKETE{0, 0, 0};
    Rgb SZIN_PIROS{255, 0, 0};
    Rgb SZIN_FEHER{255, 255, 255};
    Rgb SZIN_ZOLD{0, 89, 45};
    Rgb SZIN_SZURKE{128, 128, 128};
};

// The lists of the "Rendszer" folder and the fixed ones.
struct LookupLists {
    QStringList TIPUSTOMB;
    QStringList FIZMODTOMB;
    QStringList MERTEKEGYSEG;
    QStringList CSOPFIZ;
    QStringList BEFIZTIPUSOK{QStringLiteral("DÍJBESZEDO"), QStringLiteral("PTAR"),
                             QStringLiteral("BEHAJTHATATLAN"), QStringLiteral("TICKET"),
                             QStringLiteral("BÍRÓSÁGI VÉGREH."), QStringLiteral("VISSZAUTALÁS")};
    QStringList TPANASZ;
    QStringList TKAT;
    QStringList CIKKCSOP;
    QStringList DIGITTYPE;
    QStringList KORLEVELMODOK;
    QStringList KEZBESITES{QStringLiteral("Dijbeszedo"), QStringLiteral("Kihordo"),
                           QStringLiteral("Posta"),      QStringLiteral("Email"),
                           QStringLiteral("Egyeb"),      QStringLiteral("Reszletes"),
                           QStringLiteral("Plusz1"),     QStringLiteral("Plusz2"),
                           QStringLiteral("SargaCsekk")};
    QStringList BILLINGCYCLE{QStringLiteral("Havi"), QStringLiteral("Kézi"),
                             QStringLiteral("Időszakos")};
};

// The operator's own data as documents print it.
struct CompanyData {
    QStringList CEGTOMB{QString()};
    QStringList ACEG{QStringLiteral("6000"), QStringLiteral("Kecskemét"), QStringLiteral("Fő"),
                     QStringLiteral("utca"), QStringLiteral("1.")};
    QString FTPIC = QStringLiteral("999 999 999");
};

// Addresses and credentials of the outside services, from the installation
// file and the system parameters.
struct ServiceSettings {
    QString CTELEFONAFA = QStringLiteral("27");
    QString CEXTLOGINSERVER = QStringLiteral("localhost");
    QString CEXTLOGINDATABASE = QStringLiteral("pemra_ext");
    QString CEXTLOGINUSER = QStringLiteral("pemra_common");
    QString CEXTLOGINPASSWORD;
    QString CTICKETINGWEBSERVER = QStringLiteral("https://ticketing.localhost");
    QString CTICKETINGSERVER = QStringLiteral("localhost");
    QString CTICKETINGDATABASE = QStringLiteral("ticketing");
    QString CTICKETINGLOGINUSER = QStringLiteral("pemra_ext");
    QString CTICKETINGLOGINPASSWORD;
    QString CTICKETINGINDEXDIR = QStringLiteral("/ticketing/admin/subs/set_sub/");
    QString CTICKETINGEDITDIR = QStringLiteral("/ticketing/admin/tickets/edit/");
    QString CTICKETINGWEBTESTSERVER = QStringLiteral("https://ticketing-test.localhost");
    QString CTICKETINGTESTSERVER = QStringLiteral("localhost");
    QString CTICKETINGTESTDATABASE = QStringLiteral("ticketing_dev");
    QString CTICKETINGTESTLOGINUSER = QStringLiteral("pemra_ext");
    QString CTICKETINGTESTLOGINPASSWORD;
    QString CTICKETINGPOSTUSER = QStringLiteral("tarvo");
    QString CTICKETINGPOSTPASSWORD;
    QString CTICKETINGCOOKIE;
    QString CNETADMINURL = QStringLiteral("https://ticketing.localhost/netadmin/subs_data.php");
    QString CHFCSOAPENDPOINTURL = QStringLiteral("https://ca.localhost/ws/smartconnect");
    QString CHFCSOAPWSDL = QStringLiteral("https://ca.localhost/devel/smartconnect/smartconnect.wsdl");
    QString CHFCSOAPUSERNAME = QStringLiteral("tarvo");
    QString CHFCSMARTCONNECTURL = QStringLiteral("https://ca.localhost/ws/smartconnect");
    QString CHFCSMARTCONNPASSWORD;
    QString CKSAENDPOINTURL =
        QStringLiteral("https://esr.localhost/esr-middleware-peer-tsz/ESR112TelephonyService");
    QString CKSAENDPOINTURL2 =
        QStringLiteral("https://esr2.localhost/esr-middleware-peer-tsz/ESR112TelephonyService");
};

// Where the databases are. The secondary ones are derived from the service
// settings each time they are asked for.
struct Endpoints {
    QString CSERVERTABLE = QStringLiteral("Rendszer/Server.Dbf");
    QString CEXTSERVERTABLE = QStringLiteral("Rendszer/Server.Dbf");
    QString CCHANNELSSERVERTABLE = QStringLiteral("Rendszer/Server.Dbf");
    QString CTICKETSERVERTABLE = QStringLiteral("Rendszer/Server.Dbf");
    QString CSERVER;
    QString CDATABASE;
    QString CUSER;
    QString CPASSWORD;
    unsigned CPORT = 3306;  // the local server may be a socket instead
    QString CSOCKET;
    // The chosen database is not the production one.
    bool LDEV = false;
    QString CCHANNELSSERVER, CCHANNELSDATABASE, CCHANNELSUSER, CCHANNELSPASSWORD;

    db::ConnectParams mainParams() const;
    db::ConnectParams channelsParams() const;
    // The external-login and ticketing databases as the service settings
    // name them (the test ticketing database on a test database).
    db::ConnectParams externalParams(const ServiceSettings& services) const;
    db::ConnectParams ticketParams(const ServiceSettings& services) const;
};

// The installation: the program folder, the data root and the secrets of
// "Tarvo.Ini".
struct Installation {
    QString CSALT;  // installation secret
    // Where the program works: lookup lists, working folders, text logs.
    QString programFolder;
    // The root of the bank, direct-debit, audit and PDF folders (the root of
    // the current drive in the original setting); empty means the working
    // folder.
    QString dataRoot;
    // Installation secrets of the server registry: the scrambling key word
    // and the editor's master password.
    QString registryKeyWord;
    QString registryMasterPassword;

    // The folders, one spelling each, under the data root (the working
    // folder when none is set) and the program folder.
    core::DataRoot folders() const;
};

// The program-wide values: created once at start-up with their defaults,
// alive until the program ends, passed by reference to whoever needs them.
struct Session : Colours, LookupLists, CompanyData, ServiceSettings, Endpoints, Installation {
    bool DEBUGMODE = true;
    bool LGLOBALSQLDEBUG = false;
    bool LSUDO = false;
    QString PROGNEV = QStringLiteral("Orsel Tarvo 3.8.6");
    LoggedUser AUSER;
    QString CGEPNEV;

    // The connections, owned by start-up.
    db::Database* OSERVER = nullptr;
    db::SecondaryDatabase* OEXTSERVER = nullptr;
    db::SecondaryDatabase* OCHANNELSSERVER = nullptr;
    db::SecondaryDatabase* OTICKETSERVER = nullptr;

    // The subscriber the desk has selected; none while no row is selected.
    core::SubscriberId AKTPARTID;

    // Installation values from "Tarvo.Ini" (section Telepites), overriding the
    // defaults above; secrets come only from here or from the system
    // parameters after login.
    void loadInstallationSettings(QSettings& ini);
    // The logged-in user's name on the secondary connections.
    void setSecondaryUser(const QString& userName);

    db::ConnectParams externalParams() const { return Endpoints::externalParams(*this); }
    db::ConnectParams ticketParams() const { return Endpoints::ticketParams(*this); }

    bool isAdministrator() const {
        return AUSER.userName == u"admin" || AUSER.admin == 1;
    }
};

}  // namespace tarvo::session
