/*
 * Fills the placeholders of a word-processor template that is held as a zip archive. mergeDocument
 * opens the archive and picks the XML parts that hold text. It passes each part to mergePart,
 * which parses it with pugixml and lists every paragraph. For each placeholder, in the given
 * order, replaceInParagraph rebuilds each paragraph's visible text from its text nodes, finds the
 * placeholder in it, and rewrites the nodes it spans. The merged parts are held in memory and go
 * into the archive only at zip_close, so a failure anywhere before that leaves the file on disk
 * unchanged.
 */
#include "contracts/template_merge.h"

#include <zip.h>
#include <QFileInfo>
#include <pugixml.hpp>

#include <memory>
#include <sstream>
#include <vector>

namespace tarvo::contracts {
namespace {

// Marks a tab, a space element or a break inside a paragraph's text, so that
// no placeholder is found across one.
constexpr char16_t kSeparator = u'\x01';

// A piece of a paragraph's text: a text node, or a separator element.
struct Segment {
    // Separator segments have no node, so the replace loop skips them; they only shift the
    // offsets.
    pugi::xml_node node;  // the text node; empty for a separator
    QString text;
};

// Covers both kinds of paragraph: "text:h" headings count as paragraphs in OpenDocument, and only
// "w:p" counts in Word.
bool isParagraph(const pugi::xml_node& n, TemplateKind kind) {
    const std::string_view name = n.name();
    return kind == TemplateKind::WordXml ? name == "w:p" : (name == "text:p" || name == "text:h");
}

// In OpenDocument, "text:s" is a run of spaces; treating it as a separator means a placeholder
// with a space in it cannot match across one.
bool isSeparator(const pugi::xml_node& n, TemplateKind kind) {
    const std::string_view name = n.name();
    if (kind == TemplateKind::WordXml) {
        return name == "w:tab" || name == "w:br" || name == "w:cr";
    }
    return name == "text:s" || name == "text:tab" || name == "text:line-break";
}

// The paragraph's text pieces in document order; nested paragraphs (a note,
// a frame's text) are paragraphs of their own.
void collect(const pugi::xml_node& parent, TemplateKind kind, std::vector<Segment>& out) {
    // Collection stops at nested paragraphs, so their text is neither joined into this paragraph
    // nor replaced twice. paragraphs() still lists them, and they are handled on their own.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            // Word keeps text only inside w:t; the rest is markup whitespace.
            if (kind == TemplateKind::OpenDocument || std::string_view(parent.name()) == "w:t") {
                out.push_back({child, QString::fromUtf8(child.value())});
            }
        } else if (child.type() == pugi::node_element) {
            if (isParagraph(child, kind)) {
                continue;
            }
            if (isSeparator(child, kind)) {
                out.push_back({{}, QString(kSeparator)});
            } else {
                collect(child, kind, out);
            }
        }
    }
}

// In Word, the node's parent is always a w:t, because collect() takes Word text only from there.
// Without xml:space="preserve", Word trims leading and trailing spaces, which a value or the text
// around it may rely on.
void setText(pugi::xml_node node, const QString& text, TemplateKind kind) {
    const QByteArray utf8 = text.toUtf8();
    node.set_value(utf8.constData());
    if (kind == TemplateKind::WordXml) {
        pugi::xml_node t = node.parent();
        if (!t.attribute("xml:space")) {
            t.append_attribute("xml:space") = "preserve";
        }
    }
}

// Puts a value with line breaks into a text node: the first line stays, each
// further line follows a break element.
void splitLines(pugi::xml_node node, TemplateKind kind) {
    // For example, "A\nB\nC" becomes "A", break, "B", break, "C". Each pass keeps the part before
    // the first newline in the current node and moves the rest into a new node after a new break.
    QString text = QString::fromUtf8(node.value());
    qsizetype at = text.indexOf(u'\n');
    while (at >= 0) {
        const QString rest = text.mid(at + 1);
        setText(node, text.left(at), kind);
        if (kind == TemplateKind::WordXml) {
            pugi::xml_node t = node.parent();
            pugi::xml_node run = t.parent();
            // The break and the new w:t are placed inside the same run, right after the old w:t,
            // so the run's formatting carries over to every line.
            pugi::xml_node br = run.insert_child_after("w:br", t);
            pugi::xml_node next = run.insert_child_after("w:t", br);
            node = next.append_child(pugi::node_pcdata);
        } else {
            pugi::xml_node parent = node.parent();
            pugi::xml_node br = parent.insert_child_after("text:line-break", node);
            node = parent.insert_child_after(pugi::node_pcdata, br);
        }
        setText(node, rest, kind);
        text = rest;
        at = text.indexOf(u'\n');
    }
}

