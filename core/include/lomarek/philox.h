#pragma once

#include <array>
#include <cstdint>

namespace lomarek {

// Philox4x32-10, the counter-based generator of Salmon, Moraes, Dror and Shaw
// ("Parallel random numbers: as easy as 1, 2, 3", SC 2011), as in Random123:
// ten rounds of
//   (c0, c1, c2, c3) <- (hi(B*c2) ^ c1 ^ k0, lo(B*c2), hi(A*c0) ^ c3 ^ k1, lo(A*c0))
// with A = 0xD2511F53, B = 0xCD9E8D57, the key bumped by (0x9E3779B9, 0xBB67AE85)
// between rounds. The same counter and key give the same four words anywhere,
// so any draw can be made on its own, in any order, on any thread.
using PhiloxCounter = std::array<std::uint32_t, 4>;
using PhiloxKey = std::array<std::uint32_t, 2>;

PhiloxCounter Philox4x32_10(PhiloxCounter counter, PhiloxKey key) noexcept;

// The key of a 64-bit seed: its low word, then its high word.
PhiloxKey PhiloxKeyOfSeed(std::uint64_t seed) noexcept;

// The uniform number in (-1, 1) of a 64-bit word w: with k its top 53 bits,
// (2k + 1 - 2^53) / 2^53, exact, odd multiples of 2^-53 only, so never 0.
double SymmetricUniform(std::uint64_t word) noexcept;

// The natural logarithm of a positive normal double, by a fixed sequence of
// +, -, * and / (which IEEE 754 rounds exactly), so that it gives the same
// bits on every machine and compiler: x = m * 2^e with m in [sqrt(1/2),
// sqrt(2)), f = (m - 1) / (m + 1), ln m = 2 f (1 + f^2/3 + ... + f^22/23)
// summed from the last term (Horner), and ln x = e*ln2_hi + (e*ln2_lo + ln m).
// Within 2 units in the last place of the true value.
double ExactLog(double x) noexcept;

// A standard normal deviate by the polar method of Marsaglia and Bray: for
// j = 0, 1, 2, ... the counter (j, a, b, c) gives words (w0, w1, w2, w3), u =
// SymmetricUniform(w0 << 32 | w1), v = SymmetricUniform(w2 << 32 | w3), s =
// u*u + v*v; the first j with s < 1 gives u * sqrt(-2 * ExactLog(s) / s).
// Only +, -, *, / and sqrt, so the same key and counter give the same bits
// everywhere.
double StandardNormal(PhiloxKey key, std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept;

} // namespace lomarek
