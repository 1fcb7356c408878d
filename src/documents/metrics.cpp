/*
 * Measures text in millimetres from libharu's built-in metrics for the twelve Helvetica, Times and
 * Courier base fonts, and maps a font's family, weight and slant to a PDF base font name and a
 * screen family. Any family name is reduced to one of three families by its prefix. The width
 * tables are read once, on first use, into a static array indexed by family, bold and italic.
 * textWidth converts the text to ISO 8859-2 bytes and adds the per-byte widths, so renderers that
 * place text by these numbers all agree.
 */
#include "documents/metrics.h"

#include "core/codecs.h"

#include <hpdf.h>

#include <array>

namespace tarvo::documents {
namespace {

enum Family { Helvetica, Times, Courier };

// Trimmed, lower-case prefix match: "Times New Roman" and "courier new" match, while "Arial", an
// empty name or any other family falls back to Helvetica.
Family familyOf(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n.startsWith(u"times")) {
        return Times;
    }
    if (n.startsWith(u"courier")) {
        return Courier;
    }
    return Helvetica;
}

// Glyph widths (thousandths of the size) of the twelve base fonts in the
// ISO 8859-2 encoding, read once from libharu's built-in font metrics.
struct FontTable {
    std::array<quint16, 256> widths{};
    int ascent = 0;
    int descent = 0;
};

struct MetricsTables {
    std::array<FontTable, 12> fonts;

    // Slot i is family times 4 plus bold on bit 0 and italic on bit 1, so slot 5 is Times bold;
    // tableOf must build the same index. A font libharu cannot supply leaves its slot at zero, so
    // text in it measures 0 mm.
    MetricsTables() {
        HPDF_Doc doc = HPDF_New(nullptr, nullptr);
        for (int i = 0; i < 12; ++i) {
            Font f;
            f.family = i / 4 == Helvetica ? QStringLiteral("Arial")
                       : i / 4 == Times   ? QStringLiteral("Times New Roman")
                                          : QStringLiteral("Courier New");
            f.bold = (i & 1) != 0;
            f.italic = (i & 2) != 0;
            HPDF_Font font =
                doc ? HPDF_GetFont(doc, baseFontName(f).constData(), "ISO8859-2") : nullptr;
            if (!font) {
                continue;
            }
            FontTable& t = fonts[static_cast<size_t>(i)];
            t.ascent = HPDF_Font_GetAscent(font);
            t.descent = HPDF_Font_GetDescent(font);
            // Control bytes below 32 keep width 0.
            for (int c = 32; c < 256; ++c) {
                const HPDF_BYTE b[2] = {static_cast<HPDF_BYTE>(c), 0};
                t.widths[static_cast<size_t>(c)] =
                    static_cast<quint16>(HPDF_Font_TextWidth(font, b, 1).width);
            }
        }
        if (doc) {
            HPDF_Free(doc);
        }
    }
};

const FontTable& tableOf(const Font& font) {
    // Built once on first call; C++ makes the initialisation of a function-local static happen
    // only once, even across threads.
    static const MetricsTables tables;
    const int index = familyOf(font.family) * 4 + (font.bold ? 1 : 0) + (font.italic ? 2 : 0);
    return tables.fonts[static_cast<size_t>(index)];
}

}  // namespace

QByteArray baseFontName(const Font& font) {
    switch (familyOf(font.family)) {
        case Times:
            return font.bold && font.italic ? "Times-BoldItalic"
                   : font.bold              ? "Times-Bold"
                   : font.italic            ? "Times-Italic"
                                            : "Times-Roman";
        case Courier:
            return font.bold && font.italic ? "Courier-BoldOblique"
                   : font.bold              ? "Courier-Bold"
                   : font.italic            ? "Courier-Oblique"
                                            : "Courier";
        case Helvetica:
            break;
    }
    return font.bold && font.italic ? "Helvetica-BoldOblique"
           : font.bold              ? "Helvetica-Bold"
           : font.italic            ? "Helvetica-Oblique"
                                    : "Helvetica";
}

QString screenFamily(const Font& font) {
    switch (familyOf(font.family)) {
        case Times:
            return QStringLiteral("Liberation Serif");
        case Courier:
            return QStringLiteral("Liberation Mono");
        case Helvetica:
            break;
    }
    return QStringLiteral("Liberation Sans");
}

double textWidth(const QString& text, const Font& font) {
    const FontTable& t = tableOf(font);
    const QByteArray bytes = core::toIso88592(text);
    qint64 units = 0;
    for (const char c : bytes) {
        units += t.widths[static_cast<unsigned char>(c)];
    }
    // Widths are thousandths of the font size: 5000 units at 10 pt is 50 pt, which times 25.4/72
    // gives about 17.64 mm.
    return static_cast<double>(units) / 1000.0 * font.size * kMmPerPoint;
}

double ascent(const Font& font) {
    return tableOf(font).ascent / 1000.0 * font.size * kMmPerPoint;
}

double descent(const Font& font) {
    // Negated so a descent stored below the baseline as a negative number comes out as a positive
    // distance.
    return -tableOf(font).descent / 1000.0 * font.size * kMmPerPoint;
}

}  // namespace tarvo::documents
