#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tarvo::core {

// Table-driven single-byte code pages used at the program's file and format
// boundaries. Characters the code page lacks are written as '?', and
// *lossless (when given) turns false.
QString fromCp1250(QByteArrayView bytes);
QByteArray toCp1250(QStringView text, bool* lossless = nullptr);
QString fromIso88592(QByteArrayView bytes);
QByteArray toIso88592(QStringView text, bool* lossless = nullptr);

}  // namespace tarvo::core
