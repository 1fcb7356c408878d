/*
 * Reads one member of a zip archive through libzip as UTF-8 text. An archive that cannot be opened
 * or a member that is absent gives an empty string.
 */
#pragma once

#include <zip.h>
#include <QByteArray>
#include <QFile>
#include <QString>

namespace tarvo::test {

// The contents of one member of an .xlsx (a zip file).
inline QString zipMember(const QString& path, const char* member) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        return {};
    }
    QByteArray out;
    if (zip_file_t* f = zip_fopen(archive, member, 0)) {
        char buffer[65536];
        zip_int64_t n = 0;
        // Appends 64 KiB chunks until zip_fread returns 0 at the end or a negative value on error.
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<qsizetype>(n));
        }
        zip_fclose(f);
    }
    zip_close(archive);
    return QString::fromUtf8(out);
}

}  // namespace tarvo::test
