/*
 * Builds a PlotFrame in unit-square coordinates from a loaded depth-age table and the axis scales,
 * with ages across and depths up. It holds the axis lines, ticks, a curve through the points, the
 * tick and axis-name labels, and a diamond marker for each table point. The method name chooses a
 * straight polyline or a sampled spline, and an unrecognised name draws no curve. The caller's
 * TextWidth measures each label, and that width moves the label left so it sits centred under a
 * tick or to the left of the depth axis.
 */
#include "lomarek/plot_frame.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <optional>

#include "lomarek/conversion.h"
#include "lomarek/spline.h"

namespace lomarek {
namespace {

// One axis of the scale contract. A span of 0 would divide by zero: the
// axis then puts its one tick, and every value, at coordinate 0.
struct Axis {
    double step;
    std::int32_t first;
    std::int32_t last;
    std::int32_t span;
    bool ticksShown;

    // The value is converted to tick units, offset by the first tick and divided by the span; for
    // example, with step 10, first 2 and span 5, the value 45 maps to (4.5 - 2) / 5 = 0.5.
    double Value(double v) const { return span == 0 ? 0.0 : (v / step - first) / span; }
    double Tick(std::int64_t i) const { return span == 0 ? 0.0 : static_cast<double>(i - first) / span; }
};

Axis AgeAxis(const PlotScales& s)
{
    // Ticks are shown only when they are in range and the span is no more than kMaxTickSpan, which
    // bounds how many ticks and labels are made.
    return {s.m_dAgeStep, s.m_nAgeTickFirst, s.m_nAgeTickLast, s.m_nAgeTickSpan,
            s.m_bAgeTicksInRange && s.m_nAgeTickSpan <= kMaxTickSpan};
}

Axis DepthAxis(const PlotScales& s)
{
    return {s.m_dDepthStep, s.m_nDepthTickFirst, s.m_nDepthTickLast, s.m_nDepthTickSpan,
            s.m_bDepthTicksInRange && s.m_nDepthTickSpan <= kMaxTickSpan};
}

PlotVertex Black(double x, double y)
{
    return {static_cast<float>(x), static_cast<float>(y), 0.0f, Material::Black};
}

// The label text as "%1.Nf" writes it; empty when it would not fit the
// 31 characters of a label, which is then left out.
std::string LabelText(double value, int decimals)
{
    char buffer[kMaxLabelChars];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A conversion that does not fit the buffer fails here, and the empty result makes addLabel
    // skip the label.
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

// The width in the low 16 bits, as a signed number.
double Width(const TextWidth& textWidth, const std::string& text)
{
    return static_cast<std::int16_t>(textWidth(text) & 0xffff);
}

} // namespace

int LabelDecimals(double step) noexcept
{
    // The thresholds sit just below powers of ten, so a step that is computed as 0.0999 still gets
    // one decimal. For example, a step of 0.25 gives 1 decimal and 0.05 gives 2.
    if (step >= 0.99)
        return 0;
    if (step >= 0.099)
        return 1;
    if (step >= 0.0099)
        return 2;
    return 3;
}

PlotFrame BuildPlotFrame(const DepthAgeTable& table, const std::string& method, const PlotScales& scales,
                         const TextWidth& textWidth)
{
    PlotFrame frame;
    // An unloaded table yields an empty frame with tableShown left false.
    if (!table.m_bTableLoaded)
        return frame;
    frame.tableShown = true;
    const std::uint32_t n = table.m_nPoints;
    assert(n >= 2);
    const Axis age = AgeAxis(scales);
    const Axis depth = DepthAxis(scales);

    // Both axes start at the origin, running up to (0, 1) and across to (1, 0).
    frame.lines.push_back({PlotPrimitive::Kind::Lines, {Black(0, 0), Black(0, 1), Black(0, 0), Black(1, 0)}});
    if (age.ticksShown) {
        // The 64-bit counter keeps the test i <= last from overflowing when last is the largest
        // 32-bit value.
        for (std::int64_t i = age.first; i <= age.last; ++i) {
            const double x = age.Tick(i);
            frame.lines.push_back({PlotPrimitive::Kind::LineLoop, {Black(x, 0), Black(x, -0.03)}});
        }
    }
    if (depth.ticksShown) {
        for (std::int64_t i = depth.first; i <= depth.last; ++i) {
            const double y = depth.Tick(i);
            frame.lines.push_back({PlotPrimitive::Kind::LineLoop, {Black(0, y), Black(-0.03, y)}});
        }
    }

    const std::optional<Interpolation> interpolation = InterpolationNamed(method);
    if (interpolation == Interpolation::Linear) {
        PlotPrimitive strip{PlotPrimitive::Kind::LineStrip, {}};
        for (std::uint32_t j = 0; j < n; ++j)
            strip.vertices.push_back(Black(age.Value(table.m_ages[j]), depth.Value(table.m_depths[j])));
        frame.lines.push_back(std::move(strip));
    }
    if (interpolation == Interpolation::Spline) {
        const DepthAgeCurve curve = SampleDepthAgeCurve(n, table.m_ages, table.m_depths);
        // A vertex whose next sample lies shallower marks where the curve turns back.
        PlotPrimitive strip{PlotPrimitive::Kind::LineStrip, {}};
        // Stops one short of the last sample, so CurveTurnsBack is never asked about a sample that
        // has no next one. The last vertex is appended afterwards and is always black.
        for (std::uint32_t i = 0; i + 1 < kCurveSamples; ++i) {
            PlotVertex vertex = Black(age.Value(curve.ages[i]), depth.Value(curve.depths[i]));
            if (CurveTurnsBack(curve, i))
                vertex.material = Material::Red;
            strip.vertices.push_back(vertex);
        }
        strip.vertices.push_back(Black(age.Value(curve.ages[200]), depth.Value(curve.depths[200])));
        frame.lines.push_back(std::move(strip));
    }

    // Empty texts are skipped; the position callback receives the measured width and returns where
    // the label starts.
    auto addLabel = [&](std::string text, auto position) {
        if (text.empty())
            return;
        const double w = Width(textWidth, text);
        const auto [x, y] = position(w);
        frame.labels.push_back({std::move(text), static_cast<float>(x), static_cast<float>(y), 0.0f});
    };
    if (age.ticksShown) {
        const int decimals = LabelDecimals(age.step);
        // Labels go on every second tick, starting with the first tick.
        for (std::int64_t i = age.first; i <= age.last; i += 2) {
            addLabel(LabelText(static_cast<double>(i) * age.step, decimals), [&](double w) {
                // The label starts 0.0017 of a unit per width unit to the left of its tick.
                return std::pair<double, double>(age.Tick(i) - 0.0017 * w, -0.04f);
            });
        }
    }
    if (depth.ticksShown) {
        const int decimals = LabelDecimals(depth.step);
        for (std::int64_t i = depth.first; i <= depth.last; i += 2) {
            addLabel(LabelText(static_cast<double>(i) * depth.step, decimals), [&](double w) {
                // Depth labels end 0.05 to the left of the axis, because twice the scaled width is
                // subtracted as well.
                return std::pair<double, double>(-((0.0017 * w) * 2 + 0.05), depth.Tick(i) + 0.017);
            });
        }
    }
    addLabel("Age", [](double w) { return std::pair<double, double>(1.11 - (0.0017 * w) * 2, -0.11f); });
    addLabel("Depth", [](double w) { return std::pair<double, double>(-((0.0017 * w) * 2 + 0.05), 1.1f); });

    // Each marker is a diamond with a half-diagonal of 0.015, placed at depth -0.01 so it sits
    // behind the lines at depth 0.
    constexpr float half = 0.015f;
    constexpr float behind = -0.01f;
    for (std::uint32_t j = 0; j < n; ++j) {
        const auto x = static_cast<float>(age.Value(table.m_ages[j]));
        const auto y = static_cast<float>(depth.Value(table.m_depths[j]));
        frame.markers.push_back({PlotPrimitive::Kind::Quads,
                                 {{x + half, y, behind, Material::Orange},
                                  {x, y + half, behind, Material::Orange},
                                  {x - half, y, behind, Material::Orange},
                                  {x, y - half, behind, Material::Orange}}});
    }
    return frame;
}

} // namespace lomarek
