/*
 * Tests ValueConverter, which maps many source values at once to target values by linear or
 * cubic-spline interpolation between tie points. Its results are held bit for bit to two
 * references: ScannedValue, which finds the first bracketing interval by a scan and applies each
 * method's arithmetic, and ValueListConverter's text output. Other tests cover rejecting or
 * extending values outside the table, columns that fall and are read either way, and zero-width
 * intervals from repeated source values. Cells in such intervals are reported as undefined, along
 * with the rows that cause them.
 */
#include "lomarek/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "lomarek/decimal.h"
#include "lomarek/interval_search.h"
#include "lomarek/spline.h"
#include "lomarek/value_list.h"

namespace lomarek {
namespace {

TEST(InterpolationNamed, OnlyTheExactTexts)
{
    EXPECT_EQ(InterpolationNamed("linear"), Interpolation::Linear);
    EXPECT_EQ(InterpolationNamed("cubic spline"), Interpolation::Spline);
    // Case, surrounding spaces, a trailing newline and the short form "spline" all give no method.
    for (const char* text : {"", "Linear", "linear ", "spline", "cubic-spline", "cubic spline\n"})
        EXPECT_EQ(InterpolationNamed(text), std::nullopt) << text;
}

// Results of the overload that flags each value as converted or not and returns how many it
// rejected.
struct Converted {
    std::vector<double> ys;
    std::vector<bool> converted;
    std::size_t rejected;
};

Converted Convert(Interpolation method, const std::vector<double>& X, const std::vector<double>& Y,
                  const std::vector<double>& xs, Outside outside)
{
    const ValueConverter converter(method, X.data(), Y.data(), static_cast<std::uint32_t>(X.size()), outside);
    std::vector<double> ys(xs.size());
    // A plain bool array, since std::vector<bool> packs its bits and cannot hand out a bool*.
    auto flags = std::make_unique<bool[]>(xs.size());
    Converted result;
    result.rejected = converter.Convert(xs.data(), ys.data(), flags.get(), xs.size());
    result.ys = ys;
    result.converted.assign(flags.get(), flags.get() + xs.size());
    return result;
}

TEST(ValueConverter, RejectsOutsideValuesAsNaN)
{
    // Tie points (0, 0), (10, 1000), (20, 3000): -1 and 25 lie outside and come back as NaN with
    // no flag, and 15 gives 1000 + 5 × 200 = 2000.
    const Converted result = Convert(Interpolation::Linear, {0, 10, 20}, {0, 1000, 3000}, {-1, 5, 25, 15}, Outside::Reject);
    EXPECT_EQ(result.rejected, 2u);
    EXPECT_EQ(result.converted, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(std::isnan(result.ys[0]));
    EXPECT_EQ(result.ys[1], 500.0);
    EXPECT_TRUE(std::isnan(result.ys[2]));
    EXPECT_EQ(result.ys[3], 2000.0);
}

// Linear extension continues the end intervals: -5 gives 0 + (−5) × 100 = −500 and 25 gives 3000 +
// 5 × 200 = 4000. A spline value beyond an end uses the end interval's polynomial. EvaluateSpline
// takes the interval by its right row, as in ScannedValue, so 1 names the first interval and 3 the
// last.
TEST(ValueConverter, ExtendUsesTheIntervalOfThePlotCurve)
{
    struct Case {
        const char* name;
        Interpolation method;
        std::vector<double> X;
        std::vector<double> Y;
        double x;
        double expected;
    };
    const SplineModel model = BuildSplineModel(std::vector<double>{0, 1, 3, 4}, std::vector<double>{0, 1, 5, 6}, 4);
    const std::vector<double> sx{0, 1, 3, 4};
    const std::vector<double> sy{0, 1, 5, 6};
    const std::vector<Case> cases = {
        {"linear_above_the_first", Interpolation::Linear, {0, 10, 20}, {0, 1000, 3000}, -5, -500},
        {"linear_beyond_the_last", Interpolation::Linear, {0, 10, 20}, {0, 1000, 3000}, 25, 4000},
        {"linear_inside_unchanged", Interpolation::Linear, {0, 10, 20}, {0, 1000, 3000}, 15, 2000},
        {"spline_before_the_first", Interpolation::Spline, sx, sy, -1, EvaluateSpline(model, sx, sy, 1, -1)},
        {"spline_beyond_the_last", Interpolation::Spline, sx, sy, 5.5, EvaluateSpline(model, sx, sy, 3, 5.5)},
    };
    for (const Case& c : cases) {
        const Converted result = Convert(c.method, c.X, c.Y, {c.x}, Outside::Extend);
        EXPECT_EQ(result.rejected, 0u) << c.name;
        EXPECT_TRUE(result.converted[0]) << c.name;
        EXPECT_EQ(result.ys[0], c.expected) << c.name;
    }
}

struct States {
    std::vector<double> ys;
    std::vector<ValueState> states;
};

// Uses the overload that gives each value a ValueState and takes the order in which source rows
// may be read.
States ConvertWithStates(Interpolation method, const std::vector<double>& X, const std::vector<double>& Y,
                         const std::vector<double>& xs, Outside outside, SourceOrder order)
{
    const ValueConverter converter(method, X.data(), Y.data(), static_cast<std::uint32_t>(X.size()), outside, order);
    States result{std::vector<double>(xs.size()), std::vector<ValueState>(xs.size())};
    converter.Convert(xs.data(), result.ys.data(), result.states.data(), xs.size());
    return result;
}

constexpr ValueState kIn = ValueState::Converted;
constexpr ValueState kExtended = ValueState::Extended;
constexpr ValueState kOut = ValueState::Outside;
constexpr ValueState kUndefined = ValueState::Undefined;

// Ages in calendar years fall with depth; a value inside the table must never
// take the value of an interval that does not hold it.
TEST(ValueConverter, ExtendsOnlyBeyondTheEndsOfAMonotoneColumn)
{
    const std::vector<double> years{2007, 1640, 1130, 660};
    const std::vector<double> depths{0.00, 0.42, 0.95, 1.37};
    const std::vector<double> rising{0, 10, 20};
    const std::vector<double> turning{10, 0, 1};
    const std::vector<double> ages{0, 1000, 3000, 4000};
    struct Case {
        const char* name;
        std::vector<double> X;
        std::vector<double> Y;
        SourceOrder order;
        double x;
        ValueState state;
        double expected; // NaN: not converted
    };
    const double none = std::nan("");
    // Falling years read as written convert nothing, even with Extend. Read either way, 1900 is
    // interpolated, and 2020 and 500 are extended from the end intervals. The turning column 10,
    // 0, 1 is not monotone: only 0.5 in its rising interval converts (1000 + 0.5 × 2000 = 2000), 5
    // in its falling interval stays outside, and nothing is extended beyond either end.
    const std::vector<Case> cases = {
        {"rising_below", rising, ages, SourceOrder::AsWritten, -5, kExtended, -500},
        {"rising_above", rising, ages, SourceOrder::AsWritten, 25, kExtended, 4000},
        {"falling_as_written_inside", years, depths, SourceOrder::AsWritten, 1900, kOut, none},
        {"falling_as_written_beyond", years, depths, SourceOrder::AsWritten, 2020, kOut, none},
        {"falling_either_way_inside", years, depths, SourceOrder::EitherWay, 1900, kIn,
         (1900 - 1640) * (0.00 - 0.42) / (2007 - 1640) + 0.42},
        {"falling_either_way_above", years, depths, SourceOrder::EitherWay, 2020, kExtended,
         (2020 - 1640) * (0.00 - 0.42) / (2007 - 1640) + 0.42},
        {"falling_either_way_below", years, depths, SourceOrder::EitherWay, 500, kExtended,
         (500 - 660) * (0.95 - 1.37) / (1130 - 660) + 1.37},
        {"turning_inside_its_rising_interval", turning, ages, SourceOrder::EitherWay, 0.5, kIn, 2000},
        {"turning_gap_stays_outside", turning, ages, SourceOrder::EitherWay, 5, kOut, none},
        {"turning_beyond_stays_outside", turning, ages, SourceOrder::EitherWay, 25, kOut, none},
        {"turning_below_stays_outside", turning, ages, SourceOrder::AsWritten, -1, kOut, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const States result = ConvertWithStates(Interpolation::Linear, c.X, c.Y, {c.x}, Outside::Extend, c.order);
        EXPECT_EQ(result.states[0], c.state);
        // NaN never equals itself, so an expected NaN is checked by isnan.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(result.ys[0]));
        else
            EXPECT_DOUBLE_EQ(result.ys[0], c.expected);
    }
}

// Read from the other end, a falling column gives the bits of the same table
// written upside down, for both methods and every value.
TEST(ValueConverter, FallingColumnEitherWayGivesTheBitsOfTheReversedTable)
{
    // Falling, with a repeated 1640; every whole x from 600 to 2100 covers both ends and the range
    // between.
    const std::vector<double> X{2007, 1640, 1640, 1130, 660, 655};
    const std::vector<double> Y{0.00, 0.42, 0.5, 0.95, 1.37, 1.40};
    const std::vector<double> reversedX(X.rbegin(), X.rend());
    const std::vector<double> reversedY(Y.rbegin(), Y.rend());
    std::vector<double> xs;
    for (int k = 0; k <= 1500; ++k)
        xs.push_back(600 + k);
    for (const Interpolation method : {Interpolation::Linear, Interpolation::Spline}) {
        for (const Outside outside : {Outside::Reject, Outside::Extend}) {
            const States read = ConvertWithStates(method, X, Y, xs, outside, SourceOrder::EitherWay);
            const States reversed = ConvertWithStates(method, reversedX, reversedY, xs, outside, SourceOrder::AsWritten);
            for (std::size_t k = 0; k < xs.size(); ++k) {
                ASSERT_EQ(read.states[k], reversed.states[k]) << xs[k];
                // Comparing bit patterns lets equal NaNs match and tells −0 from +0, which ==
                // cannot.
                ASSERT_EQ(std::bit_cast<std::uint64_t>(read.ys[k]), std::bit_cast<std::uint64_t>(reversed.ys[k]))
                    << xs[k];
            }
        }
    }
}

// A repeated source value leaves an interval of no width: its values, and for
// the spline those of the intervals beside it, cannot be computed. The value
// lists keep what the arithmetic gives; the states say undefined and name it.
TEST(ValueConverter, UndefinedValuesAndTheirCause)
{
    struct Case {
        const char* name;
        Interpolation method;
        std::vector<double> X;
        SourceOrder order;
        double x;
        ValueState state;
        std::optional<ZeroWidthInterval> cause;
    };
    const std::vector<double> repeat{0, 1, 1, 2, 3};
    const std::vector<double> first{0, 0, 1, 2};
    const std::vector<double> falling{3, 2, 1, 1, 0};
    // Y is 0, 10, 20, …, ten times each row's index. Linear at 0 in {0, 0, 1, 2} falls in the
    // zero-width interval of rows 0 and 1. Linear at 0.5 in {0, 1, 1, 2, 3} has a proper interval,
    // but the spline there depends on the zero-width interval of rows 1 and 2 beside it. The
    // falling case names its cause by rows as written, 2 and 3.
    const std::vector<Case> cases = {
        {"linear_first_interval_of_no_width", Interpolation::Linear, first, SourceOrder::AsWritten, 0, kUndefined,
         ZeroWidthInterval{0, 1}},
        {"linear_beside_it_is_defined", Interpolation::Linear, repeat, SourceOrder::AsWritten, 0.5, kIn, std::nullopt},
        {"spline_beside_it", Interpolation::Spline, repeat, SourceOrder::AsWritten, 0.5, kUndefined,
         ZeroWidthInterval{1, 2}},
        {"spline_two_away_is_defined", Interpolation::Spline, repeat, SourceOrder::AsWritten, 2.5, kIn, std::nullopt},
        {"spline_falling_rows_as_written", Interpolation::Spline, falling, SourceOrder::EitherWay, 1.5, kUndefined,
         ZeroWidthInterval{2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> Y;
        for (std::size_t k = 0; k < c.X.size(); ++k)
            Y.push_back(10.0 * static_cast<double>(k));
        const States result = ConvertWithStates(c.method, c.X, Y, {c.x}, Outside::Reject, c.order);
        EXPECT_EQ(result.states[0], c.state);
        const ValueConverter converter(c.method, c.X.data(), Y.data(), static_cast<std::uint32_t>(c.X.size()),
                                       Outside::Reject, c.order);
        // UndefinedCause is called for every case but checked only where the state is undefined.
        const auto cause = converter.UndefinedCause(c.x);
        if (c.state != kUndefined)
            continue;
        EXPECT_TRUE(std::isnan(result.ys[0]));
        ASSERT_TRUE(cause.has_value());
        EXPECT_EQ(cause->first, c.cause->first);
        EXPECT_EQ(cause->second, c.cause->second);
        // The value lists' flags count it as converted, with what the arithmetic gives.
        if (c.order == SourceOrder::AsWritten) {
            // Convert takes no order, so this comparison runs only for rows read as written.
            const Converted listed = Convert(c.method, c.X, Y, {c.x}, Outside::Reject);
            EXPECT_TRUE(listed.converted[0]);
            EXPECT_FALSE(std::isfinite(listed.ys[0]));
        }
    }
}

// The definition: the first interval by a scan, and the arithmetic of each method.
std::optional<double> ScannedValue(Interpolation method, const std::vector<double>& X, const std::vector<double>& Y,
                                   double x)
{
    const auto n = static_cast<std::uint32_t>(X.size());
    // No bracketing interval, as beyond either end, means no value.
    const std::optional<std::uint32_t> i = FindBracketingInterval(X, n, x);
    if (!i)
        return std::nullopt;
    if (method == Interpolation::Spline)
        return EvaluateSpline(BuildSplineModel(X, Y, n), X, Y, *i + 1, x);
    // The linear steps run in this order, multiply, divide, then add, and the converter must match
    // their rounding bit for bit; for X (0, 10), Y (0, 1000) and x 5: a = 5000, b = 500, result
    // 500.
    const double a = (x - X[*i]) * (Y[*i + 1] - Y[*i]);
    const double b = a / (X[*i + 1] - X[*i]);
    return b + Y[*i];
}

// Values close together come many to an interval, in whole batches, with the tie
// values themselves among them.
TEST(ValueConverter, ValuesCloseTogetherGiveTheBitsOfTheScan)
{
    struct Row {
        const char* name;
        std::vector<double> X;
    };
    // Rows that rise evenly, rise with repeats, fall around a rise, rise twice, and a three-point
    // table; Y is k²/3 for row k.
    const Row rows[] = {
        {"evenly rising", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"rising with repeats", {0, 0, 1, 1, 1, 2, 4, 4, 7, 8, 8, 9, 12, 13, 13, 14, 15, 17, 20, 20}},
        {"falling around one rise", {25, 21, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 20, 4}},
        {"two rises", {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
        {"short", {0, 10, 20}},
    };
    for (const Row& row : rows) {
        std::vector<double> Y;
        for (std::size_t k = 0; k < row.X.size(); ++k)
            Y.push_back(static_cast<double>(k * k) / 3);
        // The sweep holds the tie values themselves and 5401 values from −1.0037 to 25.9963 in
        // steps of 0.005, sorted, so many values fall into each interval.
        std::vector<double> sweep(row.X);
        for (int k = -200; k <= 5200; ++k)
            sweep.push_back(k / 200.0 - 0.0037);
        std::sort(sweep.begin(), sweep.end());
        // A whole batch above a whole number, falling onto it last.
        std::vector<double> falling;
        // For each whole t from −2 to 26, 31 values fall from t + 31/320 toward t, and t itself
        // comes last.
        for (int t = -2; t <= 26; ++t) {
            for (int j = 31; j > 0; --j)
                falling.push_back(t + j / 320.0);
            falling.push_back(t);
        }
        for (const std::vector<double>& xs : {sweep, falling}) {
            for (const Interpolation method : {Interpolation::Linear, Interpolation::Spline}) {
                const Converted result = Convert(method, row.X, Y, xs, Outside::Reject);
                for (std::size_t k = 0; k < xs.size(); ++k) {
                    const std::optional<double> expected = ScannedValue(method, row.X, Y, xs[k]);
                    // ASSERT stops at the first mismatch rather than reporting thousands.
                    ASSERT_EQ(result.converted[k], expected.has_value()) << row.name << " x " << xs[k];
                    if (expected) {
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(result.ys[k]), std::bit_cast<std::uint64_t>(*expected))
                            << row.name << " x " << xs[k];
                    }
                }
            }
        }
    }
}

TEST(ValueConverter, GivesTheBitsOfTheValueLists)
{
    // The fixed seed 7 makes the tables and values the same on every run.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(-10, 110);
    for (const Interpolation method : {Interpolation::Linear, Interpolation::Spline}) {
        std::vector<double> X{0};
        std::vector<double> Y{0};
        for (int k = 1; k < 40; ++k) {
            // Each step adds at least 0.01, so X strictly rises, while Y wanders both ways.
            X.push_back(X.back() + std::fabs(uniform(random)) / 40 + 0.01);
            Y.push_back(Y.back() + uniform(random));
        }
        std::vector<double> xs;
        std::string text;
        for (int k = 0; k < 1000; ++k) {
            // A value below 0 lies before the first tie point and must come out as "error" in both
            // outputs.
            xs.push_back(uniform(random));
            text += std::to_string(xs.back()) + "\n";
        }
        // The texts are read back from their decimal form.
        std::vector<double> parsed;
        // Each value is parsed back from its six-decimal text, so both converters work from the
        // doubles the list converter reads.
        for (std::size_t start = 0, stop; (stop = text.find('\n', start)) != std::string::npos; start = stop + 1)
            parsed.push_back(std::stod(text.substr(start, stop - start)));
        const Converted result = Convert(method, X, Y, parsed, Outside::Reject);
        std::string expected;
        ValueListConverter lists(method, X.data(), Y.data(), static_cast<std::uint32_t>(X.size()), LineEnd::Lf);
        // The whole text goes in as one piece, and Finish ends the list.
        lists.Feed(text, expected);
        lists.Finish(expected);
        std::string actual;
        for (std::size_t k = 0; k < parsed.size(); ++k) {
            // Rebuilt here as the list would write it: fixed decimals for a converted value,
            // "error" otherwise.
            if (result.converted[k])
                AppendFixed(actual, result.ys[k]);
            else
                actual += "error";
            actual += "\n";
        }
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace lomarek
