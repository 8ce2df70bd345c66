// The compiled half of the R package: conversions and setting files on the
// same core functions as the window and lomarek-convert, so that every front
// end gives the same bits. Each entry point is exported under a name that
// begins with a dot and is wrapped by the R function of its topic in R/;
// new core features get an entry point here and a wrapper there.
#include <Rcpp.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lomarek/conversion.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/ensemble.h"
#include "lomarek/model_table.h"
#include "lomarek/table_check.h"

namespace {

using lomarek::Interpolation;
using lomarek::Outside;
using lomarek::ValueConverter;

// Rejection flags are gathered per chunk, so that memory beyond the output
// does not grow with the input.
constexpr R_xlen_t kChunk = 1 << 14;

// The columns of a table, read in place: double vectors of one length, at
// least two rows. The R functions check the user's input with clearer
// messages; this guards against tables altered by hand.
struct Columns {
    const double* depths;
    const double* ages;
    std::uint32_t rows;
};

Columns TableColumns(SEXP depths, SEXP ages)
{
    if (TYPEOF(depths) != REALSXP || TYPEOF(ages) != REALSXP)
        Rcpp::stop("the table's depths and ages must be double vectors");
    const R_xlen_t rows = XLENGTH(depths);
    if (XLENGTH(ages) != rows)
        Rcpp::stop("the table's depths and ages differ in length");
    if (rows < 2)
        Rcpp::stop("a table needs at least two rows");
    if (rows > R_xlen_t{UINT32_MAX})
        Rcpp::stop("more rows than a table can hold");
    return {REAL(depths), REAL(ages), static_cast<std::uint32_t>(rows)};
}

Interpolation MethodNamed(const std::string& method)
{
    const std::optional<Interpolation> interpolation = lomarek::InterpolationNamed(method);
    if (!interpolation)
        Rcpp::stop("method must be \"linear\" or \"cubic spline\"");
    return *interpolation;
}

const char* DirectionName(lomarek::ColumnDirection direction)
{
    switch (direction) {
    case lomarek::ColumnDirection::Increasing:
        return "increasing";
    case lomarek::ColumnDirection::Decreasing:
        return "decreasing";
    case lomarek::ColumnDirection::Changing:
        return "changing direction";
    case lomarek::ColumnDirection::Constant:
        return "constant";
    }
    return "";
}

Rcpp::List ColumnSummary(const lomarek::ColumnSummary& column)
{
    return Rcpp::List::create(Rcpp::Named("range") = Rcpp::NumericVector::create(column.least, column.largest),
                              Rcpp::Named("direction") = DirectionName(column.direction));
}

// The lines of the --check report after the findings: they describe the
// whole file, whichever findings are shown with them.
std::string SummaryReport(const std::string& name, lomarek::TableCheck check)
{
    check.findings.clear();
    return lomarek::FormatCheckReport(name, check);
}

lomarek::Delimiter DelimiterNamed(const std::string& name)
{
    if (name == "auto")
        return lomarek::Delimiter::Auto;
    if (name == "comma")
        return lomarek::Delimiter::Comma;
    if (name == "semicolon")
        return lomarek::Delimiter::Semicolon;
    if (name == "tab")
        return lomarek::Delimiter::Tab;
    if (name == "space")
        return lomarek::Delimiter::Space;
    Rcpp::stop("delimiter must be \"auto\", \"comma\", \"semicolon\", \"tab\" or \"space\"");
}

// R's NA where the core has a NaN, for every NaN.
Rcpp::NumericVector WithNA(const std::vector<double>& values)
{
    Rcpp::NumericVector result(values.begin(), values.end());
    for (double& value : result)
        if (ISNAN(value))
            value = NA_REAL;
    return result;
}

} // namespace

