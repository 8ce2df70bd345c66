#include "lomarek/ensemble.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

#include "lomarek/philox.h"

namespace lomarek {
namespace {

// Converted values held per thread: 256 KB of them, which stay in the
// processor's cache while each value gathers its members; at most 256 values
// a tile.
constexpr std::size_t kTileValues = std::size_t{1} << 15;
constexpr std::size_t kMaxTile = 256;
// Values in unsorted order sort from scratch; every so often an insertion sort
// tries again whether they have come into order.
constexpr std::uint32_t kSortsSkipped = 16;

int SignOf(double d)
{
    return (d > 0) - (d < 0);
}

// The steps of ValueConverter's linear conversion, in its order, for every
// member of one value; in groups of four, which the compiler turns into
// vector instructions (the same operations, so the same bits).
void ConvertMembers(double offset, double run, const double* __restrict low, const double* __restrict high,
                    double* __restrict out, std::size_t members)
{
    std::size_t m = 0;
    for (; m + 4 <= members; m += 4) {
        for (std::size_t j = m; j < m + 4; ++j) {
            const double a = offset * (high[j] - low[j]);
            out[j] = a / run + low[j];
        }
    }
    for (; m < members; ++m) {
        const double a = offset * (high[m] - low[m]);
        out[m] = a / run + low[m];
    }
}

struct Ranked {
    double value;
    std::uint32_t member;
};

} // namespace

std::string DescribeDrawFailure(const DrawFailure& failure)
{
    return "member " + std::to_string(std::uint64_t{failure.member} + 1) +
           " could not be drawn without an age reversal in " + std::to_string(kMaxDrawTries) +
           " tries (most often between rows " + std::to_string(std::uint64_t{failure.row}) + " and " +
           std::to_string(std::uint64_t{failure.row} + 1) + ")";
}

bool DrawAgeModels(const double* depths, const double* ages, const double* errors, std::uint32_t n,
                   const EnsembleSettings& settings, std::vector<double>& memberAges, DrawFailure* failure)
{
    assert(n >= 2);
    const PhiloxKey key = PhiloxKeyOfSeed(settings.seed);
    int direction = SignOf(ages[n - 1] - ages[0]) * SignOf(depths[n - 1] - depths[0]);
    if (direction == 0)
        direction = 1;
    memberAges.resize(std::size_t{settings.members} * n);
    std::vector<std::uint32_t> reversedAt(n, 0);
    for (std::uint32_t m = 0; m < settings.members; ++m) {
        double* drawn = memberAges.data() + std::size_t{m} * n;
        bool done = false;
        for (std::uint32_t t = 0; t < kMaxDrawTries && !done; ++t) {
            done = true;
            for (std::uint32_t r = 0; r < n; ++r) {
                drawn[r] = ages[r] + errors[r] * StandardNormal(key, r, t, m);
                if (settings.reversals == Reversals::Redraw && r > 0 &&
                    SignOf(drawn[r] - drawn[r - 1]) * SignOf(depths[r] - depths[r - 1]) == -direction) {
                    ++reversedAt[r];
                    done = false;
                    break;
                }
            }
        }
        if (!done) {
            if (failure != nullptr) {
                failure->member = m;
                failure->row = static_cast<std::uint32_t>(
                    std::max_element(reversedAt.begin(), reversedAt.end()) - reversedAt.begin());
            }
            return false;
        }
        std::fill(reversedAt.begin(), reversedAt.end(), 0);
    }
    return true;
}

struct EnsembleConverter::Scratch {
    std::vector<double> values;   // value by value, m_members each
    std::unique_ptr<bool[]> converted;
    // Where the members' own converters leave the tile: member by member, m_tile each.
    std::vector<double> memberValues;
    std::unique_ptr<bool[]> memberConverted;
    std::vector<Ranked> ranked;   // the members of one value, in order
    std::vector<std::uint32_t> descents;
    bool rankedValid = false;     // ranked holds the order of the value before
    // Values left before the next insertion sort, after one that did not stay cheap.
    std::uint32_t sortsToSkip = 0;
};

EnsembleConverter::EnsembleConverter(Interpolation method, Direction direction, const double* depths,
                                     const double* memberAges, std::uint32_t n, std::uint32_t members,
                                     Outside outside, unsigned threads)
    : m_members(members),
      m_threads(threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency())),
      m_tile(std::clamp<std::size_t>(kTileValues / std::max<std::uint32_t>(members, 1), 8, kMaxTile)),
      m_depths(depths, depths + n),
      m_memberAges(memberAges, memberAges + std::size_t{members} * n)
{
    assert(members >= 1);
    if (method == Interpolation::Linear && direction == Direction::ToAge &&
        std::is_sorted(m_depths.begin(), m_depths.end())) {
        m_depthIndex.emplace(m_depths.data(), n);
        m_extend = outside == Outside::Extend;
        m_agesByRow.resize(m_memberAges.size());
        for (std::uint32_t m = 0; m < members; ++m)
            for (std::uint32_t r = 0; r < n; ++r)
                m_agesByRow[std::size_t{r} * members + m] = m_memberAges[std::size_t{m} * n + r];
    }
    m_converters.reserve(members);
    for (std::uint32_t m = 0; m < members; ++m) {
        const double* drawn = m_memberAges.data() + std::size_t{m} * n;
        // Members come from models read by column, which read a falling
        // column (ages in calendar years) from its other end.
        if (direction == Direction::ToAge)
            m_converters.emplace_back(method, m_depths.data(), drawn, n, outside, SourceOrder::EitherWay);
        else
            m_converters.emplace_back(method, drawn, m_depths.data(), n, outside, SourceOrder::EitherWay);
    }
}

