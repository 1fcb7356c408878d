/*
 * Reads a whole file and splits it at each CR LF, decoding every piece from Windows-1250. A lone
 * CR or LF stays inside its piece.
 */
#include "core/lookup_list.h"

#include "core/codecs.h"

#include <QFile>

namespace tarvo::core {

Result<QStringList> readLookupList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("Rendszerhiba! Hiányzó állomány: ") + path, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    QStringList items;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf("\r\n", start);
        if (at < 0) {
            // With no CR LF left, the rest of the file, possibly empty, is the last element.
            items.append(fromCp1250(QByteArrayView(bytes).sliced(start)));
            break;
        }
        items.append(fromCp1250(QByteArrayView(bytes).sliced(start, at - start)));
        start = at + 2;
    }
    return items;
}

}  // namespace tarvo::core