// An age model read from the columns of a delimited table, as
// lomarek-convert --table-depth/--table-age reads it; shown in messages as
// name. On failure only error ("NAME:LINE: why"); else the columns and the
// reader's notes, each empty when there is nothing to say.
// [[Rcpp::export(name = ".read_age_model")]]
Rcpp::List ReadAgeModel(std::string path, std::string name, std::string depth, std::string age,
                        std::string ageError, double headerLine, std::string delimiter, bool decimalComma,
                        std::vector<std::string> naTokens, double depthScale, double ageScale)
{
    lomarek::ModelTableOptions options;
    options.depthColumn = depth;
    options.ageColumns = {age};
    options.ageErrorColumn = ageError;
    options.headerLine = static_cast<std::uint64_t>(headerLine);
    options.delimiter = DelimiterNamed(delimiter);
    options.decimalComma = decimalComma;
    options.naTokens = std::move(naTokens);
    options.depthScale = depthScale;
    options.ageScale = ageScale;
    // An ensemble names a row without an age error by its line.
    options.rowLines = !ageError.empty();
    const lomarek::ModelTableResult read = lomarek::ReadModelTableFile(path, options);
    if (!read.ok())
        return Rcpp::List::create(Rcpp::Named("error") = Rcpp::String(
                                      lomarek::DescribeModelTableError(name, *read.error), CE_UTF8));
    const lomarek::ModelTable& model = read.model;
    // The one note of the converter, cut in two: skipped lines are the
    // file's preamble, left-out rows are tie points not taken.
    lomarek::ModelTable skippedOnly;
    skippedOnly.headerLine = model.headerLine;
    skippedOnly.skippedLines = model.skippedLines;
    lomarek::ModelTable leftOutOnly;
    leftOutOnly.leftOutRows = model.leftOutRows;
    leftOutOnly.firstLeftOutLine = model.firstLeftOutLine;
    Rcpp::List result = Rcpp::List::create(
        Rcpp::Named("error") = "", Rcpp::Named("depths") = Rcpp::NumericVector(model.depths.begin(), model.depths.end()),
        Rcpp::Named("ages") = Rcpp::NumericVector(model.ages.front().begin(), model.ages.front().end()),
        Rcpp::Named("skipped") = Rcpp::String(lomarek::DescribeModelTableNote(skippedOnly), CE_UTF8),
        Rcpp::Named("left_out") = Rcpp::String(lomarek::DescribeModelTableNote(leftOutOnly), CE_UTF8));
    if (!ageError.empty()) {
        result["age_errors"] = WithNA(model.ageErrors);
        result["lines"] = Rcpp::NumericVector(model.rowLines.begin(), model.rowLines.end());
    }
    return result;
}

// The values converted from one column of the table to the other, with the
// input's names and dimensions. NA and NaN inputs come back as they are;
// values that no interval contains give NA (unless extend). first_outside is
// the 1-based index of the first of these, 0 when there is none.
// [[Rcpp::export(name = ".convert_values")]]
Rcpp::List ConvertValues(SEXP depths, SEXP ages, SEXP values, bool toAge, std::string method, bool extend)
{
    const Columns table = TableColumns(depths, ages);
    if (TYPEOF(values) != REALSXP)
        Rcpp::stop("the values must be a double vector");
    const ValueConverter converter(MethodNamed(method), toAge ? table.depths : table.ages,
                                   toAge ? table.ages : table.depths, table.rows,
                                   extend ? Outside::Extend : Outside::Reject);

    const R_xlen_t count = XLENGTH(values);
    Rcpp::NumericVector result(Rcpp::no_init(count));
    const double* xs = REAL(values);
    double* ys = result.begin();
    const std::unique_ptr<bool[]> flags(new bool[count < kChunk ? count : kChunk]);
    bool* const converted = flags.get();
    R_xlen_t firstOutside = 0;
    for (R_xlen_t start = 0; start < count; start += kChunk) {
        const R_xlen_t size = count - start < kChunk ? count - start : kChunk;
        const std::size_t rejected =
            converter.Convert(xs + start, ys + start, converted, static_cast<std::size_t>(size));
        // The converter rejects NaN inputs, or under extend turns them into a
        // NaN that need not be R's NA: they get their input back.
        if (rejected == 0 && !extend)
            continue;
        for (R_xlen_t k = 0; k < size; ++k) {
            const double x = xs[start + k];
            if (ISNAN(x)) {
                ys[start + k] = x;
            } else if (!converted[k]) {
                ys[start + k] = NA_REAL;
                if (firstOutside == 0)
                    firstOutside = start + k + 1;
            }
        }
    }
    for (SEXP attribute : {R_NamesSymbol, R_DimSymbol, R_DimNamesSymbol}) {
        const SEXP value = Rf_getAttrib(values, attribute);
        if (value != R_NilValue)
            Rf_setAttrib(result, attribute, value);
    }
    return Rcpp::List::create(Rcpp::Named("values") = result,
                              Rcpp::Named("first_outside") = static_cast<double>(firstOutside));
}

