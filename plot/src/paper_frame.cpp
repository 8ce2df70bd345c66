/*
 * Lays out a print figure of a depth-age series in points: plot rectangle, ticks, data paths,
 * texts and a legend, collected in a PaperFrame together with any warnings. SeriesOfTable turns a
 * table into a series, SeriesProblem reports the first thing that would keep a series from being
 * drawn, and BuildPaperFrame runs a Builder. The Builder first places the axes, since X and Y map
 * through the chosen ticks and plot edges, then adds data, axes and legend in that order; the
 * legend comes last because it chooses its corner by counting the data paths already added.
 */
#include "lomarek/paper_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "lomarek/spline.h"

namespace lomarek {
namespace {

// Lengths in points.
constexpr double kOuterPad = 2;
constexpr double kMajorTick = 3.5;
constexpr double kMinorTick = 2;
constexpr double kLabelGap = 2;     // between a tick and its label
constexpr double kTitleGap = 3;     // between the labels and the title
constexpr double kFrameWidth = 0.6;
constexpr double kMinorWidth = 0.4;
constexpr double kCurveWidth = 1;
constexpr double kErrorWidth = 0.5;
constexpr double kErrorCap = 1.5;   // half the cap's length
constexpr double kDiamond = 2.5;    // half the diagonal
constexpr double kDiamondEdge = 0.4;
constexpr double kAgeSpacing = 45;  // aimed at between major ticks
constexpr double kDepthSpacing = 32;
constexpr double kDataPad = 0.03;   // of the range, beyond the data on each side
constexpr double kLegendInset = 4;
constexpr double kLegendPad = 3;
constexpr double kLegendSample = 14;
// Marks whose places round to the same cell of this size look the same in
// print and are drawn once; a line's vertices closer than kSameVertex to the
// last one kept are left out. Large tables so give small files.
constexpr double kSameMark = 0.1;
constexpr double kSameVertex = 0.01;

constexpr PaperColour kBlack{0, 0, 0};
constexpr PaperColour kRed{255, 0, 0};
constexpr PaperColour kOrange{255, 128, 0};
constexpr PaperColour kBandGrey{217, 217, 217};
constexpr PaperColour kLegendEdge{128, 128, 128};
constexpr PaperColour kWhite{255, 255, 255};

struct Range {
    // Starts empty, with low above high, so the first finite value sets both ends; values that are
    // not finite are skipped.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void Add(double v)
    {
        if (!std::isfinite(v))
            return;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    Range Padded() const
    {
        // Widens by 3% of the span at each end: 0 to 100 becomes -3 to 103. An empty range gives a
        // span that is not finite, which SeriesProblem reports.
        const double pad = (high - low) * kDataPad;
        return {low - pad, high + pad};
    }
};

Range AgeRange(const FigureSeries& s)
{
    Range r;
    for (std::size_t i = 0; i < s.tieAges.size(); ++i) {
        const double e = s.ageErrors.empty() ? 0 : s.ageErrors[i];
        // Error bars stretch the range to both ends of each bar.
        r.Add(s.tieAges[i] - e);
        r.Add(s.tieAges[i] + e);
    }
    for (double a : s.curveAges)
        r.Add(a);
    if (s.band) {
        for (const auto* column : {&s.band->at, &s.band->lower, &s.band->upper}) {
            // Along ages the positions are ages; otherwise the lower and upper bounds are, and the
            // comparison picks exactly those columns.
            if ((column == &s.band->at) == s.band->alongAges) {
                for (double v : *column)
                    r.Add(v);
            }
        }
    }
    return r;
}

Range DepthRange(const FigureSeries& s)
{
    Range r;
    for (double d : s.tieDepths)
        r.Add(d);
    for (double d : s.curveDepths)
        r.Add(d);
    if (s.band) {
        for (const auto* column : {&s.band->at, &s.band->lower, &s.band->upper}) {
            if ((column == &s.band->at) != s.band->alongAges) {
                for (double v : *column)
                    r.Add(v);
            }
        }
    }
    return r;
}

std::string Ordinal(std::size_t index)
{
    // Messages number items from 1.
    return std::to_string(index + 1);
}

std::optional<std::string> NotFinite(const std::vector<double>& values, const std::string& what)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isfinite(values[i]))
            return what + " " + Ordinal(i) + " is not a finite number";
    }
    return std::nullopt;
}

