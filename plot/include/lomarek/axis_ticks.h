#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lomarek {

// The ticks of one axis of a printed figure.
struct AxisTicks {
    double low = 0;  // the axis runs from low to high (low < high)
    double high = 1;
    double step = 1; // between major ticks
    std::vector<double> major;
    std::vector<std::string> labels; // one per major tick, UTF-8, all different
    std::vector<double> minor;       // between and beyond the major ticks, none on them
};

// How much room a label takes along its axis, in the unit of the axis length.
using LabelExtent = std::function<double(std::string_view)>;

// Ticks for values from dataLow to dataHigh (finite, in any order) on an axis
// of the given length: an extended Wilkinson search (Talbot, Lin and
// Hanrahan) over steps of 1, 5, 2, 2.5, 4 and 3 times a power of ten, aiming
// at one major tick per targetSpacing of length, among the choices whose
// labels keep at least gap apart. The axis covers the data and every major
// tick. An empty or tiny range is widened around its value first.
AxisTicks ChooseAxisTicks(double dataLow, double dataHigh, double length, double targetSpacing, double gap,
                          const LabelExtent& extent);

// The labels of ticks at values: as few decimals as tell each value exactly
// at the step's precision, the same for all; scientific notation for very
// large or small values; a true minus sign (U+2212) and never "-0".
std::vector<std::string> TickLabels(const std::vector<double>& values, double step);

} // namespace lomarek
