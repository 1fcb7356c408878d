/*
 * Builds minimal ODT and DOCX packages as zip archives for the tests, and reads single entries
 * back out. writeOdt and writeDocx assemble an ordered list of entries from the XML helpers
 * odtContent, odtStyles and wordPart. Each helper wraps caller-supplied markup in a fixed document
 * root. writeZip writes the list in that order, and readZipPart opens an archive read-only to
 * return one entry's bytes. The body, footer and header strings are spliced in unescaped, so
 * callers pass ready-made XML fragments.
 */
#pragma once

// Small .odt and .docx templates written by the tests, and their parts read
// back with libzip.

#include <zip.h>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

namespace tarvo::test {

using ZipParts = QList<QPair<QString, QByteArray>>;

// Deletes any existing file, then creates the archive. It returns false if the archive cannot be
// opened, an entry cannot be added, or zip_close fails. The buffer sources are made with freep 0,
// so libzip does not own the bytes, which are only read when zip_close writes the archive; parts
// must therefore stay alive until this function returns.
inline bool writeZip(const QString& path, const ZipParts& parts) {
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) {
        return false;
    }
    for (const auto& [name, bytes] : parts) {
        zip_source_t* s =
            zip_source_buffer(z, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t at = zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        if (at < 0) {
            // A failed zip_file_add leaves the source with the caller, so it is freed here and the
            // whole archive is discarded instead of writing a partial file.
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
        // The mimetype entry is stored uncompressed, as ODF readers expect; every other entry
        // keeps libzip's default compression.
        if (name == u"mimetype") {
            zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
        }
    }
    return zip_close(z) == 0;
}

// Returns an empty array when the archive cannot be opened or holds no entry with that exact name,
// so a missing part and an empty part look the same. The entry is read in 4096-byte chunks until
// zip_fread returns 0 at the end or a negative value on error.
inline QByteArray readZipPart(const QString& path, const QString& name) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z) {
        return {};
    }
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), 0)) {
        char buffer[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<qsizetype>(n));
        }
        zip_fclose(f);
    }
    // zip_discard closes the read-only archive without writing anything back.
    zip_discard(z);
    return out;
}

// The root declares only the office and text namespaces, so body may use text: elements and
// nothing else prefixed.
inline QByteArray odtContent(const QString& body) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<office:document-content "
                           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                           "office:version=\"1.3\">"
                           "<office:body><office:text>") +
            body + QStringLiteral("</office:text></office:body></office:document-content>"))
        .toUtf8();
}

inline QByteArray odtStyles(const QString& footer) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<office:document-styles "
                           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                           " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:"
                           "master-styles>"
                           "<style:master-page style:name=\"Standard\"><style:footer>") +
            footer +
            QStringLiteral("</style:footer></style:master-page></office:master-styles></"
                           "office:document-styles>"))
        .toUtf8();
}

// mimetype is first in the list, and writeZip adds entries in list order; the default empty footer
// yields an empty style:footer element.
inline bool writeOdt(const QString& path, const QString& body, const QString& footer = {}) {
    return writeZip(
        path, {{QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.text")},
               {QStringLiteral("content.xml"), odtContent(body)},
               {QStringLiteral("styles.xml"), odtStyles(footer)}});
}

// root names the element after the w: prefix and is read as Latin-1: "hdr" with body B gives
// <w:hdr xmlns:w="...">B</w:hdr>.
inline QByteArray wordPart(const char* root, const QString& body) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:") +
            QString::fromLatin1(root) +
            QStringLiteral(
                " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">") +
            body + QStringLiteral("</w:") + QString::fromLatin1(root) + u'>')
        .toUtf8();
}

// The content-types part is a bare <Types/> element, and header1.xml is always written, with an
// empty w:hdr when no header is given.
inline bool writeDocx(const QString& path, const QString& body, const QString& header = {}) {
    return writeZip(
        path,
        {{QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>")},
         {QStringLiteral("word/document.xml"),
          wordPart("document", QStringLiteral("<w:body>") + body + QStringLiteral("</w:body>"))},
         {QStringLiteral("word/header1.xml"), wordPart("hdr", header)}});
}

}  // namespace tarvo::test