// Replaces every occurrence of one placeholder in one paragraph.
void replaceInParagraph(pugi::xml_node paragraph, TemplateKind kind, const QString& placeholder,
                        const QString& value) {
    for (;;) {
        // The segments are collected again on each pass, because the previous pass changed the
        // text nodes and may have added new ones through splitLines.
        std::vector<Segment> segments;
        collect(paragraph, kind, segments);
        QString whole;
        for (const Segment& s : segments) {
            whole += s.text;
        }
        // Searching from the start each time is safe: a value never
        // contains its own placeholder's brackets in a way that matches
        // again, because the search resumes after the inserted value.
        qsizetype found = whole.indexOf(placeholder);
        if (found < 0) {
            return;
        }
        // Worked example with runs "ab[NE" and "V]c", placeholder "[NEV]" and value "Kiss". The
        // whole text is "ab[NEV]c", with found 2 and end 7. The first run (0..5) cuts 2..5 and
        // becomes "abKiss". The second run (5..8) cuts 0..2 and becomes "c".
        const qsizetype end = found + placeholder.size();
        qsizetype offset = 0;
        pugi::xml_node first;
        for (Segment& s : segments) {
            const qsizetype from = offset;
            const qsizetype to = offset + s.text.size();
            offset = to;
            // Segments wholly before or after the match are left alone, as are separators.
            if (to <= found || from >= end || !s.node) {
                continue;
            }
            const qsizetype cutFrom = std::max(found, from) - from;
            const qsizetype cutTo = std::min(end, to) - from;
            QString text = s.text;
            // Only the first text node the match touches gets the value. The later nodes just lose
            // their share of the placeholder, so their formatting stays the same.
            if (!first) {
                text = text.left(cutFrom) + value + text.mid(cutTo);
                first = s.node;
            } else {
                text = text.left(cutFrom) + text.mid(cutTo);
            }
            setText(s.node, text, kind);
        }
        // Line breaks are applied after the whole match has been rewritten, so the offsets
        // computed above still referred to the unsplit text.
        if (value.contains(u'\n') && first) {
            splitLines(first, kind);
        }
        // A value that contains the placeholder itself would loop; such a
        // value is left after its first insertion.
        if (value.contains(placeholder)) {
            return;
        }
    }
}

// The walk goes on into paragraphs too, so nested ones (a note, a frame's text) are listed after
// the paragraph that holds them.
void paragraphs(pugi::xml_node node, TemplateKind kind, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (isParagraph(child, kind)) {
            out.push_back(child);
        }
        paragraphs(child, kind, out);
    }
}

// Used on every early return: zip_discard drops all pending changes without writing, which is what
// leaves the file untouched on error.
struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) {
            zip_discard(z);
        }
    }
};

QString zipError(zip_t* z) {
    return QString::fromUtf8(zip_strerror(z));
}

}  // namespace

// The suffix is lowercased, so "Sablon.DOCX" is accepted as Word XML.
core::Result<TemplateKind> templateKind(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"odt" || suffix == u"ott") {
        return TemplateKind::OpenDocument;
    }
    if (suffix == u"docx") {
        return TemplateKind::WordXml;
    }
    return core::fail(QStringLiteral("A(z) ") + QFileInfo(fileName).fileName() +
                          QStringLiteral(" sablon formátuma nem használható. Kérem .odt vagy .docx "
                                         "formátumú sablont válasszon!"),
                      fileName);
}

