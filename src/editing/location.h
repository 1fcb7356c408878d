#pragma once

#include "editing/subscriber.h"

namespace tarvo::editing {

// HELYFEL's gate: a selected subscriber, or a prefill with a name or a
// town. Otherwise the clerk is told and false is returned.
bool mayOpenLocation(EditingContext& ctx, const LocationForm& prefill);

core::Result<LocationForm> readLocation(db::Database& db, const QString& id);

std::optional<Refusal> validateLocation(const LocationForm& form);

// HELYMENT: a new location belongs to AKTPARTID. True when saved (the desk's
// tree is then rebuilt); false leaves the form open.
bool HELYMENT(EditingContext& ctx, LocationForm& form, bool isNew);

// An item of the desk's tree: its kind ("H" a location), id and text. The
// desk hands it over as "kind<TAB>id<TAB>text".
struct TreeItem {
    QString kind;
    QString id;
    QString text;
    static TreeItem parse(const QString& argument);
    // From the text of the desk's tree item: its letter, a blank, the id in
    // ten places, then the description.
    static TreeItem fromItemText(const QString& itemText);
};

// True when the location carries packages or phones (set-top boxes do not
// count).
bool locationInUse(db::Database& db, const QString& id);

// HELYTOROL: deletes the selected location after the guards and a question;
// true when it was deleted.
bool HELYTOROL(EditingContext& ctx, const TreeItem& item);

// ELOFIZETOTOROL: subscribers are never deleted.
void ELOFIZETOTOROL(EditingContext& ctx);

}  // namespace tarvo::editing
