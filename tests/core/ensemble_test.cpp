/*
 * Tests the drawing of an ensemble of age models and the conversion of values through every
 * member. DrawAgeModels fills one flat buffer that the tests index member by member, with member
 * m's row r at m * n + r. An EnsembleConverter is built over the shared depths and those drawn
 * ages. Its Convert returns quantiles laid out value by value, one Coverage per value, and each
 * member's result with its converted flag at k * Members + m. The results are checked against
 * normal theory, numpy's linear percentile, a single ValueConverter per member compared bit for
 * bit, and runs at several thread counts.
 */
#include "lomarek/ensemble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <algorithm>
#include <bit>
#include <memory>
#include <random>
#include <vector>

#include "lomarek/conversion.h"

namespace lomarek {
namespace {

// The q-quantile of the standard normal, by bisection on erfc.
double NormalQuantile(double q)
{
    // Bisection on [-10, 10]: the ternary moves low up to mid while the normal CDF at mid is still
    // below q, and moves high down otherwise. 200 halvings shrink the bracket far below double
    // precision, so for q = 0.5 the result is 0.
    double low = -10, high = 10;
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        (0.5 * std::erfc(-mid / std::sqrt(2.0)) < q ? low : high) = mid;
    }
    return (low + high) / 2;
}

// Three parallel columns, one entry per tie point; rows() counts depths, so ages and errors must
// be at least as long.
struct Model {
    std::vector<double> depths;
    std::vector<double> ages;
    std::vector<double> errors;
    std::uint32_t rows() const { return static_cast<std::uint32_t>(depths.size()); }
};

// EXPECT_TRUE reports a failed draw but lets the test go on with whatever drawn holds.
std::vector<double> Draw(const Model& model, const EnsembleSettings& settings)
{
    std::vector<double> drawn;
    EXPECT_TRUE(DrawAgeModels(model.depths.data(), model.ages.data(), model.errors.data(), model.rows(), settings,
                              drawn));
    return drawn;
}

struct Result {
    std::vector<double> quantiles;
    std::vector<Coverage> coverage;
    std::vector<double> members;
    std::vector<char> converted;
};

// Sizes each output as Convert writes it: quantiles[k * percents + p], one coverage per value, and
// members and flags at k * Members + m.
Result RunEnsemble(const EnsembleConverter& converter, const std::vector<double>& xs, const std::vector<double>& percents)
{
    Result result;
    result.quantiles.resize(xs.size() * percents.size());
    result.coverage.resize(xs.size());
    result.members.resize(xs.size() * converter.Members());
    // A bool array, because std::vector<bool> gives no bool pointer; it is copied into a
    // vector<char> afterwards so results can be compared.
    auto converted = std::make_unique<bool[]>(xs.size() * converter.Members());
    converter.Convert(xs.data(), xs.size(), percents.data(), percents.size(), result.quantiles.data(),
                      result.coverage.data(), result.members.data(), converted.get());
    result.converted.assign(converted.get(), converted.get() + xs.size() * converter.Members());
    return result;
}

bool SameBytes(const std::vector<double>& a, const std::vector<double>& b)
{
    // memcmp compares bits, so NaNs with equal bits match and -0 differs from +0, unlike
    // operator==.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// For the linear method without redrawing, an age between tie points i and
// j is (1 - t) A_i + t A_j: normal, with mean (1 - t) a_i + t a_j and
// variance (1 - t)^2 s_i^2 + t^2 s_j^2.
TEST(EnsembleStatistics, LinearQuantilesFollowTheNormalTheory)
{
    const Model model{{0, 1, 3, 4}, {100, 200, 600, 650}, {10, 20, 40, 5}};
    constexpr std::uint32_t kMembers = 20000;
    // Keep leaves reversed draws in place, so each tie point stays an independent normal draw as
    // the theory above assumes.
    const EnsembleSettings settings{kMembers, 7, Reversals::Keep};
    const std::vector<double> drawn = Draw(model, settings);
    const EnsembleConverter converter(Interpolation::Linear, Direction::ToAge, model.depths.data(), drawn.data(),
                                      model.rows(), kMembers);
    struct Case {
        const char* name;
        double depth;
        std::size_t i, j;
        double t;
    };
    // i and j are the tie points that bracket the depth. For 3.9, which lies between depths 3 and
    // 4, t = 0.9, the mean is 0.1 * 600 + 0.9 * 650 = 645, and sd = sqrt(0.01 * 1600 + 0.81 * 25),
    // about 6.02. At a tie point t = 0, so j does not matter.
    const Case cases[] = {
        {"first tie point", 0, 0, 1, 0},       {"inner tie point", 1, 1, 2, 0},
        {"last tie point", 4, 3, 3, 0},        {"a quarter into the first interval", 0.25, 0, 1, 0.25},
        {"middle of the second interval", 2, 1, 2, 0.5}, {"near the end of the third interval", 3.9, 2, 3, 0.9},
    };
    const std::vector<double> percents{2.5, 16, 50, 84, 97.5};
    std::vector<double> xs;
    for (const Case& c : cases)
        xs.push_back(c.depth);
    const Result result = RunEnsemble(converter, xs, percents);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const double t = c.t;
        const double mean = (1 - t) * model.ages[c.i] + t * model.ages[c.j];
        const double sd = std::sqrt((1 - t) * (1 - t) * model.errors[c.i] * model.errors[c.i] +
                                    t * t * model.errors[c.j] * model.errors[c.j]);
        // Every depth lies inside the model, so every member must convert it; otherwise the
        // quantiles below would not be comparable.
        ASSERT_EQ(result.coverage[k], Coverage::All) << c.name;
        for (std::size_t p = 0; p < percents.size(); ++p) {
            const double q = percents[p] / 100;
            const double z = NormalQuantile(q);
            // Standard error of a sample quantile, sqrt(q (1 - q) / N) / density.
            const double density = std::exp(-z * z / 2) / std::sqrt(2 * M_PI) / sd;
            const double standardError = std::sqrt(q * (1 - q) / kMembers) / density;
            // Four standard errors allow for sampling noise yet still catch a wrong mean or
            // spread.
            EXPECT_NEAR(result.quantiles[k * percents.size() + p], mean + z * sd, 4 * standardError)
                << c.name << " at " << percents[p] << " %";
        }
    }
}

TEST(EnsembleStatistics, MeanAndSpreadOfTheMembersAtATiePoint)
{
    const Model model{{0, 10}, {1000, 2000}, {30, 60}};
    constexpr std::uint32_t kMembers = 20000;
    const std::vector<double> drawn = Draw(model, {kMembers, 3, Reversals::Keep});
    double sum = 0, squares = 0;
    for (std::uint32_t m = 0; m < kMembers; ++m) {
        // Member m's second row sits at m * 2 + 1; that tie point has age 2000 and error 60.
        const double deviation = drawn[m * 2 + 1] - 2000;
        sum += deviation;
        squares += deviation * deviation;
    }
    // The mean of 20000 deviations has standard error 60 / sqrt(20000), about 0.42, so the
    // tolerance is about 1.7.
    EXPECT_NEAR(sum / kMembers, 0, 4 * 60 / std::sqrt(kMembers));
    // The sample standard deviation has standard error about sigma / sqrt(2N), about 0.30 here.
    EXPECT_NEAR(std::sqrt(squares / kMembers), 60, 4 * 60 / std::sqrt(2.0 * kMembers));
}

// The definition of numpy.percentile's default method, and its values for
// [3, -1, 10, 2.5, 7.25] as numpy 1.24 gives them.
TEST(EnsemblePercentiles, AsNumpyLinear)
{
    const std::vector<double> depths{0, 1};
    // Each value becomes one member, with age v at depth 0 and v + 100 at depth 1, so converting
    // depth 0 gives the values themselves.
    const double values[] = {3.0, -1.0, 10.0, 2.5, 7.25};
    std::vector<double> memberAges;
    for (const double v : values) {
        memberAges.push_back(v);
        memberAges.push_back(v + 100);
    }
    const EnsembleConverter converter(Interpolation::Linear, Direction::ToAge, depths.data(), memberAges.data(), 2,
                                      5, Outside::Reject, 1);
    const std::vector<double> percents{0, 2.5, 16, 33.3, 50, 62.5, 97.5, 100};
    // With the sorted values -1, 2.5, 3, 7.25, 10 at 2.5 %, h = 4 * 0.025 = 0.1 and -1 + 0.1 * 3.5
    // gives -0.6499999999999999 in doubles. At 97.5 %, h = 3.9 and 10 - 2.75 * 0.1 = 9.725.
    // EXPECT_EQ demands these exact bits.
    const std::vector<double> expected{-1.0, -0.6499999999999999, 1.24, 2.666, 3.0, 5.125, 9.725, 10.0};
    const Result result = RunEnsemble(converter, {0.0}, percents);
    for (std::size_t p = 0; p < percents.size(); ++p)
        EXPECT_EQ(result.quantiles[p], expected[p]) << percents[p];
}

TEST(EnsemblePercentiles, OneMemberIsItsOwnQuantile)
{
    const std::vector<double> depths{0, 2};
    const std::vector<double> memberAges{10, 30};
    const EnsembleConverter converter(Interpolation::Linear, Direction::ToAge, depths.data(), memberAges.data(), 2,
                                      1);
    // Depth 1 lies halfway between 10 and 30, so the single member gives 20, and with one member
    // every percentile is that value.
    const Result result = RunEnsemble(converter, {1.0}, {2.5, 50, 97.5});
    EXPECT_EQ(result.quantiles, (std::vector<double>{20, 20, 20}));
}

// A model with wide errors, so that many tries reverse.
Model Crowded()
{
    // 40 rows, 0.1 apart in depth and 100 years apart in age, with errors cycling through 40, 45
    // and 50. A neighbouring difference then has a spread near 60 against a gap of 100, so a few
    // per cent of neighbouring pairs reverse.
    Model model;
    for (int r = 0; r < 40; ++r) {
        model.depths.push_back(r * 0.1);
        model.ages.push_back(100.0 * r);
        model.errors.push_back(40 + 5.0 * (r % 3));
    }
    return model;
}

TEST(EnsembleDraws, RedrawnMembersNeverReverse)
{
    const Model model = Crowded();
    const std::uint32_t n = model.rows();
    // Redraw must leave every member non-decreasing from row to row.
    const std::vector<double> drawn = Draw(model, {500, 1, Reversals::Redraw});
    for (std::uint32_t m = 0; m < 500; ++m)
        for (std::uint32_t r = 1; r < n; ++r)
            ASSERT_GE(drawn[m * n + r], drawn[m * n + r - 1]) << "member " << m << " row " << r;
    // Kept reversals do occur in the same model, so the test above has teeth.
    const std::vector<double> kept = Draw(model, {500, 1, Reversals::Keep});
    int reversed = 0;
    for (std::uint32_t m = 0; m < 500; ++m)
        for (std::uint32_t r = 1; r < n; ++r)
            reversed += kept[m * n + r] < kept[m * n + r - 1];
    // 500 members times 39 neighbouring pairs is 19500 pairs, so a few per cent of reversals gives
    // far more than 100.
    EXPECT_GT(reversed, 100);
}

TEST(EnsembleDraws, FallingAgesReverseWhenTheyRise)
{
    // Calendar years CE: ages fall as depth grows.
    Model model = Crowded();
    for (double& age : model.ages)
        age = 2000 - age;
    const std::uint32_t n = model.rows();
    // With Redraw, the required direction follows the model's own trend, so here each row must not
    // exceed the one above it.
    const std::vector<double> drawn = Draw(model, {200, 5, Reversals::Redraw});
    for (std::uint32_t m = 0; m < 200; ++m)
        for (std::uint32_t r = 1; r < n; ++r)
            ASSERT_LE(drawn[m * n + r], drawn[m * n + r - 1]) << "member " << m << " row " << r;
}

TEST(EnsembleDraws, EachMemberDependsOnlyOnTheSeedAndItsNumber)
{
    const Model model = Crowded();
    const std::uint32_t n = model.rows();
    const std::vector<double> many = Draw(model, {300, 9, Reversals::Redraw});
    const std::vector<double> few = Draw(model, {20, 9, Reversals::Redraw});
    // The first 20 of 300 members match the 20-member draw bit for bit, so a member does not
    // depend on how many are drawn.
    EXPECT_TRUE(SameBytes(few, std::vector<double>(many.begin(), many.begin() + 20 * n)));
    const std::vector<double> otherSeed = Draw(model, {20, 10, Reversals::Redraw});
    EXPECT_NE(otherSeed, few);
    // Only bit 32 differs from seed 9, so this shows the seed's high bits are used rather than cut
    // to 32 bits.
    const std::vector<double> highSeed = Draw(model, {20, 9 + (std::uint64_t{1} << 32), Reversals::Redraw});
    EXPECT_NE(highSeed, few);
}

TEST(EnsembleDraws, AModelThatAlwaysReversesFailsWithItsRows)
{
    // Rows 3 and 4 reverse by 50 years with errors of 1: no try succeeds.
    const Model model{{0, 1, 2, 3}, {0, 100, 200, 150}, {1, 1, 1, 1}};
    std::vector<double> drawn;
    DrawFailure failure;
    EXPECT_FALSE(DrawAgeModels(model.depths.data(), model.ages.data(), model.errors.data(), 4,
                               {10, 1, Reversals::Redraw}, drawn, &failure));
    // failure.member and failure.row are zero-based, with row 3 the later row of the pair; the
    // description counts from one and names rows 3 and 4.
    EXPECT_EQ(failure.member, 0u);
    EXPECT_EQ(failure.row, 3u);
    EXPECT_EQ(DescribeDrawFailure(failure),
              "member 1 could not be drawn without an age reversal in 10000 tries (most often between rows 3 and 4)");
    // The same model draws without complaint once reversals are kept.
    EXPECT_TRUE(DrawAgeModels(model.depths.data(), model.ages.data(), model.errors.data(), 4,
                              {10, 1, Reversals::Keep}, drawn));
}

TEST(EnsembleDraws, ZeroErrorsGiveTheModelItself)
{
    const Model model{{0, 1, 2}, {5, 7, 9}, {0, 0, 0}};
    const std::vector<double> drawn = Draw(model, {3, 1, Reversals::Redraw});
    // With no error, each of the three members is the model itself.
    EXPECT_EQ(drawn, (std::vector<double>{5, 7, 9, 5, 7, 9, 5, 7, 9}));
}

struct Arrangement {
    const char* name;
    Interpolation method;
    Direction direction;
    Outside outside;
};

// Covers both methods, both directions and both Outside rules, one with Extend.
const Arrangement kSetups[] = {
    {"linear to age", Interpolation::Linear, Direction::ToAge, Outside::Reject},
    {"spline to age", Interpolation::Spline, Direction::ToAge, Outside::Reject},
    {"linear to depth", Interpolation::Linear, Direction::ToDepth, Outside::Reject},
    {"spline to depth, extended", Interpolation::Spline, Direction::ToDepth, Outside::Extend},
};

std::vector<double> ValuesAcross(const Model& model, Direction direction, std::size_t count)
{
    // Input values come from the column being converted from, which for ToDepth is the model's
    // mean ages, not any member's.
    const std::vector<double>& column = direction == Direction::ToAge ? model.depths : model.ages;
    const double low = column.front(), high = column.back();
    // Widening the range by 2 % on each side puts some values outside the model, which exercises
    // Reject and Extend.
    const double margin = (high - low) * 0.02;
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> pick(low - margin, high + margin);
    std::vector<double> xs(count);
    for (double& x : xs)
        x = pick(random);
    // A sorted stretch too, as core depths come.
    std::sort(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(count / 2));
    return xs;
}

TEST(EnsembleConversion, EveryMemberGivesTheBitsOfItsOwnConversion)
{
    const Model model = Crowded();
    const std::uint32_t n = model.rows();
    constexpr std::uint32_t kMembers = 37;
    const std::vector<double> drawn = Draw(model, {kMembers, 2, Reversals::Redraw});
    for (const Arrangement& setup : kSetups) {
        const std::vector<double> xs = ValuesAcross(model, setup.direction, 700);
        const EnsembleConverter converter(setup.method, setup.direction, model.depths.data(), drawn.data(), n,
                                          kMembers, setup.outside);
        const Result result = RunEnsemble(converter, xs, {50});
        for (std::uint32_t m = 0; m < kMembers; ++m) {
            const double* ages = drawn.data() + std::size_t{m} * n;
            const bool toAge = setup.direction == Direction::ToAge;
            // One ValueConverter per member, going from depths to that member's ages for ToAge and
            // from its ages to depths for ToDepth.
            const ValueConverter single(setup.method, toAge ? model.depths.data() : ages,
                                        toAge ? ages : model.depths.data(), n, setup.outside);
            std::vector<double> ys(xs.size());
            auto converted = std::make_unique<bool[]>(xs.size());
            single.Convert(xs.data(), ys.data(), converted.get(), xs.size());
            for (std::size_t k = 0; k < xs.size(); ++k) {
                // The ensemble must agree with the member's own converter on which values convert,
                // and must give exactly its bits where one does.
                ASSERT_EQ(result.converted[k * kMembers + m], converted[k]) << setup.name << " " << k;
                if (converted[k])
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(result.members[k * kMembers + m]),
                              std::bit_cast<std::uint64_t>(ys[k]))
                        << setup.name << " member " << m << " value " << k;
                else
                    ASSERT_TRUE(std::isnan(result.members[k * kMembers + m]));
            }
        }
    }
}

