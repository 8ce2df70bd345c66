/*
 * Checks the converter's ensemble mode by running RunConvert in-process and comparing its bytes
 * with what the core library gives for the same settings. The EnsembleMode fixture writes a plain
 * tie table into a fresh temp dir and keeps the tie depths, ages and errors. RunWithErrors swaps
 * that table for a CSV model with an error column, so the converter draws members. FromCore feeds
 * the same numbers to DrawAgeModels and EnsembleConverter to build the expected quantile and
 * member lines. The tests cover value lists, seeds, outside rules, members files, undrawable
 * models, usage errors and data tables, and end with the bundled example model.
 */
#include "convert_command.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lomarek/decimal.h"
#include "lomarek/ensemble.h"
#include "scripted_streams.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

using testing::CollectingSink;
using testing::Outcome;
using testing::ScriptedInput;

// A model read by column: depth, age and error columns, NA for an error
// that is not a number.
std::string ModelText(const std::vector<double>& depths, const std::vector<double>& ages,
                      const std::vector<double>& errors)
{
    // The header names match the column options that RunWithErrors inserts after the model path,
    // so the converter finds depth, age and sd by name.
    std::string text = "depth,age,sd\n";
    for (std::size_t r = 0; r < depths.size(); ++r) {
        AppendFixed(text, depths[r]);
        text += ',';
        AppendFixed(text, ages[r]);
        text += ',';
        // A value differs from itself only when it is NaN, so a NaN error becomes an NA cell; the
        // "missing error" case uses this to give one row no error.
        if (errors[r] == errors[r])
            AppendFixed(text, errors[r]);
        else
            text += "NA";
        text += '\n';
    }
    return text;
}

// Members initialize in declaration order, so dir exists before table is written into it; each
// test gets its own directory and files.
class EnsembleMode : public ::testing::Test {
protected:
    testing::TempDir dir;
    // Depths 0, 1, 2 m; ages 0, 100, 300 years with errors of 5, 10 and 20.
    std::string table = dir.Write("table.txt", "// depth age\n0 0\n1 100\n2 300\n");
    std::vector<double> depths{0, 1, 2};
    std::vector<double> ages{0, 100, 300};
    // FromCore always draws with these errors, while RunWithErrors writes whatever tieErrors it is
    // given; the two agree only when a test passes errors.
    std::vector<double> errors{5, 10, 20};

    // The converter on args, with the table file replaced by the model of
    // depths, ages and these errors read by column.
    Outcome RunWithErrors(std::vector<std::string> args, const std::string& input,
                          const std::vector<double>& tieErrors)
    {
        // The bound a + 1 < size keeps args[a + 1] valid, and only a "--table" followed by this
        // fixture's table path is replaced; any other table path leaves args as given.
        for (std::size_t a = 0; a + 1 < args.size(); ++a) {
            if (args[a] == "--table" && args[a + 1] == table) {
                args[a + 1] = dir.Write("model.csv", ModelText(depths, ages, tieErrors));
                // Inserting at a + 2 puts the column options right after the new model path; the
                // break stops the scan from running over the inserted entries.
                args.insert(args.begin() + static_cast<std::ptrdiff_t>(a) + 2,
                            {"--table-depth", "depth", "--table-age", "age", "--table-age-error", "sd"});
                break;
            }
        }
        // The whole input arrives as a single scripted chunk.
        ScriptedInput in({input});
        CollectingSink out;
        std::ostringstream err;
        // OpenInputFile lets the converter open real files such as the model and a members file.
        const int status = RunConvert(args, OpenInputFile, in, out, err);
        return {status, out.text, err.str()};
    }

