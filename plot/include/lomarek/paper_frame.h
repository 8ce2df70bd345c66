#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lomarek/axis_ticks.h"
#include "lomarek/conversion.h"
#include "lomarek/depth_age_table.h"

namespace lomarek {

// A band of quantiles around the curve, drawn light grey beneath it: at each
// position the band runs from lower to upper across the curve.
struct QuantileBand {
    bool alongAges = true;     // at holds ages and the bounds depths; else the reverse
    std::vector<double> at;    // increasing or decreasing positions along the curve
    std::vector<double> lower; // one bound per position
    std::vector<double> upper;
    std::string name;          // the legend's text, e.g. "95 % range"
};

// What a printed figure draws, as plain numbers in the table's units.
struct FigureSeries {
    std::vector<double> tieDepths;
    std::vector<double> tieAges;
    // Empty, or one error per tie point: a bar from age - error to age + error.
    std::vector<double> ageErrors;
    // The curve through the tie points as the window's plot draws it.
    std::vector<double> curveAges;
    std::vector<double> curveDepths;
    std::string curveName; // the legend's text for the curve
    // Stretches where the curve's depth decreases are drawn red, as the
    // window draws them for the spline.
    bool turnBacksMarked = false;
    std::optional<QuantileBand> band;
};

// The tie points of a loaded table and the curve of the method through them:
// the rows themselves for linear interpolation, SampleDepthAgeCurve for the
// spline, so the figure shows the window's curve.
FigureSeries SeriesOfTable(const DepthAgeTable& table, Interpolation method);

// Why the series cannot be drawn, or nothing: columns of unequal length, a
// value that is not finite, a negative error, a band out of step.
std::optional<std::string> SeriesProblem(const FigureSeries& series);

enum class AgeAxisSide { Top, Bottom };

// Sizes in points (1/72 inch).
struct PaperLayout {
    double width = 85 / 25.4 * 72;
    double height = 85 / 25.4 * 72;
    std::string ageTitle = "Age";
    std::string depthTitle = "Depth";
    AgeAxisSide ageAxis = AgeAxisSide::Top;
    double labelSize = 7;  // tick labels and legend
    double titleSize = 8;  // axis titles
};

// Measures text in the figure's font, in points at a size in points.
struct TextMetrics {
    std::function<double(std::string_view utf8, double size)> width;
    double ascent = 0.8;  // per point of size
    double descent = 0.2;
};

struct PaperColour {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    bool operator==(const PaperColour&) const = default;
};

struct PaperPoint {
    double x;
    double y;
};

// A path in points from the figure's top-left corner, y downwards.
struct PaperPath {
    enum class Role { Band, ErrorBar, Curve, TurnBack, TiePoint, Frame, MajorTick, MinorTick, LegendBox, LegendSample };
    Role role;
    std::vector<PaperPoint> points;
    bool closed = false;
    double lineWidth = 0;                  // 0: not stroked
    PaperColour stroke{0, 0, 0};
    std::optional<PaperColour> fill;
    bool clipped = false;                  // kept inside the plot area
};

struct PaperText {
    enum class Role { AgeLabel, DepthLabel, AgeTitle, DepthTitle, Legend };
    Role role;
    std::string text;   // UTF-8
    PaperPoint origin;  // start of the baseline
    double size;        // points
    bool vertical;      // turned a quarter anticlockwise, read from below
    // The box the text fills, in figure coordinates: from the measured width,
    // ascent and descent.
    double left, top, right, bottom;
};

// A printed figure: the plot area with axes along its edges, ticks and
// labels, the titles, the data and a legend, in drawing order.
struct PaperFrame {
    double width = 0;
    double height = 0;
    double plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;
    AxisTicks ageTicks;
    AxisTicks depthTicks;
    bool agesIncreaseRightwards = true; // the first tie point's age on the left
    std::vector<PaperPath> paths;
    std::vector<PaperText> texts;
    // What the figure's size left out or cut, for the user to hear of.
    std::vector<std::string> warnings;
};

// Lays out the figure of a series (SeriesProblem must have found nothing).
// Depth grows downwards; age runs from the first tie point's age on the left
// to the last one's on the right, so the curve runs down to the right as in
// the window, also for calendar years.
PaperFrame BuildPaperFrame(const FigureSeries& series, const PaperLayout& layout, const TextMetrics& metrics);

} // namespace lomarek