core::Result<QByteArray> mergePart(const QByteArray& xml, TemplateKind kind,
                                   const Replacements& replacements) {
    pugi::xml_document doc;
    // parse_ws_pcdata keeps whitespace-only text nodes, such as a run holding just a space, so
    // they survive the rewrite. parse_declaration keeps the XML declaration so that it is written
    // back out.
    const pugi::xml_parse_result parsed = doc.load_buffer(
        xml.constData(), static_cast<size_t>(xml.size()),
        pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration, pugi::encoding_utf8);
    if (!parsed) {
        return core::fail(QStringLiteral("A dokumentum szerkezete hibás."),
                          QString::fromUtf8(parsed.description()));
    }
    std::vector<pugi::xml_node> found;
    paragraphs(doc, kind, found);
    // Placeholders form the outer loop, so they are applied in list order. A placeholder that sits
    // inside an earlier placeholder's value is therefore replaced as well.
    for (const auto& [placeholder, value] : replacements) {
        for (const pugi::xml_node& p : found) {
            replaceInParagraph(p, kind, placeholder, value);
        }
    }
    std::ostringstream out;
    // format_raw adds no indentation. Indentation would insert new whitespace text nodes into the
    // document.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string bytes = out.str();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

core::Result<void> mergeDocument(const QString& path, TemplateKind kind,
                                 const Replacements& replacements) {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), 0, &error));
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString detail = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return core::fail(QStringLiteral("A dokumentum nem olvasható: ") + path, detail);
    }
    // The changed parts stay alive until the archive is written.
    std::vector<QByteArray> kept;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name =
            QString::fromUtf8(zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0));
        // Only these parts are merged. Every other entry, including images and other XML, is
        // copied unchanged.
        const bool text = kind == TemplateKind::OpenDocument
                              ? (name == u"content.xml" || name == u"styles.xml")
                              : (name == u"word/document.xml" ||
                                 (name.startsWith(u"word/header") && name.endsWith(u".xml")) ||
                                 (name.startsWith(u"word/footer") && name.endsWith(u".xml")));
        if (!text) {
            continue;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            return core::fail(QStringLiteral("A dokumentum nem olvasható: ") + path,
                              zipError(archive.get()));
        }
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            return core::fail(QStringLiteral("A dokumentum nem olvasható: ") + path,
                              zipError(archive.get()));
        }
        // The buffer is sized from the entry's uncompressed size. A short read is treated as
        // unreadable rather than merging truncated XML.
        QByteArray xml(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, xml.data(), st.size);
        zip_fclose(file);
        if (read < 0 || static_cast<zip_uint64_t>(read) != st.size) {
            return core::fail(QStringLiteral("A dokumentum nem olvasható: ") + path, name);
        }
        auto merged = mergePart(xml, kind, replacements);
        if (!merged) {
            merged.error().detail = name + QStringLiteral(": ") + merged.error().detail;
            merged.error().message = QStringLiteral("A dokumentum nem dolgozható fel: ") + path;
            return std::unexpected(merged.error());
        }
        kept.push_back(std::move(*merged));
        zip_source_t* source = zip_source_buffer(archive.get(), kept.back().constData(),
                                                 static_cast<zip_uint64_t>(kept.back().size()), 0);
        // After a successful replace the archive owns the source. It is freed here only when the
        // replace did not take it.
        if (!source ||
            zip_file_replace(archive.get(), static_cast<zip_uint64_t>(i), source, 0) != 0) {
            if (source) {
                zip_source_free(source);
            }
            return core::fail(QStringLiteral("A dokumentum nem írható: ") + path,
                              zipError(archive.get()));
        }
    }
    // When zip_close fails, the archive stays open, and the unique_ptr then discards it.
    if (zip_close(archive.get()) != 0) {
        return core::fail(QStringLiteral("A dokumentum nem írható: ") + path,
                          zipError(archive.get()));
    }
    // A successful zip_close has already freed the archive, so ownership is given up to keep
    // ZipCloser from discarding it a second time.
    archive.release();
    return {};
}

}  // namespace tarvo::contracts