    // What the core gives for these values, as the converter writes it.
    struct Expected {
        // One quantile line per input value, cells joined by tabs.
        std::vector<std::string> lines;
        // One line per input value holding every member's value, joined by tabs.
        std::vector<std::string> memberLines;
    };
    // The defaults Outside::Reject and Reversals::Redraw are the settings the tests use when they
    // pass no '--outside' or '--keep-reversals'.
    Expected FromCore(const std::vector<double>& xs, std::uint32_t members, std::uint64_t seed, Direction direction,
                      Interpolation method, const std::vector<double>& percents, Outside outside = Outside::Reject,
                      Reversals reversals = Reversals::Redraw)
    {
        std::vector<double> drawn;
        // EXPECT_TRUE records a failed draw but goes on, so a failure shows up as a test error
        // instead of a crash.
        EXPECT_TRUE(DrawAgeModels(depths.data(), ages.data(), errors.data(), 3, {members, seed, reversals}, drawn));
        const EnsembleConverter converter(method, direction, depths.data(), drawn.data(), 3, members, outside);
        // Quantiles are laid out value by value with one slot per percentage: 3 values and 3
        // percentages give 9 slots, and value k's slot j is at k * 3 + j.
        std::vector<double> quantiles(xs.size() * percents.size());
        std::vector<Coverage> coverage(xs.size());
        // Member values follow the same row-major layout: 3 values through 200 members take 600
        // slots.
        std::vector<double> values(xs.size() * members);
        // A bool array rather than std::vector<bool>, because Convert needs a plain bool pointer.
        auto converted = std::make_unique<bool[]>(xs.size() * members);
        converter.Convert(xs.data(), xs.size(), percents.data(), percents.size(), quantiles.data(), coverage.data(),
                          values.data(), converted.get());
        Expected expected;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            std::string line, memberLine;
            for (std::size_t j = 0; j < percents.size(); ++j) {
                if (j > 0)
                    line += '\t';
                // Numbers appear only when every member covers the value; partial cover gives NA
                // and no cover gives error in every cell, the markers the converter writes without
                // '--missing' or '--outside'.
                if (coverage[k] == Coverage::All)
                    AppendFixed(line, quantiles[k * percents.size() + j]);
                else
                    line += coverage[k] == Coverage::Some ? "NA" : "error";
            }
            for (std::uint32_t m = 0; m < members; ++m) {
                if (m > 0)
                    memberLine += '\t';
                // A member that could not convert the value writes error in its own cell.
                if (converted[k * members + m])
                    AppendFixed(memberLine, values[k * members + m]);
                else
                    memberLine += "error";
            }
            expected.lines.push_back(line);
            expected.memberLines.push_back(memberLine);
        }
        return expected;
    }
};

// The end is appended after every line, the last one included; an empty list gives an empty
// string.
std::string Joined(const std::vector<std::string>& lines, const char* end = "\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// Each case gives the same settings twice, once as converter arguments and once as core
// parameters, so the two outputs must match byte for byte.
TEST_F(EnsembleMode, ValueListsGiveTheCoresQuantilesPerLine)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::vector<double> xs;
        std::uint32_t members;
        std::uint64_t seed;
        Direction direction;
        Interpolation method;
        std::vector<double> percents;
        std::string summary;
    };
    // With '--ensemble' alone the core side uses seed 1, linear, to age and 2.5,50,97.5;
    // 18446744073709551615 is the largest 64-bit seed, CRLF input is read like LF, and
    // '--quantiles' without '--ensemble' draws 1000 members.
    const std::vector<Case> cases = {
        {"defaults", {"--ensemble", "200"}, "0.5\n1.5\n3\n", {0.5, 1.5, 3}, 200, 1, Direction::ToAge,
         Interpolation::Linear, {2.5, 50, 97.5},
         "3 values through 200 members: 2 converted, 0 partly covered (NA), 1 outside every member"},
        {"seed, spline, own quantiles",
         {"--ensemble=50", "--seed", "18446744073709551615", "--method", "spline", "--quantiles", "5,50,95,100"},
         "0\r\n1.25\r\n", {0, 1.25}, 50, 18446744073709551615ull, Direction::ToAge, Interpolation::Spline,
         {5, 50, 95, 100},
         "2 values through 50 members: 2 converted, 0 partly covered (NA), 0 outside every member"},
        {"to depth, partly covered at the ends",
         {"--ensemble", "100", "--to", "depth", "--quantiles", "50"}, "1\n150\n299\n1000\n", {1, 150, 299, 1000},
         100, 1, Direction::ToDepth, Interpolation::Linear, {50},
         "4 values through 100 members: 1 converted, 2 partly covered (NA), 1 outside every member"},
        {"quantiles alone draw 1000 members", {"--quantiles", "50"}, "1\n", {1}, 1000, 1, Direction::ToAge,
         Interpolation::Linear, {50},
         "1 value through 1000 members: 1 converted, 0 partly covered (NA), 0 outside every member"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--table", table};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The fixture's errors go to both sides, so the model file and the core draw from the same
        // tie errors.
        const Outcome outcome = RunWithErrors(args, c.input, errors);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, Joined(FromCore(c.xs, c.members, c.seed, c.direction, c.method, c.percents).lines));
        EXPECT_EQ(outcome.err, "lomarek-convert: " + c.summary + "\n");
    }
}

