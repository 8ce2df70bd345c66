/*
 * Checks the decimal module. ParseDecimal reads the longest decimal prefix of a text, as strtod
 * does, but takes no hex, inf or nan. DecimalScanner reads the same text fed in pieces of any size
 * and must give the bit-identical value, and Shaped tells what follows the number. AppendFixed
 * formats a double as printf "%f" does. Long, tied, overflowing and subnormal inputs are checked
 * case by case, and random texts and bit patterns are compared with the C library.
 */
#include "lomarek/decimal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace lomarek {
namespace {

// Collects AppendFixed's output into a fresh string so it can be compared directly.
std::string Fixed(double value)
{
    std::string text;
    AppendFixed(text, value);
    return text;
}

// Leading whitespace is skipped, then a sign, digits with at most one point, and an exponent only
// if digits follow it: "1e+" reads as 1. A comma, a second point or a second sign ends the number.
// Text with no digits reads as 0, and subnormals such as 4.9e-324 are kept.
TEST(ParseDecimal, ReadsTheLongestDecimalPrefix)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"0", 0.0},           {"12.5", 12.5},      {"  \t\v\f\r\n7", 7.0}, {"+3", 3.0},
        {"-2.25", -2.25},     {"5.", 5.0},         {".5", 0.5},            {"-.5", -0.5},
        {"1e3", 1000.0},      {"1E+3", 1000.0},    {"2.5e-1", 0.25},       {"5.e1", 50.0},
        {"1e", 1.0},          {"1e+", 1.0},        {"1e-x", 1.0},          {"12.5 m", 12.5},
        {"1,5", 1.0},         {"3..4", 3.0},       {"7-1", 7.0},           {"", 0.0},
        {"   ", 0.0},         {"abc", 0.0},        {".", 0.0},             {"-", 0.0},
        {"+-5", 0.0},         {"- 5", 0.0},        {"e5", 0.0},            {".e5", 0.0},
        {"0x1A", 0.0},        {"inf", 0.0},        {"-infinity", 0.0},     {"nan", 0.0},
        {"1e308", 1e308},     {"-1e308", -1e308},  {"1e-320", 1e-320},     {"4.9e-324", 4.9e-324},
        {"0.1", 0.1},         {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.expected) << '"' << c.text << '"';
}

// The exponent is applied together with the digits' own scale: 1e-22 × 1e332 is 1e310, which is
// beyond the largest double, so the result is inf. A minus sign is kept on a zero result only when
// digits were read, which is why "-x" gives +0.
TEST(ParseDecimal, OutOfRangeBecomesInfinityOrZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ParseDecimal("1e400"), inf);
    EXPECT_EQ(ParseDecimal("-1e400"), -inf);
    EXPECT_EQ(ParseDecimal("1e99999999999999999999"), inf);
    EXPECT_EQ(ParseDecimal("0.0000000000000000000001e332"), inf);
    EXPECT_EQ(ParseDecimal(std::string(400, '9')), inf);
    EXPECT_EQ(ParseDecimal("1e-400"), 0.0);
    EXPECT_EQ(ParseDecimal("1000000000000e-340"), 0.0);
    EXPECT_TRUE(std::signbit(ParseDecimal("-1e-400")));
    EXPECT_TRUE(std::signbit(ParseDecimal("-0")));
    EXPECT_FALSE(std::signbit(ParseDecimal("-x")));
    EXPECT_EQ(ParseDecimal("0e99999999999"), 0.0);
}

// memcmp compares bits, so even the sign of a zero must match strtod.
TEST(ParseDecimal, AgreesWithTheCLibraryOnRandomText)
{
    // No letters but e and E, so the C library cannot take hex, inf or nan.
    const char alphabet[] = "0123456789012345678901234567890123456789..eE+- \t";
    std::mt19937 random(20261211);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::uniform_int_distribution<int> length(0, 30);
    for (int trial = 0; trial < 200000; ++trial) {
        std::string text;
        for (int k = length(random); k > 0; --k)
            text += alphabet[pick(random)];
        const double expected = std::strtod(text.c_str(), nullptr);
        const double actual = ParseDecimal(text);
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof(double)), 0) << '"' << text << '"';
    }
}