class Builder {
public:
    Builder(const FigureSeries& series, const PaperLayout& layout, const TextMetrics& metrics)
        : m_series(series), m_layout(layout), m_metrics(metrics)
    {
        m_frame.width = layout.width;
        m_frame.height = layout.height;
        // Equal first and last ages count as increasing; front and back need at least one tie
        // point.
        m_frame.agesIncreaseRightwards = !(series.tieAges.back() < series.tieAges.front());
    }

    PaperFrame Build()
    {
        PlaceAxes();
        DrawData();
        DrawAxes();
        DrawLegend();
        return std::move(m_frame);
    }

private:
    // Metrics are given per unit of text size, so they are scaled by the size.
    double Height(double size) const { return (m_metrics.ascent + m_metrics.descent) * size; }
    double Width(std::string_view text, double size) const { return m_metrics.width(text, size); }

    double X(double age) const
    {
        const AxisTicks& t = m_frame.ageTicks;
        const double f = (age - t.low) / (t.high - t.low);
        const double w = m_frame.plotRight - m_frame.plotLeft;
        // Maps through the age ticks' low and high: with those 0 and 100 on a plot from 50 to 350,
        // age 25 lands at 125, or at 275 when ages decrease.
        return m_frame.agesIncreaseRightwards ? m_frame.plotLeft + f * w : m_frame.plotRight - f * w;
    }

    double Y(double depth) const
    {
        const AxisTicks& t = m_frame.depthTicks;
        // Depth grows downwards from the plot's top.
        return m_frame.plotTop + (depth - t.low) / (t.high - t.low) * (m_frame.plotBottom - m_frame.plotTop);
    }

    PaperPoint At(double age, double depth) const { return {X(age), Y(depth)}; }

    // The plot area and the ticks of both axes. The depth labels' width sets
    // the left margin, and the last age label may need room on the right, so
    // the age ticks are chosen again until the margins hold them.
    void PlaceAxes()
    {
        const double labelHeight = Height(m_layout.labelSize);
        // Room beside the age axis, from the figure's edge inwards: pad, title, gap, a row of
        // labels, gap and a major tick.
        const double axisBand = kOuterPad + Height(m_layout.titleSize) + kTitleGap + labelHeight + kLabelGap + kMajorTick;
        // The opposite end needs only half a label, for a depth label centred on an end tick.
        const double endRoom = kOuterPad + labelHeight / 2;
        if (m_layout.ageAxis == AgeAxisSide::Top) {
            m_frame.plotTop = axisBand;
            m_frame.plotBottom = m_layout.height - endRoom;
        } else {
            m_frame.plotTop = endRoom;
            m_frame.plotBottom = m_layout.height - axisBand;
        }
        const Range depths = DepthRange(m_series).Padded();
        const Range ages = AgeRange(m_series).Padded();
        auto labelWidth = [this](std::string_view text) { return Width(text, m_layout.labelSize); };
        // Depth labels stack vertically, so their extent is the label height whatever the text.
        m_frame.depthTicks = ChooseAxisTicks(depths.low, depths.high, m_frame.plotBottom - m_frame.plotTop, kDepthSpacing,
                                             m_layout.labelSize * 0.4, [labelHeight](std::string_view) { return labelHeight; });
        double widest = 0;
        for (const std::string& label : m_frame.depthTicks.labels)
            widest = std::max(widest, labelWidth(label));
        // Left margin: pad, the vertical depth title, gap, the widest depth label, gap and tick.
        m_frame.plotLeft = kOuterPad + Height(m_layout.titleSize) + kTitleGap + widest + kLabelGap + kMajorTick;

        double rightRoom = kOuterPad;
        // The labels' overhang past plotRight sets the room needed; the room grows and the ticks
        // are chosen again, at most four times, since a narrower plot may give other ticks.
        for (int pass = 0; pass < 4; ++pass) {
            m_frame.plotRight = m_layout.width - rightRoom;
            m_frame.ageTicks = ChooseAxisTicks(ages.low, ages.high, m_frame.plotRight - m_frame.plotLeft, kAgeSpacing,
                                               m_layout.labelSize * 0.8, labelWidth);
            double needed = kOuterPad;
            for (std::size_t i = 0; i < m_frame.ageTicks.major.size(); ++i) {
                const double halfWidth = labelWidth(m_frame.ageTicks.labels[i]) / 2;
                // A 30-point label centred 5 points inside plotRight needs 15 - 5 + 2 = 12 points
                // of room.
                needed = std::max(needed, X(m_frame.ageTicks.major[i]) + halfWidth - m_frame.plotRight + kOuterPad);
            }
            if (needed <= rightRoom)
                break;
            rightRoom = needed;
        }
    }

