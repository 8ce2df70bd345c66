#pragma once

#include <QFont>

#include "lomarek/paper_frame.h"

class QPainter;

namespace lomarek {

// The family of printed figures: a proportional sans serif that Debian
// installs with fonts-dejavu-core and that PDF files may embed.
inline constexpr const char* kPaperFontFamily = "DejaVu Sans";

// The figures' font, without hinting, so that text measures the same at every
// size and resolution.
QFont PaperFont();

// Widths, ascent and descent of the font in points, as the painter draws it.
TextMetrics PaperTextMetrics(const QFont& font);

// Draws a frame on a painter whose device has 72 units to the inch, so that
// a unit is a point: white, then the paths and the texts in order.
void PaintPaperFrame(QPainter& painter, const PaperFrame& frame, const QFont& font);

} // namespace lomarek