// Linear conversion to ages finds a value's interval once for all members;
// each member must still give the bits of its own converter, at tie points,
// in intervals of no width, outside the model and on NaN.
TEST(EnsembleConversion, LinearToAgeGivesEachMembersOwnBitsOnEveryShapeOfDepths)
{
    struct Shape {
        const char* name;
        std::vector<double> depths;
        Outside outside;
    };
    const Shape shapes[] = {
        {"rising", {0, 0.5, 1.25, 2, 3}, Outside::Reject},
        {"rising, extended", {0, 0.5, 1.25, 2, 3}, Outside::Extend},
        {"a repeated depth", {0, 0.5, 1.25, 1.25, 3}, Outside::Reject},
        {"a repeated depth, extended", {0, 0.5, 1.25, 1.25, 3}, Outside::Extend},
        {"falling, extended", {3, 2, 1.25, 0.5, 0}, Outside::Extend},
    };
    constexpr std::uint32_t kMembers = 9;
    constexpr std::uint32_t n = 5;
    // The random ages are not ordered within a member, but for ToAge they are only targets, so any
    // order is allowed.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> age(0, 1000);
    std::vector<double> drawn(std::size_t{kMembers} * n);
    for (double& a : drawn)
        a = age(random);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values include tie points, points just inside an end, values outside on both sides, NaN,
    // and 1/3, which has no exact binary form.
    const std::vector<double> xs = {-1, 0, 0.1, 0.5, 0.7, 1.25, 1.3, 2, 2.9999, 3, 3.5, nan, 1.0 / 3};
    for (const Shape& shape : shapes) {
        const EnsembleConverter converter(Interpolation::Linear, Direction::ToAge, shape.depths.data(), drawn.data(),
                                          n, kMembers, shape.outside);
        const Result result = RunEnsemble(converter, xs, {50});
        for (std::uint32_t m = 0; m < kMembers; ++m) {
            // EitherWay lets the reference accept the falling depths.
            const ValueConverter single(Interpolation::Linear, shape.depths.data(), drawn.data() + std::size_t{m} * n,
                                        n, shape.outside, SourceOrder::EitherWay);
            std::vector<double> ys(xs.size());
            auto converted = std::make_unique<bool[]>(xs.size());
            single.Convert(xs.data(), ys.data(), converted.get(), xs.size());
            for (std::size_t k = 0; k < xs.size(); ++k) {
                ASSERT_EQ(result.converted[k * kMembers + m], converted[k]) << shape.name << " value " << k;
                // Bits are compared even where nothing converted, so unconverted slots must match
                // the single converter's output as well.
                ASSERT_EQ(std::bit_cast<std::uint64_t>(result.members[k * kMembers + m]),
                          std::bit_cast<std::uint64_t>(ys[k]))
                    << shape.name << " member " << m << " value " << k;
            }
        }
    }
}

