/*
 * Converts values from a source column to a target column by linear or cubic-spline interpolation
 * over tie points, in batches. The constructor fixes the column order, copying a column that only
 * falls in reverse when either order is allowed. It also decides whether out-of-range values
 * extend the end intervals, and for a spline either precomputes per-interval terms or keeps the
 * curvatures. ConvertBatch finds each value's interval through the bracketing index, evaluates it,
 * and flags rejected and non-finite results; the Convert overloads cut input into kBatch pieces
 * and carry the search hint between them. UndefinedCause maps an undefined value back to the
 * zero-width interval behind it, in the caller's numbering.
 */
#include "lomarek/conversion.h"

#include <cassert>
#include <cmath>
#include <iterator>
#include <limits>

namespace lomarek {
namespace {

// 2 MB of terms at most.
constexpr std::uint32_t kTermsIntervals = 1u << 16;

} // namespace

std::optional<Interpolation> InterpolationNamed(std::string_view text)
{
    // Only the exact names match; any other text, including differently cased text, yields
    // nullopt.
    if (text == "linear")
        return Interpolation::Linear;
    if (text == "cubic spline")
        return Interpolation::Spline;
    return std::nullopt;
}

std::optional<Interpolation> InterpolationOption(std::string_view text)
{
    // Option spellings add two aliases for the spline and otherwise fall back to the exact names.
    if (text == "spline" || text == "cubic-spline")
        return Interpolation::Spline;
    return InterpolationNamed(text);
}

std::string_view InterpolationText(Interpolation method)
{
    // Any method other than Linear is named as the spline.
    return method == Interpolation::Linear ? "linear" : "cubic spline";
}

namespace {

// Never rises, but falls somewhere.
bool FallsOnly(const double* X, std::uint32_t n)
{
    // A constant column returns false, as do n of 0 or 1, since no step falls.
    bool falls = false;
    for (std::uint32_t k = 1; k < n; ++k) {
        if (X[k] > X[k - 1])
            return false;
        falls = falls || X[k] < X[k - 1];
    }
    return falls;
}

bool NeverFalls(const double* X, std::uint32_t n)
{
    // A constant column counts as never falling, so extension stays possible on it.
    for (std::uint32_t k = 1; k < n; ++k)
        if (X[k] < X[k - 1])
            return false;
    return true;
}

std::vector<double> Reversed(const double* values, std::uint32_t n)
{
    // The reverse iterators walk from values[n-1] down to values[0], so the copy holds the column
    // last to first.
    return std::vector<double>(std::reverse_iterator<const double*>(values + n),
                               std::reverse_iterator<const double*>(values));
}

} // namespace

ValueConverter::ValueConverter(Interpolation method, const double* X, const double* Y, std::uint32_t n,
                               Outside outside, SourceOrder order)
    : m_method(method),
      m_n(n),
      m_reversedX(order == SourceOrder::EitherWay && FallsOnly(X, n) ? Reversed(X, n) : std::vector<double>()),
      m_reversedY(m_reversedX.empty() ? std::vector<double>() : Reversed(Y, n)),
      m_reversed(!m_reversedX.empty()),
      m_x(m_reversed ? m_reversedX.data() : X),
      m_y(m_reversed ? m_reversedY.data() : Y),
      m_index(m_x, n)
{
    // Interval numbers run from 0 to n-2, so fewer than two tie points leave no interval to
    // evaluate.
    assert(n >= 2);
    // Extension is checked on the column after any reversal; a column that still falls somewhere
    // never extends, and outside values are rejected.
    m_extend = outside == Outside::Extend && NeverFalls(m_x, n);
    if (method == Interpolation::Spline) {
        m_curvatures = BuildSplineCurvatures(m_x, m_y, n);
        // Example: n = 70000 gives 69999 intervals, above 65536, so the curvatures are kept and
        // each spline value is computed from them.
        if (n - 1 <= kTermsIntervals) {
            m_terms.resize(n); // entry 0 unused, as interval numbers start at 1
            for (std::uint32_t k = 1; k < n; ++k)
                m_terms[k] = MakeSplineTerms(m_curvatures.data(), m_x, m_y, k);
            m_curvatures = {};
        }
    }
}

double ValueConverter::Evaluate(std::uint32_t i, double x) const noexcept
{
    if (m_method == Interpolation::Linear) {
        const double* X = m_x;
        const double* Y = m_y;
        // Example: X = 10, 20 and Y = 100, 300 with x = 15 give a = 5 * 200 = 1000, b = 100,
        // result 200. A zero-width interval divides by zero here, which ConvertBatch reports as
        // undefined.
        const double a = (x - X[i]) * (Y[i + 1] - Y[i]);
        const double b = a / (X[i + 1] - X[i]);
        return b + Y[i];
    }
    // The spline numbers intervals from 1, so interval i here is i + 1 there.
    return m_terms.empty() ? EvaluateSpline(m_curvatures.data(), m_x, m_y, i + 1, x)
                           : EvaluateSpline(m_terms[i + 1], m_x, i + 1, x);
}

// Beyond the first tie point the first interval, else the last: on a column
// that never falls, the ends are its first and last tie points.
std::uint32_t ValueConverter::IntervalOf(double x) const noexcept
{
    const std::uint32_t i = m_index.Find(x);
    if (i != BracketingIndex::kNone || !m_extend)
        return i;
    // Example: with n = 5, a value below X[0] uses interval 0 and one above X[4] uses interval 3.
    return x < m_x[0] ? 0 : m_n - 2;
}

void ValueConverter::ConvertBatch(const double* xs, double* ys, bool* converted, std::size_t count,
                                  std::size_t& rejected, std::uint32_t& hint, ValueState* states) const
{
    // count must be between 1 and kBatch: the array is fixed and intervals[count - 1] is read
    // below.
    std::uint32_t intervals[kBatch];
    m_index.FindBatch(xs, intervals, count, hint);
    // The next batch starts its search from this batch's last interval.
    hint = intervals[count - 1];
#if defined(__GNUC__)
    for (std::size_t k = 0; k < count; ++k) {
        if (intervals[k] != BracketingIndex::kNone) {
            // The prefetches only warm memory; results do not depend on them.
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
    // shared only matters when inside holds, and a spline batch is never inside, so it always
    // takes the general loop.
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
        // The same operations run in the same order as in Evaluate, so results match it exactly.
        for (std::size_t k = 0; k < count; ++k) {
            const double a = (xs[k] - low) * rise;
            ys[k] = a / run + start;
            converted[k] = true;
        }
    } else if (inside) {
        for (std::size_t k = 0; k < count; ++k) {
            ys[k] = Evaluate(intervals[k], xs[k]);
            converted[k] = true;
        }
    } else {
        for (std::size_t k = 0; k < count; ++k) {
            std::uint32_t i = intervals[k];
            if (i == BracketingIndex::kNone) {
                if (!m_extend) {
                    // Rejected values get NaN and converted false, and they are counted.
                    ys[k] = std::numeric_limits<double>::quiet_NaN();
                    converted[k] = false;
                    ++rejected;
                    if (states)
                        states[k] = ValueState::Outside;
                    continue;
                }
                // This matches IntervalOf: below the first tie point use the first interval,
                // otherwise the last.
                i = xs[k] < m_x[0] ? 0 : m_n - 2;
                if (states)
                    states[k] = ValueState::Extended;
            } else if (states) {
                states[k] = ValueState::Converted;
            }
            ys[k] = Evaluate(i, xs[k]);
            converted[k] = true;
        }
    }
    if (!states)
        return;
    for (std::size_t k = 0; k < count; ++k) {
        // The two inside paths set no states, so Converted is filled in here first.
        if (inside)
            states[k] = ValueState::Converted;
        // Any converted value that is not finite, such as one from a zero-width interval, becomes
        // Undefined and NaN.
        if (converted[k] && !std::isfinite(ys[k])) {
            states[k] = ValueState::Undefined;
            ys[k] = std::numeric_limits<double>::quiet_NaN();
        }
    }
}

std::size_t ValueConverter::Convert(const double* xs, double* ys, bool* converted, std::size_t count) const
{
    std::size_t rejected = 0;
    // Sorted input walks on from the last value's interval.
    std::uint32_t hint = BracketingIndex::kNone;
    // count 0 runs no batch, so ConvertBatch is never called empty.
    for (std::size_t start = 0; start < count; start += kBatch) {
        const std::size_t size = count - start < kBatch ? count - start : kBatch;
        ConvertBatch(xs + start, ys + start, converted + start, size, rejected, hint, nullptr);
    }
    return rejected;
}

void ValueConverter::Convert(const double* xs, double* ys, ValueState* states, std::size_t count) const
{
    std::size_t rejected = 0;
    std::uint32_t hint = BracketingIndex::kNone;
    // Per-batch scratch space: callers of this overload read states, not the flags, and the
    // rejected count is dropped.
    bool converted[kBatch];
    for (std::size_t start = 0; start < count; start += kBatch) {
        const std::size_t size = count - start < kBatch ? count - start : kBatch;
        ConvertBatch(xs + start, ys + start, converted, size, rejected, hint, states + start);
    }
}

std::optional<ZeroWidthInterval> ValueConverter::UndefinedCause(double x) const
{
    const std::uint32_t i = IntervalOf(x);
    if (i == BracketingIndex::kNone)
        return std::nullopt;
    // The spline's curvatures at both ends of interval i reach one interval
    // further on either side.
    std::uint32_t candidates[] = {i, i, i};
    if (m_method == Interpolation::Spline) {
        // At interval 0 or the last interval, the missing neighbour repeats i, so the same
        // interval is simply checked twice.
        candidates[1] = i > 0 ? i - 1 : i;
        candidates[2] = i + 2 < m_n ? i + 1 : i;
    }
    for (const std::uint32_t j : candidates) {
        if (m_x[j] != m_x[j + 1])
            continue;
        if (m_reversed)
            return ZeroWidthInterval{m_n - 2 - j, m_n - 1 - j};
        return ZeroWidthInterval{j, j + 1};
    }
    return std::nullopt;
}

} // namespace lomarek
