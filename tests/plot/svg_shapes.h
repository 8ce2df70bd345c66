/*
 * Parses a figure's SVG into what the figure tests check: stroked polylines, orange diamond
 * centres, light grey fills, gradient fills and their stop colours, and texts with their placement
 * and font sizes. ReadSvg walks the XML in one pass with a stack of group states holding the fill,
 * stroke and transform that children inherit; a g start pushes a state and a g end pops it. Path
 * data goes through PathPoints and group transforms through ParseTransform. Points and text
 * positions are mapped by the enclosing group's transform; only transforms on g elements are read.
 */
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QXmlStreamReader>

#include <vector>

namespace lomarek::testing {

// What a figure's SVG draws, in the figure's own units (transforms applied).
struct SvgShapes {
    // Set at the end of parsing: true when the reader met no XML error.
    bool wellFormed = false;
    QString viewBox;
    std::vector<std::vector<QPointF>> strokes; // stroked paths: their M and L points
    std::vector<QPointF> diamonds;              // centres of the orange fills
    std::vector<std::vector<QPointF>> greys;    // the points of the light grey fills
    int blends = 0;                             // fills with a gradient
    QStringList gradientColours;                // stop colours of all gradients
    struct Text {
        QString text;
        QPointF at;
        QString family;
        double size; // in the figure's units
        QTransform transform; // from the text's own units to the figure's
        double ownSize;       // font-size as written
    };
    std::vector<Text> texts;
};

inline QTransform ParseTransform(const QString& text)
{
    // Only the six-number matrix(a,b,c,d,e,f) form with comma separators is recognised, and the
    // pattern is compiled once. The numbers go to QTransform as m11, m12, m21, m22, dx, dy, the
    // same order as SVG's a to f. Any other text gives the identity transform.
    static const QRegularExpression matrix(QStringLiteral(R"(matrix\(([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^)]+)\))"));
    const QRegularExpressionMatch m = matrix.match(text);
    if (!m.hasMatch())
        return {};
    return QTransform(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble());
}

// The points that follow M and L; curve commands are skipped.
inline std::vector<QPointF> PathPoints(const QString& d)
{
    std::vector<QPointF> points;
    // The command letter carries over to later tokens that have none, so "M1,2 L3,4 5,6" yields
    // three points. Tokens under any other command, including lower-case m and l, are dropped, as
    // are tokens that are not an x,y pair.
    QChar command;
    for (const QString& token : d.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString pair = token;
        if (pair.front().isLetter()) {
            command = pair.front();
            pair.remove(0, 1);
        }
        const QStringList xy = pair.split(QLatin1Char(','));
        if (xy.size() == 2 && (command == QLatin1Char('M') || command == QLatin1Char('L')))
            points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
    }
    return points;
}

inline SvgShapes ReadSvg(const QByteArray& bytes)
{
    SvgShapes shapes;
    QXmlStreamReader xml(bytes);
    struct Group {
        QString fill;
        QString stroke;
        QTransform transform;
    };
    // The bottom of the stack holds the SVG defaults: black fill, no stroke and the identity
    // transform. Each g end pops only what a g start pushed.
    std::vector<Group> groups{{QStringLiteral("black"), QStringLiteral("none"), {}}};
    while (!xml.atEnd()) {
        // A g end tag pops its state; every other end tag and every non-start token is skipped.
        if (xml.readNext() == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g")) {
            groups.pop_back();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // An attribute on the element wins; an absent or empty one falls back to the enclosing
        // group's value.
        auto inherited = [&](const char* name, const QString& outer) {
            const QString own = a.value(QLatin1String(name)).toString();
            return own.isEmpty() ? outer : own;
        };
        const Group& outer = groups.back();
        const QString name = xml.name().toString();
        if (name == QLatin1String("svg")) {
            shapes.viewBox = a.value(QLatin1String("viewBox")).toString();
        } else if (name == QLatin1String("g")) {
            groups.push_back({inherited("fill", outer.fill), inherited("stroke", outer.stroke),
                              a.hasAttribute(QLatin1String("transform")) ? ParseTransform(a.value(QLatin1String("transform")).toString())
                                                                       : outer.transform});
        } else if (name == QLatin1String("path")) {
            const QString fill = inherited("fill", outer.fill);
            std::vector<QPointF> points = PathPoints(a.value(QLatin1String("d")).toString());
            for (QPointF& p : points)
                p = outer.transform.map(p);
            // Paths are sorted by fill. "none" is a stroked line; #ff8000 with at least four
            // points is a diamond; #d9d9d9 is a grey area; a url(#...) fill is a gradient and is
            // only counted. Paths with any other fill are ignored.
            if (fill == QLatin1String("none") && !points.empty()) {
                shapes.strokes.push_back(points);
            } else if (fill == QLatin1String("#ff8000") && points.size() >= 4) {
                // The centre is the mean of the first four points; for example, (0,-3), (3,0),
                // (0,3) and (-3,0) give (0,0).
                shapes.diamonds.push_back((points[0] + points[1] + points[2] + points[3]) / 4);
            } else if (fill == QLatin1String("#d9d9d9")) {
                shapes.greys.push_back(points);
            } else if (fill.startsWith(QLatin1String("url(#"))) {
                ++shapes.blends;
            }
        } else if (name == QLatin1String("stop")) {
            shapes.gradientColours << a.value(QLatin1String("stop-color")).toString();
        } else if (name == QLatin1String("text")) {
            const QPointF at = outer.transform.map(
                QPointF(a.value(QLatin1String("x")).toDouble(), a.value(QLatin1String("y")).toDouble()));
            // Only m11 scales the size, so a font-size of 10 inside matrix(2,0,0,2,0,0) gives 20.
            // ownSize keeps the written value, and own keeps the full mapping.
            const double size = a.value(QLatin1String("font-size")).toDouble() * outer.transform.m11();
            const QString family = a.value(QLatin1String("font-family")).toString();
            const double ownSize = a.value(QLatin1String("font-size")).toDouble();
            // Translating to (x, y) first and then applying the group transform maps the text's
            // own origin onto at.
            const QTransform own = QTransform::fromTranslate(a.value(QLatin1String("x")).toDouble(),
                                                             a.value(QLatin1String("y")).toDouble()) * outer.transform;
            // readElementText reads up to the text element's end tag, so its characters are not
            // met again as separate tokens.
            shapes.texts.push_back({xml.readElementText(), at, family, size, own, ownSize});
        }
    }
    shapes.wellFormed = !xml.hasError();
    return shapes;
}

} // namespace lomarek::testing
