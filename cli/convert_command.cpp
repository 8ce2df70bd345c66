/*
 * Parses the lomarek-convert command line and runs one of its modes: a --check report on the
 * model, a plain value list, a delimited data table given new cells, or either of those through an
 * ensemble of drawn age models. RunConvert fills Options through ConvertCommandLine, where
 * ModeConflict rejects combinations that mean nothing together. It then loads the model from a
 * setting file or from table columns, opens the input, refuses an input that is the output, and
 * hands off to one mode. Every streaming mode goes through ConvertStream, which reads fixed
 * blocks, feeds a converter and writes each block's output before reading on. A converter that
 * stops makes ConvertStream return kStopped, and the caller reports it; exit statuses are 0, 1 for
 * failures, 2 for usage, 3 for unreadable cells and 4 for check warnings.
 */
#include "convert_command.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <type_traits>

#include "lomarek/data_table.h"
#include "lomarek/decimal.h"
#include "lomarek/ensemble.h"
#include "lomarek/ensemble_command.h"
#include "lomarek/ensemble_list.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/model_table_command.h"
#include "lomarek/option_reader.h"
#include "lomarek/shown_path.h"
#include "lomarek/table_columns.h"
#include "lomarek/table_check.h"
#include "lomarek/value_list.h"

namespace lomarek {
namespace {

// Size of each read in ConvertStream (65,536 bytes); a read may return fewer, so converters get
// arbitrary pieces and must accept an entry split across two of them.
constexpr std::size_t kInputBlock = 1 << 16;

// A data table with unreadable cells, written whole.
constexpr int kUnreadableCells = 3;
// The --check exit status when the table loads with warnings; 1, 2 and 3 keep
// their meanings.
constexpr int kCheckWarnings = 4;

// The help text; the exit statuses and default outside rules it states (error for value lists,
// missing for tables) must stay in step with the constants above and the value_or defaults in the
// mode functions below.
constexpr const char* kUsage =
    "usage: lomarek-convert --table FILE [--method linear|\"cubic spline\"] [--to age|depth] [--crlf]\n"
    "                       [--outside error|missing|extend] [--missing TEXT] [INPUT]\n"
    "       lomarek-convert --table FILE --column COL [--column COL ...] [--name NAME ...]\n"
    "                       [--method M] [--to age|depth] [--outside missing|error|extend] [--missing TEXT]\n"
    "                       [--na TOKEN ...] [--delimiter auto|comma|semicolon|tab|space] [--decimal-comma]\n"
    "                       [DATA]\n"
    "       lomarek-convert --table FILE --table-age-error COL [--ensemble N] [--seed S] [--keep-reversals]\n"
    "                       [--quantiles Q,Q,...] [--members FILE] [other options of either mode]\n"
    "       lomarek-convert --check --table FILE [--method linear|\"cubic spline\"] [--crlf]\n"
    "The model may be read from the columns of a delimited table instead, with\n"
    "    --table FILE --table-depth COL --table-age COL [--table-age COL ...]\n"
    "    [--table-header N] [--table-delimiter D] [--table-decimal-comma]\n"
    "    [--table-na TOKEN ...] [--table-depth-scale K] [--table-age-scale K]\n"
    "\n"
    "Converts a list of depths into ages (--to age, the default) or of ages into\n"
    "depths (--to depth) through the tie points of a depth-age setting file.\n"
    "The values are read from INPUT, or from standard input when INPUT is absent\n"
    "or -, one per line; each gives one line: the converted value, or \"error\"\n"
    "where it lies outside the table.\n"
    "With --column, DATA (or standard input) is a delimited data table: every line\n"
    "comes back unchanged, with one new cell per --column before its line end.\n"
    "\n"
    "  --table FILE      the depth-age setting file (required)\n"
    "  --method M        linear (the default) or \"cubic spline\" (also: spline, cubic-spline)\n"
    "  --to age          convert depths to ages (the default)\n"
    "  --to depth        convert ages to depths\n"
    "  --crlf            end the output lines with CR-LF instead of LF (value lists)\n"
    "  --outside R       a value outside the table gives: error (the default for\n"
    "                    value lists), missing (the missing marker; the default for\n"
    "                    tables) or extend (the end segment or cubic extended)\n"
    "  --missing TEXT    the missing marker (NA)\n"
    "  --column COL      convert the column named COL, or numbered COL from 1\n"
    "  --name NAME       the name of the next new column (age or depth)\n"
    "  --na TOKEN        a further cell text meaning no value (besides NA, NaN, nan, N/A)\n"
    "  --delimiter D     auto (the default), comma, semicolon, tab or space\n"
    "  --decimal-comma   read and write the table's numbers with a decimal comma\n"
    "  --table-depth COL the model's depth column in a delimited table FILE (a name\n"
    "                    of the header, matched as --column matches, or a number)\n"
    "  --table-age COL   its age column; again for more (one new cell each per --column,\n"
    "                    named age_COL)\n"
    "  --table-header N  the header is line N (else the first line holding the names)\n"
    "  --table-delimiter D, --table-decimal-comma, --table-na TOKEN\n"
    "                    as --delimiter, --decimal-comma and --na, for FILE\n"
    "  --table-depth-scale K, --table-age-scale K\n"
    "                    multiply the model's depths or ages by K (0.01: cm to m)\n"
    "  --ensemble N      draw N age models from the tie ages and their errors (1000)\n"
    "  --seed S          the seed of the draws, 0 to 18446744073709551615 (1)\n"
    "  --keep-reversals  keep drawn models whose ages reverse instead of drawing them again\n"
    "  --quantiles Q,... the percentiles written per value (2.5,50,97.5)\n"
    "  --members FILE    write every member's value too, one line per value\n"
    "  --check           report what in the table may give wrong values, one\n"
    "                    FILE:LINE: warning: (or note:) line each, and a summary;\n"
    "                    exit status 0 without warnings, 4 with warnings\n"
    "  --help            show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 done; 1 a table, input or output failure; 2 a usage error;\n"
    "3 unreadable cells in a data table (the whole output is written).\n";

// Filled directly by the option callbacks of ConvertCommandLine and checked as a whole by
// ModeConflict afterwards; optional fields tell "not given" from a value, so each mode can choose
// its own default.
struct Options {
    std::string table;
    Interpolation method = Interpolation::Linear;
    bool toDepth = false;
    bool crlf = false;
    bool check = false;
    // "-" means standard input; the single operand, when given, replaces it.
    std::string input = "-";
    // Left empty when --outside is absent: value lists then take Error and data tables Missing.
    std::optional<OutsideRule> outside;
    // Empty means "NA" wherever a missing marker is written.
    std::optional<std::string> missing;
    // Table mode: at least one column.
    std::vector<std::string> columns;
    std::vector<std::string> names;
    std::vector<std::string> naTokens;
    Delimiter delimiter = Delimiter::Auto;
    bool decimalComma = false;
    // Set by the operand callback, both to refuse a second operand and to refuse any INPUT under
    // --check.
    bool haveInput = false;
    // The options for reading the model from a table's columns; byColumn() on it selects that path
    // over a setting file.
    ModelTableCommand model;
    // Ensembles: on when any of --ensemble, --quantiles, --members is given.
    EnsembleCommand ensemble;
    // Giving this alone is enough to turn ensemble mode on.
    std::optional<std::string> membersPath;

