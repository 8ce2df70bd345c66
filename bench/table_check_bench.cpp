// What checking a setting file costs beside loading it: the window checks
// every table it loads for its counts, and lomarek-convert --check reports
// a table whose every line holds seven findings.
#include <benchmark/benchmark.h>

#include <string>

#include "lomarek/byte_source.h"
#include "lomarek/decimal.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/table_check.h"

namespace {

constexpr std::size_t kRows = 1'000'000;

// A clean table of 1,000,000 rows, depths with seven decimals and ages with three.
const std::string& CleanTable()
{
    static const std::string text = [] {
        std::string made;
        for (std::size_t k = 0; k < kRows; ++k) {
            lomarek::AppendFixed(made, 7000.0 * static_cast<double>(k) / kRows);
            made += ' ';
            lomarek::AppendFixed(made, 315000.0 * static_cast<double>(k) / kRows);
            made += '\n';
        }
        return made;
    }();
    return text;
}

// 11 MB of lines with seven findings each: both separators, two decimal
// commas, a carriage return inside the line, repeated depth and age, a rate
// that is not a number.
const std::string& FindingsOnEveryLine()
{
    static const std::string text = [] {
        std::string made;
        for (std::size_t k = 0; k < kRows; ++k)
            made += "1,5 2,50\r\r\n";
        return made;
    }();
    return text;
}

void BM_Load(benchmark::State& state)
{
    for (auto _ : state) {
        lomarek::DepthAgeTable table;
        lomarek::MemorySource source(CleanTable());
        benchmark::DoNotOptimize(lomarek::ReadSettingFile(source, table));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CleanTable().size()));
}

void BM_CheckCounts(benchmark::State& state)
{
    for (auto _ : state) {
        lomarek::DepthAgeTable table;
        lomarek::MemorySource source(CleanTable());
        benchmark::DoNotOptimize(
            lomarek::CheckSettingFile(source, lomarek::Interpolation::Linear, table, lomarek::CheckDetail::Counts));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CleanTable().size()));
}

void BM_CheckReportSevenFindingsPerLine(benchmark::State& state)
{
    for (auto _ : state) {
        lomarek::DepthAgeTable table;
        lomarek::MemorySource source(FindingsOnEveryLine());
        const lomarek::TableCheck check = lomarek::CheckSettingFile(source, lomarek::Interpolation::Linear, table);
        benchmark::DoNotOptimize(lomarek::FormatCheckReport("t.txt", check));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FindingsOnEveryLine().size()));
}

} // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckReportSevenFindingsPerLine)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