// The exact decimal text of the point halfway between value and the next
// double up (2^1024 above the largest), or of a point just above it; long
// double holds the halfway points exactly.
std::string Halfway(double value, bool above)
{
    // DBL_MAX has no double above it, so the gap below it, which is the same within the top
    // binade, stands in as the step.
    const long double step = value == DBL_MAX
                                 ? static_cast<long double>(DBL_MAX) - std::nextafter(DBL_MAX, 0.0)
                                 : static_cast<long double>(std::nextafter(value, HUGE_VAL)) - value;
    const long double half = value + step / 2;
    char text[1200];
    // 1100 digits after the point is enough to print every one of these halfway points exactly,
    // within the 1200-byte buffer.
    std::snprintf(text, sizeof text, "%.1100Le", half);
    std::string exact(text);
    const std::size_t e = exact.find('e');
    // A 1 placed after 900 more zeros lifts the text just above the tie, so only a digit far
    // beyond the precision of a double decides the rounding.
    return exact.substr(0, e) + (above ? std::string(900, '0') + "1" : "") + exact.substr(e);
}

// Feeds text to the scanner in slices of step bytes, with the last slice shorter, and returns the
// value read.
double Scanned(std::string_view text, std::size_t step)
{
    DecimalScanner scanner;
    for (std::size_t k = 0; k < text.size(); k += step)
        scanner.Feed(text.substr(k, step));
    return scanner.Value();
}

// Each case is read one byte at a time, seven at a time and whole, and must match ParseDecimal bit
// for bit.
TEST(DecimalScanner, ReadsInPiecesWhatParseDecimalReadsWhole)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"plain", "12.5"},
        {"spaces_sign_exponent", " \t-2.5e-3 m"},
        {"exponent_without_digits", "1e+x"},
        {"negative_zero", "-0"},
        {"zero_huge_exponent", "-0e99999999999"},
        {"no_digits", "-.e5"},
        {"overflow", "1e400"},
        {"underflow", "-1e-400"},
        {"saturated_exponent", "1e99999999999999999999"},
        {"many_nines", std::string(2000, '9')},
        {"many_nines_scaled_down", std::string(2000, '9') + "e-2000"},
        {"long_fraction", "0." + std::string(1500, '3')},
        {"leading_fraction_zeros", "0." + std::string(330, '0') + "47"},
        {"long_zeros_then_digit", "1." + std::string(3000, '0') + "1"},
        {"halfway_rounds_to_even", Halfway(1.0, false)},
        {"just_above_halfway", Halfway(1.0, true)},
        {"subnormal_halfway", Halfway(0.0, false)},
        {"just_above_subnormal_halfway", Halfway(0.0, true)},
        {"largest_halfway", Halfway(std::nextafter(DBL_MAX, 0.0), false)},
        {"beyond_largest_halfway", Halfway(DBL_MAX, false)},
        {"just_above_large_halfway", Halfway(1e300, true)},
    };
    for (const Case& c : cases) {
        const double expected = ParseDecimal(c.text);
        for (const std::size_t step : {std::size_t{1}, std::size_t{7}, c.text.size() + 1}) {
            const double actual = Scanned(c.text, step);
            EXPECT_EQ(std::memcmp(&expected, &actual, sizeof(double)), 0) << c.name << " read " << step << " at a time";
        }
    }

    // Long digit runs, where only the kept digits and the sticky one decide.
    const char alphabet[] = "000000000123456789123456789.eE+-";
    std::mt19937 random(20261212);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::uniform_int_distribution<int> length(700, 1700);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string text;
        for (int k = length(random); k > 0; --k)
            text += text.size() % 5 == 4 ? alphabet[pick(random)] : static_cast<char>('0' + random() % 10);
        const double expected = ParseDecimal(text);
        const double actual = Scanned(text, 1 + random() % 64);
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof(double)), 0) << '"' << text << '"';
    }
}

