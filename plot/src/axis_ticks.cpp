/*
 * Chooses the major and minor ticks and the label texts of one axis. ChooseAxisTicks searches
 * candidate tick sets built from a nice mantissa, a skip, a power of ten and a start, scores each
 * by simplicity, coverage and density, and prunes whole branches once the best reachable score
 * falls below the best found. It keeps only candidates whose labels Legible finds far enough
 * apart. TickLabels tries fixed notation with ever more decimals, then scientific notation, until
 * every label reads back to its value and all labels differ.
 */
#include "lomarek/axis_ticks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>

namespace lomarek {
namespace {

// The nice step mantissas, simplest first, and the minor intervals of each.
constexpr std::array<double, 6> kNiceSteps = {1, 5, 2, 2.5, 4, 3};
// Parallel to kNiceSteps: the number of minor intervals between two majors for the mantissa at the
// same index.
constexpr std::array<int, 6> kMinorDivisions = {5, 5, 4, 5, 4, 3};
// Weights of simplicity, coverage, density and legibility.
constexpr double kWeights[4] = {0.25, 0.2, 0.5, 0.05};
// Bounds that end the search on hostile ranges; the pruning ends it long before.
constexpr int kMaxSkip = 10;
constexpr int kMaxTicks = 40;
// Fixed notation up to this many decimals and below this magnitude.
constexpr int kMaxFixedDecimals = 6;
constexpr double kMaxFixedMagnitude = 1e9;
constexpr const char* kMinus = "\u2212";

// n * mantissa * 10^exponent, dividing by an exact power of ten for negative
// exponents so that 3 * 10^-1 is 0.3, not 0.30000000000000004.
double Scaled(double n, double mantissa, int exponent)
{
    const double m = n * mantissa;
    if (exponent >= 0)
        return m * std::pow(10.0, exponent);
    // 10^n is an exact double up to n = 22, so dividing by it is exact down to 10^-22; below that
    // the rounded power is multiplied.
    if (exponent >= -22)
        return m / std::pow(10.0, -exponent);
    return m * std::pow(10.0, exponent);
}

double Simplicity(std::size_t qIndex, int skip, bool zeroIncluded)
{
    const double n = kNiceSteps.size();
    // A lower mantissa index, a smaller skip and a zero among the ticks score higher: mantissa 1,
    // skip 1 with zero gives 1 - 0 - 1 + 1 = 1; mantissa 3, skip 1 without zero gives -1.
    return 1 - static_cast<double>(qIndex) / (n - 1) - skip + (zeroIncluded ? 1 : 0);
}

double SimplicityMax(std::size_t qIndex, int skip)
{
    return Simplicity(qIndex, skip, true);
}

// In fractions of the range, so that neither 1e300 nor 1e-300 overflows.
double Coverage(double dmin, double dmax, double lmin, double lmax)
{
    const double tenth = 0.1 * (dmax - dmin);
    const double high = (dmax - lmax) / tenth;
    const double low = (dmin - lmin) / tenth;
    // Labels matching the data give 1; labels overhanging by a tenth of the range at each end give
    // 1 - 0.5 * (1 + 1) = 0.
    return 1 - 0.5 * (high * high + low * low);
}

double CoverageMax(double dmin, double dmax, double span)
{
    const double range = dmax - dmin;
    if (span <= range)
        return 1;
    // A label span longer than the range must overhang by the surplus, and the loss is least when
    // the surplus is split evenly over both ends.
    const double half = (span - range) / 2 / (0.1 * range);
    return 1 - 0.5 * (2 * half * half);
}

double Density(int k, double m, double dmin, double dmax, double lmin, double lmax)
{
    // The ratio of the tick densities, (k - 1) / (lmax - lmin) over
    // (m - 1) / (view span), formed without either density.
    const double ratio = (k - 1) / (m - 1) * ((std::max(lmax, dmax) - std::min(dmin, lmin)) / (lmax - lmin));
    // Equal densities give 1; twice or half the target density both give 0.
    return 2 - std::max(ratio, 1 / ratio);
}

double DensityMax(int k, double m)
{
    // With no more ticks than the target, density can still reach 1; with k beyond m, 2 - (k - 1)
    // / (m - 1) is the most it can reach.
    return k >= m ? 2 - (k - 1) / (m - 1) : 1;
}

double Score(double simplicity, double coverage, double density)
{
    // Legibility is not scored: illegible candidates are rejected outright, so every accepted one
    // gets the full legibility weight.
    return kWeights[0] * simplicity + kWeights[1] * coverage + kWeights[2] * density + kWeights[3];
}

struct Candidate {
    std::size_t qIndex;
    int skip;
    int exponent;
    double firstIndex; // the first major tick is firstIndex * q * 10^exponent
    int count;

