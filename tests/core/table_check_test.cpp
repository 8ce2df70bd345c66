/*
 * Tests the depth-age table checker. CheckSettingFile reads a tie-point table from a source or a
 * path, fills a DepthAgeTable and returns a TableCheck holding findings, warning and note counts,
 * the load status and column summaries. FormatCheckReport, TableStateText, CheckWarningLine and
 * CheckWarningSummary each render that result as text. Each table-driven case is run three times:
 * with full detail, with CheckDetail::Counts, and through plain ReadSettingFile, which shows the
 * check never changes the counts or the loaded values. Further tests cover the cap on findings per
 * kind and CheckTiePoints on a table built in memory, whose findings name rows counted from zero.
 */
#include "lomarek/table_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace lomarek {
namespace {

// One table-driven case: the file text, the interpolation method, and the load status and full
// report expected for it.
struct CheckCase {
    const char* name;
    std::string text;
    // Spline notes depend on this: the same text gives three notes with kSpline and none with
    // kLinear.
    Interpolation method;
    LoadStatus status;
    // The whole FormatCheckReport output for a file named t.txt. It holds the findings as
    // t.txt:line, then the row and rate summary, then a count line that is left out when there are
    // no warnings or notes.
    std::string report;
};

// Short aliases keep each case row readable.
constexpr Interpolation kLinear = Interpolation::Linear;
constexpr Interpolation kSpline = Interpolation::Spline;

const std::vector<CheckCase>& CheckCases()
{
    // Built once on the first call and shared by every later one. Rates are depth change over age
    // change for each interval. For the clean case these are 1/100 = 0.01 and 1/200 = 0.005, and
    // the median of the two is their mean, 0.0075. In equal_depths the rates are 0.01, 0 and 0.01,
    // so the median is 0.01 and the zero rate draws its own warning. A field with no number reads
    // as 0, which is how the byte-order mark case gets depth 0.
    static const std::vector<CheckCase> cases = {
        {"clean_table_gives_the_summary_alone", "// d a\n0 0\n1 100\n2 300\n", kLinear, LoadStatus::Loaded,
         "3 rows, depth 0 to 2 (increasing), age 0 to 300 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.005, median 0.0075, largest 0.01\n"},
        {"ranges_take_the_decimals_of_the_most_precise_value", "0.00 -57\n0.42 310\n6.30 9350\n", kLinear,
         LoadStatus::Loaded,
         "3 rows, depth 0.00 to 6.30 (increasing), age -57 to 9350 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.0006504, median 0.0008974, largest 0.001144\n"},
        {"text_after_the_number", "5 1000 yr\n6 2000\n", kLinear, LoadStatus::Loaded,
         "t.txt:1: warning: text after the age's number is ignored: it reads as 1000\n"
         "2 rows, depth 5 to 6 (increasing), age 1000 to 2000 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.001, median 0.001, largest 0.001\n"
         "1 warning\n"},
        {"field_without_a_number", "x 100\n1 200\n", kLinear, LoadStatus::Loaded,
         "t.txt:1: warning: the depth holds no number and reads as 0\n"
         "2 rows, depth 0 to 1 (increasing), age 100 to 200 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.01, median 0.01, largest 0.01\n"
         "1 warning\n"},
        {"decimal_comma", "0 0\n1,37 1290\n2 2000\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: the first space separates depth from age, although the line also holds a tab or comma\n"
         "t.txt:2: warning: a decimal comma cuts the depth short: it reads as 1\n"
         "3 rows, depth 0 to 2 (increasing), age 0 to 2000 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.0007752, median 0.001092, largest 0.001408\n"
         "2 warnings\n"},
        {"space_wins_over_a_comma", "0 0\n1, 100\n2 200\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: the first space separates depth from age, although the line also holds a tab or comma\n"
         "t.txt:2: warning: text after the depth's number is ignored: it reads as 1\n"
         "3 rows, depth 0 to 2 (increasing), age 0 to 200 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.01, median 0.01, largest 0.01\n"
         "2 warnings\n"},
        {"tab_wins_over_a_comma", "0\t0\n1,5\t100\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: the first tab separates depth from age, although the line also holds a comma\n"
         "t.txt:2: warning: a decimal comma cuts the depth short: it reads as 1\n"
         "2 rows, depth 0 to 1 (increasing), age 0 to 100 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.01, median 0.01, largest 0.01\n"
         "2 warnings\n"},
        {"equal_depths", "0 0\n1 100\n1 200\n2 300\n", kLinear, LoadStatus::Loaded,
         "t.txt:3: warning: depth 1 repeats that of line 2: a depth converted on this interval of no width gives nan or inf\n"
         "t.txt:3: warning: zero sedimentation rate from line 2 to here\n"
         "4 rows, depth 0 to 2 (increasing), age 0 to 300 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0, median 0.01, largest 0.01\n"
         "2 warnings\n"},
        {"equal_ages_with_the_spline", "0 0\n1 100\n2 100\n3 300\n", kSpline, LoadStatus::Loaded,
         "t.txt:3: warning: age 100 repeats that of line 2: ages converted on this interval of no width and on the "
         "intervals beside it, from line 1 to line 4, give nan or inf in value lists and the missing marker in data tables\n"
         "t.txt:3: warning: infinite sedimentation rate from line 2 to here\n"
         "t.txt:3: note: the depth-to-age spline overshoots between line 2 and here: depth 1.666667 converts to age "
         "96.296296, beyond the tie ages 100 and 100\n"
         "4 rows, depth 0 to 3 (increasing), age 0 to 300 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.005, median 0.01, largest inf\n"
         "2 warnings, 1 note\n"},
        {"both_values_repeat", "0 0\n0 0\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: depth 0 repeats that of line 1: a depth converted on this interval of no width gives nan or inf\n"
         "t.txt:2: warning: age 0 repeats that of line 1: an age converted on this interval of no width gives nan or inf\n"
         "t.txt:2: warning: the sedimentation rate from line 1 to here is not a number\n"
         "2 rows, depth 0 to 0 (constant), age 0 to 0 (constant)\n"
         "sedimentation rate (depth per unit of age): none\n"
         "3 warnings\n"},
        {"falling_columns", "3 300\n2 200\n1 100\n", kLinear, LoadStatus::Loaded,
         "t.txt:1: warning: depth decreases down the table: every depth in a value list converts to \"error\"; data "
         "tables read the column from its other end\n"
         "t.txt:1: warning: age decreases down the table: every age in a value list converts to \"error\"; data "
         "tables read the column from its other end\n"
         "3 rows, depth 1 to 3 (decreasing), age 100 to 300 (decreasing)\n"
         "sedimentation rate (depth per unit of age): least 0.01, median 0.01, largest 0.01\n"
         "2 warnings\n"},
        {"falling_column_with_a_repeat", "3 0\n3 100\n1 200\n", kLinear, LoadStatus::Loaded,
         "t.txt:1: warning: depth decreases down the table: every depth in a value list converts to \"error\" except "
         "a repeated one, which gives nan or inf; data tables read the column from its other end\n"
         "t.txt:2: warning: depth 3 repeats that of line 1: a depth converted on this interval of no width gives nan or inf\n"
         "t.txt:2: warning: zero sedimentation rate from line 1 to here\n"
         "t.txt:3: warning: negative sedimentation rate -0.02 from line 2 to here: depth and age change in opposite "
         "directions (an age reversal)\n"
         "3 rows, depth 1 to 3 (decreasing), age 0 to 200 (increasing)\n"
         "sedimentation rate (depth per unit of age): least -0.02, median -0.01, largest 0\n"
         "4 warnings\n"},
        {"turns_and_an_interval_nothing_reaches", "0 0\n10 100\n5 200\n8 300\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: depth turns from increasing to decreasing here: no depth converts on the falling intervals "
         "down to line 3\n"
         "t.txt:3: warning: depth turns from decreasing to increasing here\n"
         "t.txt:3: warning: negative sedimentation rate -0.05 from line 2 to here: depth and age change in opposite "
         "directions (an age reversal)\n"
         "t.txt:4: warning: no depth reaches the interval from line 3 to here: earlier intervals hold every depth in "
         "it, and the first one wins\n"
         "4 rows, depth 0 to 10 (changing direction), age 0 to 300 (increasing)\n"
         "sedimentation rate (depth per unit of age): least -0.05, median 0.03, largest 0.1\n"
         "4 warnings\n"},
        {"column_that_falls_first", "5 0\n3 100\n4 200\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: depth turns from decreasing to increasing here: no depth converts on the falling "
         "intervals from line 1\n"
         "t.txt:2: warning: negative sedimentation rate -0.02 from line 1 to here: depth and age change in opposite "
         "directions (an age reversal)\n"
         "3 rows, depth 3 to 5 (changing direction), age 0 to 200 (increasing)\n"
         "sedimentation rate (depth per unit of age): least -0.02, median -0.005, largest 0.01\n"
         "2 warnings\n"},
        {"age_reversal", "0 0\n1 200\n2 100\n3 300\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: age turns from increasing to decreasing here: no age converts on the falling intervals "
         "down to line 3\n"
         "t.txt:3: warning: age turns from decreasing to increasing here\n"
         "t.txt:3: warning: negative sedimentation rate -0.01 from line 2 to here: depth and age change in opposite "
         "directions (an age reversal)\n"
         "4 rows, depth 0 to 3 (increasing), age 0 to 300 (changing direction)\n"
         "sedimentation rate (depth per unit of age): least -0.01, median 0.005, largest 0.005\n"
         "3 warnings\n"},
        {"zero_rate_without_a_repeat", "0 0\n1 1e400\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: zero sedimentation rate from line 1 to here\n"
         "2 rows, depth 0 to 1 (increasing), age 0 to inf (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0, median 0, largest 0\n"
         "1 warning\n"},
        {"infinite_rate_without_a_repeat", "0 0\n1e400 1\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: infinite sedimentation rate from line 1 to here\n"
         "2 rows, depth 0 to inf (increasing), age 0 to 1 (increasing)\n"
         "sedimentation rate (depth per unit of age): least inf, median inf, largest inf\n"
         "1 warning\n"},
        {"spline_notes_alone_leave_the_table_clean", "0 0\n1 10\n1.1 20\n10 30\n", kSpline, LoadStatus::Loaded,
         "t.txt:2: note: the depth-to-age spline overshoots between line 1 and here: depth 0.298142 converts to age "
         "-0.722769, beyond the tie ages 0 and 10\n"
         "t.txt:3: note: the cubic spline's curve of depth over age turns back between ages 10.0 and 15.4 (drawn red "
         "in the plot)\n"
         "t.txt:4: note: the depth-to-age spline overshoots between line 3 and here: depth 5.041888 converts to age "
         "80.151971, beyond the tie ages 20 and 30\n"
         "4 rows, depth 0.0 to 10.0 (increasing), age 0 to 30 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.01, median 0.1, largest 0.89\n"
         "3 notes\n"},
        {"linear_method_has_no_spline_notes", "0 0\n1 10\n1.1 20\n10 30\n", kLinear, LoadStatus::Loaded,
         "4 rows, depth 0.0 to 10.0 (increasing), age 0 to 30 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.01, median 0.1, largest 0.89\n"},
        {"spline_turning_back_where_depth_falls", "0 0\n10 10\n5 20\n20 30\n", kSpline, LoadStatus::Loaded,
         "t.txt:2: warning: depth turns from increasing to decreasing here: no depth converts on the falling intervals "
         "down to line 3\n"
         "t.txt:2: note: the depth-to-age spline overshoots between line 1 and here: depth 8.164966 converts to age "
         "10.886621, beyond the tie ages 0 and 10\n"
         "t.txt:3: warning: depth turns from decreasing to increasing here\n"
         "t.txt:3: warning: negative sedimentation rate -0.5 from line 2 to here: depth and age change in opposite "
         "directions (an age reversal)\n"
         "t.txt:3: note: the cubic spline's curve of depth over age turns back between ages 10.0 and 19.9 (drawn red "
         "in the plot)\n"
         "4 rows, depth 0 to 20 (changing direction), age 0 to 30 (increasing)\n"
         "sedimentation rate (depth per unit of age): least -0.5, median 1, largest 1.5\n"
         "3 warnings, 2 notes\n"},
        {"byte_order_mark", "\xEF\xBB\xBF" "0 0\n1 100\n", kLinear, LoadStatus::Loaded,
         "t.txt:1: warning: a UTF-8 byte-order mark starts the file and is read as part of this line\n"
         "t.txt:1: warning: the depth holds no number and reads as 0\n"
         "2 rows, depth 0 to 1 (increasing), age 0 to 100 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.01, median 0.01, largest 0.01\n"
         "2 warnings\n"},
        {"ctrl_z", "0 0\n1 100\n\x1a" "2 200\n", kLinear, LoadStatus::Loaded,
         "t.txt:3: warning: a Ctrl-Z (byte 0x1A) ends the input here: nothing after it is read\n"
         "2 rows, depth 0 to 1 (increasing), age 0 to 100 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.01, median 0.01, largest 0.01\n"
         "1 warning\n"},
        {"carriage_returns_alone_fail_the_load", "0 0\r1 1\r2 2\r", kLinear, LoadStatus::TooFewRows,
         "t.txt:1: warning: text after the age's number is ignored: it reads as 0\n"
         "t.txt:1: warning: a carriage return without a line feed does not end a line: lines that end in CR alone "
         "run together\n"},
        {"comma_delimiter_is_not_a_decimal_comma", "0,0\n1,5,3\n2,700\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: the line holds 3 comma-separated values: the first is the depth, the second the age (5), "
         "and the rest is ignored\n"
         "3 rows, depth 0 to 2 (increasing), age 0 to 700 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.001439, median 0.1007, largest 0.2\n"
         "1 warning\n"},
        {"semicolons_with_decimal_commas", "0,5;10\n1,5;20\n", kLinear, LoadStatus::Loaded,
         "t.txt:1: warning: the line looks like semicolon-separated values with decimal commas: its first comma "
         "separates depth 0 from age 5, and the rest from the next semicolon or comma is ignored\n"
         "t.txt:2: warning: the line looks like semicolon-separated values with decimal commas: its first comma "
         "separates depth 1 from age 5, and the rest from the next semicolon or comma is ignored\n"
         "t.txt:2: warning: age 5 repeats that of line 1: an age converted on this interval of no width gives nan or "
         "inf\n"
         "t.txt:2: warning: infinite sedimentation rate from line 1 to here\n"
         "2 rows, depth 0 to 1 (increasing), age 5 to 5 (constant)\n"
         "sedimentation rate (depth per unit of age): least inf, median inf, largest inf\n"
         "4 warnings\n"},
        {"largest_doubles_in_a_readable_range", "0 -1e308\n1 1e308\n", kLinear, LoadStatus::Loaded,
         "t.txt:2: warning: zero sedimentation rate from line 1 to here\n"
         "2 rows, depth 0 to 1 (increasing), age -1e+308 to 1e+308 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0, median 0, largest 0\n"
         "1 warning\n"},
        {"line_without_separator_keeps_the_findings_before_it", "0 0\n1 x\n2;2\n", kLinear, LoadStatus::NoSeparator,
         "t.txt:2: warning: the age holds no number and reads as 0\n"},
    };
    return cases;
}

TEST(CheckSettingFile, ReportsEachFindingWithItsLine)
{
    // Each pass gets its own source and table, so no pass sees another's read position or rows.
    for (const CheckCase& c : CheckCases()) {
        // Names the failing case in the test output, since all cases share this one test.
        SCOPED_TRACE(c.name);
        DepthAgeTable checked;
        MemorySource source(c.text);
        // The first pass uses full detail; its report is compared in full.
        const TableCheck check = CheckSettingFile(source, c.method, checked);
        EXPECT_EQ(check.load.status, c.status);
        EXPECT_EQ(FormatCheckReport("t.txt", check), c.report);

        DepthAgeTable counted;
        MemorySource once(c.text);
        // With CheckDetail::Counts no findings are kept, but the warning and note counts and the
        // window text must match the full pass.
        const TableCheck counts = CheckSettingFile(once, c.method, counted, CheckDetail::Counts);
        EXPECT_TRUE(counts.findings.empty());
        EXPECT_EQ(counts.warnings, check.warnings);
        EXPECT_EQ(counts.notes, check.notes);
        EXPECT_EQ(TableStateText(counts), TableStateText(check));

        DepthAgeTable loaded;
        MemorySource again(c.text);
        // The plain loader must stop at the same line with the same status and load the same
        // values, so checking alters nothing that gets loaded.
        const LoadResult plain = ReadSettingFile(again, loaded);
        EXPECT_EQ(check.load.status, plain.status);
        EXPECT_EQ(check.load.line, plain.line);
        EXPECT_EQ(checked.m_depths, loaded.m_depths);
        EXPECT_EQ(checked.m_ages, loaded.m_ages);
        // Fields are compared directly because the loaded table is the contract, not its printout.
        EXPECT_EQ(checked.m_nPoints, loaded.m_nPoints);
    }
}

// A table with a finding on every line: the first ones of each kind in line
// order, then how many more; the counts stay exact.
TEST(CheckSettingFile, KeepsTheFirstFindingsOfEachKind)
{
    std::string text;
    std::string expected;
    // Three rows past the cap. The hard-coded "23 rows", "depth 0 to 22" and "3 more" below hold
    // only when kFindingsPerKind is 20.
    const std::size_t rows = kFindingsPerKind + 3;
    for (std::size_t k = 0; k < rows; ++k) {
        const std::string line = std::to_string(k + 1);
        // Each line reads like "2 20 yr": the trailing text draws one warning per line, and every
        // interval has rate 1/10 = 0.1.
        text += std::to_string(k) + " " + std::to_string(k * 10) + " yr\n";
        if (k < kFindingsPerKind) {
            expected += "t.txt:" + line + ": warning: text after the age's number is ignored: it reads as " +
                        std::to_string(k * 10) + "\n";
        }
    }
    // Past the cap a kind keeps only a count, shown as this one line after the findings it kept.
    expected += "... and 3 more like this\n";
    expected += "23 rows, depth 0 to 22 (increasing), age 0 to 220 (increasing)\n"
                "sedimentation rate (depth per unit of age): least 0.1, median 0.1, largest 0.1\n"
                "23 warnings\n";
    DepthAgeTable table;
    MemorySource source(text);
    const TableCheck check = CheckSettingFile(source, kLinear, table);
    // The stored findings stop at the cap while the warning count still covers every row.
    EXPECT_EQ(check.findings.size(), kFindingsPerKind);
    EXPECT_EQ(check.warnings, rows);
    EXPECT_EQ(FormatCheckReport("t.txt", check), expected);
}

TEST(CheckWarningLine, OneLineWhenTheCheckWarns)
{
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"clean", "// depth age\n0 1.5\n1 2\n", ""},
        {"notes_alone", "0 0\n1 10\n1.1 20\n10 30\n", ""},
        {"header_read_as_a_tie_point", "depth age\n0.5 1.5\n1 2\n",
         "lomarek-convert: warning: model.csv: 1 line may be misread (line 1 reads as the tie point 0 0); --check "
         "lists it"},
        {"two_lines_and_table_warnings", "0 0\n1,5 100\n1 200 yr\n",
         "lomarek-convert: warning: model.csv: 2 lines may be misread (line 2 reads as the tie point 1 100), 2 other "
         "warnings; --check lists them"},
        {"table_warnings_alone", "0 0\n1 100\n1 200\n",
         "lomarek-convert: warning: model.csv: 2 warnings; --check lists them"},
        {"one_table_warning", "0 0\n1 1e400\n", "lomarek-convert: warning: model.csv: 1 warning; --check lists it"},
        {"carriage_return_inside_a_line", "0 0\r\r\n1 100\n",
         "lomarek-convert: warning: model.csv: 1 line may be misread (line 1 reads as the tie point 0 0); --check "
         "lists it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthAgeTable table;
        MemorySource source(c.text);
        // Counts detail is enough: the line is built from counts and the first misread line, which
        // survive without stored findings.
        const TableCheck check = CheckSettingFile(source, kLinear, table, CheckDetail::Counts);
        // The tool name, file name and option are passed in; none is fixed inside the line.
        EXPECT_EQ(CheckWarningLine("lomarek-convert", "model.csv", check, "--check"), c.line);
    }
}