namespace {

// Sorts ranked, which is usually close to sorted when it holds the members in
// the order of a neighbouring value: an insertion sort while that stays
// cheap. Returns whether it stayed cheap. descents: the count positions
// whose member is smaller than the one before, ascending.
bool SortRanked(std::vector<Ranked>& ranked, bool nearlySorted, const std::uint32_t* descents, std::size_t count)
{
    const auto less = [](const Ranked& a, const Ranked& b) { return a.value < b.value; };
    const std::size_t n = ranked.size();
    if (nearlySorted) {
        // Only those move. Moving one puts the larger member before it in
        // its place, so the member after it is checked again; the members
        // after that keep the neighbour they were checked against.
        const std::size_t budget = 8 * n;
        std::size_t moves = 0;
        std::size_t done = 0; // positions below this are sorted
        for (std::size_t d = 0; d < count && moves <= budget; ++d) {
            std::size_t i = std::max<std::size_t>(descents[d], done);
            while (i < n && (i == descents[d] || ranked[i].value < ranked[i - 1].value)) {
                const Ranked item = ranked[i];
                std::size_t j = i;
                while (j > 0 && item.value < ranked[j - 1].value) {
                    ranked[j] = ranked[j - 1];
                    --j;
                }
                ranked[j] = item;
                moves += i - j;
                ++i;
            }
            done = i;
        }
        if (moves <= budget)
            return true;
    }
    std::sort(ranked.begin(), ranked.end(), less);
    return false;
}

double Percentile(const std::vector<Ranked>& sorted, double percent)
{
    const std::size_t last = sorted.size() - 1;
    const double h = static_cast<double>(last) * (percent / 100);
    const double below = std::floor(h);
    const std::size_t lo = std::min(static_cast<std::size_t>(below), last);
    const std::size_t hi = std::min(lo + 1, last);
    const double g = h - below;
    const double a = sorted[lo].value;
    const double b = sorted[hi].value;
    const double rise = b - a;
    return g >= 0.5 ? b - rise * (1 - g) : a + rise * g;
}

} // namespace

std::size_t EnsembleConverter::ConvertSharedIntervals(const double* xs, std::size_t count, double* values,
                                                      bool* converted) const
{
    const double* X = m_depths.data();
    const std::uint32_t n = static_cast<std::uint32_t>(m_depths.size());
    const std::size_t members = m_members;
    std::uint32_t intervals[kMaxTile];
    m_depthIndex->FindBatch(xs, intervals, count);
    std::size_t outside = 0;
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t i = intervals[k];
        double* out = values + k * members;
        bool* flags = converted + k * members;
        if (i == BracketingIndex::kNone) {
            if (!m_extend) {
                std::fill(out, out + members, std::numeric_limits<double>::quiet_NaN());
                std::fill(flags, flags + members, false);
                ++outside;
                continue;
            }
            i = xs[k] < X[0] ? 0 : n - 2;
        }
        std::fill(flags, flags + members, true);
        const double offset = xs[k] - X[i];
        const double run = X[i + 1] - X[i];
        const double* low = m_agesByRow.data() + std::size_t{i} * members;
        const double* high = low + members;
        ConvertMembers(offset, run, low, high, out, members);
    }
    return outside;
}

