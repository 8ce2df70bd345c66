#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lomarek {

// A piecewise cubic through every tie point whose second-derivative values are
// the second divided differences of the table (zero at both ends). No system of
// equations is solved, so this is not a natural cubic spline.
struct SplineModel {
    std::vector<double> widths;     // widths[i] = X[i] - X[i-1]; entry 0 unused
    std::vector<double> slopes;     // slopes[i] = (Y[i] - Y[i-1]) / widths[i]; entry 0 unused
    std::vector<double> curvatures; // zero at both ends
};

SplineModel BuildSplineModel(const double* X, const double* Y, std::uint32_t n);
// The curvatures alone, bit for bit those of BuildSplineModel, for callers
// that need no more memory than the evaluation reads.
std::vector<double> BuildSplineCurvatures(const double* X, const double* Y, std::uint32_t n);
SplineModel BuildSplineModel(const std::vector<double>& X, const std::vector<double>& Y, std::uint32_t n);

// The cubic of interval k (between points k-1 and k), extended beyond it when x
// lies outside.
double EvaluateSpline(const SplineModel& model, const double* X, const double* Y, std::uint32_t k, double x) noexcept;
double EvaluateSpline(const SplineModel& model, const std::vector<double>& X, const std::vector<double>& Y,
                      std::uint32_t k, double x) noexcept;
// The same cubic from the curvatures alone: widths[k] is X[k] - X[k-1]
// recomputed, the same subtraction and so the same value.
double EvaluateSpline(const double* curvatures, const double* X, const double* Y, std::uint32_t k, double x) noexcept;

// The parts of interval k's cubic that do not depend on x, formed exactly as
// EvaluateSpline forms them, so that evaluating from them gives the same bits.
struct SplineTerms {
    double cubicRight; // curvatures[k-1] / (h * 6)
    double cubicLeft;  // curvatures[k] / (h * 6)
    double lineRight;  // Y[k-1] / h - (h * curvatures[k-1]) / 6
    double lineLeft;   // Y[k] / h - (curvatures[k] * h) / 6
};

SplineTerms MakeSplineTerms(const double* curvatures, const double* X, const double* Y, std::uint32_t k) noexcept;
double EvaluateSpline(const SplineTerms& terms, const double* X, std::uint32_t k, double x) noexcept;

// The curve's value at every sample abscissa, end cubics extended; output[j]
// is overwritten for each sample j and nothing else. output must be at least
// as long as samples, and n at least 2.
void SampleSplineCurve(std::uint32_t n, const std::vector<double>& X, const std::vector<double>& Y,
                       const std::vector<double>& samples, std::vector<double>& output);

// The number of points in which the plot draws the curve.
inline constexpr std::uint32_t kCurveSamples = 201;

// The abscissas at which the plot samples the curve: count points (at least
// two) in count - 1 equal steps from first towards last, each formed as
// j * step + first, so the last one equals last only up to rounding.
std::vector<double> CurveSampleAbscissas(double first, double last, std::uint32_t count = kCurveSamples);

// The plot's spline curve of depth over age: kCurveSamples ages from the first
// row's age to the last, and the curve's depth at each.
struct DepthAgeCurve {
    std::vector<double> ages;
    std::vector<double> depths;
};

// n >= 2 rows of the two columns.
DepthAgeCurve SampleDepthAgeCurve(std::uint32_t n, const std::vector<double>& ages, const std::vector<double>& depths);

// The curve turns back upwards from sample j to j + 1: its depth decreases.
// Equal depths and comparisons with NaN do not count.
inline bool CurveTurnsBack(const DepthAgeCurve& curve, std::size_t j) noexcept
{
    return curve.depths[j] - curve.depths[j + 1] > 0;
}

} // namespace lomarek