TEST(EnsembleConversion, SameBytesAtAnyThreadCountAndFromTheSameSeed)
{
    const Model model = Crowded();
    const std::uint32_t n = model.rows();
    constexpr std::uint32_t kMembers = 301;
    const std::vector<double> percents{2.5, 50, 97.5};
    for (const Arrangement& setup : kSetups) {
        // Tiles of 256 values at most: 2,000 values cross several.
        const std::vector<double> xs = ValuesAcross(model, setup.direction, 2000);
        // Each setup draws its own ensemble from seed 4, and a one-thread converter gives the
        // reference.
        const std::vector<double> drawn = Draw(model, {kMembers, 4, Reversals::Redraw});
        const EnsembleConverter one(setup.method, setup.direction, model.depths.data(), drawn.data(), n, kMembers,
                                    setup.outside, 1);
        const Result reference = RunEnsemble(one, xs, percents);
        for (const unsigned threads : {2u, 3u, 8u}) {
            // Each thread count must give the same bytes as the single-threaded reference.
            const EnsembleConverter converter(setup.method, setup.direction, model.depths.data(),
                                              Draw(model, {kMembers, 4, Reversals::Redraw}).data(), n, kMembers,
                                              setup.outside, threads);
            const Result result = RunEnsemble(converter, xs, percents);
            EXPECT_TRUE(SameBytes(result.quantiles, reference.quantiles)) << setup.name << " " << threads;
            EXPECT_TRUE(SameBytes(result.members, reference.members)) << setup.name << " " << threads;
            EXPECT_EQ(result.coverage, reference.coverage) << setup.name << " " << threads;
        }
        // Value by value, one call each, as a slow stream brings them.
        std::vector<double> single(percents.size());
        Coverage coverage;
        for (std::size_t k = 0; k < xs.size(); k += 97) {
            // Single calls every 97th value, with no members output; the quantiles sit at k * 3
            // because there are three percents.
            one.Convert(&xs[k], 1, percents.data(), percents.size(), single.data(), &coverage);
            EXPECT_TRUE(SameBytes(single, std::vector<double>(reference.quantiles.begin() + k * 3,
                                                              reference.quantiles.begin() + k * 3 + 3)))
                << setup.name << " " << k;
        }
    }
}

