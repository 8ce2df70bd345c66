#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lomarek/interval_search.h"
#include "lomarek/spline.h"

namespace lomarek {

enum class Interpolation { Linear, Spline };

// The method a method text names: exactly "linear" or "cubic spline".
std::optional<Interpolation> InterpolationNamed(std::string_view text);
// The method a command-line option names: the window's texts, or "spline"
// and "cubic-spline", which need no quotes in a shell.
std::optional<Interpolation> InterpolationOption(std::string_view text);
// The window's text of a method.
std::string_view InterpolationText(Interpolation method);

// What becomes of a value that no interval of the source column contains.
enum class Outside {
    // It is not converted; the caller writes "error" or its missing marker.
    Reject,
    // Beyond either end of a monotone column it is converted on the end
    // interval there (the first or the last segment, or cubic, extended).
    // Anywhere else, and on a column that changes direction, it stays
    // unconverted: never a value from an interval that does not hold it.
    Extend,
};

// How the source column's order is read.
enum class SourceOrder {
    // As written: the first interval that brackets a value decides, and a
    // falling interval holds no value, so a falling column converts nothing
    // (the value lists of plain setting files and the window).
    AsWritten,
    // A column that never rises but falls somewhere is read from its other
    // end, as the same table written upside down (data tables, models read by
    // column, the Python module); any other column as written.
    EitherWay,
};

// What became of one value.
enum class ValueState : std::uint8_t {
    Converted, // inside an interval
    Extended,  // outside every interval, converted on an end interval (Outside::Extend)
    Outside,   // outside every interval and not converted; the value is NaN
    Undefined, // the arithmetic gives no finite number (an interval of no width at or beside it); NaN
};

// Two tie points with the same source value, as rows of the table as written
// (first < second, 0-based).
struct ZeroWidthInterval {
    std::uint32_t first;
    std::uint32_t second;
};

// Converts numbers from the source column X to the target column Y of a table:
// the first interval that brackets a value decides, and the arithmetic is that
// of the value lists, so every front end gets the same bits.
class ValueConverter {
public:
    // Values are looked up in batches of this size so that their memory reads overlap.
    static constexpr std::size_t kBatch = 32;

    // X, Y: n >= 2 entries each; they must outlive the converter unchanged.
    ValueConverter(Interpolation method, const double* X, const double* Y, std::uint32_t n,
                   Outside outside = Outside::Reject, SourceOrder order = SourceOrder::AsWritten);

    // ys[k] is the converted xs[k]; converted[k] is false (and ys[k] NaN)
    // where xs[k] was rejected as outside the table. A value the arithmetic
    // cannot compute counts as converted and keeps what it gives (nan or inf),
    // as the value lists write it. Returns the number of rejected values.
    std::size_t Convert(const double* xs, double* ys, bool* converted, std::size_t count) const;

    // The same conversion with each value's state; ys[k] is NaN for the
    // states Outside and Undefined.
    void Convert(const double* xs, double* ys, ValueState* states, std::size_t count) const;

    // Why x converts to no finite number: the interval of no width that its
    // interval is, or that lies beside it for the spline; none when the
    // table has none there (an overflow).
    std::optional<ZeroWidthInterval> UndefinedCause(double x) const;

private:
    void ConvertBatch(const double* xs, double* ys, bool* converted, std::size_t count,
                      std::size_t& rejected, std::uint32_t& hint, ValueState* states) const;
    double Evaluate(std::uint32_t i, double x) const noexcept;
    // The interval that converts x, else BracketingIndex::kNone.
    std::uint32_t IntervalOf(double x) const noexcept;

    Interpolation m_method;
    std::uint32_t m_n;
    // A falling column read from its other end keeps its copies here.
    std::vector<double> m_reversedX;
    std::vector<double> m_reversedY;
    bool m_reversed = false;
    const double* m_x;
    const double* m_y;
    BracketingIndex m_index;
    // Outside::Extend on a column that never falls.
    bool m_extend = false;
    // The spline's x-free terms per interval where they fit in the cache;
    // for larger tables the curvatures alone, to keep memory small.
    std::vector<SplineTerms> m_terms;
    std::vector<double> m_curvatures;
};

} // namespace lomarek