    // Ticks lie at firstIndex, firstIndex + skip, and so on, times q * 10^exponent, so the step is
    // skip * q * 10^exponent.
    double Value(int i) const { return Scaled(firstIndex + static_cast<double>(i) * skip, kNiceSteps[qIndex], exponent); }
    double Step() const { return Scaled(skip, kNiceSteps[qIndex], exponent); }
};

std::vector<double> MajorValues(const Candidate& c)
{
    std::vector<double> values;
    for (int i = 0; i < c.count; ++i)
        values.push_back(c.Value(i));
    return values;
}

// The labels of a candidate keep gap apart on an axis from low to high.
bool Legible(const std::vector<double>& values, const std::vector<std::string>& labels, double low, double high,
             double length, double gap, const LabelExtent& extent)
{
    std::set<std::string> distinct(labels.begin(), labels.end());
    if (distinct.size() != labels.size())
        return false;
    const double perUnit = length / (high - low);
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        const double distance = (values[i + 1] - values[i]) * perUnit;
        // Labels are centred on their ticks, so neighbours need half of each extent plus the gap;
        // with length 300 for a range of 100, ticks 10 apart stand 30 units apart.
        if (distance < (extent(labels[i]) + extent(labels[i + 1])) / 2 + gap)
            return false;
    }
    return true;
}

// The number in [low, high] with the fewest significant digits: the one tick
// of an axis too short for two labels.
double SimplestValueIn(double low, double high)
{
    if (low <= 0 && high >= 0)
        return 0;
    // Tries multiples of 1, 5 and 2 units from the top decade down; for [3.7, 4.2] units 10, 50
    // and 20 all miss and 4 is the first hit.
    for (int z = static_cast<int>(std::ceil(std::log10(std::max(std::fabs(low), std::fabs(high))))); z > -330; --z) {
        for (double q : {1.0, 5.0, 2.0}) {
            const double unit = Scaled(1, q, z);
            const double value = std::ceil(low / unit) * unit;
            if (value <= high)
                return value;
        }
    }
    return low;
}

std::optional<std::string> FixedText(double value, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return std::nullopt;
    return std::string(buffer, result.ptr);
}

// "1.5e-07" as "1.5e-7", "2e+06" as "2e6", zero as "0".
std::optional<std::string> ScientificText(double value, int precision)
{
    if (value == 0)
        return std::string("0");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision);
    if (result.ec != std::errc())
        return std::nullopt;
    std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    exponent.erase(0, 1);
    // Drops the sign character and the leading zeros but keeps at least one digit, so an exponent
    // of 00 stays 0.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

// The texts read back give the values to well within the step, and differ.
bool TellsApart(const std::vector<double>& values, const std::vector<std::string>& texts, double step)
{
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < values.size(); ++i) {
        double back = 0;
        const std::string& t = texts[i];
        const auto result = std::from_chars(t.data(), t.data() + t.size(), back);
        if (result.ec != std::errc() || !(std::fabs(back - values[i]) <= step * 1e-6))
            return false;
        distinct.insert(t);
    }
    return distinct.size() == texts.size();
}