    void AddPath(PaperPath::Role role, std::vector<PaperPoint> points, double width, PaperColour stroke,
                 std::optional<PaperColour> fill = std::nullopt, bool closed = false, bool clipped = true)
    {
        // Paths keep the order in which they are added.
        m_frame.paths.push_back({role, std::move(points), closed, width, stroke, fill, clipped});
    }

    void AddText(PaperText::Role role, std::string text, PaperPoint origin, double size, bool vertical = false)
    {
        const double w = Width(text, size);
        const double ascent = m_metrics.ascent * size;
        const double descent = m_metrics.descent * size;
        PaperText t{role, std::move(text), origin, size, vertical, 0, 0, 0, 0};
        // Vertical text runs upward from its origin: the box reaches the text's width above it,
        // and from the ascent on its left to the descent on its right.
        if (vertical) {
            t.left = origin.x - ascent;
            t.right = origin.x + descent;
            t.top = origin.y - w;
            t.bottom = origin.y;
        } else {
            t.left = origin.x;
            t.right = origin.x + w;
            t.top = origin.y - ascent;
            t.bottom = origin.y + descent;
        }
        m_frame.texts.push_back(std::move(t));
    }

    void DrawData()
    {
        // Band first, then error bars, curve and diamonds, in the order their paths are added.
        if (m_series.band)
            DrawBand(*m_series.band);
        if (!m_series.ageErrors.empty()) {
            std::set<std::pair<std::pair<long long, long long>, long long>> drawn;
            for (std::size_t i = 0; i < m_series.tieAges.size(); ++i) {
                const double e = m_series.ageErrors[i];
                const PaperPoint from = At(m_series.tieAges[i] - e, m_series.tieDepths[i]);
                const PaperPoint to = At(m_series.tieAges[i] + e, m_series.tieDepths[i]);
                // Bars of zero error add nothing; the key is the left end's cell and the right
                // end's rounded x, and both ends share one depth, so bars looking the same are
                // drawn once.
                if (e > 0 && drawn.insert({Cell(from), std::llround(to.x / kSameMark)}).second)
                    DrawErrorBar(from, to);
            }
        }
        DrawCurve();
        std::set<std::pair<long long, long long>> drawn;
        for (std::size_t i = 0; i < m_series.tieAges.size(); ++i) {
            const PaperPoint at = At(m_series.tieAges[i], m_series.tieDepths[i]);
            // Two diamonds whose centres round to the same 0.1-point cell are drawn once: x 100.02
            // and 100.04 both give 1000.
            if (drawn.insert(Cell(at)).second)
                AddPath(PaperPath::Role::TiePoint, Diamond(at), kDiamondEdge, kBlack, kOrange, true);
        }
    }

    static std::pair<long long, long long> Cell(PaperPoint p)
    {
        return {std::llround(p.x / kSameMark), std::llround(p.y / kSameMark)};
    }

