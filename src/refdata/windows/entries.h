#pragma once

#include "refdata/windows/screen.h"
#include "ui/entry_registry.h"
#include "ui/services.h"

#include <memory>

namespace tarvo::refdata {

// The menu entries of the reference screens and the catalogue (menu use:
// the picker result is not needed there).
void registerReferenceEntries(ui::EntryRegistry& entries, const ScreenContext& context);

// The screens' context made from the program's services; openRecipe opens a
// product's promotion recipe (a module above this one fills it).
using OpenRecipe = std::function<void(QWidget* parent, const QString& id, const QString& name)>;
std::shared_ptr<const ScreenContext> screenContext(const ui::Services& services,
                                                   OpenRecipe openRecipe = {});
// The same registration from the program's services; the context lives as
// long as the registry.
void registerReferenceEntries(const ui::Services& services, OpenRecipe openRecipe);

}  // namespace tarvo::refdata