TEST(TableStateText, OneLineForTheWindow)
{
    testing::TempDir dir;
    struct StateCase {
        const char* name;
        std::string path;
        Interpolation method;
        std::string text;
    };
    // Warnings are counted and point to the tool's --check option, while notes are not counted.
    // Load failures give a short reason instead of ranges: a directory is "not a regular file",
    // while a missing file and an empty path both give "cannot be opened". The first case reads an
    // example file whose location is given by a build macro.
    const StateCase cases[] = {
        {"loaded", LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt", kLinear,
         "13 tie points, depth 0.00 to 6.30, age -57 to 9350"},
        {"one_warning", dir.Write("one.txt", "5 1000 yr\n6 2000\n"), kLinear,
         "2 tie points, depth 5 to 6, age 1000 to 2000; 1 warning: lomarek-convert --check shows it"},
        {"two_warnings", dir.Write("two.txt", "0 0\n1, 100\n2 200\n"), kLinear,
         "3 tie points, depth 0 to 2, age 0 to 200; 2 warnings: lomarek-convert --check shows them"},
        {"notes_are_not_counted", dir.Write("notes.txt", "0 0\n1 10\n1.1 20\n10 30\n"), kSpline,
         "4 tie points, depth 0.0 to 10.0, age 0 to 30"},
        {"largest_doubles_readable", dir.Write("huge.txt", "0 -1e308\n1 1e308\n"), kLinear,
         "2 tie points, depth 0 to 1, age -1e+308 to 1e+308; 1 warning: lomarek-convert --check shows it"},
        {"no_separator", dir.Write("semicolons.txt", "// d;a\n0 0\n1;1\n"), kLinear, "line 3 has no space, tab or comma"},
        {"one_row", dir.Write("single.txt", "0 0\n"), kLinear, "fewer than two rows"},
        {"directory", dir.path().string(), kLinear, "not a regular file"},
        {"missing", (dir.path() / "missing.txt").string(), kLinear, "cannot be opened"},
        {"empty_path", "", kLinear, "cannot be opened"},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        DepthAgeTable table;
        // The path overload opens the file itself, which is how open failures reach the state
        // text.
        EXPECT_EQ(TableStateText(CheckSettingFile(c.path, c.method, table)), c.text);
    }
}

