#include "lomarek/conversion.h"

#include <cassert>
#include <limits>

namespace lomarek {
namespace {

// 2 MB of terms at most.
constexpr std::uint32_t kTermsIntervals = 1u << 16;

} // namespace

std::optional<Interpolation> InterpolationNamed(std::string_view text)
{
    if (text == "linear")
        return Interpolation::Linear;
    if (text == "cubic spline")
        return Interpolation::Spline;
    return std::nullopt;
}

std::optional<Interpolation> InterpolationOption(std::string_view text)
{
    if (text == "spline" || text == "cubic-spline")
        return Interpolation::Spline;
    return InterpolationNamed(text);
}

std::string_view InterpolationText(Interpolation method)
{
    return method == Interpolation::Linear ? "linear" : "cubic spline";
}

ValueConverter::ValueConverter(Interpolation method, const double* X, const double* Y, std::uint32_t n,
                               Outside outside)
    : m_method(method),
      m_x(X),
      m_y(Y),
      m_index(X, n)
{
    assert(n >= 2);
    if (outside == Outside::Extend)
        m_curve.emplace(X, n);
    if (method == Interpolation::Spline) {
        m_curvatures = BuildSplineCurvatures(X, Y, n);
        if (n - 1 <= kTermsIntervals) {
            m_terms.resize(n); // entry 0 unused, as interval numbers start at 1
            for (std::uint32_t k = 1; k < n; ++k)
                m_terms[k] = MakeSplineTerms(m_curvatures.data(), X, Y, k);
            m_curvatures = {};
        }
    }
}

double ValueConverter::Evaluate(std::uint32_t i, double x) const noexcept
{
    if (m_method == Interpolation::Linear) {
        const double* X = m_x;
        const double* Y = m_y;
        const double a = (x - X[i]) * (Y[i + 1] - Y[i]);
        const double b = a / (X[i + 1] - X[i]);
        return b + Y[i];
    }
    return m_terms.empty() ? EvaluateSpline(m_curvatures.data(), m_x, m_y, i + 1, x)
                           : EvaluateSpline(m_terms[i + 1], m_x, i + 1, x);
}

void ValueConverter::ConvertBatch(const double* xs, double* ys, bool* converted, std::size_t count,
                                  std::size_t& rejected, std::uint32_t& hint) const
{
    std::uint32_t intervals[kBatch];
    m_index.FindBatch(xs, intervals, count, hint);
    hint = intervals[count - 1];
#if defined(__GNUC__)
    for (std::size_t k = 0; k < count; ++k) {
        if (intervals[k] != BracketingIndex::kNone) {
            __builtin_prefetch(m_y + intervals[k]);
            if (!m_curvatures.empty())
                __builtin_prefetch(m_curvatures.data() + intervals[k]);
        }
    }
#endif
    // A linear batch without outside values needs no branch per value, and
    // one inside a single interval, as sorted input brings it, reads the
    // interval's terms only once.
    bool inside = m_method == Interpolation::Linear;
    bool shared = true;
    for (std::size_t k = 0; k < count; ++k) {
        inside &= intervals[k] != BracketingIndex::kNone;
        shared &= intervals[k] == intervals[0];
    }
    if (inside && shared) {
        const std::uint32_t i = intervals[0];
        const double low = m_x[i];
        const double rise = m_y[i + 1] - m_y[i];
        const double run = m_x[i + 1] - m_x[i];
        const double start = m_y[i];
        for (std::size_t k = 0; k < count; ++k) {
            const double a = (xs[k] - low) * rise;
            ys[k] = a / run + start;
            converted[k] = true;
        }
        return;
    }
    if (inside) {
        for (std::size_t k = 0; k < count; ++k) {
            ys[k] = Evaluate(intervals[k], xs[k]);
            converted[k] = true;
        }
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t i = intervals[k];
        if (i == BracketingIndex::kNone) {
            if (!m_curve) {
                ys[k] = std::numeric_limits<double>::quiet_NaN();
                converted[k] = false;
                ++rejected;
                continue;
            }
            i = m_curve->Find(xs[k]) - 1;
        }
        ys[k] = Evaluate(i, xs[k]);
        converted[k] = true;
    }
}

std::size_t ValueConverter::Convert(const double* xs, double* ys, bool* converted, std::size_t count) const
{
    std::size_t rejected = 0;
    // Sorted input walks on from the last value's interval.
    std::uint32_t hint = BracketingIndex::kNone;
    for (std::size_t start = 0; start < count; start += kBatch) {
        const std::size_t size = count - start < kBatch ? count - start : kBatch;
        ConvertBatch(xs + start, ys + start, converted + start, size, rejected, hint);
    }
    return rejected;
}

} // namespace lomarek
