#include "lomarek/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "lomarek/decimal.h"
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
