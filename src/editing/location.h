#pragma once

#include "editing/subscriber.h"

namespace tarvo::editing {

// HELYFEL's gate: a selected subscriber, or a prefill with a name or a
// town. Otherwise the refusal to show.
std::optional<Refusal> mayOpenLocation(EditingContext& ctx, const LocationForm& prefill);

core::Result<LocationForm> readLocation(db::Database& db, const QString& id);

std::optional<Refusal> validateLocation(const LocationForm& form);

// HELYMENT: a new location belongs to AKTPARTID. The value is the saved
// location's id (the desk's tree is then rebuilt); refused, the form stays
// open.
core::Verdict<QString> HELYMENT(EditingContext& ctx, LocationForm& form, bool isNew);

// An item of the desk's tree: its kind ("H" a location, "C" a rate), id and
// shown text.
struct TreeItem {
    QString kind;
    QString id;
    QString text;
};

// True when the location carries packages or phones (set-top boxes do not
// count); an error when that could not be read.
core::Result<bool> locationInUse(db::Database& db, const QString& id);

// HELYTOROL: deletes the selected location after the guards and the
// clerk's confirmation; the value is true when it was deleted.
core::Verdict<bool> HELYTOROL(EditingContext& ctx, const TreeItem& item);

// ELOFIZETOTOROL: subscribers are never deleted; what the clerk is told.
Refusal ELOFIZETOTOROL();

}  // namespace tarvo::editing