std::string WithTrueMinus(std::string text)
{
    // The search resumes three bytes on, past the minus sign just inserted, which takes three
    // bytes in UTF-8.
    for (std::size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 3))
        text.replace(at, 1, kMinus);
    return text;
}

} // namespace

std::vector<std::string> TickLabels(const std::vector<double>& values, double step)
{
    std::vector<double> cleaned;
    double magnitude = 0;
    for (double v : values) {
        // Sums of steps that should be 0 come out as tiny remainders.
        cleaned.push_back(std::fabs(v) <= std::fabs(step) * 1e-9 ? 0.0 : v);
        magnitude = std::max(magnitude, std::fabs(v));
    }
    auto render = [&](auto&& format) -> std::optional<std::vector<std::string>> {
        std::vector<std::string> texts;
        for (double v : cleaned) {
            const std::optional<std::string> text = format(v);
            if (!text)
                return std::nullopt;
            texts.push_back(*text);
        }
        if (!TellsApart(cleaned, texts, step))
            return std::nullopt;
        return texts;
    };
    std::optional<std::vector<std::string>> texts;
    if (magnitude < kMaxFixedMagnitude) {
        // Every label gets the same number of decimals: 0, 0.25 and 0.5 fail to read back at 0 and
        // 1 decimals and come out as 0.00, 0.25 and 0.50.
        for (int decimals = 0; decimals <= kMaxFixedDecimals && !texts; ++decimals)
            texts = render([decimals](double v) { return FixedText(v, decimals); });
    }
    for (int precision = 0; precision <= 17 && !texts; ++precision)
        texts = render([precision](double v) { return ScientificText(v, precision); });
    if (!texts)
        texts = render([](double v) { return ScientificText(v, 17); }).value_or(std::vector<std::string>(values.size()));
    for (std::string& text : *texts)
        text = WithTrueMinus(std::move(text));
    return *texts;
}