    // Any one of --ensemble, --quantiles or --members switches every later step to the ensemble
    // path.
    bool Ensemble() const { return ensemble.members || ensemble.percents || membersPath; }
};

// Options that mean nothing in the mode the others choose.
// given: the options in the order first met, so that a conflict names the
// first one the user typed.
UsageProblem ModeConflict(const Options& options, const std::vector<std::string>& given)
{
    // Walks given in command-line order, not the order of names, so with "--missing X --column c
    // --check" the message names --missing.
    const auto firstGiven = [&](std::initializer_list<std::string_view> names) -> std::optional<std::string> {
        for (const std::string& name : given)
            if (std::find(names.begin(), names.end(), name) != names.end())
                return name;
        return std::nullopt;
    };
    // The model-table checks run first, so their problems are reported ahead of any found below.
    if (auto problem = CheckModelTableOptions(options.model, given))
        return problem;
    // A value list converts through the first model only, so further age columns there would have
    // no effect; --check and --column both use every age column.
    if (options.model.table.ageColumns.size() > 1 && options.columns.empty() && !options.check)
        return "several '--table-age' options work only with '--column'";
    // The chain stops at the first ensemble problem; --seed and --keep-reversals are refused only
    // when no ensemble option switched the mode on.
    if (!options.Ensemble()) {
        if (const auto other = firstGiven({"--seed", "--keep-reversals"}))
            return "option '" + *other + "' works only with '--ensemble', '--quantiles' or '--members'";
    } else if (options.check) {
        return "option '--check' does not go with an ensemble";
    } else if (options.model.table.ageErrorColumn.empty()) {
        // Drawing needs an error per tie age, which only a column read by --table-age-error
        // supplies, so a plain setting file cannot feed an ensemble.
        return "an ensemble needs the errors of the tie ages: '--table-age-error COL' with a model read by column";
    } else if (options.model.table.ageColumns.size() > 1) {
        return "an ensemble takes one '--table-age' column";
    }
    // --check writes a report, not converted values, so options that shape converted output are
    // refused with it.
    if (options.check) {
        if (const auto other = firstGiven({"--column", "--outside", "--missing"}))
            return "option '" + *other + "' does not go with '--check'";
        if (options.haveInput)
            return "option '--check' takes no INPUT";
    }
    // Value-list mode: the table-only options are refused, and the early return keeps the
    // table-mode checks below from applying.
    if (options.columns.empty()) {
        if (const auto other = firstGiven({"--name", "--na", "--delimiter", "--decimal-comma"}))
            return "option '" + *other + "' works only with '--column'";
        // A list writes the missing marker only for outside values under --outside missing, or in
        // an ensemble; "--missing X" on its own would change nothing and is refused.
        if (options.missing && options.outside != OutsideRule::Missing && !options.Ensemble())
            return "option '--missing' works only with '--outside missing' or '--column'";
        // A value list gives one line per value.
        if (options.missing && options.missing->find_first_of("\r\n") != std::string::npos)
            return "option '--missing' takes no line break in a value list";
        return std::nullopt;
    }
    // Table mode from here on.
    if (options.crlf)
        return "option '--crlf' does not go with '--column': a table's lines keep their own line ends";
    // Names pair with columns in order; fewer names than columns is allowed, more is not.
    if (options.names.size() > options.columns.size())
        return "more '--name' than '--column' options";
    return std::nullopt;
}

// Each option is bound by reference to a field of options, so options must outlive the returned
// CommandLine and is filled as the reader walks the arguments.
CommandLine ConvertCommandLine(Options& options)
{
    CommandLine line = {
        "lomarek-convert",
        kUsage,
        {
            TableOption(options.table),
            MethodOption(options.method),
            ChoiceOption<bool>("--to", "target", {{"age", false}, {"depth", true}}, options.toDepth),
            FlagOption("--crlf", options.crlf),
            FlagOption("--check", options.check),
            ChoiceOption<OutsideRule>("--outside", "outside rule",
                                      {{"missing", OutsideRule::Missing},
                                       {"error", OutsideRule::Error},
                                       {"extend", OutsideRule::Extend}},
                                      options.outside),
            TextOption("--missing", "a TEXT", options.missing),
            ListOption("--column", "a column name or number", options.columns),
            ListOption("--name", "a NAME", options.names),
            ListOption("--na", "a TOKEN", options.naTokens),
            ChoiceOption<Delimiter>("--delimiter", "delimiter",
                                    {{"auto", Delimiter::Auto},
                                     {"comma", Delimiter::Comma},
                                     {"semicolon", Delimiter::Semicolon},
                                     {"tab", Delimiter::Tab},
                                     {"space", Delimiter::Space}},
                                    options.delimiter),
            FlagOption("--decimal-comma", options.decimalComma),
            TextOption("--table-age-error", "a column name or number", options.model.table.ageErrorColumn),
            TextOption("--members", "a FILE", options.membersPath),
        },
        [&options](const std::string& operand) -> UsageProblem {
            // The only operand is INPUT; a second is a usage problem.
            if (options.haveInput)
                return "more than one INPUT given";
            options.haveInput = true;
            options.input = operand;
            return std::nullopt;
        },
        [&options](const std::vector<std::string>& given) { return ModeConflict(options, given); },
    };
    // The ensemble and model-table options are appended after the command's own, bound to
    // options.ensemble and options.model.
    for (Option& option : EnsembleOptionList(options.ensemble))
        line.options.push_back(std::move(option));
    for (Option& option : ModelTableOptionList(options.model))
        line.options.push_back(std::move(option));
    return line;
}

// Reports a failed write under this program's name and returns its exit status.
int WriteFailed(const OutputSink& output, std::ostream& err)
{
    return ReportWriteFailure("lomarek-convert", output, err);
}

// The model's columns as the tables the conversions take: one per age column.
std::vector<DepthAgeTable> TablesOf(const ModelTable& model)
{
    // One table per age column, each holding its own copy of the shared depth column, so k age
    // columns cost k copies of the depths.
    std::vector<DepthAgeTable> tables;
    for (const std::vector<double>& ages : model.ages) {
        DepthAgeTable table;
        table.m_depths = model.depths;
        table.m_ages = ages;
        table.m_nPoints = static_cast<std::uint32_t>(model.depths.size());
        // Marked loaded because the table is filled here rather than read from a setting file.
        table.m_bTableLoaded = true;
        tables.push_back(std::move(table));
    }
    return tables;
}

// Puts a carriage return before every line feed: "a\nb\n" becomes "a\r\nb\r\n"; without crlf the
// report is handed back untouched.
std::string WithLineEnds(std::string report, bool crlf)
{
    if (!crlf)
        return report;
    std::string lines;
    for (const char c : report) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return lines;
}

// --check on a model read by column: each age column checked as a table.
int RunModelCheck(const Options& options, const InputOpener& openInput, OutputSink& output, std::ostream& err)
{
    // Row lines are switched on so that each finding can name the line of FILE it comes from.
    ModelTableOptions tableOptions = options.model.table;
    tableOptions.rowLines = true;
    const auto model = LoadModelTable("lomarek-convert", options.table, tableOptions, openInput, err);
    // A table that cannot be loaded ends the check with status 1 and no report.
    if (!model)
        return 1;
    std::vector<DepthAgeTable> tables = TablesOf(*model);
    std::string report;
    std::size_t warnings = 0;
    // Every age column is checked against the same depths; with more than one column each report
    // is preceded by a heading naming its column.
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const TableCheck check = CheckLoadedTable(tables[k], model->rowLines, options.method);
        if (tables.size() > 1)
            report += "age column " + QuotedCell(model->ageNames[k]) + ":\n";
        report += FormatCheckReport(ShownPath(options.table), check);
        // Warnings are summed across columns, so a warning in any one column gives status 4.
        warnings += check.warnings;
    }
    // The whole report is written before the status is chosen, and a failed write takes precedence
    // over the warnings.
    if (!output.Write(WithLineEnds(std::move(report), options.crlf)))
        return WriteFailed(output, err);
    return warnings > 0 ? kCheckWarnings : 0;
}

int RunCheck(const Options& options, OutputSink& output, std::ostream& err)
{
    DepthAgeTable table;
    // Runs the check even when the file will not load, so the report below is written first and
    // the load error follows it.
    const TableCheck check = CheckSettingFile(options.table, options.method, table);
    std::string report = FormatCheckReport(options.table, check);
    // The same CR-LF expansion as WithLineEnds.
    if (options.crlf) {
        std::string lines;
        for (const char c : report) {
            if (c == '\n')
                lines += '\r';
            lines += c;
        }
        report = std::move(lines);
    }
    if (!output.Write(report))
        return WriteFailed(output, err);
    // A load failure gives 1 after its report, whatever the warnings were.
    if (!check.load.ok()) {
        err << DescribeLoadError(options.table, check.load) << "\n";
        return 1;
    }
    return check.warnings > 0 ? kCheckWarnings : 0;
}

// Feeds everything the input holds to converter (a ValueListConverter or a
// DataTableConverter), writing as the entries complete: a read is satisfied
// with what is available, so a slow pipe gets its answers as its lines
// arrive. Stops at the first failure, which it reports: a read or write
// failure gives 1; a converter that stops gives kStopped and leaves the report
// to the caller, with the output of the piece it stopped in unwritten.
constexpr int kStopped = -1;

template <typename Converter>
int ConvertStream(InputStream& input, const std::string& inputName, Converter& converter, OutputSink& output,
                  std::ostream& err)
{
    // The value lists' converter takes any text and returns nothing.
    const auto fed = [&](auto&& step) {
        // A converter whose Feed or Finish returns nothing counts as never stopping.
        if constexpr (std::is_void_v<decltype(step())>) {
            step();
            return true;
        } else {
            return step();
        }
    };
    // Left uninitialised: each read overwrites the bytes that are then used.
    const auto block = std::make_unique_for_overwrite<char[]>(kInputBlock);
    std::string converted;
    for (;;) {
        // A negative count is a read error and zero is end of input.
        const std::ptrdiff_t count = input.Read(block.get(), kInputBlock);
        if (count < 0) {
            err << "lomarek-convert: cannot read " << inputName << ": " << input.ErrorText() << "\n";
            return 1;
        }
        if (count == 0)
            break;
        const std::string_view piece(block.get(), static_cast<std::size_t>(count));
        // The converter appends to converted, which is written and cleared after each piece, so
        // memory holds one piece's output at a time.
        if (!fed([&] { return converter.Feed(piece, converted); }))
            return kStopped;
        if (!converted.empty()) {
            if (!output.Write(converted))
                return WriteFailed(output, err);
            converted.clear();
        }
    }
    // Finish emits whatever the last piece left pending, such as a final entry with no line end.
    if (!fed([&] { return converter.Finish(converted); }))
        return kStopped;
    if (!converted.empty() && !output.Write(converted))
        return WriteFailed(output, err);
    return 0;
}

// The --members file, created before any output; false after a message when
// it cannot be.
bool OpenMembersFile(const Options& options, std::unique_ptr<OutputSink>& file, std::ostream& err)
{
    // Without --members the pointer stays null, and callers test it before writing member lines.
    if (!options.membersPath)
        return true;
    // Created before any output, so a path that cannot be created fails the run before the main
    // output receives anything.
    OpenedOutput opened = CreateOutputFile(*options.membersPath);
    if (!opened.sink) {
        err << "lomarek-convert: cannot create " << ShownPath(*options.membersPath) << ": " << opened.error << "\n";
        return false;
    }
    file = std::move(opened.sink);
    return true;
}

// A failed write of the members file stops the run like the output's.
bool WriteMembers(const Options& options, OutputSink& file, std::string_view lines, std::ostream& err)
{
    // On failure the message names the file as given, and the caller stops the run.
    if (file.Write(lines))
        return true;
    err << "lomarek-convert: cannot write " << ShownPath(*options.membersPath) << ": " << file.ErrorText() << "\n";
    return false;
}

// shownInput: the input as a message names it first, "standard input" or its path.
int ConvertTable(const Options& options, std::vector<SourceModel> models, const EnsembleConverter* ensemble,
                 const std::function<std::uint64_t(std::uint32_t)>& modelLineOf, InputStream& input,
                 const std::string& inputName, const std::string& shownInput, OutputSink& output, std::ostream& err)
{
    DataTableOptions tableOptions;
    tableOptions.columns = options.columns;
    // The base of the new column names when --name does not supply them.
    tableOptions.baseName = options.toDepth ? "depth" : "age";
    tableOptions.names = options.names;
    // Tables default to the missing marker for outside values, unlike value lists.
    tableOptions.outside = options.outside.value_or(OutsideRule::Missing);
    tableOptions.missing = options.missing.value_or("NA");
    tableOptions.naTokens = options.naTokens;
    tableOptions.delimiter = options.delimiter;
    tableOptions.decimalComma = options.decimalComma;
    // Each unreadable cell is reported as it is met and the conversion carries on; the summary
    // counts them for status 3.
    const auto report = [&err](const UnreadableCell& cell) {
        err << "lomarek-convert: " + DescribeUnreadable(cell) + "\n";
    };
    std::unique_ptr<OutputSink> membersFile;
    if (!OpenMembersFile(options, membersFile, err))
        return 1;
    // The member writer cannot stop the converter itself, so it sets this flag and Fed stops the
    // stream after the piece.
    bool membersFailed = false;
    DataTableConverter::EnsembleCells cells;
    if (ensemble) {
        cells.ensemble = ensemble;
        cells.percents = options.ensemble.Percents();
        cells.labels = options.ensemble.PercentTexts();
        if (membersFile) {
            // Members outside the model get "error" under the error rule and the missing marker
            // under the others.
            cells.memberOutside = tableOptions.outside == OutsideRule::Error ? "error" : tableOptions.missing;
            // After the first failed write, later member lines are dropped without further
            // messages.
            cells.members = [&](std::string_view lines) {
                if (!membersFailed && !WriteMembers(options, *membersFile, lines, err))
                    membersFailed = true;
            };
        }
    }
    const std::string missing = tableOptions.missing;
    // The cause names two model rows; modelLineOf turns them into file lines, and 0 stands in when
    // there is no cause.
    const auto reportUndefined = [&](const UndefinedCell& cell) {
        const std::uint64_t first = cell.cause ? modelLineOf(cell.cause->first) : 0;
        const std::uint64_t second = cell.cause ? modelLineOf(cell.cause->second) : 0;
        err << "lomarek-convert: " + DescribeUndefined(cell, ShownPath(options.table), first, second, missing) + "\n";
    };
    // With an ensemble the cells come from its draws and the plain models go unused.
    DataTableConverter converter = ensemble
        ? DataTableConverter(std::move(cells), std::move(tableOptions), report)
        : DataTableConverter(options.method, std::move(models), std::move(tableOptions), report, reportUndefined);
    converter.SetWarningReport([&err](const std::string& warning) { err << "lomarek-convert: " + warning + "\n"; });
    // A members file that cannot be written stops the run like the output.
    struct Fed {
        DataTableConverter& table;
        const bool& failed;
        // Stops the stream when the table stops or the members file has failed, either of which
        // makes ConvertStream return kStopped.
        bool Feed(std::string_view piece, std::string& out) { return table.Feed(piece, out) && !failed; }
        bool Finish(std::string& out) { return table.Finish(out) && !failed; }
    } fed{converter, membersFailed};
    const int status = ConvertStream(input, inputName, fed, output, err);
    // Checked first, so a stop caused by the members file returns 1 without reading
    // converter.Error().
    if (membersFailed)
        return 1;
    if (status == kStopped) {
        const DataTableError& error = *converter.Error();
        // A binary input's message begins with the input's name.
        if (error.kind == DataTableErrorKind::BinaryInput) {
            err << "lomarek-convert: " << shownInput << " " << error.message << "\n";
            return 1;
        }
        err << "lomarek-convert: " << error.message << "\n";
        // The columns asked for are not in the table: the command line is wrong.
        return error.kind == DataTableErrorKind::FirstLineTooLong ? 1 : 2;
    }
    // A read or write failure already reported by ConvertStream.
    if (status != 0)
        return status;
    // The summary is written after every completed table, with status 3 when any cell could not be
    // read; the output is complete either way.
    err << "lomarek-convert: " << DescribeSummary(converter.Summary()) << "\n";
    return converter.Summary().unreadable > 0 ? kUnreadableCells : 0;
}

int ConvertEnsembleList(const Options& options, const EnsembleConverter& converter, InputStream& input,
                        const std::string& inputName, OutputSink& output, std::ostream& err)
{
    std::unique_ptr<OutputSink> membersFile;
    if (!OpenMembersFile(options, membersFile, err))
        return 1;
    // Ensemble value lists default to the error rule, as plain value lists do.
    const OutsideRule outside = options.outside.value_or(OutsideRule::Error);
    EnsembleListOptions listOptions;
    if (options.ensemble.percents)
        listOptions.percents = *options.ensemble.percents;
    listOptions.lineEnd = options.crlf ? LineEnd::CrLf : LineEnd::Lf;
    listOptions.missingText = options.missing.value_or("NA");
    // Error and Extend both write "error" here; Extend's values are computed by the ensemble
    // converter, which was built with Outside::Extend.
    listOptions.outsideText = outside == OutsideRule::Missing ? listOptions.missingText : "error";
    listOptions.members = membersFile != nullptr;
    int failed = 0;
    // Writes each chunk, then its member lines; a failure stores the exit status in failed and
    // returns false, which stops the list.
    EnsembleListConverter list(converter, listOptions, [&](std::string& lines, std::string& memberLines) {
        if (!output.Write(lines)) {
            failed = WriteFailed(output, err);
            return false;
        }
        if (membersFile && !WriteMembers(options, *membersFile, memberLines, err)) {
            failed = 1;
            return false;
        }
        return true;
    });
    // The list writes through its own writer, in chunks of bounded size.
    struct Fed {
        EnsembleListConverter& list;
        // The list writes through its own writer and leaves out untouched, so ConvertStream finds
        // nothing of its own to write.
        bool Feed(std::string_view piece, std::string&) { return list.Feed(piece); }
        bool Finish(std::string&) { return list.Finish(); }
    } fed{list};
    const int status = ConvertStream(input, inputName, fed, output, err);
    // A stop here comes from the writer, which has already reported and stored the status.
    if (status == kStopped)
        return failed;
    if (status != 0)
        return status;
    err << "lomarek-convert: " << DescribeEnsembleSummary(list.Summary(), converter.Members(), listOptions.missingText)
        << "\n";
    return 0;
}

} // namespace

