#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace tarvo::contracts {

// Placeholders and their values, replaced in this order. A "\n" in a value
// becomes a line break of the document.
using Replacements = QList<QPair<QString, QString>>;

enum class TemplateKind { OpenDocument, WordXml };

// The kind of a template by its name: .odt and .ott are OpenDocument, .docx
// is Word XML. Anything else (a binary .doc among them) is refused with a
// message asking for one of those.
core::Result<TemplateKind> templateKind(const QString& fileName);

// Replaces every occurrence of each placeholder in one XML part of a
// document (content.xml, styles.xml, word/document.xml, a header or footer).
// The text of a paragraph is read across its runs and spans, so a
// placeholder that the word processor split over several runs is still
// found; the value takes the place of the first run's part and the others
// lose theirs. Values are stored as text, so "&" and "<" are escaped.
core::Result<QByteArray> mergePart(const QByteArray& xml, TemplateKind kind,
                                   const Replacements& replacements);

// Replaces the placeholders in every text part of the document file at path
// (a copy, changed in place): content.xml and styles.xml of an OpenDocument
// file, word/document.xml with its headers and footers of a Word file. An
// error leaves the file as it was.
core::Result<void> mergeDocument(const QString& path, TemplateKind kind,
                                 const Replacements& replacements);

}  // namespace tarvo::contracts
