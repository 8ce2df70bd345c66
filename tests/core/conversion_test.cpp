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
    for (const char* text : {"", "Linear", "linear ", "spline", "cubic-spline", "cubic spline\n"})
        EXPECT_EQ(InterpolationNamed(text), std::nullopt) << text;
}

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
    auto flags = std::make_unique<bool[]>(xs.size());
    Converted result;
    result.rejected = converter.Convert(xs.data(), ys.data(), flags.get(), xs.size());
    result.ys = ys;
    result.converted.assign(flags.get(), flags.get() + xs.size());
    return result;
}

TEST(ValueConverter, RejectsOutsideValuesAsNaN)
{
    const Converted result = Convert(Interpolation::Linear, {0, 10, 20}, {0, 1000, 3000}, {-1, 5, 25, 15}, Outside::Reject);
    EXPECT_EQ(result.rejected, 2u);
    EXPECT_EQ(result.converted, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(std::isnan(result.ys[0]));
    EXPECT_EQ(result.ys[1], 500.0);
    EXPECT_TRUE(std::isnan(result.ys[2]));
    EXPECT_EQ(result.ys[3], 2000.0);
}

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
        // Decreasing: no later tie point reaches 25, so the last interval;
        // 10 is the first later one at or beyond -5, so the first interval.
        {"linear_decreasing_column_above", Interpolation::Linear, {20, 10, 0}, {0, 1000, 3000}, 25, -2000},
        {"linear_decreasing_column_below", Interpolation::Linear, {20, 10, 0}, {0, 1000, 3000}, -5, 2500},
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

// The definition: the first interval by a scan, and the arithmetic of each method.
std::optional<double> ScannedValue(Interpolation method, const std::vector<double>& X, const std::vector<double>& Y,
                                   double x)
{
    const auto n = static_cast<std::uint32_t>(X.size());
    const std::optional<std::uint32_t> i = FindBracketingInterval(X, n, x);
    if (!i)
        return std::nullopt;
    if (method == Interpolation::Spline)
        return EvaluateSpline(BuildSplineModel(X, Y, n), X, Y, *i + 1, x);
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
        std::vector<double> sweep(row.X);
        for (int k = -200; k <= 5200; ++k)
            sweep.push_back(k / 200.0 - 0.0037);
        std::sort(sweep.begin(), sweep.end());
        // A whole batch above a whole number, falling onto it last.
        std::vector<double> falling;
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
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(-10, 110);
    for (const Interpolation method : {Interpolation::Linear, Interpolation::Spline}) {
        std::vector<double> X{0};
        std::vector<double> Y{0};
        for (int k = 1; k < 40; ++k) {
            X.push_back(X.back() + std::fabs(uniform(random)) / 40 + 0.01);
            Y.push_back(Y.back() + uniform(random));
        }
        std::vector<double> xs;
        std::string text;
        for (int k = 0; k < 1000; ++k) {
            xs.push_back(uniform(random));
            text += std::to_string(xs.back()) + "\n";
        }
        // The texts are read back from their decimal form.
        std::vector<double> parsed;
        for (std::size_t start = 0, stop; (stop = text.find('\n', start)) != std::string::npos; start = stop + 1)
            parsed.push_back(std::stod(text.substr(start, stop - start)));
        const Converted result = Convert(method, X, Y, parsed, Outside::Reject);
        std::string expected;
        ValueListConverter lists(method, X.data(), Y.data(), static_cast<std::uint32_t>(X.size()), LineEnd::Lf);
        lists.Feed(text, expected);
        lists.Finish(expected);
        std::string actual;
        for (std::size_t k = 0; k < parsed.size(); ++k) {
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