void EnsembleConverter::ConvertTile(const double* xs, std::size_t count, const double* percents, std::size_t q,
                                    double* quantiles, Coverage* coverage, double* memberValues,
                                    bool* memberConverted, Scratch& scratch) const
{
    const std::size_t tile = m_tile;
    std::size_t rejected = 0;
    // Each value's members side by side: member m of value k at k * members + m.
    if (m_depthIndex) {
        rejected = ConvertSharedIntervals(xs, count, scratch.values.data(), scratch.converted.get());
    } else {
        for (std::uint32_t m = 0; m < m_members; ++m)
            rejected += m_converters[m].Convert(xs, scratch.memberValues.data() + m * tile,
                                                scratch.memberConverted.get() + m * tile, count);
        for (std::size_t k = 0; k < count; ++k) {
            for (std::uint32_t m = 0; m < m_members; ++m) {
                scratch.values[k * m_members + m] = scratch.memberValues[m * tile + k];
                scratch.converted[k * m_members + m] = scratch.memberConverted[m * tile + k];
            }
        }
    }
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Ranked>& ranked = scratch.ranked;
    for (std::size_t k = 0; k < count; ++k) {
        double* out = quantiles + k * q;
        const double* values = scratch.values.data() + k * m_members;
        std::uint32_t outside = 0;
        if (rejected != 0 || memberValues != nullptr) {
            for (std::uint32_t m = 0; m < m_members; ++m) {
                const bool converted = scratch.converted[k * m_members + m];
                outside += !converted;
                if (memberValues != nullptr) {
                    memberValues[k * m_members + m] = converted ? values[m] : nan;
                    memberConverted[k * m_members + m] = converted;
                }
            }
        }
        if (outside != 0) {
            coverage[k] = outside == m_members ? Coverage::None : Coverage::Some;
            std::fill(out, out + q, nan);
            continue;
        }
        // Members in the order of the value before, which for neighbouring
        // values is nearly the order of this one.
        bool numbers = true;
        std::size_t descents = 0;
        if (scratch.rankedValid) {
            // The members smaller than the one before are noted without a
            // branch, which would be mispredicted at each of them.
            double before = -std::numeric_limits<double>::infinity();
            for (std::uint32_t i = 0; i < m_members; ++i) {
                const double value = values[ranked[i].member];
                ranked[i].value = value;
                numbers &= value == value;
                scratch.descents[descents] = i;
                descents += value < before;
                before = value;
            }
        } else {
            for (std::uint32_t m = 0; m < m_members; ++m) {
                ranked[m] = Ranked{values[m], m};
                numbers &= !std::isnan(ranked[m].value);
            }
        }
        if (!numbers) {
            coverage[k] = Coverage::Some;
            std::fill(out, out + q, nan);
            scratch.rankedValid = false;
            continue;
        }
        coverage[k] = Coverage::All;
        const bool tryInsertion = scratch.rankedValid && scratch.sortsToSkip == 0;
        if (!SortRanked(ranked, tryInsertion, scratch.descents.data(), descents) && tryInsertion)
            scratch.sortsToSkip = kSortsSkipped;
        else if (scratch.sortsToSkip > 0)
            --scratch.sortsToSkip;
        scratch.rankedValid = true;
        for (std::size_t j = 0; j < q; ++j)
            out[j] = Percentile(ranked, percents[j]);
    }
}

void EnsembleConverter::Convert(const double* xs, std::size_t count, const double* percents, std::size_t q,
                                double* quantiles, Coverage* coverage, double* memberValues,
                                bool* memberConverted) const
{
    const std::size_t tiles = (count + m_tile - 1) / m_tile;
    const std::size_t threads = std::min<std::size_t>(m_threads, tiles);
    if (threads == 0)
        return;
    // Allocated here, so that running out of memory reaches the caller.
    std::vector<Scratch> scratches(threads);
    for (Scratch& scratch : scratches) {
        scratch.values.resize(m_tile * m_members);
        scratch.converted = std::make_unique<bool[]>(m_tile * m_members);
        if (!m_depthIndex) {
            scratch.memberValues.resize(m_tile * m_members);
            scratch.memberConverted = std::make_unique<bool[]>(m_tile * m_members);
        }
        scratch.ranked.resize(m_members);
        scratch.descents.resize(m_members);
    }
    const auto run = [&](std::size_t part) {
        const std::size_t first = tiles * part / threads;
        const std::size_t last = tiles * (part + 1) / threads;
        for (std::size_t t = first; t < last; ++t) {
            const std::size_t start = t * m_tile;
            const std::size_t size = std::min(m_tile, count - start);
            ConvertTile(xs + start, size, percents, q, quantiles + start * q, coverage + start,
                        memberValues ? memberValues + start * m_members : nullptr,
                        memberConverted ? memberConverted + start * m_members : nullptr, scratches[part]);
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    std::size_t inline_from = threads - 1;
    for (std::size_t part = 0; part + 1 < threads; ++part) {
        try {
            workers.emplace_back(run, part);
        } catch (const std::system_error&) {
            inline_from = part;
            break;
        }
    }
    for (std::size_t part = inline_from; part < threads; ++part)
        run(part);
    for (std::thread& worker : workers)
        worker.join();
}

} // namespace lomarek
