/*
 * Checks how tick values become labels and how an axis's ticks are chosen. TickLabels gets tick
 * values and their step, and must give the fewest decimals that tell them apart, with a true minus
 * sign and scientific notation at the extremes. ChooseAxisTicks gets a data range, an axis length,
 * a gap and a label-width function; Extent supplies that width for the tests below. Each test then
 * checks the labels against the ticks: ValueOf parses a label back to a number, and the labels
 * must keep enough room between neighbours. The tests also check that the axis stays close to the
 * data, that steps are round and that minor ticks split a step evenly.
 */
#include "lomarek/axis_ticks.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace lomarek {
namespace {

// About the width of the figures' 7-point labels.
constexpr double kCharWidth = 4.2;

// The width of a label is its byte count times kCharWidth, so "2500" is 16.8. A U+2212 minus takes
// three bytes, so it counts as three characters.
double Extent(std::string_view text)
{
    return kCharWidth * static_cast<double>(text.size());
}

// The label with ASCII minus signs, read as a number.
double ValueOf(std::string label)
{
    // U+2212 is three bytes in UTF-8. Each one is replaced by '-' because from_chars does not
    // accept it.
    for (std::size_t at = label.find("\u2212"); at != std::string::npos; at = label.find("\u2212"))
        label.replace(at, 3, "-");
    // from_chars leaves value untouched when it cannot parse, so an unreadable label stays NaN and
    // fails the EXPECT_NEAR that uses it.
    double value = NAN;
    std::from_chars(label.data(), label.data() + label.size(), value);
    return value;
}

// Turns string literals into a vector<string>, so the expected labels compare directly with what
// TickLabels returns.
std::vector<std::string> Labels(std::initializer_list<const char*> texts)
{
    return {texts.begin(), texts.end()};
}

TEST(TickLabels, FewestDecimalsThatTellTheTicksApart)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        double step;
        std::vector<std::string> labels;
    };
    // Each case lists its tick values, the step and the exact labels expected. 0.1 + 0.2 must read
    // "0.3", and -1e-17 must read "0.0" with no sign.
    const std::vector<Case> cases = {
        {"whole numbers", {0, 2500, 5000}, 2500, Labels({"0", "2500", "5000"})},
        {"halves keep one decimal on every label", {0, 0.5, 1}, 0.5, Labels({"0.0", "0.5", "1.0"})},
        {"quarter steps of a tiny range", {0, 0.00025, 0.0005}, 0.00025, Labels({"0.00000", "0.00025", "0.00050"})},
        {"no binary noise", {0.1, 0.1 + 0.2, 0.5}, 0.2, Labels({"0.1", "0.3", "0.5"})},
        {"true minus sign", {-60, -40, 0}, 20, Labels({"\u221260", "\u221240", "0"})},
        {"never minus zero", {-1e-17, 0.1}, 0.1, Labels({"0.0", "0.1"})},
        {"800 kyr in full", {0, 200000, 800000}, 200000, Labels({"0", "200000", "800000"})},
        {"fine steps far from zero", {1000000.25, 1000000.5}, 0.25, Labels({"1000000.25", "1000000.50"})},
        {"huge values in scientific notation", {0, 2e12, 4e12}, 2e12, Labels({"0", "2e12", "4e12"})},
        {"tiny values in scientific notation", {1e-8, 1.5e-8}, 5e-9, Labels({"1.0e\u22128", "1.5e\u22128"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickLabels(c.values, c.step), c.labels) << c.name;
}

// length is the axis length in the units Extent measures in, so tick spacing can be weighed
// against label widths.
struct Range {
    const char* name;
    double low;
    double high;
    double length;
};

// Ranges that core tables bring: calendar years given high to low, tiny
// and huge spans, values below zero, a span far smaller than the values.
const Range kRanges[] = {
    {"example core ages", -57, 9350, 190},
    {"example core depths", 0, 6.3, 190},
    {"calendar years, given high to low", 2010, 1280, 190},
    {"0 to 1.5 mm in metres", 0, 0.0015, 190},
    {"800 kyr", 0, 800000, 190},
    {"800 kyr on a narrow axis", 0, 800000, 90},
    {"below zero", -57, -3, 190},
    {"across zero", -3, 2, 190},
    {"a small span far from zero", 1e6, 1e6 + 0.5, 190},
    {"terayears", 0, 3e12, 190},
    {"nanometres", 0, 3e-9, 190},
    {"one value", 10, 10, 190},
    {"zero only", 0, 0, 190},
    {"a short axis", 0, 9350, 30},
    {"near the largest double", -1e307, 1e307, 190},
    {"beyond squares of doubles", -1.03e300, 1.03e300, 190},
    {"near the smallest normal double", 0, 1e-300, 190},
};

TEST(ChooseAxisTicks, EveryMajorTickLabelledDistinctAndApart)
{
    constexpr double gap = 5;
    for (const Range& r : kRanges) {
        const AxisTicks t = ChooseAxisTicks(r.low, r.high, r.length, 45, gap, Extent);
        SCOPED_TRACE(r.name);
        ASSERT_FALSE(t.major.empty());
        ASSERT_EQ(t.labels.size(), t.major.size());
        // Converting the labels to a set drops duplicates, so equal sizes mean every label is
        // distinct.
        EXPECT_EQ(std::set<std::string>(t.labels.begin(), t.labels.end()).size(), t.labels.size());
        EXPECT_LT(t.low, t.high);
        // The axis must enclose the data even when it is given high to low.
        EXPECT_LE(t.low, std::min(r.low, r.high));
        EXPECT_GE(t.high, std::max(r.low, r.high));
        const double perUnit = r.length / (t.high - t.low);
        for (std::size_t i = 0; i < t.major.size(); ++i) {
            EXPECT_GE(t.major[i], t.low);
            EXPECT_LE(t.major[i], t.high);
            // Each label must read back to its tick within a millionth of the step.
            EXPECT_NEAR(ValueOf(t.labels[i]), t.major[i], t.step * 1e-6) << t.labels[i];
            if (i + 1 < t.major.size()) {
                // This is the room between two neighbouring ticks in axis units. It must be at
                // least half of each label's width plus the gap, as if the labels were centred on
                // their ticks. For "0" and "2500" that is (4.2 + 16.8) / 2 + 5 = 15.5.
                const double room = (t.major[i + 1] - t.major[i]) * perUnit;
                EXPECT_GE(room, (Extent(t.labels[i]) + Extent(t.labels[i + 1])) / 2 + gap)
                    << t.labels[i] << " and " << t.labels[i + 1];
            }
        }
        for (double m : t.minor) {
            // Minor ticks may fall outside the axis only by rounding, and none may land on a major
            // tick.
            EXPECT_GE(m, t.low - t.step * 1e-9);
            EXPECT_LE(m, t.high + t.step * 1e-9);
            for (double major : t.major)
                EXPECT_GT(std::fabs(m - major), t.step * 1e-6);
        }
    }
}

TEST(ChooseAxisTicks, AxesHugTheDataAndCarryEnoughTicks)
{
    for (const Range& r : kRanges) {
        // Single values and short axes are skipped, since they cannot be expected to hug the data
        // with three ticks.
        if (r.low == r.high || r.length < 100)
            continue;
        const AxisTicks t = ChooseAxisTicks(r.low, r.high, r.length, 45, 5, Extent);
        SCOPED_TRACE(r.name);
        const double span = std::fabs(r.high - r.low);
        // Not the window's axis from -1000 for data from -57.
        EXPECT_GE(t.low, std::min(r.low, r.high) - 0.25 * span);
        EXPECT_LE(t.high, std::max(r.low, r.high) + 0.25 * span);
        EXPECT_GE(t.major.size(), 3U);
        EXPECT_LE(t.major.size(), 8U);
    }
}

TEST(ChooseAxisTicks, NiceStepsAndEvenMinorTicks)
{
    const AxisTicks ages = ChooseAxisTicks(-57, 9350, 190, 45, 5, Extent);
    EXPECT_EQ(ages.labels.front(), "0");
    // The step divided by its power of ten, so 2000 gives 2. Only 1, 2, 2.5 and 5 count as round.
    const double mantissa = ages.step / std::pow(10.0, std::floor(std::log10(ages.step)));
    EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 2.5 || mantissa == 5) << ages.step;
    ASSERT_GE(ages.minor.size(), 2U);
    const double minorStep = ages.minor[1] - ages.minor[0];
    // The minor step must divide the major step with no remainder beyond rounding.
    EXPECT_NEAR(std::fmod(ages.step, minorStep), 0, 1e-9 * ages.step);

    // Every label is 8 units wide here, whatever its text.
    const AxisTicks tiny = ChooseAxisTicks(0, 0.0015, 190, 32, 3, [](std::string_view) { return 8.0; });
    EXPECT_EQ(tiny.labels.front().substr(0, 4), "0.00");
    // The last label must read back exactly to the data's end, 0.0015.
    EXPECT_EQ(ValueOf(tiny.labels.back()), 0.0015);
}

TEST(ChooseAxisTicks, AnAxisTooShortForTwoLabelsGetsOne)
{
    // "200000" is 6 × 4.2 = 25.2 wide, more than the 20-unit axis, so at most one label fits.
    const AxisTicks t = ChooseAxisTicks(123456, 987654, 20, 45, 5, Extent);
    ASSERT_EQ(t.major.size(), 1U);
    EXPECT_EQ(t.labels[0], "200000");
}

} // namespace
} // namespace lomarek