// Same seed twice must give identical output; seed 43 instead of 42 must change it.
TEST_F(EnsembleMode, SameSeedSameBytesOtherSeedOtherBytes)
{
    const std::string input = "0.1\n0.7\n1.3\n1.9\n";
    const std::vector<std::string> args{"--table", table, "--ensemble", "500", "--seed", "42"};
    const Outcome first = RunWithErrors(args, input, errors);
    EXPECT_EQ(RunWithErrors(args, input, errors).out, first.out);
    EXPECT_NE(RunWithErrors({"--table", table, "--ensemble", "500", "--seed", "43"}, input, errors).out, first.out);
}

// With 20 members converting ages to depth, the inputs 1, 150 and 1000 give a partly covered
// value, a fully covered value and a value outside every member.
TEST_F(EnsembleMode, OutsideRulesMissingMarkerAndLineEnds)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
    };
    const auto median = [&](double x) {
        return FromCore({x}, 20, 1, Direction::ToDepth, Interpolation::Linear, {50}).lines[0];
    };
    const auto extended = [&](double x) {
        return FromCore({x}, 20, 1, Direction::ToDepth, Interpolation::Linear, {50}, Outside::Extend).lines[0];
    };
    // '--missing' changes only the NA marker, '--outside missing' sends outside values to that
    // marker too, and '--outside extend' gives numbers at both ends, matched by Outside::Extend on
    // the core side.
    const std::vector<Case> cases = {
        {"error", {}, "NA\n" + median(150) + "\nerror\n"},
        {"missing marker", {"--missing", "-"}, "-\n" + median(150) + "\nerror\n"},
        {"outside missing", {"--outside", "missing", "--missing", "?"}, "?\n" + median(150) + "\n?\n"},
        {"extend", {"--outside", "extend"}, extended(1) + "\n" + median(150) + "\n" + extended(1000) + "\n"},
        {"crlf", {"--crlf"}, "NA\r\n" + median(150) + "\r\nerror\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--table", table, "--ensemble", "20", "--to", "depth", "--quantiles", "50"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunWithErrors(args, "1\n150\n1000\n", errors);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, c.expected);
    }
}

// A members file gets one line per input value; '--keep-reversals' on the converter side is
// matched by Reversals::Keep.
TEST_F(EnsembleMode, MembersFileHoldsEveryMembersValue)
{
    const std::string members = (dir.path() / "members.tsv").string();
    const Outcome outcome = RunWithErrors(
        {"--table", table, "--ensemble", "7", "--seed", "5", "--members", members, "--keep-reversals"},
        "0.5\n2.5\n1\n", errors);
    EXPECT_EQ(outcome.status, 0);
    // No '--quantiles' was given, so the default 2.5, 50 and 97.5 are expected.
    const Expected expected = FromCore({0.5, 2.5, 1}, 7, 5, Direction::ToAge, Interpolation::Linear,
                                       {2.5, 50, 97.5}, Outside::Reject, Reversals::Keep);
    EXPECT_EQ(outcome.out, Joined(expected.lines));
    EXPECT_EQ(testing::ReadFile(members), Joined(expected.memberLines));

    // Many members: the members' lines go out in several chunks.
    const Outcome many = RunWithErrors({"--table", table, "--ensemble", "3000", "--members", members},
                                       std::string(400, '\n') + "1.5\n0.25\n" + "1\n1\n1\n", errors);
    EXPECT_EQ(many.status, 0);
    // The 400 blank lines give no member lines; only the five values appear, each with 3000
    // tab-separated member values.
    EXPECT_EQ(testing::ReadFile(members),
              Joined(FromCore({1.5, 0.25, 1, 1, 1}, 3000, 1, Direction::ToAge, Interpolation::Linear, {50})
                         .memberLines));

    // A members file that fills up stops the run, in either mode.
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, std::vector<std::string>{"--column", "2"}}) {
        // /dev/full takes the open but fails each write, so the run must stop with status 1 both
        // in value-list mode and with a data table.
        std::vector<std::string> args{"--table", table, "--ensemble", "3", "--members", "/dev/full"};
        args.insert(args.end(), mode.begin(), mode.end());
        const Outcome full = RunWithErrors(args, "id,depth\na,1\n", errors);
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "lomarek-convert: cannot write /dev/full: No space left on device\n");
    }

    // A directory as the members file cannot be created, so the run fails before any output is
    // written.
    const Outcome unwritable =
        RunWithErrors({"--table", table, "--members", dir.path().string()}, "1\n", errors);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_EQ(unwritable.err, "lomarek-convert: cannot create " + dir.path().string() + ": Is a directory\n");
}

