// Rate of putting a data table of 1,000,000 rows and 10 columns (about 80 MB)
// on the age scale of the bundled core, fed and drained in 64 KiB pieces as
// the converter streams a file; beside it the value list of the same depths,
// and the same table read as a model by column.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lomarek/data_table.h"
#include "lomarek/decimal.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/model_table.h"
#include "lomarek/value_list.h"

namespace {

constexpr std::size_t kRows = 1'000'000;
constexpr std::size_t kPiece = 64 * 1024;

const lomarek::DepthAgeTable& Model()
{
    static const lomarek::DepthAgeTable model = [] {
        lomarek::DepthAgeTable table;
        lomarek::LoadSettingFile(LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt", table);
        return table;
    }();
    return model;
}

struct Inputs {
    std::string table;
    std::string depths;
};

// value with the first `decimals` of its six "%f" decimals.
void AppendCut(std::string& text, double value, std::size_t decimals)
{
    lomarek::AppendFixed(text, value);
    text.resize(text.size() - (6 - decimals) - (decimals == 0 ? 1 : 0));
}

// Depths down the core in steps of about 6 µm, proxies with three decimals
// or none, as an instrument export writes them.
const Inputs& MakeInputs()
{
    static const Inputs inputs = [] {
        Inputs made;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(0, 1);
        made.table = "sample_id,section,depth_m,d18O_permil,d13C_permil,TOC_pct,C_N,Ca_cps,Fe_cps,MS_SI\n";
        for (std::size_t k = 0; k < kRows; ++k) {
            const double depth = 6.3 * static_cast<double>(k) / kRows;
            made.table += "LK07-2B-" + std::to_string(1000000 + k) + ",2B-" + std::to_string(k / 50000 + 10) + ',';
            const std::size_t at = made.table.size();
            AppendCut(made.table, depth, 6);
            made.depths.append(made.table, at);
            made.depths += '\n';
            for (const double scale : {-10.0, -30.0, 5.0, 12.0}) {
                made.table += ',';
                AppendCut(made.table, scale * (0.8 + 0.4 * unit(random)), 3);
            }
            for (const double scale : {3000.0, 9000.0, 2500.0}) {
                made.table += ',';
                AppendCut(made.table, scale * (0.8 + 0.4 * unit(random)), 0);
            }
            made.table += '\n';
        }
        return made;
    }();
    return inputs;
}

template <class Converter>
void Stream(Converter& converter, const std::string& input)
{
    std::string output;
    for (std::size_t at = 0; at < input.size(); at += kPiece) {
        output.clear();
        converter.Feed(std::string_view(input).substr(at, kPiece), output);
        benchmark::DoNotOptimize(output.data());
    }
    output.clear();
    converter.Finish(output);
}

void BM_DataTable(benchmark::State& state)
{
    const auto method = static_cast<lomarek::Interpolation>(state.range(0));
    const lomarek::DepthAgeTable& model = Model();
    const std::string& input = MakeInputs().table;
    for (auto _ : state) {
        lomarek::DataTableOptions options;
        options.columns = {"depth_m"};
        lomarek::DataTableConverter converter(method, model.m_depths.data(), model.m_ages.data(), model.m_nPoints,
                                              options);
        Stream(converter, input);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

void BM_ValueList(benchmark::State& state)
{
    const auto method = static_cast<lomarek::Interpolation>(state.range(0));
    const lomarek::DepthAgeTable& model = Model();
    const std::string& input = MakeInputs().depths;
    for (auto _ : state) {
        lomarek::ValueListConverter converter(method, model.m_depths.data(), model.m_ages.data(), model.m_nPoints,
                                              lomarek::LineEnd::Lf);
        Stream(converter, input);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

// The same table read as a model by column (depth_m and the next column), as
// --table-depth and --table-age read it: the rate to set against BM_DataTable.
void BM_ModelByColumn(benchmark::State& state)
{
    const std::string& input = MakeInputs().table;
    for (auto _ : state) {
        lomarek::ModelTableOptions options;
        options.depthColumn = "depth_m";
        options.ageColumns = {"d18O_permil"};
        lomarek::ModelTableReader reader(options);
        for (std::size_t at = 0; at < input.size(); at += kPiece)
            reader.Feed(std::string_view(input).substr(at, kPiece));
        reader.Finish();
        benchmark::DoNotOptimize(reader.Model().depths.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

// A header of 95,000 names that takes age, age_2, ... age_95000, and two
// columns to name: naming is linear in the header.
void BM_WideHeader(benchmark::State& state)
{
    const lomarek::DepthAgeTable& model = Model();
    std::string header = "depth,age";
    for (int k = 2; k < 95000; ++k)
        header += ",age_" + std::to_string(k);
    header += "\n0.5\n";
    for (auto _ : state) {
        lomarek::DataTableOptions options;
        options.columns = {"depth", "1"};
        lomarek::DataTableConverter converter(lomarek::Interpolation::Linear, model.m_depths.data(),
                                              model.m_ages.data(), model.m_nPoints, options);
        Stream(converter, header);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * header.size()));
}

BENCHMARK(BM_DataTable)->Arg(0)->Arg(1)->ArgName("spline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueList)->Arg(0)->Arg(1)->ArgName("spline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelByColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideHeader)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