    // The line without the vertices that lie closer than kSameVertex to the
    // last one kept; the last vertex always stays.
    static std::vector<PaperPoint> Thinned(std::vector<PaperPoint> points)
    {
        // The first vertex is always kept; an empty line stays empty and a single vertex stays as
        // it is.
        std::size_t kept = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const bool last = i + 1 == points.size();
            // Each vertex is measured against the last one kept, not its neighbour, so a drift of
            // many tiny steps still keeps a vertex every kSameVertex.
            if (!last && std::hypot(points[i].x - points[kept].x, points[i].y - points[kept].y) < kSameVertex)
                continue;
            points[++kept] = points[i];
        }
        points.resize(std::min(points.size(), kept + 1));
        return points;
    }

    void DrawBand(const QuantileBand& band)
    {
        std::vector<PaperPoint> outline;
        auto point = [&](double along, double across) {
            return band.alongAges ? At(along, across) : At(across, along);
        };
        for (std::size_t i = 0; i < band.at.size(); ++i)
            outline.push_back(point(band.at[i], band.lower[i]));
        // The lower bounds forward and then the upper bounds backward make one closed outline.
        for (std::size_t i = band.at.size(); i-- > 0;)
            outline.push_back(point(band.at[i], band.upper[i]));
        AddPath(PaperPath::Role::Band, Thinned(std::move(outline)), 0, kBandGrey, kBandGrey, true);
    }

    void DrawErrorBar(PaperPoint a, PaperPoint b)
    {
        AddPath(PaperPath::Role::ErrorBar, {a, b}, kErrorWidth, kBlack);
        for (const PaperPoint& end : {a, b})
            AddPath(PaperPath::Role::ErrorBar, {{end.x, end.y - kErrorCap}, {end.x, end.y + kErrorCap}}, kErrorWidth, kBlack);
    }

    // Black, in pieces between samples that are not finite; the stretches
    // that turn back are laid over it in red.
    void DrawCurve()
    {
        const std::vector<double>& ages = m_series.curveAges;
        const std::vector<double>& depths = m_series.curveDepths;
        auto finite = [&](std::size_t i) { return std::isfinite(ages[i]) && std::isfinite(depths[i]); };
        std::vector<PaperPoint> piece;
        // Runs one step past the end so the last piece is flushed; a piece of a single finite
        // sample is dropped.
        for (std::size_t i = 0; i <= ages.size(); ++i) {
            if (i < ages.size() && finite(i)) {
                piece.push_back(At(ages[i], depths[i]));
                continue;
            }
            if (piece.size() >= 2)
                AddPath(PaperPath::Role::Curve, Thinned(std::move(piece)), kCurveWidth, kBlack);
            piece.clear();
        }
        if (!m_series.turnBacksMarked)
            return;
        std::vector<PaperPoint> red;
        for (std::size_t i = 0; i + 1 <= ages.size(); ++i) {
            // A stretch turns back where depth decreases from one sample to the next; consecutive
            // such stretches join into one red path starting at the sample where the first
            // decrease begins.
            const bool back = i + 1 < ages.size() && finite(i) && finite(i + 1) && depths[i] - depths[i + 1] > 0;
            if (back) {
                if (red.empty())
                    red.push_back(At(ages[i], depths[i]));
                red.push_back(At(ages[i + 1], depths[i + 1]));
                continue;
            }
            if (!red.empty()) {
                AddPath(PaperPath::Role::TurnBack, Thinned(std::move(red)), kCurveWidth, kRed);
                // Read by DrawLegend, so the curve has to be drawn before the legend.
                m_anyTurnBack = true;
            }
            red.clear();
        }
    }

    static std::vector<PaperPoint> Diamond(PaperPoint c)
    {
        return {{c.x + kDiamond, c.y}, {c.x, c.y + kDiamond}, {c.x - kDiamond, c.y}, {c.x, c.y - kDiamond}};
    }

    void DrawAxes()
    {
        const PaperFrame& f = m_frame;
        // The frame and ticks are not clipped, which also keeps them out of the legend's point
        // count.
        AddPath(PaperPath::Role::Frame, {{f.plotLeft, f.plotTop}, {f.plotRight, f.plotTop}, {f.plotRight, f.plotBottom}, {f.plotLeft, f.plotBottom}},
                kFrameWidth, kBlack, std::nullopt, true, false);
        const bool top = m_layout.ageAxis == AgeAxisSide::Top;
        const double edge = top ? f.plotTop : f.plotBottom;
        // Ticks point away from the plot: upward on a top age axis, downward on a bottom one.
        const double outward = top ? -1 : 1;
        for (double v : f.ageTicks.minor)
            AddPath(PaperPath::Role::MinorTick, {{X(v), edge}, {X(v), edge + outward * kMinorTick}}, kMinorWidth, kBlack, std::nullopt, false, false);
        for (double v : f.ageTicks.major)
            AddPath(PaperPath::Role::MajorTick, {{X(v), edge}, {X(v), edge + outward * kMajorTick}}, kFrameWidth, kBlack, std::nullopt, false, false);
        for (double v : f.depthTicks.minor)
            AddPath(PaperPath::Role::MinorTick, {{f.plotLeft, Y(v)}, {f.plotLeft - kMinorTick, Y(v)}}, kMinorWidth, kBlack, std::nullopt, false, false);
        for (double v : f.depthTicks.major)
            AddPath(PaperPath::Role::MajorTick, {{f.plotLeft, Y(v)}, {f.plotLeft - kMajorTick, Y(v)}}, kFrameWidth, kBlack, std::nullopt, false, false);

        const double size = m_layout.labelSize;
        const double ascent = m_metrics.ascent * size;
        const double descent = m_metrics.descent * size;
        // Below the axis a label's top sits a gap past the tick's end; above it the label's bottom
        // does.
        const double labelBaseline = top ? edge - kMajorTick - kLabelGap - descent : edge + kMajorTick + kLabelGap + ascent;
        for (std::size_t i = 0; i < f.ageTicks.major.size(); ++i) {
            const std::string& label = f.ageTicks.labels[i];
            AddText(PaperText::Role::AgeLabel, label, {X(f.ageTicks.major[i]) - Width(label, size) / 2, labelBaseline}, size);
        }
        const double labelRight = f.plotLeft - kMajorTick - kLabelGap;
        for (std::size_t i = 0; i < f.depthTicks.major.size(); ++i) {
            const std::string& label = f.depthTicks.labels[i];
            AddText(PaperText::Role::DepthLabel, label,
                    {labelRight - Width(label, size), Y(f.depthTicks.major[i]) + (ascent - descent) / 2}, size);
        }

        const double titleSize = m_layout.titleSize;
        const double titleAscent = m_metrics.ascent * titleSize;
        const double titleDescent = m_metrics.descent * titleSize;
        // Centred on the plot, but moved along to stay on the figure.
        const double ageTitleWidth = Width(m_layout.ageTitle, titleSize);
        const double ageTitleBaseline = top ? kOuterPad + titleAscent : m_layout.height - kOuterPad - titleDescent;
        const double ageTitleLeft = Within((f.plotLeft + f.plotRight) / 2 - ageTitleWidth / 2, ageTitleWidth, m_layout.width,
                                           "age title");
        AddText(PaperText::Role::AgeTitle, m_layout.ageTitle, {ageTitleLeft, ageTitleBaseline}, titleSize);
        const double depthTitleWidth = Width(m_layout.depthTitle, titleSize);
        const double depthTitleTop = Within((f.plotTop + f.plotBottom) / 2 - depthTitleWidth / 2, depthTitleWidth,
                                            m_layout.height, "depth title");
        // Rotated, the title's origin is its lower end, so it goes at its top plus its width, and
        // the ascent keeps the glyphs kOuterPad off the left edge.
        AddText(PaperText::Role::DepthTitle, m_layout.depthTitle, {kOuterPad + titleAscent, depthTitleTop + depthTitleWidth},
                titleSize, true);
    }

    // Where a text of the extent starting at start fits on a side of the
    // figure; a text longer than the side starts at the edge and is reported.
    double Within(double start, double extent, double side, const char* what)
    {
        if (extent > side - 2 * kOuterPad) {
            m_frame.warnings.push_back(std::string("the ") + what + " is longer than the figure is " +
                                       (std::string_view(what) == "age title" ? "wide" : "high"));
            return kOuterPad;
        }
        // A 100-point title centred at 40 on a 400-point side would start at -10 and is clamped to
        // start at kOuterPad.
        return std::clamp(start, kOuterPad, side - kOuterPad - extent);
    }

    struct LegendRow {
        PaperPath::Role sample;
        std::string text;
    };

    void DrawLegend()
    {
        std::vector<LegendRow> rows;
        // The tie-point row mentions age errors only when the series has them.
        rows.push_back({PaperPath::Role::TiePoint, m_series.ageErrors.empty() ? "Tie points" : "Tie points with age errors"});
        rows.push_back({PaperPath::Role::Curve, m_series.curveName});
        if (m_anyTurnBack)
            rows.push_back({PaperPath::Role::TurnBack, "Curve turns back"});
        if (m_series.band)
            rows.push_back({PaperPath::Role::Band, m_series.band->name});

        const double size = m_layout.labelSize;
        const double rowHeight = Height(size) * 1.2;
        double textWidth = 0;
        for (const LegendRow& row : rows)
            textWidth = std::max(textWidth, Width(row.text, size));
        // Across: pad, sample, pad, text, pad; down: a pad above and below the rows.
        const double w = kLegendPad * 3 + kLegendSample + textWidth;
        const double h = kLegendPad * 2 + rowHeight * static_cast<double>(rows.size());
        const PaperFrame& f = m_frame;
        // The box must fit inside the plot with kLegendInset to spare on each side, or no legend
        // is drawn.
        if (w > f.plotRight - f.plotLeft - 2 * kLegendInset || h > f.plotBottom - f.plotTop - 2 * kLegendInset) {
            m_frame.warnings.push_back("the plot is too small for the legend, which is left out");
            return;
        }
        const double left = f.plotLeft + kLegendInset;
        // right and bottom are the top-left corner of a box touching the right or the bottom
        // inset.
        const double right = f.plotRight - kLegendInset - w;
        const double top = f.plotTop + kLegendInset;
        const double bottom = f.plotBottom - kLegendInset - h;
        // The corner where the fewest drawn points would lie beneath it;
        // lower left first, where a curve running down to the right leaves room.
        const PaperPoint corners[] = {{left, bottom}, {right, top}, {right, bottom}, {left, top}};
        PaperPoint best = corners[0];
        std::size_t fewest = std::numeric_limits<std::size_t>::max();
        for (const PaperPoint& c : corners) {
            // The box is grown by half a diamond so that diamonds just outside it still count.
            const std::size_t covered = PointsWithin(c.x - kDiamond, c.y - kDiamond, c.x + w + kDiamond, c.y + h + kDiamond);
            // Only a strictly smaller count moves the legend, so ties keep the earlier corner.
            if (covered < fewest) {
                fewest = covered;
                best = c;
            }
        }
        AddPath(PaperPath::Role::LegendBox, {{best.x, best.y}, {best.x + w, best.y}, {best.x + w, best.y + h}, {best.x, best.y + h}},
                kMinorWidth, kLegendEdge, kWhite, true, false);
        const double ascent = m_metrics.ascent * size;
        const double descent = m_metrics.descent * size;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // A row's middle is half a row below its top: with row height 12 and pad 3, row 0's
            // middle is 9 below the box top.
            const double middle = best.y + kLegendPad + rowHeight * (static_cast<double>(r) + 0.5);
            const double sampleLeft = best.x + kLegendPad;
            const double sampleRight = sampleLeft + kLegendSample;
            const double centre = (sampleLeft + sampleRight) / 2;
            switch (rows[r].sample) {
            case PaperPath::Role::TiePoint:
                // With age errors the sample shows a short bar behind the diamond.
                if (!m_series.ageErrors.empty()) {
                    AddPath(PaperPath::Role::LegendSample, {{sampleLeft + 1, middle}, {sampleRight - 1, middle}}, kErrorWidth, kBlack,
                            std::nullopt, false, false);
                }
                AddPath(PaperPath::Role::LegendSample, Diamond({centre, middle}), kDiamondEdge, kBlack, kOrange, true, false);
                break;
            case PaperPath::Role::Curve:
                AddPath(PaperPath::Role::LegendSample, {{sampleLeft, middle}, {sampleRight, middle}}, kCurveWidth, kBlack,
                        std::nullopt, false, false);
                break;
            case PaperPath::Role::TurnBack:
                AddPath(PaperPath::Role::LegendSample, {{sampleLeft, middle}, {sampleRight, middle}}, kCurveWidth, kRed,
                        std::nullopt, false, false);
                break;
            // Only the band row reaches this case: a grey filled swatch.
            default: {
                const double half = Height(size) * 0.35;
                AddPath(PaperPath::Role::LegendSample,
                        {{sampleLeft, middle - half}, {sampleRight, middle - half}, {sampleRight, middle + half}, {sampleLeft, middle + half}},
                        0, kBandGrey, kBandGrey, true, false);
                break;
            }
            }
            // The baseline sits (ascent - descent) / 2 below the row's middle, so the text is
            // centred on it.
            AddText(PaperText::Role::Legend, rows[r].text, {sampleRight + kLegendPad, middle + (ascent - descent) / 2}, size);
        }
    }

    // How many of the drawn data's points, and of points along its straight
    // stretches, lie in the box: a long stretch of a linear curve may cross
    // it between two vertices.
    std::size_t PointsWithin(double left, double top, double right, double bottom) const
    {
        constexpr int kSteps = 8;
        std::size_t count = 0;
        for (const PaperPath& path : m_frame.paths) {
            // Only clipped paths, which are the data paths, are counted.
            if (!path.clipped)
                continue;
            for (std::size_t i = 0; i < path.points.size(); ++i) {
                const PaperPoint& p = path.points[i];
                // Each vertex is sampled eight times along the way to the next; the last vertex
                // has no next and counts eight times.
                const PaperPoint& q = path.points[i + 1 < path.points.size() ? i + 1 : i];
                for (int k = 0; k < kSteps; ++k) {
                    const double t = static_cast<double>(k) / kSteps;
                    const double x = p.x + (q.x - p.x) * t;
                    const double y = p.y + (q.y - p.y) * t;
                    if (x >= left && x <= right && y >= top && y <= bottom)
                        ++count;
                }
            }
        }
        return count;
    }

    const FigureSeries& m_series;
    const PaperLayout& m_layout;
    const TextMetrics& m_metrics;
    PaperFrame m_frame;
    bool m_anyTurnBack = false;
};

} // namespace