TEST_F(EnsembleMode, ModelsThatCannotBeDrawn)
{
    // Ages rise from 0 to 100 and then fall to 50 with errors of 1, so redrawing cannot avoid the
    // reversal and the draw gives up.
    const std::string reversed = dir.Write("reversed.csv", "depth,age,sd\n0,0,1\n1,100,1\n2,50,1\n");
    const std::vector<std::string> byColumn{"--table-depth", "depth", "--table-age", "age", "--table-age-error", "sd"};
    std::vector<std::string> args{"--table", reversed, "--ensemble", "10"};
    args.insert(args.end(), byColumn.begin(), byColumn.end());
    // This table is not the fixture's, so RunWithErrors leaves args unchanged and never reads the
    // empty error list.
    const Outcome failed = RunWithErrors(args, "1\n", {});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "lomarek-convert: " + reversed +
                              ": member 1 could not be drawn without an age reversal in 10000 tries (most often "
                              "between rows 2 and 3); --keep-reversals keeps such members\n");
    // Keeping reversed members lets the same model run to status 0.
    args.push_back("--keep-reversals");
    EXPECT_EQ(RunWithErrors(args, "1\n", {}).status, 0);

    struct Case {
        const char* name;
        std::vector<double> errors;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing error", {1, std::numeric_limits<double>::quiet_NaN(), 1},
         ":3: the row has no age error, which an ensemble needs"},
        {"negative error", {1, 1, -1}, ":4: the age error is not a number of 0 or more"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunWithErrors({"--table", table, "--ensemble", "10"}, "1\n", c.errors);
        EXPECT_EQ(outcome.status, 1) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
        // The messages start with the path of model.csv that RunWithErrors wrote.
        EXPECT_EQ(outcome.err, "lomarek-convert: " + (dir.path() / "model.csv").string() + c.message + "\n")
            << c.name;
    }
}

