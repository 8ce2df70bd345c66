#include "lomarek/plot_painter.h"

#include <QFontInfo>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <utility>
#include <vector>

namespace lomarek {
namespace {

// The viewport shows plot coordinates from -0.2 to 1.2: 250 pixels a unit.
constexpr double kPlotLow = -0.2;
constexpr double kUnitPixels = 250.0;

// Where OpenGL puts a raster position on the window's viewport: computed in
// 32-bit floats from the projection's bounds as floats, as the driver does,
// so that a label lands on the window's pixel also where the exact value
// would be a whole number.
float WindowCoordinate(float v, float low, float high)
{
    const float m = 2.0f / (high - low);
    const float t = -(high + low) / (high - low);
    const float half = kPlotPixels / 2.0f;
    return (m * v + t) * half + half;
}

QColor ColourOf(Material material)
{
    switch (material) {
    case Material::Red:
        return QColor::fromRgbF(1, 0, 0);
    case Material::Orange:
        return QColor::fromRgbF(1, 0.5f, 0);
    case Material::Black:
        break;
    }
    return QColor::fromRgbF(0, 0, 0);
}

struct Segment {
    QPointF from;
    QPointF to;
    QColor fromColour;
    QColor toColour;
};

class FramePainter {
public:
    FramePainter(QPainter& painter, double scale, bool smooth)
        : m_painter(painter), m_scale(scale), m_raster(painter.paintEngine()->type() == QPaintEngine::Raster),
          // OpenGL sets a line that runs along a pixel edge in the column left
          // of it, Qt's rasteriser in the one right of it.
          m_lineNudge(m_raster && !smooth ? -1.0 / 32 : 0.0, 0.0),
          // Lines wholly outside are dropped and the rest cut a little beyond
          // the edges, so that far-off vertices never reach the paint engine.
          m_box(-2 * scale, -2 * scale, (kPlotPixels + 4) * scale, (kPlotPixels + 4) * scale)
    {
    }

    QPointF Map(double x, double y) const
    {
        return {(x - kPlotLow) * kUnitPixels * m_scale, (y - kPlotLow) * kUnitPixels * m_scale};
    }

    void Markers(const std::vector<PlotPrimitive>& markers)
    {
        m_painter.setPen(Qt::NoPen);
        for (const PlotPrimitive& marker : markers) {
            for (std::size_t q = 0; q + 4 <= marker.vertices.size(); q += 4) {
                QPolygonF quad;
                for (std::size_t k = q; k < q + 4; ++k)
                    quad << Map(marker.vertices[k].x, marker.vertices[k].y);
                if (!Finite(quad) || !quad.boundingRect().intersects(m_box))
                    continue;
                m_painter.setBrush(ColourOf(marker.vertices[q].material));
                m_painter.drawPolygon(quad);
            }
        }
        m_painter.setBrush(Qt::NoBrush);
    }

    // Each primitive is one path; segments that meet a coloured vertex are
    // laid over it with the colour running along them, as smooth shading does.
    void Lines(const std::vector<PlotPrimitive>& lines)
    {
        for (const PlotPrimitive& primitive : lines) {
            const std::vector<Segment> segments = SegmentsOf(primitive);
            QPainterPath path;
            for (const Segment& segment : segments) {
                if (path.elementCount() == 0 || path.currentPosition() != segment.from)
                    path.moveTo(segment.from);
                path.lineTo(segment.to);
            }
            if (path.isEmpty())
                continue;
            QPen pen(ColourOf(Material::Black), m_scale, Qt::SolidLine, CapOf(primitive.kind), Qt::RoundJoin);
            m_painter.strokePath(path, pen);
            for (const Segment& segment : segments) {
                if (segment.fromColour != pen.color() || segment.toColour != pen.color())
                    Blend(segment);
            }
        }
    }

    void Labels(const std::vector<PlotLabel>& labels, const QFont& labelFont, bool smooth)
    {
        // Named by the family that stands in, so that vector files name a font that exists.
        QFont font = labelFont;
        font.setFamilies({QFontInfo(labelFont).family()});
        if (smooth)
            font.setStyleStrategy(QFont::PreferDefault);
        m_painter.save();
        m_painter.scale(m_scale, m_scale);
        m_painter.setFont(font);
        m_painter.setPen(ColourOf(Material::Black));
        for (const PlotLabel& label : labels) {
            // A raster position outside the viewport is invalid: OpenGL then draws nothing.
            if (!(label.x >= -0.2f && label.x <= 1.2f && label.y >= -0.2f && label.y <= 1.2f))
                continue;
            // The glyph bitmaps start at the whole pixel below the raster
            // position; OpenGL counts rows from the bottom.
            const float x = WindowCoordinate(label.x, -0.2f, 1.2f);
            const float y = WindowCoordinate(label.y, 1.2f, -0.2f);
            m_painter.drawText(QPointF(std::floor(x), kPlotPixels - std::floor(y)),
                               QString::fromLatin1(label.text.data(), static_cast<qsizetype>(label.text.size())));
        }
        m_painter.restore();
    }

private:
    // The axes meet in a square corner; ticks end where they end; the curve
    // is rounded.
    static Qt::PenCapStyle CapOf(PlotPrimitive::Kind kind)
    {
        switch (kind) {
        case PlotPrimitive::Kind::Lines:
            return Qt::SquareCap;
        case PlotPrimitive::Kind::LineLoop:
            return Qt::FlatCap;
        case PlotPrimitive::Kind::LineStrip:
        case PlotPrimitive::Kind::Quads:
            break;
        }
        return Qt::RoundCap;
    }