FigureSeries SeriesOfTable(const DepthAgeTable& table, Interpolation method)
{
    const std::uint32_t n = table.m_nPoints;
    FigureSeries series;
    // Only the first m_nPoints entries are tie points.
    series.tieDepths.assign(table.m_depths.begin(), table.m_depths.begin() + n);
    series.tieAges.assign(table.m_ages.begin(), table.m_ages.begin() + n);
    // A spline gets sampled curve points and marked turn-backs; a linear curve is the tie points
    // themselves and is never drawn with red stretches.
    if (method == Interpolation::Spline) {
        DepthAgeCurve curve = SampleDepthAgeCurve(n, table.m_ages, table.m_depths);
        series.curveAges = std::move(curve.ages);
        series.curveDepths = std::move(curve.depths);
        series.curveName = "Cubic spline";
        series.turnBacksMarked = true;
    } else {
        series.curveAges = series.tieAges;
        series.curveDepths = series.tieDepths;
        series.curveName = "Linear interpolation";
    }
    return series;
}

std::optional<std::string> SeriesProblem(const FigureSeries& s)
{
    // Checks run in this order and the first failure is returned; later checks index arrays whose
    // sizes earlier ones confirmed.
    if (s.tieDepths.size() != s.tieAges.size())
        return "the tie points have " + std::to_string(s.tieDepths.size()) + " depths and " +
               std::to_string(s.tieAges.size()) + " ages";
    if (s.tieAges.size() < 2)
        return std::string("fewer than two tie points");
    for (std::size_t i = 0; i < s.tieAges.size(); ++i) {
        if (!std::isfinite(s.tieDepths[i]) || !std::isfinite(s.tieAges[i]))
            return "tie point " + Ordinal(i) + " is not a pair of finite numbers";
    }
    if (!s.ageErrors.empty()) {
        if (s.ageErrors.size() != s.tieAges.size())
            return std::to_string(s.ageErrors.size()) + " age errors for " + std::to_string(s.tieAges.size()) + " tie points";
        if (auto problem = NotFinite(s.ageErrors, "age error"))
            return problem;
        for (std::size_t i = 0; i < s.ageErrors.size(); ++i) {
            // Zero errors pass; DrawData adds no bar for them.
            if (s.ageErrors[i] < 0)
                return "age error " + Ordinal(i) + " is negative";
        }
    }
    if (s.curveAges.size() != s.curveDepths.size())
        return "the curve has " + std::to_string(s.curveAges.size()) + " ages and " + std::to_string(s.curveDepths.size()) +
               " depths";
    if (s.band) {
        const QuantileBand& b = *s.band;
        // A band needs at least two positions, with one lower and one upper bound for each.
        if (b.at.size() < 2 || b.lower.size() != b.at.size() || b.upper.size() != b.at.size())
            return "the band has " + std::to_string(b.at.size()) + " positions, " + std::to_string(b.lower.size()) +
                   " lower and " + std::to_string(b.upper.size()) + " upper bounds";
        for (const auto& [column, name] : {std::pair{&b.at, "band position"}, std::pair{&b.lower, "lower bound"},
                                           std::pair{&b.upper, "upper bound"}}) {
            if (auto problem = NotFinite(*column, name))
                return problem;
        }
    }
    // A padded span that overflows, as with ages from -1e308 to 1e308, or an empty range cannot be
    // mapped onto the page.
    for (const Range& r : {AgeRange(s), DepthRange(s)}) {
        if (!std::isfinite(r.Padded().high - r.Padded().low))
            return std::string("the values span more than a figure can show");
    }
    return std::nullopt;
}

PaperFrame BuildPaperFrame(const FigureSeries& series, const PaperLayout& layout, const TextMetrics& metrics)
{
    // Needs a series SeriesProblem accepts: the builder reads the first and last tie ages and
    // indexes the age errors by tie point.
    return Builder(series, layout, metrics).Build();
}

} // namespace lomarek
