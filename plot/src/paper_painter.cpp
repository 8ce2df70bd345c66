/*
 * Turns a PaperFrame, which holds paths and texts in points, into QPainter calls, and supplies the
 * font and text measures that layout code uses to size text. PaperTextMetrics measures once at one
 * large pixel size and scales linearly, so a width is proportional to the requested size.
 * PaintPaperFrame paints a white page, then every path, then every text on top. It saves and
 * restores the painter around its work, so the caller's painter state is unchanged afterwards.
 */
#include "lomarek/paper_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <memory>

namespace lomarek {
namespace {

// Text is measured at this size and scaled, so the widths do not depend on
// rounding at small sizes.
constexpr double kMeasureSize = 1000;

// Uses the view's length rather than a terminator, so the bytes need not end in a null.
QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QColor ColourOf(const PaperColour& c)
{
    return QColor(c.r, c.g, c.b);
}

QFont SizedFont(const QFont& font, double size)
{
    QFont sized = font;
    sized.setPointSizeF(size);
    return sized;
}

} // namespace

QFont PaperFont()
{
    QFont font(QString::fromLatin1(kPaperFontFamily));
    font.setStyleHint(QFont::SansSerif);
    // Hinting and kerning are turned off so that a string's advance depends only on its glyphs and
    // grows in proportion to size, which the scaled measurement below relies on.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

TextMetrics PaperTextMetrics(const QFont& font)
{
    QFont large = font;
    large.setPixelSize(static_cast<int>(kMeasureSize));
    // Shared so that the width closure, and every copy of it, uses one metrics object that lives
    // as long as any copy.
    const auto measure = std::make_shared<QFontMetricsF>(large);
    TextMetrics metrics;
    metrics.width = [measure](std::string_view text, double size) {
        // For example, if "10" advances 556 at 1000 pixels, then at size 9 its width is 556 * 9 /
        // 1000 = 5.004.
        return measure->horizontalAdvance(Text(text)) * size / kMeasureSize;
    };
    // Ascent and descent are per unit of size; multiply them by a font size to get lengths.
    metrics.ascent = measure->ascent() / kMeasureSize;
    metrics.descent = measure->descent() / kMeasureSize;
    return metrics;
}

void PaintPaperFrame(QPainter& painter, const PaperFrame& frame, const QFont& font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(0, 0, frame.width, frame.height), Qt::white);
    const QRectF plotArea(QPointF(frame.plotLeft, frame.plotTop), QPointF(frame.plotRight, frame.plotBottom));
    for (const PaperPath& path : frame.paths) {
        if (path.points.empty())
            continue;
        QPainterPath shape(QPointF(path.points.front().x, path.points.front().y));
        for (std::size_t i = 1; i < path.points.size(); ++i)
            shape.lineTo(path.points[i].x, path.points[i].y);
        if (path.closed)
            shape.closeSubpath();
        // Saved and restored per path so that one path's clip does not carry over to the next.
        painter.save();
        if (path.clipped)
            painter.setClipRect(plotArea);
        if (path.fill)
            painter.fillPath(shape, ColourOf(*path.fill));
        // A width of zero or less means the path is only filled, if it has a fill.
        if (path.lineWidth > 0) {
            // Ticks get flat caps so they end at their exact length; other lines get round caps,
            // and closed shapes get mitre joins for sharp corners.
            const bool tick = path.role == PaperPath::Role::MajorTick || path.role == PaperPath::Role::MinorTick;
            painter.strokePath(shape, QPen(ColourOf(path.stroke), path.lineWidth, Qt::SolidLine,
                                           tick ? Qt::FlatCap : Qt::RoundCap, path.closed ? Qt::MiterJoin : Qt::RoundJoin));
        }
        painter.restore();
    }
    // Every text is black and is drawn after all paths, so labels lie on top of lines and fills.
    painter.setPen(Qt::black);
    for (const PaperText& text : frame.texts) {
        painter.save();
        painter.setFont(SizedFont(font, text.size));
        // The origin is the start of the baseline, and the -90 degree turn about it makes vertical
        // text read from bottom to top.
        painter.translate(text.origin.x, text.origin.y);
        if (text.vertical)
            painter.rotate(-90);
        painter.drawText(QPointF(0, 0), Text(text.text));
        painter.restore();
    }
    painter.restore();
}

} // namespace lomarek
