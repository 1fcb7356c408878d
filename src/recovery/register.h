#pragma once

#include "core/money.h"
#include "core/result.h"
#include "core/subscriber_id.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::recovery {

// A case's status: its code in `recuperations.status` and its label.
struct StatusInfo {
    QString code;
    QString label;
    bool open = false;  // the desk treats the subscriber's debt as under recovery
};
// The twelve statuses in the order of the status chooser (Combo_SetStatus).
const QList<StatusInfo>& statuses();
QStringList setStatusLabels();
// The code at a chooser position (0-based); empty outside the twelve.
QString statusAt(int index);
// The chooser position of a code; -1 when it is none of the twelve.
int statusIndex(const QString& code);
QString statusLabel(const QString& code);

// The order chooser (Combo_OrderBy) and the status filter
// (Combo_StatusFilter), in their positions.
QStringList orderLabels();
QStringList statusFilterLabels();

struct CaseFilter {
    QString subId;                        // "Azonosító": equal
    QString city;                         // "Település": beginning with
    QString street;                       // "Utca": address beginning with
    QString houseNumber;                  // "H.sz.": address containing, only with the street
    int order = 0;                        // position in orderLabels()
    int statusFilter = 0;                 // position in statusFilterLabels()
    bool excludeFinished = true;          // NEM (behajtva ÉS Sikeresen lezárva)
    bool onlyClosedNotCollected = false;  // [NEM Behajtva] ÉS Sikeresen lezárva
    bool onlyWithExtStatus = false;       // Van behajtói (ext.) státusza
};

// One case as the register shows it. toke, behajtandoFT and behajtottFt are
// worked out when read: the debt counts positive (the balance is negative
// for arrears), collected is the live payments since the case's date.
struct Case {
    qint64 id = 0;
    core::SubscriberId subId;
    QDate datum;
    QString name, irsz, city, address, tel;
    core::Money egyenleg;  // the balance at opening, negative for arrears
    core::Money akciosKedvezmeny, eszkozAra, kezelesiKtg, kamat;
    core::Money toke, behajtandoFT, behajtottFt;
    QString eszkozTipusa, eszkozAzonositoja, eszkozTartozeka;
    QString status, extStatus, extDetails, extModified, megjegyzes, tmp;
    bool deleted = false;

    // The debt part of the principal: the opening balance turned positive.
    core::Money debt() const { return -egyenleg; }
};

// RECUP_GRID_FILL's query: the cases that pass the filter, in its order.
core::Result<QList<Case>> listCases(db::Database& db, const CaseFilter& filter);
core::Result<Case> readCase(db::Database& db, qint64 id);

// What "Ment" takes from the detail fields; amounts as typed.
struct CaseEdit {
    QString akciosKedvezmeny, eszkozAra, kezelesiKtg, kamat;
    QString eszkozTipusa, eszkozAzonositoja, eszkozTartozeka;
    QString extStatus, megjegyzes;
    int statusIndex = -1;  // position in setStatusLabels()
};

// ONACTION_SAVERECUPERATIONRECORD: checks the amounts (empty is 0) and the
// status, writes the case and reads it back. "torolni" marks the case for
// deletion, any other status clears the mark.
core::Result<Case> saveCase(db::Database& db, qint64 id, const CaseEdit& edit);

// "Jelöltek törlése": removes every case marked for deletion; the count.
core::Result<qint64> deleteMarked(db::Database& db);

// True when the agency's data names another debtor than the case: the part
// before its last " - " differs from the name (the grid paints it light red).
bool agencyNameDiffers(const QString& name, const QString& extDetails);

// labelCustomerDetails' text.
QString customerDetails(const Case& c);

}  // namespace tarvo::recovery
