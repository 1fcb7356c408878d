#pragma once

#include "documents/document.h"

#include <QByteArray>
#include <QString>

namespace tarvo::documents {

// The base font a family, weight and slant print in ("Helvetica-Bold").
QByteArray baseFontName(const Font& font);
// The screen and printer font family of the same metrics ("Liberation Sans").
QString screenFamily(const Font& font);

// Text widths and heights from the PDF base fonts' metrics, in millimetres.
// Every renderer places text by these, so a right-aligned column lines up the
// same on paper, in the preview and in the PDF.
double textWidth(const QString& text, const Font& font);
// Distance from a line's top to its baseline.
double ascent(const Font& font);
double descent(const Font& font);

inline constexpr double kMmPerPoint = 25.4 / 72.0;

}  // namespace tarvo::documents
