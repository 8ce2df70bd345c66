#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lomarek/conversion.h"
#include "lomarek/interval_search.h"

namespace lomarek {

// What becomes of a drawn age model whose ages reverse.
enum class Reversals {
    Redraw, // drawn again, up to kMaxDrawTries times per member
    Keep,
};

inline constexpr std::uint32_t kMaxDrawTries = 10000;

struct EnsembleSettings {
    std::uint32_t members = 1000;
    std::uint64_t seed = 1;
    Reversals reversals = Reversals::Redraw;
};

// Why DrawAgeModels gave up: member could not be drawn without a reversal
// in kMaxDrawTries tries; row is the 0-based row whose age most often came
// out reversed against the row before it.
struct DrawFailure {
    std::uint32_t member = 0;
    std::uint32_t row = 0;
};

// "member 18 could not be drawn without an age reversal in 10000 tries (most
// often between rows 5 and 6)"; rows counted from 1.
std::string DescribeDrawFailure(const DrawFailure& failure);

// Draws settings.members age models from n tie points (plain arrays of n):
// the age of member m at row r is ages[r] + errors[r] * z, where z is
// StandardNormal(PhiloxKeyOfSeed(seed), r, t, m) for the member's try t
// (0 first). A try reverses when two neighbouring rows' ages and depths move
// against the direction of the whole model (the sign of (last - first age)
// times (last - first depth), increasing when that is 0): a negative
// sedimentation rate. Under Reversals::Redraw such a try is drawn again.
// Fills memberAges with members * n ages, member by member; returns false
// (memberAges unspecified) when a member cannot be drawn. Each member
// depends only on the seed and its own number, never on the others.
bool DrawAgeModels(const double* depths, const double* ages, const double* errors, std::uint32_t n,
                   const EnsembleSettings& settings, std::vector<double>& memberAges, DrawFailure* failure = nullptr);

enum class Direction { ToAge, ToDepth };

// How many members gave a number for a value.
enum class Coverage : std::uint8_t {
    All,  // every member: the quantiles are numbers
    Some, // some members lie outside (or give no number): the quantiles are NaN
    None, // the value lies outside in every member: the quantiles are NaN
};

// Converts values through every member of an ensemble, each member with a
// ValueConverter of its own (the method and outside rule of every other
// conversion, so a member gives the bits a single conversion of its table
// gives), and reduces the members of each value to quantiles. Values are
// split into tiles shared out among threads; every result depends on its
// value alone, so the output is the same at any thread count. Memory is the
// members' tables plus a tile per thread, whatever the number of values.
class EnsembleConverter {
public:
    // depths: n entries; memberAges: members * n, member by member, as
    // DrawAgeModels gives them (both copied). threads 0: one per processor.
    EnsembleConverter(Interpolation method, Direction direction, const double* depths, const double* memberAges,
                      std::uint32_t n, std::uint32_t members, Outside outside = Outside::Reject,
                      unsigned threads = 0);

    std::uint32_t Members() const { return m_members; }

    // For each of count values xs[k]: coverage[k], and quantiles[k * q + j]
    // the percents[j] percentile (0 to 100) of the members' values, computed
    // as numpy.percentile's default "linear" method computes it: with p =
    // percents[j] / 100, h = (members - 1) * p, lo = floor(h), g = h - lo,
    // a and b the order statistics lo and lo + 1 (counted from 0; b = a at the
    // top), the result is b - (b - a) * (1 - g) when g >= 0.5, else
    // a + (b - a) * g. NaN unless coverage is All. memberValues, when not
    // null, gets count * members values, value by value (NaN where a member
    // rejected the value), and memberConverted whether each was converted.
    void Convert(const double* xs, std::size_t count, const double* percents, std::size_t q, double* quantiles,
                 Coverage* coverage, double* memberValues = nullptr, bool* memberConverted = nullptr) const;

private:
    struct Scratch;
    void ConvertTile(const double* xs, std::size_t count, const double* percents, std::size_t q,
                     double* quantiles, Coverage* coverage, double* memberValues, bool* memberConverted,
                     Scratch& scratch) const;
    // The linear conversion to ages on depths that never fall, where every
    // member shares the depths and so each value's interval: values[k *
    // members + m], with the arithmetic of ValueConverter. Returns the number
    // of values outside every member.
    std::size_t ConvertSharedIntervals(const double* xs, std::size_t count, double* values, bool* converted) const;

    std::uint32_t m_members;
    unsigned m_threads;
    std::size_t m_tile;
    std::vector<double> m_depths;
    std::vector<double> m_memberAges;
    std::vector<ValueConverter> m_converters;
    // For ConvertSharedIntervals, when it applies: the depths' index, and the
    // members' ages row by row (row r at r * members).
    std::optional<BracketingIndex> m_depthIndex;
    bool m_extend = false;
    std::vector<double> m_agesByRow;
};

} // namespace lomarek
