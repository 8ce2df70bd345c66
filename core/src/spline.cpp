/*
 * Evaluates a piecewise cubic through the points (X[i], Y[i]) from per-point curvature values, and
 * samples it to draw a depth-age curve. The builders take each inner point's curvature from the
 * second divided difference of its neighbours and leave both ends at 0. MakeSplineTerms folds the
 * curvatures, width and Y values of one interval into four coefficients, which EvaluateSpline
 * combines in a fixed order. Interval k runs from X[k − 1] to X[k], so k must be at least 1 and
 * below n; CurveIndex picks it when sampling.
 */
#include "lomarek/spline.h"

#include <cassert>

#include "lomarek/interval_search.h"

namespace lomarek {

// Index 0 of widths and slopes stays 0, because entry i belongs to the interval ending at X[i].
// For X = 0, 1, 3 and Y = 0, 1, 5, the slopes are 1 and 2, and the curvature at X[1] is (2 − 1) /
// (3 − 0) = 1/3.
SplineModel BuildSplineModel(const double* X, const double* Y, std::uint32_t n)
{
    SplineModel model;
    model.widths.assign(n, 0.0);
    model.slopes.assign(n, 0.0);
    model.curvatures.assign(n, 0.0);
    for (std::uint32_t i = 1; i < n; ++i) {
        model.widths[i] = X[i] - X[i - 1];
        model.slopes[i] = (Y[i] - Y[i - 1]) / (X[i] - X[i - 1]);
    }
    // The outer difference is taken from X itself, not as a sum of two widths.
    for (std::uint32_t i = 1; i + 1 < n; ++i)
        model.curvatures[i] = (model.slopes[i + 1] - model.slopes[i]) / (X[i + 1] - X[i - 1]);
    return model;
}

// Gives the same curvatures without storing widths and slopes, carrying one slope forward. Fewer
// than three points leave every entry 0.
std::vector<double> BuildSplineCurvatures(const double* X, const double* Y, std::uint32_t n)
{
    std::vector<double> curvatures(n, 0.0);
    if (n < 3)
        return curvatures;
    double slope = (Y[1] - Y[0]) / (X[1] - X[0]);
    for (std::uint32_t i = 1; i + 1 < n; ++i) {
        const double next = (Y[i + 1] - Y[i]) / (X[i + 1] - X[i]);
        curvatures[i] = (next - slope) / (X[i + 1] - X[i - 1]);
        slope = next;
    }
    return curvatures;
}

SplineModel BuildSplineModel(const std::vector<double>& X, const std::vector<double>& Y, std::uint32_t n)
{
    return BuildSplineModel(X.data(), Y.data(), n);
}

double EvaluateSpline(const SplineModel& model, const double* X, const double* Y, std::uint32_t k, double x) noexcept
{
    return EvaluateSpline(model.curvatures.data(), X, Y, k, x);
}

// h is the width X[k] − X[i]. With r = X[k] − x and l = x − X[i], the terms build mi·r³/(6h) +
// mk·l³/(6h) + (Y[i]/h − h·mi/6)·r + (Y[k]/h − h·mk/6)·l.
SplineTerms MakeSplineTerms(const double* curvatures, const double* X, const double* Y, std::uint32_t k) noexcept
{
    const std::uint32_t i = k - 1;
    const double h = X[k] - X[i];
    const double mi = curvatures[i];
    const double mk = curvatures[k];
    return {mi / (h * 6), mk / (h * 6), Y[i] / h - (h * mi) / 6, Y[k] / h - (mk * h) / 6};
}

// t1 and t2 are multiplied three times in succession, then the four terms are
// added in the order ((t2 + t1) + t3) + t4.
double EvaluateSpline(const SplineTerms& terms, const double* X, std::uint32_t k, double x) noexcept
{
    // At x = X[k], right is 0 and left is h, so the sum is mk·h²/6 + Y[k] − mk·h²/6 = Y[k]. At X[k
    // − 1] it gives Y[k − 1] the same way.
    const double right = X[k] - x;
    const double left = x - X[k - 1];
    double t1 = terms.cubicRight;
    t1 *= right;
    t1 *= right;
    t1 *= right;
    double t2 = terms.cubicLeft;
    t2 *= left;
    t2 *= left;
    t2 *= left;
    const double t3 = terms.lineRight * right;
    const double t4 = terms.lineLeft * left;
    return ((t2 + t1) + t3) + t4;
}

double EvaluateSpline(const double* curvatures, const double* X, const double* Y, std::uint32_t k, double x) noexcept
{
    return EvaluateSpline(MakeSplineTerms(curvatures, X, Y, k), X, k, x);
}

double EvaluateSpline(const SplineModel& model, const std::vector<double>& X, const std::vector<double>& Y,
                      std::uint32_t k, double x) noexcept
{
    return EvaluateSpline(model, X.data(), Y.data(), k, x);
}

void SampleSplineCurve(std::uint32_t n, const std::vector<double>& X, const std::vector<double>& Y,
                       const std::vector<double>& samples, std::vector<double>& output)
{
    // Needs at least two points and an output at least as long as samples; only the first
    // samples.size() entries are written.
    assert(n >= 2);
    assert(output.size() >= samples.size());
    const SplineModel model = BuildSplineModel(X, Y, n);
    // The model and the index are built once and reused for every sample.
    const CurveIndex index(X.data(), n);
    for (std::size_t j = 0; j < samples.size(); ++j) {
        const double x = samples[j];
        output[j] = EvaluateSpline(model, X, Y, index.Find(x), x);
    }
}

std::vector<double> CurveSampleAbscissas(double first, double last, std::uint32_t count)
{
    // Evenly spaced from first to last: first 0, last 10 and count 5 give step 2.5 and samples 0,
    // 2.5, 5, 7.5, 10. Each sample is j·step + first rather than a running sum, so rounding does
    // not build up along the row.
    const double step = (last - first) / (count - 1);
    std::vector<double> samples;
    samples.reserve(count);
    for (std::uint32_t j = 0; j < count; ++j)
        samples.push_back(j * step + first);
    return samples;
}

DepthAgeCurve SampleDepthAgeCurve(std::uint32_t n, const std::vector<double>& ages, const std::vector<double>& depths)
{
    DepthAgeCurve curve;
    // Ages are the abscissas and depths the values, so the curve gives depth as a function of age
    // across the table's age range.
    curve.ages = CurveSampleAbscissas(ages[0], ages[n - 1]);
    // depths gets kCurveSamples entries. SampleSplineCurve asserts that this is at least the
    // number of sampled ages.
    curve.depths.assign(kCurveSamples, 0.0);
    SampleSplineCurve(n, ages, depths, curve.ages, curve.depths);
    return curve;
}

} // namespace lomarek