int RunConvert(const std::vector<std::string>& args, const InputOpener& openInput, InputStream& standardInput,
               OutputSink& output, std::ostream& err)
{
    Options options;
    // A returned status ends the run at once, as after --help, --version or a usage error.
    if (const auto status = ReadCommandLine(ConvertCommandLine(options), args, output, err))
        return *status;

    // --check returns here, and no input is opened.
    if (options.check)
        return options.model.byColumn() ? RunModelCheck(options, openInput, output, err)
                                        : RunCheck(options, output, err);

    // The model: the tie points of a setting file, or the columns of a table,
    // one source per age column over the one depth column.
    DepthAgeTable settingFile;
    // Kept outside the branch: modelLineOf reads its row lines after the setting file is loaded.
    TableCheck check;
    // Kept alive for the whole run: models point into its vectors, and the ensemble reads its
    // depths.
    ModelTable columns;
    std::vector<SourceModel> models;
    if (options.model.byColumn()) {
        // A row without an error, and the cause of an undefined cell, are
        // named by the rows' lines.
        ModelTableOptions tableOptions = options.model.table;
        // Row lines are only needed for messages of the ensemble and table modes.
        tableOptions.rowLines = options.Ensemble() || !options.columns.empty();
        auto model = LoadModelTable("lomarek-convert", options.table, tableOptions, openInput, err);
        if (!model)
            return 1;
        columns = std::move(*model);
        const auto n = static_cast<std::uint32_t>(columns.depths.size());
        // Each source points into columns, which must not be changed afterwards.
        for (std::size_t k = 0; k < columns.ages.size(); ++k)
            models.push_back({columns.depths.data(), columns.ages[k].data(), n, columns.ageNames[k]});
    } else {
        // The check's counts cost little more than the load and read the same numbers.
        check = CheckSettingFile(options.table, Interpolation::Linear, settingFile, CheckDetail::Counts);
        if (!check.load.ok()) {
            err << DescribeLoadError(options.table, check.load) << "\n";
            return 1;
        }
        // Warnings go to the error stream and the conversion continues.
        if (const std::string warning =
                CheckWarningLine("lomarek-convert", ShownPath(options.table), check, "--check");
            !warning.empty())
            err << warning << "\n";
        models.push_back({settingFile.m_depths.data(), settingFile.m_ages.data(), settingFile.m_nPoints, std::string()});
    }
    // Ages become the x of each model, so the same converters turn ages into depths.
    if (options.toDepth)
        for (SourceModel& model : models)
            std::swap(model.X, model.Y);
    // Maps a model row to its line in the file; a row beyond the recorded lines of a column table
    // gives 0.
    const auto modelLineOf = [&](std::uint32_t row) -> std::uint64_t {
        if (options.model.byColumn())
            return row < columns.rowLines.size() ? columns.rowLines[row] : 0;
        return check.rowLines.LineOf(row);
    };

    std::unique_ptr<InputStream> opened;
    InputStream* input = &standardInput;
    std::string inputName = "standard input";
    // A named input is opened here, and a failure ends the run with status 1.
    if (options.input != "-") {
        OpenedInput file = openInput(options.input);
        if (!file.stream) {
            err << "lomarek-convert: cannot open input " << ShownPath(options.input) << ": " << file.error << "\n";
            return 1;
        }
        opened = std::move(file.stream);
        input = opened.get();
        inputName = "input " + ShownPath(options.input);
    }
    // Reading what is being written would never end.
    if (const auto source = input->Identity(); source && source == output.Identity()) {
        err << "lomarek-convert: " << (opened ? ShownPath(options.input) : inputName) << ": input file is output file\n";
        return 1;
    }

    std::optional<EnsembleConverter> ensemble;
    // The members are drawn before any input is read or output written, so a model that cannot be
    // drawn writes nothing.
    if (options.Ensemble()) {
        // Members drawn before the output starts, so that a model that
        // cannot be drawn writes nothing.
        const auto members = DrawEnsembleMembers("lomarek-convert", options.table, columns, options.ensemble, err);
        if (!members)
            return 1;
        // Error for value lists and Missing for tables, as in the plain modes.
        const OutsideRule outside = options.outside.value_or(options.columns.empty() ? OutsideRule::Error
                                                                                      : OutsideRule::Missing);
        // Missing and Error both reject outside values; they differ only in the text written,
        // chosen by each mode.
        ensemble.emplace(options.method, options.toDepth ? Direction::ToDepth : Direction::ToAge,
                         columns.depths.data(), members->data(), static_cast<std::uint32_t>(columns.depths.size()),
                         options.ensemble.Members(),
                         outside == OutsideRule::Extend ? Outside::Extend : Outside::Reject);
        // Ensemble value lists end here; ensemble tables go on to ConvertTable with a pointer to
        // the converter.
        if (options.columns.empty())
            return ConvertEnsembleList(options, *ensemble, *input, inputName, output, err);
    }
    if (!options.columns.empty())
        return ConvertTable(options, std::move(models), ensemble ? &*ensemble : nullptr, modelLineOf, *input, inputName,
                            opened ? ShownPath(options.input) : inputName, output, err);
    // A plain value list defaults to the error rule.
    const OutsideRule outside = options.outside.value_or(OutsideRule::Error);
    const SourceModel& model = models.front();
    // A plain setting file keeps the window's rule; a model read by column is
    // read either way, as data tables read it.
    ValueListConverter converter(options.method, model.X, model.Y, model.n,
                                 options.crlf ? LineEnd::CrLf : LineEnd::Lf,
                                 outside == OutsideRule::Extend ? Outside::Extend : Outside::Reject,
                                 outside == OutsideRule::Missing ? options.missing.value_or("NA") : "error",
                                 options.model.byColumn() ? SourceOrder::EitherWay : SourceOrder::AsWritten);
    // This converter's Feed returns nothing, so the stream never stops early: the status is 0 or
    // the 1 of a read or write failure.
    return ConvertStream(*input, inputName, converter, output, err);
}

} // namespace lomarek