TEST(CheckWarningSummary, OneLineNamingTheFirstMisreadLine)
{
    struct SummaryCase {
        const char* name;
        std::string text;
        std::string summary;
    };
    const SummaryCase cases[] = {
        {"header_read_as_a_tie_point", "depth age\n1.5 100\n2 200\n",
         "model.csv: 1 line may be misread (line 1 reads as the tie point 0 0)"},
        {"three_lines_the_first_named", "0 0\n1 10 yr\n2,5 20\n3 30 ka\n",
         "model.csv: 3 lines may be misread (line 2 reads as the tie point 1 10)"},
        {"misread_and_a_reversal", "0 0\n1 100 yr\n2 50\n",
         "model.csv: 1 line may be misread (line 2 reads as the tie point 1 100), 2 other warnings"},
        {"table_warnings_alone", "0 0\n1 100\n2 50\n", "model.csv: 2 warnings"},
        {"ctrl_z_line_is_no_row", "0 0\n1 100\n\x1a" "2 200\n", "model.csv: 1 line may be misread (line 3)"},
        {"notes_alone_say_nothing", "0 0\n1 10\n1.1 20\n10 30\n", ""},
        {"clean", "0 0\n1 100\n", ""},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        DepthAgeTable table;
        MemorySource source(c.text);
        // kSpline is used so that spline notes do arise, which shows that they stay out of the
        // summary.
        EXPECT_EQ(CheckWarningSummary("model.csv", CheckSettingFile(source, kSpline, table)), c.summary);
    }
}