// The quantiles reuse the order of the members from one value to the next;
// they must be those of each value's members sorted afresh.
TEST(EnsembleConversion, QuantilesAreThoseOfEachValuesSortedMembers)
{
    Model model = Crowded();
    // Rows without error make ties among the members at their depths.
    model.errors[5] = 0;
    model.errors[6] = 0;
    const std::uint32_t n = model.rows();
    constexpr std::uint32_t kMembers = 250;
    const std::vector<double> percents{0, 2.5, 16, 50, 84, 97.5, 100};
    const std::vector<double> drawn = Draw(model, {kMembers, 8, Reversals::Keep});
    std::vector<double> xs = ValuesAcross(model, Direction::ToAge, 3000);
    // Repeats the tied depths, and revisits row 5 after row 6, so a reused member order meets ties
    // and a step back.
    xs.insert(xs.end(), {model.depths[5], model.depths[6], model.depths[5]});
    for (const Interpolation method : {Interpolation::Linear, Interpolation::Spline}) {
        const EnsembleConverter converter(method, Direction::ToAge, model.depths.data(), drawn.data(), n, kMembers,
                                          Outside::Reject, 2);
        const Result result = RunEnsemble(converter, xs, percents);
        for (std::size_t k = 0; k < xs.size(); ++k) {
            // Values that some member fails to cover are skipped, since only full coverage has
            // comparable quantiles.
            if (result.coverage[k] != Coverage::All)
                continue;
            std::vector<double> sorted(result.members.begin() + static_cast<std::ptrdiff_t>(k * kMembers),
                                       result.members.begin() + static_cast<std::ptrdiff_t>((k + 1) * kMembers));
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t p = 0; p < percents.size(); ++p) {
                // Rebuilds numpy's linear percentile: for 2.5 % of 250 members, h = 249 * 0.025 =
                // 6.225, lo = 6 and g = 0.225.
                const double h = (kMembers - 1) * (percents[p] / 100);
                const std::size_t lo = static_cast<std::size_t>(std::floor(h));
                // hi is clamped so that at 100 %, where h = 249, it does not run past the last
                // member.
                const std::size_t hi = std::min<std::size_t>(lo + 1, kMembers - 1);
                const double g = h - std::floor(h);
                const double rise = sorted[hi] - sorted[lo];
                // Interpolates from the nearer end, downward from hi when g >= 0.5, so that
                // ASSERT_EQ can require exactly the bits the converter gives.
                const double expected = g >= 0.5 ? sorted[hi] - rise * (1 - g) : sorted[lo] + rise * g;
                ASSERT_EQ(result.quantiles[k * percents.size() + p], expected) << k << " " << percents[p];
            }
        }
    }
}