// Usage errors exit with status 2; only the first line of the error text is compared.
TEST_F(EnsembleMode, UsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Members must lie from 1 to 1000000; 0, 1000001, trailing letters, a sign or a missing value
    // all give this message.
    const std::string members = "option '--ensemble' needs a number of members from 1 to 1000000";
    const std::string percents =
        "option '--quantiles' needs percentages from 0 to 100 separated by commas, such as 2.5,50,97.5";
    const std::vector<Case> cases = {
        {{"--ensemble", "0"}, members},
        {{"--ensemble", "1000001"}, members},
        {{"--ensemble", "12a"}, members},
        {{"--ensemble", "-5"}, members},
        {{"--ensemble"}, members},
        {{"--seed", "-1", "--ensemble", "5"}, "option '--seed' needs a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616", "--ensemble", "5"},
         "option '--seed' needs a whole number from 0 to 18446744073709551615"},
        {{"--quantiles", "101"}, percents},
        {{"--quantiles", "2.5,,97.5"}, percents},
        {{"--quantiles", "50,"}, percents},
        {{"--quantiles", " 50"}, percents},
        {{"--quantiles", "50%"}, percents},
        {{"--quantiles", "nan"}, percents},
        {{"--members"}, "option '--members' needs a FILE"},
        {{"--seed", "3"}, "option '--seed' works only with '--ensemble', '--quantiles' or '--members'"},
        {{"--keep-reversals"}, "option '--keep-reversals' works only with '--ensemble', '--quantiles' or '--members'"},
        {{"--keep-reversals=yes", "--ensemble", "5"}, "option '--keep-reversals' takes no value"},
        {{"--ensemble", "5", "--check"}, "option '--check' does not go with an ensemble"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--table", table};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunWithErrors(args, "1\n", errors);
        EXPECT_EQ(outcome.status, 2) << c.message;
        // The text up to and including the first newline; with no newline, find gives npos, npos +
        // 1 wraps to 0 and the substring is empty, so the check fails.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), "lomarek-convert: " + c.message + "\n");
    }
    // A plain setting file holds no errors, nor a model without its error column.
    const std::string needsErrors = "lomarek-convert: an ensemble needs the errors of the tie ages: "
                                    "'--table-age-error COL' with a model read by column\n";
    // RunCli takes the arguments as given, so the plain table stays in place instead of being
    // swapped for the model.
    const Outcome plain = testing::RunCli({"--table", table, "--ensemble", "5"}, "1\n");
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(plain.err.substr(0, plain.err.find('\n') + 1), needsErrors);
    // Columns 1 and 2 give depth and age, but without '--table-age-error' the model has no errors
    // to draw from.
    const Outcome noErrorColumn = testing::RunCli(
        {"--table", table, "--table-depth", "1", "--table-age", "2", "--quantiles", "50"}, "1\n");
    EXPECT_EQ(noErrorColumn.status, 2);
    EXPECT_EQ(noErrorColumn.err.substr(0, noErrorColumn.err.find('\n') + 1), needsErrors);
    // '--table-age-error' alone is refused before any ensemble check.
    const Outcome errorAlone = testing::RunCli({"--table", table, "--table-age-error", "3"}, "1\n");
    EXPECT_EQ(errorAlone.status, 2);
    EXPECT_EQ(errorAlone.err.substr(0, errorAlone.err.find('\n') + 1),
              "lomarek-convert: option '--table-age-error' works only with '--table-depth'\n");
}

TEST_F(EnsembleMode, DataTablesGetOneCellPerQuantile)
{
    // Core lines are tab-joined; the lambda swaps each tab for the table's separator so the
    // expected cells match the data table.
    const auto cells = [&](double x, const std::vector<double>& percents, const char* separator) {
        std::string line = FromCore({x}, 100, 1, Direction::ToAge, Interpolation::Linear, percents).lines[0];
        for (char& c : line)
            if (c == '\t')
                c = *separator;
        return line;
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string expected;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"default names",
         {"--column", "depth"},
         "# core\nid,depth\r\na,0.5\r\nb,\r\nc,7\r\nd,x\r\n",
         "# core\nid,depth,age_q2.5,age_q50,age_q97.5\r\na,0.5," + cells(0.5, {2.5, 50, 97.5}, ",") +
             "\r\nb,,NA,NA,NA\r\nc,7,NA,NA,NA\r\nd,x,NA,NA,NA\r\n",
         "lomarek-convert: line 6, column \"depth\": \"x\" is not a number\n"
         "lomarek-convert: 1 values converted, 1 missing, 0 partly covered, 1 outside the table, 1 unreadable\n"},
        {"labels as typed, error outside, a name taken",
         {"--column", "2", "--quantiles", "16,84.0", "--outside", "error"},
         "id\tdepth\tage_q16\n1\t1.5\t\n2\t9\t\n",
         "id\tdepth\tage_q16\tage_q16_2\tage_q84.0\n1\t1.5\t\t" + cells(1.5, {16, 84}, "\t") +
             "\n2\t9\t\terror\terror\n",
         "lomarek-convert: 1 values converted, 0 missing, 0 partly covered, 1 outside the table, 0 unreadable\n"},
        {"named, two columns",
         {"--column", "top", "--column", "bottom", "--name", "top_age", "--quantiles", "50"},
         "top;bottom\n0,5;1,5\n",
         "top;bottom;top_age;age_q50\n0,5;1,5;" + cells(0.5, {50}, ";") + ";" + cells(1.5, {50}, ";") + "\n",
         "lomarek-convert: 2 values converted, 0 missing, 0 partly covered, 0 outside the table, 0 unreadable\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--table", table, "--ensemble", "100"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunWithErrors(args, c.input, errors);
        std::string expected = c.expected;
        // The semicolon table uses decimal commas, so every '.' after the header line becomes ',';
        // the header has none.
        if (std::string(c.name) == "named, two columns")
            for (std::size_t p = expected.find("\n") + 1; p < expected.size(); ++p)
                if (expected[p] == '.')
                    expected[p] = ',';
        // An unreadable cell makes status 3, otherwise 0.
        EXPECT_EQ(outcome.status, c.summary.find("1 unreadable") != std::string::npos ? 3 : 0);
        EXPECT_EQ(outcome.out, expected);
        EXPECT_EQ(outcome.err, c.summary);
    }
}