// NoNumber: no digits read. Number: only whitespace follows the number. TrailingText: anything
// else follows. CommaCut: a comma right after the digits is followed by a digit, as in "1,5" or
// "1e2,5". "1," and "1, 5" stay TrailingText, as does "1e+,5", where the unused "e+" stands
// between the number and the comma.
TEST(DecimalScanner, TellsHowTheTextHoldsItsNumber)
{
    using Shape = DecimalScanner::Shape;
    struct Case {
        const char* text;
        Shape shape;
    };
    const Case cases[] = {
        {"", Shape::NoNumber},          {"  ", Shape::NoNumber},        {"abc", Shape::NoNumber},
        {"-.", Shape::NoNumber},        {"e5", Shape::NoNumber},        {"12.5", Shape::Number},
        {" 7 \t\r", Shape::Number},     {"5.", Shape::Number},          {"1e3", Shape::Number},
        {"1000 yr", Shape::TrailingText}, {"1e", Shape::TrailingText},  {"1e+,5", Shape::TrailingText},
        {"7 150", Shape::TrailingText}, {"1,", Shape::TrailingText},    {"1, 5", Shape::TrailingText},
        {"1,5", Shape::CommaCut},       {" 2.5,75 m", Shape::CommaCut}, {"1e2,5", Shape::CommaCut},
    };
    for (const Case& c : cases) {
        for (const std::size_t step : {std::size_t{1}, std::size_t{64}}) {
            DecimalScanner scanner;
            const std::string_view text(c.text);
            for (std::size_t k = 0; k < text.size(); k += step)
                scanner.Feed(text.substr(k, step));
            EXPECT_EQ(scanner.Shaped(), c.shape) << '"' << c.text << "\" read " << step << " at a time";
        }
    }
}

// Six decimals, with an exact tie rounded to even: 0.0078125 → 0.007812. A sign is kept on
// negative zero and on tiny negatives that round to zero, and infinities and NaNs are spelled as
// listed.
TEST(FormatFixed, WritesWhatPrintfWrites)
{
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {500.0, "500.000000"},
        {-1.5, "-1.500000"},
        {0.4375, "0.437500"},
        {1.0 / 3.0, "0.333333"},
        {2.0 / 3.0, "0.666667"},
        {0.0078125, "0.007812"}, // an exact tie rounds to even
        {0.0000015, "0.000002"},
        {1e-7, "0.000000"},
        {-1e-7, "-0.000000"},
        {1234567.8901234, "1234567.890123"},
        {1e21, "1000000000000000000000.000000"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fixed(c.value), c.expected);

    // All integer digits are written. 1e300 has 301 of them plus ".000000", and its leading digits
    // show the exact binary value, not a 1 followed by zeros. -DBL_MAX takes 1 + 309 + 7 = 317
    // characters.
    const std::string huge = Fixed(1e300);
    EXPECT_EQ(huge.size(), 301u + 7u);
    EXPECT_EQ(huge.substr(0, 20), "10000000000000000525");
    EXPECT_EQ(huge.substr(huge.size() - 7), ".000000");
    EXPECT_EQ(Fixed(-std::numeric_limits<double>::max()).size(), 317u);
}

// Raw 64-bit patterns cover NaNs, infinities, subnormals and huge values. The buffer size comes
// from kMaxFixedChars.
TEST(FormatFixed, AgreesWithPrintfOnRandomBitPatterns)
{
    std::mt19937_64 random(42);
    for (int trial = 0; trial < 200000; ++trial) {
        double value;
        const std::uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (trial % 2 == 1) // values of ordinary size, where the decimals matter
            value = std::ldexp(std::fmod(std::fabs(value), 1.0) + 1.0, static_cast<int>(bits % 64) - 32);
        char expected[kMaxFixedChars + 8];
        std::snprintf(expected, sizeof expected, "%f", value);
        ASSERT_EQ(Fixed(value), expected) << bits;
    }
}

} // namespace
} // namespace lomarek
