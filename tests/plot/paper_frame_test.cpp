// The layout of printed figures, measured with a stand-in font.
#include "lomarek/paper_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace lomarek {
namespace {

// Every character 0.6 em wide; DejaVu Sans's ascent and descent.
TextMetrics StandInMetrics()
{
    TextMetrics metrics;
    metrics.width = [](std::string_view text, double size) { return 0.6 * size * static_cast<double>(text.size()); };
    metrics.ascent = 0.93;
    metrics.descent = 0.24;
    return metrics;
}

// Builds a loaded table without going through the reader. The point count is taken before depths
// is moved, since the moved-from vector may be empty. Ages are not checked against depths.
DepthAgeTable TableOf(std::vector<double> depths, std::vector<double> ages)
{
    DepthAgeTable table;
    table.m_nPoints = static_cast<std::uint32_t>(depths.size());
    table.m_depths = std::move(depths);
    table.m_ages = std::move(ages);
    table.m_bTableLoaded = true;
    return table;
}

// Thirteen increasing rows, from depth 0 and age -57 down to depth 6.3 and age 9350. The counts of
// 13 in the tests below come from this table.
const DepthAgeTable kExample = TableOf({0, 0.42, 0.95, 1.37, 1.88, 2.4, 2.96, 3.51, 4.05, 4.62, 5.1, 5.74, 6.3},
                                       {-57, 310, 820, 1290, 2010, 2750, 3480, 4390, 5230, 6180, 7040, 8210, 9350});

// Counts the frame's paths with the given role.
std::size_t Count(const PaperFrame& frame, PaperPath::Role role)
{
    return static_cast<std::size_t>(
        std::count_if(frame.paths.begin(), frame.paths.end(), [role](const PaperPath& p) { return p.role == role; }));
}

// Returns the texts with the given role, in frame order.
std::vector<std::string> TextsOf(const PaperFrame& frame, PaperText::Role role)
{
    std::vector<std::string> texts;
    for (const PaperText& t : frame.texts) {
        if (t.role == role)
            texts.push_back(t.text);
    }
    return texts;
}

// The linear curve is the tie points themselves. The spline curve is SampleDepthAgeCurve's output,
// which takes ages before depths. Only the spline marks turn-backs.
TEST(SeriesOfTable, TheWindowsCurveForEachMethod)
{
    const FigureSeries linear = SeriesOfTable(kExample, Interpolation::Linear);
    EXPECT_EQ(linear.curveAges, kExample.m_ages);
    EXPECT_EQ(linear.curveDepths, kExample.m_depths);
    EXPECT_EQ(linear.curveName, "Linear interpolation");
    EXPECT_FALSE(linear.turnBacksMarked);

    const FigureSeries spline = SeriesOfTable(kExample, Interpolation::Spline);
    const DepthAgeCurve curve = SampleDepthAgeCurve(kExample.m_nPoints, kExample.m_ages, kExample.m_depths);
    EXPECT_EQ(spline.curveAges, curve.ages);
    EXPECT_EQ(spline.curveDepths, curve.depths);
    EXPECT_EQ(spline.curveName, "Cubic spline");
    EXPECT_TRUE(spline.turnBacksMarked);
    EXPECT_EQ(spline.tieAges, kExample.m_ages);
}

TEST(SeriesProblem, RefusesWhatCannotBeDrawn)
{
    const FigureSeries good = SeriesOfTable(kExample, Interpolation::Spline);
    struct Case {
        const char* name;
        std::function<void(FigureSeries&)> change;
        std::optional<std::string> problem;
    };
    constexpr double inf = HUGE_VAL;
    // Each case changes a copy of a valid series and gives the expected message. Indices in
    // messages are 1-based, so tieAges[2] is reported as tie point 3.
    const std::vector<Case> cases = {
        {"as loaded", [](FigureSeries&) {}, std::nullopt},
        {"age errors", [](FigureSeries& s) { s.ageErrors.assign(13, 40); }, std::nullopt},
        {"a zero error", [](FigureSeries& s) { s.ageErrors.assign(13, 0); }, std::nullopt},
        {"a depth too many", [](FigureSeries& s) { s.tieDepths.push_back(7); }, "the tie points have 14 depths and 13 ages"},
        {"one tie point", [](FigureSeries& s) { s.tieDepths.resize(1); s.tieAges.resize(1); }, "fewer than two tie points"},
        {"an infinite age", [](FigureSeries& s) { s.tieAges[2] = inf; }, "tie point 3 is not a pair of finite numbers"},
        {"a NaN depth", [](FigureSeries& s) { s.tieDepths[0] = NAN; }, "tie point 1 is not a pair of finite numbers"},
        {"errors out of step", [](FigureSeries& s) { s.ageErrors.assign(12, 40); }, "12 age errors for 13 tie points"},
        {"a negative error", [](FigureSeries& s) { s.ageErrors.assign(13, 40); s.ageErrors[4] = -1; }, "age error 5 is negative"},
        {"a NaN error", [](FigureSeries& s) { s.ageErrors.assign(13, 40); s.ageErrors[12] = NAN; }, "age error 13 is not a finite number"},
        {"a curve out of step", [](FigureSeries& s) { s.curveDepths.pop_back(); }, "the curve has 201 ages and 200 depths"},
        {"a band out of step", [](FigureSeries& s) { s.band = QuantileBand{true, {0, 1, 2}, {0, 1}, {0, 1, 2}, "band"}; },
         "the band has 3 positions, 2 lower and 3 upper bounds"},
        {"a band of one position", [](FigureSeries& s) { s.band = QuantileBand{true, {0}, {0}, {0}, "band"}; },
         "the band has 1 positions, 1 lower and 1 upper bounds"},
        {"a NaN in the band", [](FigureSeries& s) { s.band = QuantileBand{true, {0, 1}, {0, NAN}, {0, 1}, "band"}; },
         "lower bound 2 is not a finite number"},
        {"ages spanning beyond doubles", [](FigureSeries& s) { s.tieAges[0] = -1.7e308; s.tieAges[1] = 1.7e308; },
         "the values span more than a figure can show"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps changes from piling up.
        FigureSeries series = good;
        c.change(series);
        EXPECT_EQ(SeriesProblem(series), c.problem) << c.name;
    }
}

// Made-up ensemble output: a band along the curve's sample ages, and a
// second one along depths.
QuantileBand BandAlongAges(const FigureSeries& s)
{
    // true places the band's positions at ages, here the curve's sample ages. The bounds lie 0.2
    // above and 0.3 below the curve's depth.
    QuantileBand band{true, s.curveAges, {}, {}, "95 % range"};
    for (double d : s.curveDepths) {
        band.lower.push_back(d - 0.2);
        band.upper.push_back(d + 0.3);
    }
    return band;
}

TEST(BuildPaperFrame, ErrorBarsAndBandWidenTheAxesAndJoinTheLegend)
{
    FigureSeries series = SeriesOfTable(kExample, Interpolation::Spline);
    // All errors are zero except two, and a zero error draws no bar.
    series.ageErrors.assign(13, 0);
    series.ageErrors[0] = 500; // reaches -557
    series.ageErrors[5] = 120;
    series.band = BandAlongAges(series);
    ASSERT_EQ(SeriesProblem(series), std::nullopt);
    const PaperFrame frame = BuildPaperFrame(series, PaperLayout{}, StandInMetrics());

    // A bar and two caps for each non-zero error.
    EXPECT_EQ(Count(frame, PaperPath::Role::ErrorBar), 6U);
    EXPECT_LE(frame.ageTicks.low, -557);
    // The band's upper bound reaches 6.3 + 0.3 = 6.6, so the depth axis must reach that far.
    EXPECT_GE(frame.depthTicks.high, 6.3 + 0.3);
    ASSERT_EQ(Count(frame, PaperPath::Role::Band), 1U);
    // The band is the first path, so everything else is drawn over it.
    const PaperPath& band = frame.paths.front();
    EXPECT_EQ(band.role, PaperPath::Role::Band); // beneath everything else
    // The closed outline runs along one bound and back along the other, two points per position.
    EXPECT_EQ(band.points.size(), 2 * series.curveAges.size());
    EXPECT_TRUE(band.closed);
    EXPECT_EQ(TextsOf(frame, PaperText::Role::Legend),
              (std::vector<std::string>{"Tie points with age errors", "Cubic spline", "95 % range"}));

    // The bar of tie point 6 spans 2 * 120 years at its depth.
    const double perYear = (frame.plotRight - frame.plotLeft) / (frame.ageTicks.high - frame.ageTicks.low);
    std::vector<double> barLengths;
    for (const PaperPath& p : frame.paths) {
        // Bars are horizontal, with equal y at both ends, while caps are not. In path order, the
        // second bar belongs to tie point 6.
        if (p.role == PaperPath::Role::ErrorBar && p.points[0].y == p.points[1].y)
            barLengths.push_back(p.points[1].x - p.points[0].x);
    }
    ASSERT_EQ(barLengths.size(), 2U);
    // 2 × 120 = 240 years, converted with perYear.
    EXPECT_NEAR(barLengths[1], 240 * perYear, 1e-9);
}

TEST(BuildPaperFrame, BandAlongDepthsLiesAcrossAges)
{
    FigureSeries series = SeriesOfTable(kExample, Interpolation::Linear);
    // false places the positions at depths 0, 3 and 6.3. The bounds are ages, and they reach -300
    // and 11000.
    series.band = QuantileBand{false, {0, 3, 6.3}, {-300, 3000, 8000}, {200, 4000, 11000}, "68 % range"};
    ASSERT_EQ(SeriesProblem(series), std::nullopt);
    const PaperFrame frame = BuildPaperFrame(series, PaperLayout{}, StandInMetrics());
    EXPECT_LE(frame.ageTicks.low, -300);
    EXPECT_GE(frame.ageTicks.high, 11000);
    const PaperPath& band = frame.paths.front();
    ASSERT_EQ(band.points.size(), 6U);
    // Lower bounds from the top down, then upper bounds back up.
    EXPECT_LT(band.points[0].y, band.points[2].y);
    EXPECT_GT(band.points[3].y, band.points[5].y);
    EXPECT_LT(band.points[0].x, band.points[5].x);
}

TEST(BuildPaperFrame, AgeAxisOnEitherEdgeAndDecreasingAges)
{
    struct Case {
        const char* name;
        DepthAgeTable table;
        AgeAxisSide side;
        bool increasing;
    };
    const std::vector<Case> cases = {
        {"example, ages on top", kExample, AgeAxisSide::Top, true},
        {"example, ages at the bottom", kExample, AgeAxisSide::Bottom, true},
        {"calendar years", TableOf({0, 0.35, 0.8, 2.6}, {2010, 1950, 1850, 1280}), AgeAxisSide::Top, false},
    };
    for (const Case& c : cases) {
        PaperLayout layout;
        layout.ageAxis = c.side;
        const PaperFrame frame = BuildPaperFrame(SeriesOfTable(c.table, Interpolation::Linear), layout, StandInMetrics());
        EXPECT_EQ(frame.agesIncreaseRightwards, c.increasing) << c.name;
        const PaperText* title = nullptr;
        for (const PaperText& t : frame.texts) {
            if (t.role == PaperText::Role::AgeLabel) {
                // On top, labels end above the plot. At the bottom, they start below it.
                if (c.side == AgeAxisSide::Top)
                    EXPECT_LT(t.bottom, frame.plotTop) << c.name;
                else
                    EXPECT_GT(t.top, frame.plotBottom) << c.name;
            }
            if (t.role == PaperText::Role::AgeTitle)
                title = &t;
        }
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text, "Age");
        // The first tie point sits at the left, the deepest at the bottom.
        const PaperPath* first = nullptr;
        const PaperPath* last = nullptr;
        for (const PaperPath& p : frame.paths) {
            if (p.role == PaperPath::Role::TiePoint) {
                if (!first)
                    first = &p;
                last = &p;
            }
        }
        ASSERT_NE(first, nullptr);
        // Tie point paths follow table order, so the first row's mark is left of the last row's
        // and above it. With falling ages, the first row's largest age sits at the left.
        EXPECT_LT(first->points[2].x, last->points[2].x) << c.name;
        EXPECT_LT(first->points[3].y, last->points[3].y) << c.name;
    }
}

TEST(BuildPaperFrame, TextStaysInsideAndApartAcrossSizesAndRanges)
{
    const std::vector<std::pair<const char*, DepthAgeTable>> tables = {
        {"example", kExample},
        {"calendar years", TableOf({0, 0.35, 0.8, 1.2, 1.65, 2.1, 2.6}, {2010, 1950, 1850, 1740, 1600, 1450, 1280})},
        {"0 to 1.5 mm", TableOf({0, 0.0004, 0.0009, 0.0015}, {0, 12, 30, 41})},
        {"800 kyr", TableOf({0, 500, 1200, 1900, 2600, 3190}, {0, 98000, 260000, 450000, 640000, 800000})},
        {"below zero", TableOf({-3, -1, 2}, {-57, -20, 5})},
        {"one depth", TableOf({10, 10}, {0, 20})},
    };
    // 85 mm square, the smallest (40 mm), wide and tall ones.
    const std::vector<std::pair<double, double>> sizes = {{241, 241}, {113.4, 113.4}, {1000, 300}, {150, 1000}};
    for (const auto& [name, table] : tables) {
        for (const auto& [w, h] : sizes) {
            for (const AgeAxisSide side : {AgeAxisSide::Top, AgeAxisSide::Bottom}) {
                PaperLayout layout;
                layout.width = w;
                layout.height = h;
                layout.ageAxis = side;
                layout.ageTitle = "Age (cal yr BP)";
                layout.depthTitle = "Depth (m)";
                const PaperFrame frame = BuildPaperFrame(SeriesOfTable(table, Interpolation::Spline), layout, StandInMetrics());
                SCOPED_TRACE(std::string(name) + " at " + std::to_string(w) + " x " + std::to_string(h));
                // Exactly one label text per tick, in tick order.
                EXPECT_EQ(TextsOf(frame, PaperText::Role::AgeLabel), frame.ageTicks.labels);
                EXPECT_EQ(TextsOf(frame, PaperText::Role::DepthLabel), frame.depthTicks.labels);
                for (std::size_t i = 0; i < frame.texts.size(); ++i) {
                    const PaperText& a = frame.texts[i];
                    EXPECT_GE(a.left, 0) << a.text;
                    EXPECT_GE(a.top, 0) << a.text;
                    EXPECT_LE(a.right, w) << a.text;
                    EXPECT_LE(a.bottom, h) << a.text;
                    for (std::size_t j = i + 1; j < frame.texts.size(); ++j) {
                        const PaperText& b = frame.texts[j];
                        // Two boxes are apart when one lies wholly beside or above the other.
                        // Shared edges count as apart.
                        const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
                        EXPECT_TRUE(apart) << a.text << " and " << b.text;
                    }
                }
            }
        }
    }
}

TEST(BuildPaperFrame, TurnBacksRedOnlyWhereTheSplineTurns)
{
    // The depth goes back from 10 to 5 at the third row, so the spline must turn back there.
    const DepthAgeTable turning = TableOf({0, 10, 5, 20}, {0, 10, 20, 30});
    const PaperFrame spline = BuildPaperFrame(SeriesOfTable(turning, Interpolation::Spline), PaperLayout{}, StandInMetrics());
    EXPECT_GE(Count(spline, PaperPath::Role::TurnBack), 1U);
    for (const PaperPath& p : spline.paths) {
        if (p.role == PaperPath::Role::TurnBack) {
            EXPECT_EQ(p.stroke, (PaperColour{255, 0, 0}));
            // Turn-back pieces are red and run with y decreasing, up the page.
            for (std::size_t i = 0; i + 1 < p.points.size(); ++i)
                EXPECT_GT(p.points[i].y, p.points[i + 1].y);
        }
    }
    EXPECT_EQ(TextsOf(spline, PaperText::Role::Legend),
              (std::vector<std::string>{"Tie points", "Cubic spline", "Curve turns back"}));
    // As in the window, the linear curve is black throughout.
    const PaperFrame linear = BuildPaperFrame(SeriesOfTable(turning, Interpolation::Linear), PaperLayout{}, StandInMetrics());
    // The linear curve gets no turn-back marks even on this table, and neither does the spline on
    // the example.
    EXPECT_EQ(Count(linear, PaperPath::Role::TurnBack), 0U);
    EXPECT_EQ(Count(BuildPaperFrame(SeriesOfTable(kExample, Interpolation::Spline), PaperLayout{}, StandInMetrics()),
                    PaperPath::Role::TurnBack),
              0U);
}

TEST(BuildPaperFrame, LegendKeepsOffTheData)
{
    const std::vector<std::pair<const char*, DepthAgeTable>> tables = {
        {"example", kExample},
        {"two rows, corner to corner", TableOf({0, 10}, {0, 20})},
        // Deep fast, then slow: the lower left corner is taken.
        {"steep then flat", TableOf({0, 8, 9, 10}, {0, 1, 10, 20})},
    };
    for (const auto& [name, table] : tables) {
        const PaperFrame frame = BuildPaperFrame(SeriesOfTable(table, Interpolation::Linear), PaperLayout{}, StandInMetrics());
        const PaperPath* box = nullptr;
        for (const PaperPath& p : frame.paths) {
            if (p.role == PaperPath::Role::LegendBox)
                box = &p;
        }
        ASSERT_NE(box, nullptr) << name;
        // Vertex 0 is taken as the box's top left corner and vertex 2 as its bottom right.
        const double left = box->points[0].x;
        const double top = box->points[0].y;
        const double right = box->points[2].x;
        const double bottom = box->points[2].y;
        for (const PaperPath& p : frame.paths) {
            if (p.role != PaperPath::Role::Curve && p.role != PaperPath::Role::TiePoint)
                continue;
            for (std::size_t i = 0; i + 1 < p.points.size(); ++i) {
                // Each segment is sampled at 65 points. 1/64 is exact in binary, so t reaches
                // exactly 1.
                for (double t = 0; t <= 1; t += 1.0 / 64) {
                    const double x = p.points[i].x + (p.points[i + 1].x - p.points[i].x) * t;
                    const double y = p.points[i].y + (p.points[i + 1].y - p.points[i].y) * t;
                    // The inequalities are strict, so the lines may touch the box's edge but not
                    // enter it.
                    EXPECT_FALSE(x > left && x < right && y > top && y < bottom) << name << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(BuildPaperFrame, MarksAtOnePlaceAreDrawnOnce)
{
    const PaperFrame example = BuildPaperFrame(SeriesOfTable(kExample, Interpolation::Spline), PaperLayout{}, StandInMetrics());
    // One mark per tie point and a single curve path.
    EXPECT_EQ(Count(example, PaperPath::Role::TiePoint), 13U);
    ASSERT_EQ(Count(example, PaperPath::Role::Curve), 1U);

    // 100,000 rows on 200 points of diagonal: a figure of the same look
    // with a few thousand marks, its first and last tie points included.
    std::vector<double> depths;
    std::vector<double> ages;
    // Ages run 0 to 999.99 and depths 0 to 99.999, all on one straight line.
    for (int i = 0; i < 100000; ++i) {
        depths.push_back(i * 0.001);
        ages.push_back(i * 0.01);
    }
    FigureSeries series = SeriesOfTable(TableOf(depths, ages), Interpolation::Linear);
    series.ageErrors.assign(depths.size(), 5);
    const PaperFrame frame = BuildPaperFrame(series, PaperLayout{}, StandInMetrics());
    const std::size_t marks = Count(frame, PaperPath::Role::TiePoint);
    // 100,000 marks are cut to between 1000 and 5000.
    EXPECT_GT(marks, 1000U);
    EXPECT_LT(marks, 5000U);
    const std::size_t bars = Count(frame, PaperPath::Role::ErrorBar);
    // Each bar comes with its two caps, so the count is a multiple of three.
    EXPECT_EQ(bars % 3, 0U);
    EXPECT_LT(bars, 30000U);
    std::vector<const PaperPath*> diamonds;
    std::size_t curveVertices = 0;
    for (const PaperPath& p : frame.paths) {
        if (p.role == PaperPath::Role::TiePoint)
            diamonds.push_back(&p);
        if (p.role == PaperPath::Role::Curve) {
            curveVertices += p.points.size();
            // Exact equality: the curve's last vertex is the last row's age, 999.99, mapped
            // straight through the age axis.
            EXPECT_EQ(p.points.back().x, frame.plotLeft + (99999 * 0.01 - frame.ageTicks.low) /
                                                              (frame.ageTicks.high - frame.ageTicks.low) *
                                                              (frame.plotRight - frame.plotLeft));
        }
    }
    EXPECT_LT(curveVertices, 30000U);
    EXPECT_GT(curveVertices, 1000U);
    // The first mark sits at depth 0, on the plot's top edge. Its vertices 0 and 2 share a y, so
    // it is drawn whole there.
    EXPECT_EQ(diamonds.front()->points[2].y, diamonds.front()->points[0].y); // a whole diamond
    // The last mark's vertex 1 lies 2.5 below depth 99.999 mapped through the depth axis, within
    // 0.1.
    EXPECT_NEAR(diamonds.back()->points[1].y - 2.5, frame.plotTop + (99.999 - frame.depthTicks.low) /
                                                                     (frame.depthTicks.high - frame.depthTicks.low) *
                                                                     (frame.plotBottom - frame.plotTop), 0.1);
}

TEST(BuildPaperFrame, WhatTheSizeCannotHoldIsReported)
{
    // A 113.4-square figure with a long age title.
    PaperLayout small;
    small.width = 113.4;
    small.height = 113.4;
    small.ageTitle = "Age in calibrated radiocarbon years before 1950";
    const FigureSeries series = SeriesOfTable(kExample, Interpolation::Linear);
    const PaperFrame frame = BuildPaperFrame(series, small, StandInMetrics());
    // Both warnings, in this order. The legend is dropped rather than crowded in.
    EXPECT_EQ(frame.warnings, (std::vector<std::string>{"the age title is longer than the figure is wide",
                                                        "the plot is too small for the legend, which is left out"}));
    EXPECT_TRUE(TextsOf(frame, PaperText::Role::Legend).empty());
    // The default layout holds everything without warnings.
    EXPECT_TRUE(BuildPaperFrame(series, PaperLayout{}, StandInMetrics()).warnings.empty());
}

} // namespace
} // namespace lomarek
