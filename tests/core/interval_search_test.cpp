/*
 * Checks that the three ways of finding the bracketing interval agree: the plain scan,
 * BracketingIndex::Find and BracketingIndex::FindBatch, both with and without a hint. It also
 * checks that FindCurveInterval agrees with CurveIndex. Table cases fix the rule as the shown
 * expectations bear it out: interval i matches when X[i] <= x <= X[i+1], and the first match in
 * table order wins. Because every comparison with NaN is false, a NaN on either end keeps an
 * interval from matching. Random tests then hold the indexes to the scan over columns of many
 * shapes.
 */
#include "lomarek/interval_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace lomarek {
namespace {

// Infinite bounds and values show that the tie rule uses plain <= on both ends, with no special
// case for infinity.
constexpr double kInf = HUGE_VAL;
const double kNaN = std::nan("");

// Passes the whole column length and turns an empty result into kNone, so the scan and the indexes
// can be compared as plain numbers.
std::uint32_t Scan(const std::vector<double>& X, double x)
{
    const auto i = FindBracketingInterval(X, static_cast<std::uint32_t>(X.size()), x);
    return i ? *i : BracketingIndex::kNone;
}

TEST(FindBracketingInterval, FirstIntervalInTableOrderWins)
{
    constexpr std::uint32_t none = BracketingIndex::kNone;
    struct Case {
        const char* name;
        std::vector<double> X;
        double x;
        std::uint32_t expected;
    };
    // Worked example: with X = {0, 10, 5, 8} and x = 6, both [0, 10] and [5, 8] hold 6, and the
    // expected 0 shows that the earlier interval wins, not the narrower one. In {9, 5, 5, 7} with
    // x = 5, [9, 5] fails 9 <= 5, so the equal pair [5, 5] at 1 matches.
    const std::vector<Case> cases = {
        {"first_tie_point", {0, 10, 20}, 0, 0},
        {"inner_tie_point_takes_the_earlier_interval", {0, 10, 20}, 10, 0},
        {"last_tie_point", {0, 10, 20}, 20, 1},
        {"inside", {0, 10, 20}, 15, 1},
        {"below", {0, 10, 20}, -1, none},
        {"above", {0, 10, 20}, 25, none},
        {"decreasing_column_never_matches", {3, 2, 1}, 2, none},
        {"rising_then_falling_takes_the_first", {0, 10, 5, 8}, 6, 0},
        {"falling_intervals_are_skipped", {10, 0, 5, 8}, 6, 2},
        {"equal_neighbours", {0, 5, 5, 9}, 5, 0},
        {"equal_neighbours_alone", {5, 5}, 5, 0},
        {"equal_neighbours_after_a_fall", {9, 5, 5, 7}, 5, 1},
        {"nan_value", {0, 10}, kNaN, none},
        {"nan_in_the_column", {0, kNaN, 10, 20}, 15, 2},
        {"nan_breaks_the_run", {0, kNaN, 10}, 5, none},
        {"negative_infinity_bound", {-kInf, 0}, -kInf, 0},
        {"infinite_value_inside_infinite_bounds", {-kInf, kInf}, kInf, 0},
        {"infinite_value_outside", {0, 10}, kInf, none},
        {"negative_zero_equals_zero", {0, 1}, -0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Scan(c.X, c.x), c.expected);
        // The same case goes through a freshly built index too, so both forms are held to one
        // expected value.
        const BracketingIndex index(c.X.data(), static_cast<std::uint32_t>(c.X.size()));
        EXPECT_EQ(index.Find(c.x), c.expected);
    }
}

// Columns of every shape drawn from few values, so that ties, repeated runs
// and overlapping runs are common; queries at, between and beyond the values.
TEST(BracketingIndex, AgreesWithTheScanOnRandomColumns)
{
    // A fixed seed makes a failing trial repeat, so the trial number in the message is enough to
    // find it again.
    std::mt19937 random(7);
    // Drawing from a small pool, infinities and NaN included, makes repeated and equal neighbours
    // common in kind-0 columns.
    const std::vector<double> values = {-kInf, -3, -1, 0, 0.5, 1, 2, 2.5, 4, 7, kInf, kNaN};
    std::uniform_int_distribution<std::size_t> pickValue(0, values.size() - 1);
    std::uniform_int_distribution<int> length(2, 40);
    std::uniform_int_distribution<int> shape(0, 4);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (int trial = 0; trial < 20000; ++trial) {
        // Every tenth trial uses 300 rows, so longer columns are covered alongside the short 2 to
        // 40 row ones.
        std::vector<double> X(static_cast<std::size_t>(trial % 10 == 0 ? 300 : length(random)));
        const int kind = shape(random);
        for (std::size_t k = 0; k < X.size(); ++k) {
            if (kind == 0)
                X[k] = values[pickValue(random)];
            else if (kind == 1) // a random walk: runs of both directions
                X[k] = (k == 0 ? 0 : X[k - 1]) + std::round(noise(random));
            else if (kind == 2) // zigzag: the direction changes at every row
                X[k] = (k % 2 == 0 ? 0.0 : 10.0) + std::round(noise(random));
            else if (kind == 3) // mostly rising with a few falls
                X[k] = (k == 0 ? 0 : X[k - 1]) + (random() % 5 == 0 ? -4.0 : 1.0);
            else // rising, crowded at the start and sparse later, with repeats
                X[k] = (k == 0 ? 0 : X[k - 1]) + std::floor(std::exp(noise(random)));
        }
        const BracketingIndex index(X.data(), static_cast<std::uint32_t>(X.size()));
        // Queries are the pool plus each column value and a quarter step on either side of it, so
        // every tie point and both of its neighbourhoods are asked.
        std::vector<double> queries = values;
        for (double v : X) {
            queries.push_back(v);
            queries.push_back(v + 0.25);
            queries.push_back(v - 0.25);
        }
        std::vector<std::uint32_t> batch(queries.size());
        // No hint here: the batch path must find each query on its own and match the scan, query
        // for query.
        index.FindBatch(queries.data(), batch.data(), queries.size());
        for (std::size_t k = 0; k < queries.size(); ++k) {
            ASSERT_EQ(index.Find(queries[k]), Scan(X, queries[k])) << "trial " << trial << " x " << queries[k];
            ASSERT_EQ(batch[k], Scan(X, queries[k])) << "trial " << trial << " x " << queries[k];
        }
    }
}

// Sorted values in batches, each told the last interval of the batch before,
// as a conversion of sorted input walks through the table: crowded and
// sparse stretches, repeats, values that skip many intervals at once.
TEST(BracketingIndex, SortedBatchesWithHintsAgreeWithTheScan)
{
    // Steps are rounded to quarters and are never negative, so columns only rise or stay level.
    // About one step in seven is zero, which gives runs of equal neighbours.
    std::mt19937 random(11);
    std::lognormal_distribution<double> width(0.0, 2.0);
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<double> X(static_cast<std::size_t>(2 + trial % 300));
        for (std::size_t k = 1; k < X.size(); ++k)
            X[k] = X[k - 1] + (random() % 7 == 0 ? 0.0 : std::round(width(random) * 4) / 4);
        const BracketingIndex index(X.data(), static_cast<std::uint32_t>(X.size()));
        // The range reaches one unit past each end, so some sorted queries fall below the first
        // value and above the last one.
        std::uniform_real_distribution<double> value(X.front() - 1, X.back() + 1);
        std::vector<double> queries(static_cast<std::size_t>(1 + trial % 500));
        for (double& q : queries)
            q = trial % 3 == 0 ? std::round(value(random)) : value(random);
        // Adding the column itself puts every tie point among the queries, so batches also meet
        // exact bounds.
        queries.insert(queries.end(), X.begin(), X.end());
        std::sort(queries.begin(), queries.end());
        std::uint32_t hint = BracketingIndex::kNone;
        for (std::size_t start = 0; start < queries.size(); start += 32) {
            const std::size_t count = std::min<std::size_t>(32, queries.size() - start);
            std::uint32_t found[32];
            index.FindBatch(queries.data() + start, found, count, hint);
            for (std::size_t k = 0; k < count; ++k)
                ASSERT_EQ(found[k], Scan(X, queries[start + k])) << "trial " << trial << " x " << queries[start + k];
            // The next batch is hinted with the last result, which is kNone while the queries are
            // still below the column.
            hint = found[count - 1];
        }
    }
}

