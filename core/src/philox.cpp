/*
 * Produces counter-based random numbers. A ten-round Philox-4x32 block function maps a 128-bit
 * counter and a 64-bit key to 128 random bits, and StandardNormal turns those bits into a normal
 * deviate by the polar method. The counter is built from the caller's a, b and c plus a retry
 * index, so any deviate can be recomputed from its key and indices alone, with no stored state.
 * The logarithm uses only basic double arithmetic, so results depend only on double rounding.
 */
#include "lomarek/philox.h"

#include <bit>
#include <cfloat>
#include <cmath>

// Every double operation must round once, to double: no x87 excess precision.
static_assert(FLT_EVAL_METHOD == 0, "the random deviates need double arithmetic without excess precision");

namespace lomarek {
namespace {

constexpr std::uint32_t kMultiplier0 = 0xD2511F53u;
constexpr std::uint32_t kMultiplier1 = 0xCD9E8D57u;
constexpr std::uint32_t kWeyl0 = 0x9E3779B9u;
constexpr std::uint32_t kWeyl1 = 0xBB67AE85u;

// ln 2 split as in fdlibm: ln2_hi has 32 significant bits, so e * ln2_hi is
// exact for every exponent a double has.
constexpr double kLn2Hi = 6.93147180369123816490e-01; // 0x3FE62E42FEE00000
constexpr double kLn2Lo = 1.90821492927058770002e-10; // 0x3DEA39EF35793C76

} // namespace

PhiloxCounter Philox4x32_10(PhiloxCounter c, PhiloxKey k) noexcept
{
    // Each round multiplies words 0 and 2 and mixes the high halves with words 1 and 3 and the
    // key. The key is bumped before every round but the first, so the ten rounds use ten keys.
    for (int round = 0; round < 10; ++round) {
        if (round > 0) {
            k[0] += kWeyl0;
            k[1] += kWeyl1;
        }
        const std::uint64_t p0 = std::uint64_t{kMultiplier0} * c[0];
        const std::uint64_t p1 = std::uint64_t{kMultiplier1} * c[2];
        c = {static_cast<std::uint32_t>(p1 >> 32) ^ c[1] ^ k[0], static_cast<std::uint32_t>(p1),
             static_cast<std::uint32_t>(p0 >> 32) ^ c[3] ^ k[1], static_cast<std::uint32_t>(p0)};
    }
    return c;
}

PhiloxKey PhiloxKeyOfSeed(std::uint64_t seed) noexcept
{
    // The low 32 bits of the seed become key word 0 and the high 32 bits become key word 1.
    return {static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
}

double SymmetricUniform(std::uint64_t word) noexcept
{
    // Keeps the top 53 bits, so k is in [0, 2^53).
    const std::int64_t k = static_cast<std::int64_t>(word >> 11);
    // 2k + 1 − 2^53 is odd and lies in [1 − 2^53, 2^53 − 1], so the result is strictly inside (−1,
    // 1), symmetric and never 0. For example, k = 0 gives −1 + 2^-53.
    const std::int64_t odd = 2 * k + 1 - (std::int64_t{1} << 53);
    return static_cast<double>(odd) * 0x1p-53;
}

double ExactLog(double x) noexcept
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    // For a positive normal x, the biased exponent minus 1023 is e, and forcing the exponent field
    // to 1023 keeps the mantissa as m.
    int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    // m = x / 2^e, in [1, 2).
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    // Moving m into [sqrt(2)/2, sqrt(2)) keeps |f| below about 0.172, where the series below
    // converges quickly.
    if (m >= 1.4142135623730951) { // sqrt(2)
        m = m * 0.5;
        ++e;
    }
    // ln m = 2·atanh f = 2(f + f³/3 + f⁵/5 + …), evaluated by Horner's rule from the 1/23 term
    // down to 1.
    const double f = (m - 1.0) / (m + 1.0);
    const double f2 = f * f;
    double series = 1.0 / 23.0;
    for (int k = 21; k >= 1; k -= 2)
        series = series * f2 + 1.0 / static_cast<double>(k);
    const double lnM = 2.0 * f * series;
    const double exponent = static_cast<double>(e);
    // The small terms are summed first, so the exact e·ln2_hi is added last.
    return exponent * kLn2Hi + (exponent * kLn2Lo + lnM);
}

double StandardNormal(PhiloxKey key, std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept
{
    // Rejection loop. j only counts retries, so a given (key, a, b, c) always yields the same
    // deviate.
    for (std::uint32_t j = 0;; ++j) {
        const PhiloxCounter w = Philox4x32_10({j, a, b, c}, key);
        const double u = SymmetricUniform(std::uint64_t{w[0]} << 32 | w[1]);
        const double v = SymmetricUniform(std::uint64_t{w[2]} << 32 | w[3]);
        // s is never 0 because u and v are never 0, so the log and the division are defined. Only
        // pairs inside the unit circle are kept, and only the u deviate of the pair is returned.
        const double s = u * u + v * v;
        if (s < 1.0)
            return u * std::sqrt(-2.0 * ExactLog(s) / s);
    }
}

} // namespace lomarek
