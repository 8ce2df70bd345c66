/*
 * Tests the cubic spline code. BuildSplineModel derives the width, slope and curvature of each
 * interval from the tie points, and BuildSplineCurvatures gives the curvatures alone.
 * EvaluateSpline evaluates the interval given by its upper tie-point index at x. ConvertBySpline
 * turns lines of input values into CRLF-ended fixed-format lines, or "error" where no interval
 * brackets the value. The helper At chains FindBracketingInterval, which yields a 0-based interval
 * when one exists, into EvaluateSpline with that index plus one. The remaining tests cover the 201
 * sample abscissas and the curve of depth over age.
 */
#include "lomarek/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lomarek/decimal.h"
#include "lomarek/interval_search.h"
#include "lomarek/value_list.h"
#include "test_support.h"

namespace lomarek {
namespace {

DepthAgeTable Table(std::vector<double> depths, std::vector<double> ages)
{
    return testing::LoadedTable(std::move(depths), std::move(ages));
}

std::string Spline(const DepthAgeTable& table, const std::vector<double>& X, const std::vector<double>& Y,
                   std::string_view input)
{
    std::string output;
    ConvertBySpline(table, X, Y, input, output);
    return output;
}

double At(const std::vector<double>& X, const std::vector<double>& Y, double x)
{
    // The tie-point count is passed as a 32-bit value, as the spline functions take it.
    const auto n = static_cast<std::uint32_t>(X.size());
    const SplineModel model = BuildSplineModel(X, Y, n);
    const auto i = FindBracketingInterval(X, n, x);
    // No bracketing interval gives NaN, because a value outside the tie points has no piece to
    // evaluate.
    return i ? EvaluateSpline(model, X, Y, *i + 1, x) : NAN;
}

TEST(BuildSplineModel, SecondDividedDifferences)
{
    // For X {0,1,2} and Y {0,1,4}, the widths are 1 and 1 and the slopes are 1/1 and 3/1. The
    // inner curvature is (3-1)/(1+1) = 1, and the end curvatures are 0. Index 0 of each vector has
    // no interval and holds 0.
    const SplineModel parabola = BuildSplineModel(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 4}, 3);
    EXPECT_EQ(parabola.widths, (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(parabola.slopes, (std::vector<double>{0, 1, 3}));
    EXPECT_EQ(parabola.curvatures, (std::vector<double>{0, 1, 0}));

    const SplineModel uneven = BuildSplineModel(std::vector<double>{0, 1, 2, 4}, std::vector<double>{0, 10, 15, 40}, 4);
    // The slopes are 10, 5 and 12.5. At x = 1 the curvature is (5-10)/(1+1) = -2.5, and at x = 2
    // it is (12.5-5)/(1+2) = 2.5.
    EXPECT_EQ(uneven.curvatures, (std::vector<double>{0, -2.5, 2.5, 0}));

    const SplineModel two = BuildSplineModel(std::vector<double>{0, 10}, std::vector<double>{0, 100}, 2);
    EXPECT_EQ(two.curvatures, (std::vector<double>{0, 0}));
}

TEST(BuildSplineCurvatures, SameBitsAsTheFullModel)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> value(-4, 4);
    for (int trial = 0; trial < 2000; ++trial) {
        // Between 2 and 10 tie points. Values drawn from nine grid steps make repeated and falling
        // X common.
        std::vector<double> X(2 + trial % 9), Y(X.size());
        for (std::size_t k = 0; k < X.size(); ++k) {
            X[k] = value(random) * 0.3;
            Y[k] = value(random) * 1.7;
        }
        const auto n = static_cast<std::uint32_t>(X.size());
        const SplineModel model = BuildSplineModel(X, Y, n);
        const std::vector<double> curvatures = BuildSplineCurvatures(X.data(), Y.data(), n);
        // memcmp compares bits, so NaN results from repeated abscissas must also match exactly,
        // which == would reject.
        ASSERT_EQ(std::memcmp(curvatures.data(), model.curvatures.data(), n * sizeof(double)), 0) << trial;
        for (std::uint32_t k = 1; k < n; ++k) {
            const double x = X[k] - 0.1;
            const double full = EvaluateSpline(model, X, Y, k, x);
            const double lean = EvaluateSpline(curvatures.data(), X.data(), Y.data(), k, x);
            ASSERT_EQ(std::memcmp(&full, &lean, sizeof full), 0) << trial;
        }
    }
}

TEST(EvaluateSpline, WorkedFigures)
{
    const std::vector<double> X1 = {0, 1, 2}, Y1 = {0, 1, 4};
    EXPECT_EQ(At(X1, Y1, 0.5), 0.4375);
    EXPECT_EQ(At(X1, Y1, 1.5), 2.4375);
    // At tie points the spline reproduces Y exactly, including both ends.
    EXPECT_EQ(At(X1, Y1, 1), 1);
    EXPECT_EQ(At(X1, Y1, 0), 0);
    EXPECT_EQ(At(X1, Y1, 2), 4);

    const std::vector<double> X2 = {0, 1, 2, 4}, Y2 = {0, 10, 15, 40};
    EXPECT_EQ(At(X2, Y2, 0.5), 5.15625);
    EXPECT_EQ(At(X2, Y2, 1.5), 12.5);
    EXPECT_EQ(At(X2, Y2, 3), 26.875);

    // With two tie points both curvatures are 0 and the cubic is the straight line: 2.5 maps to
    // 25.
    EXPECT_EQ(At({0, 10}, {0, 100}, 2.5), 25);

    // The slope jumps at the inner tie point: 4/3 on the left, 8/3 on the right.
    const SplineModel model = BuildSplineModel(X1, Y1, 3);
    const double h = 1e-6;
    EXPECT_NEAR((EvaluateSpline(model, X1, Y1, 1, 1) - EvaluateSpline(model, X1, Y1, 1, 1 - h)) / h, 4.0 / 3, 1e-5);
    EXPECT_NEAR((EvaluateSpline(model, X1, Y1, 2, 1 + h) - EvaluateSpline(model, X1, Y1, 2, 1)) / h, 8.0 / 3, 1e-5);

    // Extended end cubics, as the curve search picks them.
    EXPECT_EQ(EvaluateSpline(model, X1, Y1, FindCurveInterval(X1, 3, 2.5), 2.5), 5.5625);
    EXPECT_EQ(EvaluateSpline(model, X1, Y1, FindCurveInterval(X1, 3, -1), -1), -1);
}

TEST(EvaluateSpline, RepeatedAbscissaSpoilsOnlyTheNeighbouringIntervals)
{
    // X[2] and X[3] are both 2, which gives interval 3 a width of zero.
    const std::vector<double> X = {0, 1, 2, 2, 3, 4, 5}, Y = {0, 1, 2, 3, 4, 5, 6};
    const SplineModel model = BuildSplineModel(X, Y, 7);
    EXPECT_TRUE(std::isfinite(EvaluateSpline(model, X, Y, 1, 0.5)));
    // Intervals 2, 3 and 4, which touch the repeated abscissa, give non-finite values. Intervals
    // farther away stay finite.
    for (const std::uint32_t k : {2u, 3u, 4u})
        EXPECT_FALSE(std::isfinite(EvaluateSpline(model, X, Y, k, k == 3 ? 2.0 : (k == 2 ? 1.5 : 2.5)))) << k;
    EXPECT_TRUE(std::isfinite(EvaluateSpline(model, X, Y, 5, 3.5)));
    EXPECT_TRUE(std::isfinite(EvaluateSpline(model, X, Y, 6, 4.5)));
}

TEST(ConvertBySpline, BothDirections)
{
    const DepthAgeTable table = Table({0, 1, 2}, {0, 1, 4});
    // 2.5 lies beyond the last depth, so it gives "error". Each output line has six decimals and
    // ends in CRLF, whatever ending the input used.
    EXPECT_EQ(Spline(table, table.m_depths, table.m_ages, "0.5\r\n1.5\r\n2.5\r\n"), "0.437500\r\n2.437500\r\nerror\r\n");
    // Ages {0,1,4} as abscissas: age 2 maps to depth 1.425926.
    EXPECT_EQ(Spline(table, table.m_ages, table.m_depths, "2"), "1.425926\r\n");
    // Each direction has its own model, so a round trip does not come back.
    EXPECT_EQ(Spline(table, table.m_ages, table.m_depths, "2.4375"), "1.574054\r\n");
    EXPECT_EQ(Spline(table, table.m_depths, table.m_ages, ""), "");
    // Empty lines give no output, and the line of spaces reads as 0.
    EXPECT_EQ(Spline(table, table.m_depths, table.m_ages, "\r\n   \r\n\r\n"), "0.000000\r\n");

    const DepthAgeTable shifted = Table({1, 2, 3}, {0, 1, 4});
    // The blank line reads as 0, which lies below the first depth 1, so it gives "error".
    EXPECT_EQ(Spline(shifted, shifted.m_depths, shifted.m_ages, " "), "error\r\n");
    const DepthAgeTable falling = Table({3, 2, 1}, {0, 1, 4});
    // With falling depths every value gives "error", even those equal to tie points.
    EXPECT_EQ(Spline(falling, falling.m_depths, falling.m_ages, "3\n2\n1.5\n1"), "error\r\nerror\r\nerror\r\nerror\r\n");

    const DepthAgeTable two = Table({0, 10}, {0, 100});
    std::string linear;
    ConvertByLinear(two, two.m_depths, two.m_ages, "0\n2.5\n3.3\n7.77\n10", linear);
    // With only two tie points the spline must give the same text as linear conversion.
    EXPECT_EQ(Spline(two, two.m_depths, two.m_ages, "0\n2.5\n3.3\n7.77\n10"), linear);
}

// The converter keeps the spline in one of two forms, by the table's size;
// both must give the bits of the plain model and the plain scan.
TEST(ConvertBySpline, SameBitsAsThePlainModelForSmallAndLargeTables)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> step(0.0, 2.0);
    // The three sizes cover both forms the converter uses, small and large.
    for (const std::uint32_t n : {3u, 50u, 70000u}) {
        std::vector<double> X(n), Y(n);
        for (std::uint32_t k = 0; k < n; ++k) {
            // Steps are multiples of 0.25, zero included, so some abscissas repeat.
            X[k] = k == 0 ? 0 : X[k - 1] + std::floor(step(random) * 4) / 4; // repeats included
            Y[k] = k == 0 ? 0 : Y[k - 1] + step(random);
        }
        if (n == 50)
            std::swap(X[10], X[30]); // a column that turns back
        std::string input;
        std::string expected;
        const SplineModel model = BuildSplineModel(X, Y, n);
        std::uniform_real_distribution<double> where(-1.0, X[n - 1] + 1.0);
        for (int v = 0; v < 3000; ++v) {
            // One value in three is an exact tie point. The rest are spread from 1 below to 1
            // above the range.
            const double x = v % 3 == 0 ? X[random() % n] : where(random);
            char text[64];
            // %.17g prints enough digits for the parsed value to be the same double.
            std::snprintf(text, sizeof text, "%.17g\n", x);
            input += text;
            const auto i = FindBracketingInterval(X, n, x);
            if (i)
                AppendFixed(expected, EvaluateSpline(model, X, Y, *i + 1, x));
            else
                expected += "error";
            expected += "\r\n";
        }
        const DepthAgeTable table = Table(X, Y);
        ASSERT_EQ(Spline(table, table.m_depths, table.m_ages, input), expected) << n;
    }
}

TEST(CurveSampleAbscissas, TwoHundredStepsOfTheProductThenTheSum)
{
    struct Row {
        const char* name;
        double first;
        double last;
    };
    const Row rows[] = {
        {"increasing", 0, 4},
        {"decreasing", 4, 0},
        {"inexact step", 0.1, 315000.7},
        {"one point", 2.5, 2.5},
    };
    for (const Row& row : rows) {
        // The step is computed once. Sample j must equal j*step + first bit for bit, product first
        // and then sum.
        const double step = (row.last - row.first) / 200;
        const std::vector<double> samples = CurveSampleAbscissas(row.first, row.last);
        // 201 samples for 200 steps, both ends included. When first equals last, the step is 0 and
        // every sample equals first.
        ASSERT_EQ(samples.size(), 201u) << row.name;
        for (int j = 0; j <= 200; ++j)
            EXPECT_EQ(samples[j], j * step + row.first) << row.name << " " << j;
    }
}

std::vector<double> CurveSamples(const DepthAgeTable& table)
{
    // Ages are passed as the abscissas and depths as the values, so the result is depth over age.
    return SampleDepthAgeCurve(table.m_nPoints, table.m_ages, table.m_depths).depths;
}

TEST(SampleSplineCurve, TheCurveOfDepthOverAge)
{
    const std::vector<double> curve = CurveSamples(Table({0, 1, 2}, {0, 1, 4}));
    EXPECT_EQ(curve[0], 0);
    EXPECT_NEAR(curve[50], 1, 1e-12);
    // Sample 100 is at age 2, the same figure ConvertBySpline gives when mapping ages to depths.
    EXPECT_NEAR(curve[100], 1.425926, 5e-7);
    EXPECT_NEAR(curve[200], 2, 1e-12);

    const std::vector<double> line = CurveSamples(Table({0, 10}, {0, 100}));
    for (int j = 0; j <= 200; ++j)
        EXPECT_NEAR(line[j], j * 0.05, 1e-12) << j;

    const std::vector<double> turned = CurveSamples(Table({0, 1, 2}, {4, 1, 0}));
    // With ages falling from 4 to 0, the end samples are -1/3 and 43/27 rather than the table's
    // depths 0 and 2.
    EXPECT_NEAR(turned[0], -1.0 / 3, 1e-12);
    EXPECT_NEAR(turned[200], 43.0 / 27, 1e-12);

    const DepthAgeCurve falling = SampleDepthAgeCurve(3, {9, 5, 1}, {0, 1, 2});
    ASSERT_EQ(falling.ages.size(), 201u);
    for (std::uint32_t j = 0; j < 201; ++j)
        EXPECT_EQ(falling.ages[j], j * -0.04 + 9) << j;

    std::vector<double> output = {7, 7, 7};
    // Only one abscissa is given, so only output[0] is written and the other entries keep 7.
    SampleSplineCurve(3, {0, 1, 4}, {0, 1, 2}, {1}, output);
    EXPECT_NEAR(output[0], 1, 1e-12);
    EXPECT_EQ(output[1], 7);
    EXPECT_EQ(output[2], 7);
}

} // namespace
} // namespace lomarek