// Per the cases, FindCurveInterval returns the first index from 1 up whose value is at least x,
// and otherwise n - 1. In {0, 1, 4}, x = 2 gives 2, because 4 is the first value reaching 2. x =
// -1 gives 1 and x = 5 gives 2. A NaN value or a NaN query never satisfies the test, so the search
// goes past it.
TEST(FindCurveInterval, FirstReachingAbscissaElseTheLast)
{
    struct Case {
        const char* name;
        std::vector<double> X;
        double x;
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"below_the_first_point", {0, 1, 4}, -1, 1},
        {"at_the_first_point", {0, 1, 4}, 0, 1},
        {"inner_point", {0, 1, 4}, 1, 1},
        {"inside_the_last", {0, 1, 4}, 2, 2},
        {"beyond_the_last", {0, 1, 4}, 5, 2},
        {"decreasing_high", {3, 2, 1}, 2.5, 2},
        {"decreasing_low", {3, 2, 1}, 1.5, 1},
        {"nan_value", {0, 1, 4}, kNaN, 2},
        {"nan_in_the_column", {0, kNaN, 4, 9}, 3, 2},
        {"two_points", {5, 6}, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<std::uint32_t>(c.X.size());
        EXPECT_EQ(FindCurveInterval(c.X, n, c.x), c.expected);
        EXPECT_EQ(CurveIndex(c.X.data(), n).Find(c.x), c.expected);
    }

    // Integer columns from -5 to 5 with about one NaN in nine, queried in half steps from -6 to 6,
    // hit both exact values and midpoints.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(-5, 5);
    for (int trial = 0; trial < 5000; ++trial) {
        std::vector<double> X(2 + trial % 20);
        for (double& v : X)
            v = random() % 9 == 0 ? kNaN : value(random);
        const auto n = static_cast<std::uint32_t>(X.size());
        const CurveIndex index(X.data(), n);
        for (double q = -6; q <= 6; q += 0.5)
            ASSERT_EQ(index.Find(q), FindCurveInterval(X, n, q)) << trial;
    }
}

} // namespace
} // namespace lomarek