    static bool Finite(const QPolygonF& points)
    {
        for (const QPointF& p : points) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return false;
        }
        return true;
    }

    std::vector<Segment> SegmentsOf(const PlotPrimitive& primitive) const
    {
        const std::vector<PlotVertex>& v = primitive.vertices;
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        switch (primitive.kind) {
        case PlotPrimitive::Kind::Lines:
            for (std::size_t k = 0; k + 1 < v.size(); k += 2)
                pairs.emplace_back(k, k + 1);
            break;
        case PlotPrimitive::Kind::LineLoop:
        case PlotPrimitive::Kind::LineStrip:
            for (std::size_t k = 0; k + 1 < v.size(); ++k)
                pairs.emplace_back(k, k + 1);
            // Two vertices close onto their own segment.
            if (primitive.kind == PlotPrimitive::Kind::LineLoop && v.size() > 2)
                pairs.emplace_back(v.size() - 1, 0);
            break;
        case PlotPrimitive::Kind::Quads:
            break;
        }
        std::vector<Segment> segments;
        for (const auto& [a, b] : pairs) {
            QPointF from = Map(v[a].x, v[a].y) + m_lineNudge;
            QPointF to = Map(v[b].x, v[b].y) + m_lineNudge;
            double t0 = 0;
            double t1 = 1;
            if (!Clip(from, to, t0, t1))
                continue;
            const QColor c0 = ColourOf(v[a].material);
            const QColor c1 = ColourOf(v[b].material);
            segments.push_back({from, to, Mix(c0, c1, t0), Mix(c0, c1, t1)});
        }
        return segments;
    }

    // Each channel's difference in float, the mix in double, stored as Qt's
    // float channel.
    static QColor Mix(const QColor& a, const QColor& b, double t)
    {
        const auto mixed = [t](float from, float to) {
            return static_cast<float>(static_cast<double>(from) + static_cast<double>(to - from) * t);
        };
        return QColor::fromRgbF(mixed(a.redF(), b.redF()), mixed(a.greenF(), b.greenF()), mixed(a.blueF(), b.blueF()));
    }

    // Cuts the segment to the box (Liang-Barsky); t0 and t1 tell where its
    // new ends lay on the old one. False when nothing of it is inside or an
    // end is not finite.
    bool Clip(QPointF& from, QPointF& to, double& t0, double& t1) const
    {
        if (!std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x()) || !std::isfinite(to.y()))
            return false;
        const double dx = to.x() - from.x();
        const double dy = to.y() - from.y();
        if (!std::isfinite(dx) || !std::isfinite(dy))
            return false;
        const double p[] = {-dx, dx, -dy, dy};
        const double q[] = {from.x() - m_box.left(), m_box.right() - from.x(), from.y() - m_box.top(), m_box.bottom() - from.y()};
        for (int k = 0; k < 4; ++k) {
            if (p[k] == 0) {
                if (q[k] < 0)
                    return false;
                continue;
            }
            const double r = q[k] / p[k];
            if (p[k] < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
        }
        if (t0 > t1)
            return false;
        const QPointF start = from;
        from = start + QPointF(dx * t0, dy * t0);
        to = start + QPointF(dx * t1, dy * t1);
        return true;
    }

    void Blend(const Segment& segment)
    {
        QPainterPath line(segment.from);
        line.lineTo(segment.to);
        QLinearGradient gradient(segment.from, segment.to);
        gradient.setColorAt(0, segment.fromColour);
        gradient.setColorAt(1, segment.toColour);
        // Vector files know no gradient along a line, only in a filled area.
        if (m_raster) {
            m_painter.strokePath(line, QPen(gradient, m_scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            return;
        }
        QPainterPathStroker stroker;
        stroker.setWidth(m_scale);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        m_painter.fillPath(stroker.createStroke(line), gradient);
    }

    QPainter& m_painter;
    double m_scale;
    bool m_raster;
    QPointF m_lineNudge;
    QRectF m_box;
};

} // namespace

void PaintPlotFrame(QPainter& painter, const PlotFrame& frame, const QFont& labelFont, double scale)
{
    const double side = kPlotPixels * scale;
    painter.save();
    const bool smooth = scale > 1;
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setRenderHint(QPainter::TextAntialiasing, smooth);
    painter.fillRect(QRectF(0, 0, side, side), Qt::white);
    if (frame.tableShown) {
        FramePainter draw(painter, scale, smooth);
        draw.Markers(frame.markers);
        draw.Lines(frame.lines);
        draw.Labels(frame.labels, labelFont, smooth);
    }
    painter.restore();
}

} // namespace lomarek
