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
    // It is converted on the interval the plot's curve uses for it: the one
    // ending at the first tie point at or beyond the value, else the last one.
    // For an increasing column that extends the first and the last segment
    // (or cubic); for any other column the same rule applies as it stands.
    Extend,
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
                   Outside outside = Outside::Reject);

    // ys[k] is the converted xs[k]; converted[k] is false (and ys[k] NaN)
    // where xs[k] was rejected as outside the table. Returns the number of
    // rejected values.
    std::size_t Convert(const double* xs, double* ys, bool* converted, std::size_t count) const;

private:
    void ConvertBatch(const double* xs, double* ys, bool* converted, std::size_t count,
                      std::size_t& rejected, std::uint32_t& hint) const;
    double Evaluate(std::uint32_t i, double x) const noexcept;

    Interpolation m_method;
    const double* m_x;
    const double* m_y;
    BracketingIndex m_index;
    std::optional<CurveIndex> m_curve;
    // The spline's x-free terms per interval where they fit in the cache;
    // for larger tables the curvatures alone, to keep memory small.
    std::vector<SplineTerms> m_terms;
    std::vector<double> m_curvatures;
};

} // namespace lomarek