TEST(EnsembleConversion, QuantilesWhereEveryMemberCoversTheValueOnly)
{
    // Ages to depths: each member's ages span a range of their own.
    const Model model{{0, 1, 2}, {100, 200, 300}, {10, 10, 10}};
    constexpr std::uint32_t kMembers = 200;
    const std::vector<double> drawn = Draw(model, {kMembers, 1, Reversals::Redraw});
    struct Case {
        const char* name;
        Outside outside;
        double age;
        Coverage expected;
    };
    // Age 200 lies in every member's range and 1000 in none; 100 sits at the top tie point, so
    // roughly half the members, those drawn above 100, miss it.
    const Case cases[] = {
        {"inside every member", Outside::Reject, 200, Coverage::All},
        {"near the top, outside some", Outside::Reject, 100, Coverage::Some},
        {"beyond every member", Outside::Reject, 1000, Coverage::None},
        {"beyond every member, extended", Outside::Extend, 1000, Coverage::All},
        {"near the top, extended", Outside::Extend, 100, Coverage::All},
    };
    for (const Case& c : cases) {
        const EnsembleConverter converter(Interpolation::Linear, Direction::ToDepth, model.depths.data(),
                                          drawn.data(), 3, kMembers, c.outside);
        const Result result = RunEnsemble(converter, {c.age}, {2.5, 97.5});
        EXPECT_EQ(result.coverage[0], c.expected) << c.name;
        // Quantiles are NaN whenever not every member converts the value.
        EXPECT_EQ(std::isnan(result.quantiles[0]), c.expected != Coverage::All) << c.name;
    }
}

} // namespace
} // namespace lomarek
