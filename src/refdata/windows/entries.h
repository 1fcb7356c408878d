#pragma once

#include "refdata/windows/screen.h"
#include "ui/entry_registry.h"

namespace tarvo::refdata {

// The menu entries of the reference screens and the catalogue (menu use:
// the picker result is not needed there).
void registerReferenceEntries(ui::EntryRegistry& entries, const ScreenContext& context);

}  // namespace tarvo::refdata