AxisTicks ChooseAxisTicks(double dataLow, double dataHigh, double length, double targetSpacing, double gap,
                          const LabelExtent& extent)
{
    double dmin = std::min(dataLow, dataHigh);
    double dmax = std::max(dataLow, dataHigh);
    const double magnitude = std::max(std::fabs(dmin), std::fabs(dmax));
    // A range that is empty or too narrow to tell from rounding is widened by 5% of its magnitude
    // each way, or by 1 around zero: 10 to 10 becomes 9.5 to 10.5.
    if (!(dmax - dmin > magnitude * 1e-9)) {
        const double half = magnitude > 0 ? magnitude * 0.05 : 1;
        dmin -= half;
        dmax += half;
    }
    // Target tick count: length 300 at spacing 45 gives floor(6.67) + 1 = 7, and never fewer than
    // 2.
    const double m = std::max(2.0, std::floor(length / targetSpacing) + 1);

    double bestScore = -2;
    std::optional<Candidate> best;
    std::vector<std::string> bestLabels;
    for (int j = 1; j <= kMaxSkip; ++j) {
        bool stop = false;
        for (std::size_t qi = 0; qi < kNiceSteps.size() && !stop; ++qi) {
            const double q = kNiceSteps[qi];
            const double sm = SimplicityMax(qi, j);
            // Simplicity only falls as the mantissa index and the skip grow, so once the best
            // possible score here loses, every later mantissa and skip loses too, and the whole
            // search ends.
            if (Score(sm, 1, 1) < bestScore) {
                stop = true;
                break;
            }
            for (int k = 2; k <= kMaxTicks; ++k) {
                const double dm = DensityMax(k, m);
                // DensityMax never rises with k, so larger counts cannot win either.
                if (Score(sm, 1, dm) < bestScore)
                    break;
                const double delta = (dmax - dmin) / (k + 1) / j / q;
                // Starts at the smallest power of ten whose step could fit k + 1 intervals in the
                // range and grows until the coverage bound rules out larger steps.
                for (int z = static_cast<int>(std::ceil(std::log10(delta)));; ++z) {
                    const double step = Scaled(j, q, z);
                    if (!std::isfinite(step))
                        break;
                    const double cm = CoverageMax(dmin, dmax, step * (k - 1));
                    if (Score(sm, cm, dm) < bestScore)
                        break;
                    // Starts run, in mantissa units, from the one whose last tick is the highest
                    // multiple of the step at or below dmax to the one whose first tick is the
                    // lowest multiple at or above dmin.
                    const double minStart = std::floor(dmax / step) * j - (k - 1) * j;
                    const double maxStart = std::ceil(dmin / step) * j;
                    for (double start = minStart; start <= maxStart; start += 1) {
                        const Candidate c{qi, j, static_cast<int>(z), start, k};
                        const double lmin = c.Value(0);
                        const double lmax = c.Value(k - 1);
                        // Zero counts only when the ticks are multiples of the step, so that 0 is
                        // one of them.
                        const bool zero = std::fmod(start, j) == 0 && lmin <= 0 && lmax >= 0;
                        const double score = Score(Simplicity(qi, j, zero), Coverage(dmin, dmax, lmin, lmax),
                                                   Density(k, m, dmin, dmax, lmin, lmax));
                        // Labels are formatted and measured only for candidates that would beat
                        // the best, which keeps these costly steps rare.
                        if (!(score > bestScore))
                            continue;
                        const std::vector<double> values = MajorValues(c);
                        std::vector<std::string> labels = TickLabels(values, c.Step());
                        if (!Legible(values, labels, std::min(dmin, lmin), std::max(dmax, lmax), length, gap, extent))
                            continue;
                        bestScore = score;
                        best = c;
                        bestLabels = std::move(labels);
                    }
                }
            }
        }
        if (stop)
            break;
    }

    AxisTicks ticks;
    if (!best) {
        // No candidate was legible: one tick at the simplest value in the range, with the whole
        // range as its step.
        const double value = SimplestValueIn(dmin, dmax);
        ticks.low = dmin;
        ticks.high = dmax;
        ticks.step = dmax - dmin;
        ticks.major = {value};
        ticks.labels = TickLabels(ticks.major, ticks.step);
        return ticks;
    }
    ticks.major = MajorValues(*best);
    ticks.labels = std::move(bestLabels);
    ticks.step = best->Step();
    ticks.low = std::min(dmin, ticks.major.front());
    ticks.high = std::max(dmax, ticks.major.back());

    // A skip above 1 splits each major interval into skip minor ones at the mantissa's own unit;
    // otherwise the table sets the count, e.g. mantissa 2.5 with skip 1 gives 5 minor intervals of
    // 0.5 * 10^exponent.
    const int divisions = best->skip > 1 ? best->skip : kMinorDivisions[best->qIndex];
    const double minorUnit = Scaled(1, kNiceSteps[best->qIndex], best->exponent) * best->skip / divisions;
    // The first major tick's index in minor units, so minor indices can be counted from it.
    const double first = best->firstIndex * divisions / best->skip;
    // The 1e-9 slack keeps ticks that fall on the axis ends despite rounding.
    const double lowIndex = std::ceil((ticks.low - ticks.major.front()) / minorUnit - 1e-9);
    const double highIndex = std::floor((ticks.high - ticks.major.front()) / minorUnit + 1e-9);
    for (double i = lowIndex; i <= highIndex; i += 1) {
        // Multiples of divisions are major ticks and are skipped.
        if (std::fmod(i, divisions) == 0)
            continue;
        ticks.minor.push_back(Scaled(first + i, kNiceSteps[best->qIndex], best->exponent) * best->skip / divisions);
    }
    return ticks;
}

} // namespace lomarek
