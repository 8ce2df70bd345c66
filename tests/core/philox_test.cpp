/*
 * Tests the counter-based Philox generator and the normal variates built on it. It checks fixed
 * counter/key answers, how a 64-bit seed splits into a two-word key, and how a 64-bit word maps to
 * a double strictly inside (-1, 1). It also checks a logarithm that stays within two ulps of
 * std::log, and the polar method that StandardNormal applies to successive counters. One test
 * rebuilds StandardNormal's values from raw generator words, which ties the function to a fixed
 * counter layout. Another pins exact output bits, and a third checks the first four moments over
 * 200000 draws.
 */
#include "lomarek/philox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace lomarek {
namespace {

// The known answers published with Random123 (kat_vectors).
TEST(Philox4x32_10, KnownAnswers)
{
    struct Case {
        const char* name;
        PhiloxCounter counter;
        PhiloxKey key;
        PhiloxCounter expected;
    };
    const Case cases[] = {
        {"zeros", {0, 0, 0, 0}, {0, 0}, {0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8}},
        {"ones",
         {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
         {0xffffffff, 0xffffffff},
         {0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd}},
        {"digits of pi",
         {0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344},
         {0xa4093822, 0x299f31d0},
         {0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1}},
    };
    // Each case compares all four output words, so an error in any one word fails the case.
    for (const Case& c : cases)
        EXPECT_EQ(Philox4x32_10(c.counter, c.key), c.expected) << c.name;
}

TEST(PhiloxKeyOfSeed, LowWordFirst)
{
    // Seed 1 yields {1, 0}, which shows the low 32 bits of the seed go into key word 0.
    EXPECT_EQ(PhiloxKeyOfSeed(1), (PhiloxKey{1, 0}));
    // 0x0000000500000007 splits into a low half 7 and a high half 5, giving {7, 5}.
    EXPECT_EQ(PhiloxKeyOfSeed(0x0000000500000007ull), (PhiloxKey{7, 5}));
}

TEST(SymmetricUniform, OddMultiplesOfTheSmallestStepInsideTheOpenInterval)
{
    struct Case {
        const char* name;
        std::uint64_t word;
        double expected;
    };
    // The expected values fit a mapping that takes the top 53 bits as an index k into cells of
    // width 2^-52 and returns the cell centre, -1 + k*2^-52 + 2^-53. For example, 3<<62 gives k =
    // 3*2^51, which yields -1 + 1.5 + 2^-53. The 0x7ff case sets only the 11 dropped bits, so it
    // matches 1<<63.
    const Case cases[] = {
        {"lowest", 0, -1 + 0x1p-53},
        {"highest", ~std::uint64_t{0}, 1 - 0x1p-53},
        {"just above the middle", std::uint64_t{1} << 63, 0x1p-53},
        {"just below the middle", (std::uint64_t{1} << 63) - 1, -0x1p-53},
        {"low bits ignored", (std::uint64_t{1} << 63) | 0x7ff, 0x1p-53},
        {"three quarters", std::uint64_t{3} << 62, 0.5 + 0x1p-53},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SymmetricUniform(c.word), c.expected) << c.name;
}

TEST(ExactLog, WithinTwoUnitsInTheLastPlace)
{
    // The inputs include the smallest normal double, values next to sqrt(1/2) and sqrt(2), a value
    // just below 1, and both extremes of the range.
    const double xs[] = {1.0,   0.5,  2.0,      0x1p-1022, 0x1p-106, 1e-300, 0.1,  0.7071067811865475,
                         0.70710678118654746, 1.4142135623730951, 0.999999999999, 0.3, 123456.789, 1e300};
    for (const double x : xs) {
        const double expected = std::log(x);
        // One ulp is the gap from |expected| up to the next double. When x is 1, expected is 0 and
        // the gap is the smallest subnormal, so the line below is what requires an exact zero.
        const double ulp = std::nextafter(std::fabs(expected), std::numeric_limits<double>::infinity()) -
                           std::fabs(expected);
        EXPECT_LE(std::fabs(ExactLog(x) - expected), 2 * ulp) << x;
    }
    EXPECT_EQ(ExactLog(1.0), 0.0);
}

TEST(StandardNormal, PolarMethodOnTheFirstAcceptedPair)
{
    // Worked by hand from the generator's words: the first pair that falls
    // inside the unit circle decides.
    const PhiloxKey key = PhiloxKeyOfSeed(1);
    for (std::uint32_t row = 0; row < 50; ++row) {
        double expected = std::numeric_limits<double>::quiet_NaN();
        for (std::uint32_t j = 0;; ++j) {
            // The counter layout is {attempt index j, row, attempt, member}. The last two words
            // match the 0 and 3 passed to StandardNormal below.
            const PhiloxCounter w = Philox4x32_10({j, row, 0, 3}, key);
            // Words 0 and 1 form one 64-bit word with word 0 high; words 2 and 3 form the second.
            const double u = SymmetricUniform(std::uint64_t{w[0]} << 32 | w[1]);
            const double v = SymmetricUniform(std::uint64_t{w[2]} << 32 | w[3]);
            // A pair on or outside the unit circle is rejected and j moves on to the next counter.
            // Only u feeds the result, through u*sqrt(-2 ln s / s).
            if (u * u + v * v < 1) {
                expected = u * std::sqrt(-2 * std::log(u * u + v * v) / (u * u + v * v));
                break;
            }
        }
        // The tolerance is relative, 1e-14 * (1 + |z|), rather than exact, because the log used
        // inside StandardNormal may differ in its last bits from std::log.
        EXPECT_NEAR(StandardNormal(key, row, 0, 3), expected, 1e-14 * (1 + std::fabs(expected))) << row;
    }
}

// The bits every machine must give (the same from GCC, Clang and MinGW under
// Wine): other front ends reproduce the ensembles from these.
TEST(StandardNormal, KnownAnswers)
{
    struct Case {
        std::uint64_t seed;
        std::uint32_t row, attempt, member;
        double expected;
    };
    const Case cases[] = {
        {1ull, 0, 0, 0, 0x1.d99b87ae08522p-1},
        {1ull, 1, 0, 0, 0x1.4499c0329ef54p-5},
        {1ull, 0, 1, 0, -0x1.1aa850a3f8bf4p-1},
        {1ull, 0, 0, 1, -0x1.7530b287811bp-2},
        {1ull, 5, 2, 999, 0x1.86cc89865b5a4p-2},
        {0ull, 0, 0, 0, -0x1.497243147e87bp-1},
        {42ull, 7, 0, 3, 0x1.3f4bafefb385fp-1},
        {18446744073709551615ull, 100, 0, 12345, 0x1.1a72001733088p+0},
        {4294967296ull, 3, 1, 2, -0x1.0924885d83a98p-2},
    };
    // Seed 2^64-1 fills both key words, and seed 2^32 gives key {0, 1}, so the high key word is
    // exercised.
    for (const Case& c : cases)
        EXPECT_EQ(StandardNormal(PhiloxKeyOfSeed(c.seed), c.row, c.attempt, c.member), c.expected)
            << c.seed << " " << c.row << " " << c.attempt << " " << c.member;
}

TEST(StandardNormal, MomentsOfAStandardNormal)
{
    const PhiloxKey key = PhiloxKeyOfSeed(42);
    constexpr int kCount = 200000;
    double sum = 0, squares = 0, fourth = 0;
    int beyond = 0;
    for (int i = 0; i < kCount; ++i) {
        // Only the row changes between draws, so these are independent counters under one key.
        const double z = StandardNormal(key, static_cast<std::uint32_t>(i), 0, 0);
        sum += z;
        squares += z * z;
        fourth += z * z * z * z;
        // 1.959963984540054 is the two-sided 5% point of the standard normal, so about 5% of the
        // draws should exceed it.
        beyond += std::fabs(z) > 1.959963984540054;
    }
    // Four standard errors each.
    EXPECT_NEAR(sum / kCount, 0, 4 / std::sqrt(kCount));
    // Var(z^2) = 3 - 1 = 2 for a standard normal.
    EXPECT_NEAR(squares / kCount, 1, 4 * std::sqrt(2.0 / kCount));
    // Var(z^4) = E[z^8] - 3^2 = 105 - 9 = 96.
    EXPECT_NEAR(fourth / kCount, 3, 4 * std::sqrt(96.0 / kCount));
    // The standard error of a binomial proportion with p = 0.05.
    EXPECT_NEAR(beyond / double(kCount), 0.05, 4 * std::sqrt(0.05 * 0.95 / kCount));
}

} // namespace
} // namespace lomarek
