/*
 * Converts dialog-template units into pixels for a font. A horizontal unit is a quarter of the
 * average letter width, and a vertical unit is an eighth of the font's height. The file also
 * registers substitute families for the form's gothic font name.
 */
#include "form_units.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "lomarek/label_font.h"

namespace lomarek {
FormUnits::FormUnits(const QFont& font, double narrowestAverageWidth)
{
    const QFontMetrics metrics(font);
    // The average over the 52 Latin letters, rounded as the platform rounds it.
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // For letters = 312: 312 / 26 = 12, then (12 + 1) / 2 = 6, which halves the double width with
    // rounding up.
    const int average = (letters / 26 + 1) / 2;
    m_averageWidth = std::max<double>(average, narrowestAverageWidth);
    m_height = metrics.height();
}

int FormUnits::X(int units) const
{
    return static_cast<int>(std::lround(units * m_averageWidth / 4.0));
}

int FormUnits::Y(int units) const
{
    return static_cast<int>(std::lround(units * m_height / 8.0));
}

QRect FormUnits::Map(int x, int y, int width, int height) const
{
    const int left = X(x);
    const int top = Y(y);
    // Both edges are mapped and then subtracted, so boxes that touch in units also touch in
    // pixels. For example, with width 6, X(1) = 2 and X(2) = 3.
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

void RegisterJapaneseFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"),
                               QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")});
    RegisterLabelFontSubstitutes();
}

} // namespace lomarek