TEST(CheckTiePoints, NamesRowsCountedFromZero)
{
    DepthAgeTable table;
    // Filled directly, with no text parsed, so findings name rows counted from zero, and the
    // messages say row instead of line.
    table.m_depths = {0, 10, 10, 5};
    table.m_ages = {0, 100, 200, 300};
    table.m_nPoints = 4;
    // Rates: row 0 to 1 is 10/100 = 0.1, row 1 to 2 is 0/100 = 0 (the repeated depth 10), and row
    // 2 to 3 is (5 - 10)/(300 - 200) = -0.05, the reversal.
    const TableCheck check = CheckTiePoints(table, kLinear);
    std::string report;
    for (const Finding& finding : check.findings)
        report += std::to_string(finding.line) + ": " + finding.message + "\n";
    EXPECT_EQ(report,
              "2: depth 10 repeats that of row 1: a depth converted on this interval of no width gives nan or inf\n"
              "2: depth turns from increasing to decreasing here: no depth converts on the falling intervals down to "
              "row 3\n"
              "2: zero sedimentation rate from row 1 to here\n"
              "3: negative sedimentation rate -0.05 from row 2 to here: depth and age change in opposite directions "
              "(an age reversal)\n");
    EXPECT_EQ(check.rows, 4u);
    // Depth rises, repeats, then falls, so the column counts as changing direction.
    EXPECT_EQ(check.depth.direction, ColumnDirection::Changing);
    // No text was read, so no line can be misread.
    EXPECT_EQ(check.misread.count, 0u);
}

} // namespace
} // namespace lomarek