// A setting file read and checked as lomarek-convert --check does, shown in
// messages as name. The columns and the summary are there only when loaded.
// [[Rcpp::export(name = ".check_setting_file")]]
Rcpp::List CheckSettingFile(std::string path, std::string name, std::string method)
{
    lomarek::DepthAgeTable table;
    const lomarek::TableCheck check = lomarek::CheckSettingFile(path, MethodNamed(method), table);

    const std::size_t count = check.findings.size();
    Rcpp::NumericVector lines(count);
    Rcpp::CharacterVector kinds(count);
    Rcpp::CharacterVector messages(count);
    for (std::size_t k = 0; k < count; ++k) {
        const lomarek::Finding& finding = check.findings[k];
        lines[k] = static_cast<double>(finding.line);
        kinds[k] = finding.severity == lomarek::Severity::Warning ? "warning" : "note";
        messages[k] = Rcpp::String(finding.message, CE_UTF8);
    }
    Rcpp::List result = Rcpp::List::create(
        Rcpp::Named("loaded") = check.load.ok(), Rcpp::Named("line") = lines, Rcpp::Named("kind") = kinds,
        Rcpp::Named("message") = messages, Rcpp::Named("warnings") = static_cast<double>(check.warnings),
        Rcpp::Named("notes") = static_cast<double>(check.notes),
        Rcpp::Named("report") = Rcpp::String(lomarek::FormatCheckReport(name, check), CE_UTF8),
        Rcpp::Named("summary") = Rcpp::String(SummaryReport(name, check), CE_UTF8));
    if (!check.load.ok()) {
        result["error"] = Rcpp::String(lomarek::DescribeLoadError(name, check.load), CE_UTF8);
        return result;
    }
    const std::uint32_t rows = table.m_nPoints;
    result["depths"] = Rcpp::NumericVector(table.m_depths.begin(), table.m_depths.begin() + rows);
    result["ages"] = Rcpp::NumericVector(table.m_ages.begin(), table.m_ages.begin() + rows);
    result["depth"] = ColumnSummary(check.depth);
    result["age"] = ColumnSummary(check.age);
    result["rate"] = check.rate.any
                         ? Rcpp::NumericVector::create(Rcpp::Named("least") = check.rate.least,
                                                       Rcpp::Named("median") = check.rate.median,
                                                       Rcpp::Named("largest") = check.rate.largest)
                         : Rcpp::NumericVector::create(Rcpp::Named("least") = NA_REAL,
                                                       Rcpp::Named("median") = NA_REAL,
                                                       Rcpp::Named("largest") = NA_REAL);
    return result;
}

// The quantiles of the values converted through an ensemble drawn from the
// table and the 1-sigma errors of its ages, as lomarek-convert --ensemble
// draws and reduces it: a matrix of a row per value and a column per
// percent. NA and NaN inputs give their input in every column; values that
// not every member converts give NA (unless extend). first_outside is the
// 1-based index of the first of these, 0 when there is none; draw_failure
// says why no ensemble could be drawn, empty when it was. The R function
// checks the errors first.
// [[Rcpp::export(name = ".ensemble_quantiles")]]
Rcpp::List EnsembleQuantiles(SEXP depths, SEXP ages, SEXP errors, SEXP values, bool toAge, std::string method,
                             bool extend, std::vector<double> percents, double members, double seed,
                             bool keepReversals)
{
    const Columns table = TableColumns(depths, ages);
    if (TYPEOF(errors) != REALSXP || XLENGTH(errors) != table.rows)
        Rcpp::stop("the table's age errors must be a double vector as long as its ages");
    if (TYPEOF(values) != REALSXP)
        Rcpp::stop("the values must be a double vector");
    const Interpolation interpolation = MethodNamed(method);
    lomarek::EnsembleSettings settings;
    settings.members = static_cast<std::uint32_t>(members);
    settings.seed = static_cast<std::uint64_t>(seed);
    settings.reversals = keepReversals ? lomarek::Reversals::Keep : lomarek::Reversals::Redraw;
    std::vector<double> memberAges;
    lomarek::DrawFailure failure;
    if (!lomarek::DrawAgeModels(table.depths, table.ages, REAL(errors), table.rows, settings, memberAges, &failure))
        return Rcpp::List::create(Rcpp::Named("draw_failure") = lomarek::DescribeDrawFailure(failure));
    const lomarek::EnsembleConverter converter(interpolation,
                                               toAge ? lomarek::Direction::ToAge : lomarek::Direction::ToDepth,
                                               table.depths, memberAges.data(), table.rows, settings.members,
                                               extend ? Outside::Extend : Outside::Reject);
    memberAges = std::vector<double>();

    const R_xlen_t count = XLENGTH(values);
    const auto q = static_cast<R_xlen_t>(percents.size());
    Rcpp::NumericMatrix result(Rcpp::no_init(count, q));
    const double* xs = REAL(values);
    double* const out = result.begin();
    // The core gives the quantiles value by value, R's matrix holds them
    // column by column: a chunk at a time goes through a buffer.
    const R_xlen_t chunk = std::min(count, kChunk);
    std::vector<double> quantiles(static_cast<std::size_t>(chunk * q));
    std::vector<lomarek::Coverage> coverage(static_cast<std::size_t>(chunk));
    R_xlen_t firstOutside = 0;
    for (R_xlen_t start = 0; start < count; start += kChunk) {
        Rcpp::checkUserInterrupt();
        const R_xlen_t size = std::min(count - start, kChunk);
        converter.Convert(xs + start, static_cast<std::size_t>(size), percents.data(), percents.size(),
                          quantiles.data(), coverage.data());
        for (R_xlen_t k = 0; k < size; ++k) {
            const double x = xs[start + k];
            const bool input = ISNAN(x);
            const bool outside = !input && coverage[k] != lomarek::Coverage::All;
            if (outside && firstOutside == 0)
                firstOutside = start + k + 1;
            for (R_xlen_t j = 0; j < q; ++j)
                out[j * count + start + k] = input ? x : outside ? NA_REAL : quantiles[k * q + j];
        }
    }
    return Rcpp::List::create(Rcpp::Named("draw_failure") = "", Rcpp::Named("quantiles") = result,
                              Rcpp::Named("first_outside") = static_cast<double>(firstOutside));
}