// The members file gets one line per row of the chosen column: row b is empty and gets the '-'
// marker in each of its 4 member cells.
TEST_F(EnsembleMode, DataTableMembersFileHasALinePerChosenCell)
{
    const std::string members = (dir.path() / "members.tsv").string();
    const Outcome outcome =
        RunWithErrors({"--table", table, "--ensemble", "4", "--seed", "2", "--column", "depth", "--members", members,
                       "--outside", "error", "--missing", "-"},
                      "# comment\nid,depth\na,0.5\nb,\nc,7\nd,1.5\n", errors);
    EXPECT_EQ(outcome.status, 0);
    const Expected expected =
        FromCore({0.5, 7, 1.5}, 4, 2, Direction::ToAge, Interpolation::Linear, {2.5, 50, 97.5});
    EXPECT_EQ(testing::ReadFile(members), expected.memberLines[0] + "\n-\t-\t-\t-\n" + expected.memberLines[1] +
                                              "\n" + expected.memberLines[2] + "\n");
    // 7 lies past the deepest tie at 2 m, so with '--outside error' every member writes error for
    // it.
    EXPECT_EQ(expected.memberLines[1], "error\terror\terror\terror");
}

// Converting to depth, age 1 lies inside only some members, so its cell is NA; age 150 gets the
// core's median.
TEST_F(EnsembleMode, DataTablesPartlyCoveredWhenConvertingAgesToDepths)
{
    const Outcome outcome = RunWithErrors({"--table", table, "--ensemble", "100", "--to", "depth", "--column", "age",
                                           "--quantiles", "50"},
                                          "id,age\na,1\nb,150\n", errors);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "id,age,depth_q50\na,1,NA\nb,150," +
                               FromCore({150}, 100, 1, Direction::ToDepth, Interpolation::Linear, {50}).lines[0] +
                               "\n");
    EXPECT_EQ(outcome.err,
              "lomarek-convert: 1 values converted, 0 missing, 1 partly covered, 0 outside the table, 0 unreadable\n");
}

// The bundled model with its errors, through the program as installed: the
// same seed gives these bytes on every machine.
TEST(EnsembleProgram, BundledModelGivesTheExpectedBytes)
{
    const std::string examples = LOMAREK_EXAMPLES_DIR;
    // The lambda runs the converter on the bundled tie-point CSV by its column names, with the
    // same 1000 members and default seed on every run.
    const Outcome outcome = [&] {
        ScriptedInput in({testing::ReadFile(examples + "/lk07-sample-depths.txt")});
        CollectingSink out;
        std::ostringstream err;
        const int status = RunConvert({"--table", examples + "/lk07-tie-points.csv", "--table-depth", "depth_m",
                                       "--table-age", "age_cal_bp", "--table-age-error", "sd_yr", "--ensemble",
                                       "1000"},
                                      OpenInputFile, in, out, err);
        return Outcome{status, out.text, err.str()};
    }();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, testing::ReadFile(examples + "/expected/lk07-sample-depths.txt.ensemble.expected"));
    // The model file has three lines before its header, which the converter reports before the
    // summary.
    EXPECT_EQ(outcome.err, "lomarek-convert: " + examples +
                               "/lk07-tie-points.csv: skipped 3 lines before the header (line 4)\n"
                               "lomarek-convert: 9 values through 1000 members: 8 converted, 0 partly covered (NA), "
                               "1 outside every member\n");
}

} // namespace
} // namespace lomarek
