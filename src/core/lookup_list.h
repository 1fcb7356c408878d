#pragma once

#include "core/result.h"

#include <QStringList>

namespace tarvo::core {

// A lookup list of the "Rendszer" folder: a Windows-1250 text split at
// every CR LF; pieces are kept untrimmed, so a file ending in CR LF yields a
// last, empty element. A missing file is an error carrying the message
// "Rendszerhiba! Hiányzó állomány: " and the path.
Result<QStringList> readLookupList(const QString& path);

}  // namespace tarvo::core
