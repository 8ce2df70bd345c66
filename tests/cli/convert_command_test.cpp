/*
 * Tests of lomarek-convert's command line, run end to end. RunCli passes arguments and standard
 * input and returns the status, standard output and standard error. The last two tests call
 * RunConvert directly with scripted input, a collecting sink and an input opener, so they can
 * stage partial reads, read and write failures, and input that is also the output. The statuses
 * pinned down are 0 for success or notes alone, 1 for table, input and output failures, 2 for
 * usage errors, and 4 for a check with warnings; one column run below ends with 3.
 */
#include "convert_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_streams.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

using testing::CollectingSink;
using testing::Outcome;
using testing::RunCli;
using testing::ScriptedInput;

// The first line of the usage text. Every usage error must print it somewhere on standard error,
// and --help must begin its standard output with it.
std::string UsageFirstLine()
{
    return "usage: lomarek-convert --table FILE [--method linear|\"cubic spline\"] [--to age|depth] [--crlf]\n";
}

class ConvertCommand : public ::testing::Test {
protected:
    testing::TempDir dir;
    // The // line is a comment, not a tie point, so the table is (0,0), (1,1), (2,4). Linear
    // conversion has slope 1 on the first interval and slope 3 on the second.
    std::string table = dir.Write("table.txt", "// depth age\n0 0\n1 1\n2 4\n");
};

TEST_F(ConvertCommand, ConvertsBothWaysWithBothMethods)
{
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string expected;
    };
    // Under linear interpolation, depth 1.5 lies midway between depths 1 and 2, so its age is
    // (1+4)/2 = 2.5. Depth 2.5 is past the last depth, prints error, and the status stays 0. CRLF
    // input is accepted, a blank line gives no output line, a last line without a line feed is
    // still converted, '-' names standard input, and empty input gives empty output. "spline",
    // "cubic-spline" and "cubic spline" all select the spline.
    const std::vector<Case> cases = {
        {{"--table", table}, "0.5\n1.5\n2.5\n", "0.500000\n2.500000\nerror\n"},
        {{"--table=" + table, "--method", "linear"}, "0.5", "0.500000\n"},
        {{"--table", table, "--method", "cubic spline"}, "0.5\r\n1.5\r\n2.5", "0.437500\n2.437500\nerror\n"},
        {{"--table", table, "--method=spline", "--to", "depth"}, "2", "1.425926\n"},
        {{"--table", table, "--method", "cubic-spline", "--to=depth", "--crlf"}, "2\n\n4", "1.425926\r\n2.000000\r\n"},
        {{"--table", table, "--to", "age", "-"}, "1", "1.000000\n"},
        {{"--table", table}, "", ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunCli(c.args, c.input);
        // The last argument labels a failing case in the test's messages.
        EXPECT_EQ(outcome.status, 0) << c.args.back();
        EXPECT_EQ(outcome.out, c.expected) << c.args.back();
        EXPECT_EQ(outcome.err, "");
    }

    // The input file may come before --table, and its CRLF lines read as in standard input; 9 is
    // beyond depth 2 and gives error.
    const std::string input = dir.Write("depths.txt", "0.25\r\n9\r\n");
    EXPECT_EQ(RunCli({input, "--table", table}).out, "0.250000\nerror\n");
}

// A header read as a tie point gives the numbers it always gave, with one
// line that says so; the status stays that of the conversion.
TEST_F(ConvertCommand, WarnsInOneLineAboutATableTheCheckWarnsAbout)
{
    // Without //, the header line reads as the tie point 0 0, so the table is (0,0), (1,1.5),
    // (2,2), and 0.5 converts linearly to 0.75.
    const std::string headed = dir.Write("model.csv", "depth age\n1 1.5\n2 2\n");
    const std::string warning =
        "lomarek-convert: warning: " + headed +
        ": 1 line may be misread (line 1 reads as the tie point 0 0); --check lists it\n";
    const Outcome list = RunCli({"--table", headed}, "0.5\n3\n");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "0.750000\nerror\n");
    EXPECT_EQ(list.err, warning);
    // The warning also comes first in a --column run, which here ends with status 3; it only has
    // to start standard error.
    const Outcome data = RunCli({"--table", headed, "--column", "1"}, "d\nabc\n");
    EXPECT_EQ(data.status, 3);
    EXPECT_TRUE(data.err.starts_with(warning)) << data.err;
    // A table whose header is a // comment gives no warning.
    EXPECT_EQ(RunCli({"--table", table}, "1\n").err, "");
}

TEST_F(ConvertCommand, OutsideRuleForValueLists)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
    };
    // The input -1, 0.5, 2.5 has values below and above the depths 0 to 2. extend continues the
    // end intervals: -1 on slope 1 from (0,0) gives -1, and 2.5 on slope 3 from (2,4) gives 4 +
    // 0.5 * 3 = 5.5. missing prints NA unless --missing names another marker. The status is 0
    // under every rule.
    const std::vector<Case> cases = {
        {"error_by_default", {}, "error\n0.500000\nerror\n"},
        {"error", {"--outside", "error"}, "error\n0.500000\nerror\n"},
        {"missing", {"--outside", "missing"}, "NA\n0.500000\nNA\n"},
        {"missing_marker", {"--outside=missing", "--missing", "-"}, "-\n0.500000\n-\n"},
        {"extend", {"--outside", "extend"}, "-1.000000\n0.500000\n5.500000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--table", table};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunCli(args, "-1\n0.5\n2.5\n");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, c.expected);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(ConvertCommand, TableErrors)
{
#ifdef _WIN32
    // A path that exists but is no regular file, chosen per platform.
    constexpr const char* kDevice = "NUL";
#else
    constexpr const char* kDevice = "/dev/zero";
#endif
    const std::string missing = (dir.path() / "missing.txt").string();
    const std::string semicolons = dir.Write("semicolons.txt", "// d;a\n0;0\n");
    const std::string single = dir.Write("single.txt", "0 0\n");
    // Each table failure gives status 1, no output and one line on standard error. A path holding
    // a line feed, tab, quote, backslash or control byte is shown quoted, with those characters
    // escaped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {missing, missing + ": cannot be opened"},
        {dir.path().string(), dir.path().string() + ": not a regular file"},
        {kDevice, std::string(kDevice) + ": not a regular file"},
        {semicolons, semicolons + ": line 2 has no space, tab or comma"},
        {single, single + ": fewer than two rows"},
        {"new\nline\t'\\\x01.txt", "'new\\nline\\t\\'\\\\\\x01.txt': cannot be opened"},
    };
    for (const auto& [path, why] : cases) {
        const Outcome outcome = RunCli({"--table", path}, "1\n");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "Depth-Age Setting File Error: " + why + "\n");
    }
    // An input file that cannot be opened also gives status 1, with the system's reason after the
    // path.
    const Outcome noInput = RunCli({"--table", table, (dir.path() / "none.txt").string()});
    EXPECT_EQ(noInput.status, 1);
    EXPECT_EQ(noInput.err,
              "lomarek-convert: cannot open input " + (dir.path() / "none.txt").string() + ": No such file or directory\n");
}

TEST_F(ConvertCommand, CheckReportsTheTableAndItsWarnings)
{
    const std::string clean = dir.Write("clean.txt", "0 0\n1 100\n2 300\n");
    const std::string yr = dir.Write("yr.txt", "5 1000 yr\n6 2000\n");
    const std::string turning = dir.Write("turning.txt", "0 0\n1 10\n1.1 20\n10 30\n");
    const std::string carriageReturns = dir.Write("cr.txt", "0 0\r1 1\r2 2\r");
    const std::string semicolons = dir.Write("semicolons.txt", "// d;a\n0 0\n1 x\n2;2\n");
    const std::string missing = (dir.path() / "missing.txt").string();
    // Summary of the clean table. Rates are depth over age per interval, 1/100 = 0.01 and 1/200 =
    // 0.005, and the median of these two is their mean, 0.0075.
    const std::string summary = "3 rows, depth 0 to 2 (increasing), age 0 to 300 (increasing)\n"
                                "sedimentation rate (depth per unit of age): least 0.005, median 0.0075, largest 0.01\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // Warnings make the status 4. Notes alone leave it 0 and get their own count line. The spline
    // notes appear only with --method spline, not under the default linear method, and --crlf also
    // sets the report's line ends. When the table cannot be loaded, the findings still go to
    // standard output, the load error goes to standard error, and the status is 1. Lines ending in
    // CR alone run together, leaving fewer than two rows.
    const std::vector<Case> cases = {
        {"clean", {"--check", "--table", clean}, 0, summary, ""},
        {"clean_with_crlf", {"--table=" + clean, "--check", "--crlf"}, 0,
         "3 rows, depth 0 to 2 (increasing), age 0 to 300 (increasing)\r\n"
         "sedimentation rate (depth per unit of age): least 0.005, median 0.0075, largest 0.01\r\n",
         ""},
        {"warnings", {"--check", "--table", yr}, 4,
         yr + ":1: warning: text after the age's number is ignored: it reads as 1000\n"
              "2 rows, depth 5 to 6 (increasing), age 1000 to 2000 (increasing)\n"
              "sedimentation rate (depth per unit of age): least 0.001, median 0.001, largest 0.001\n"
              "1 warning\n",
         ""},
        {"spline_notes_alone", {"--check", "--table", turning, "--method", "spline"}, 0,
         turning + ":2: note: the depth-to-age spline overshoots between line 1 and here: depth 0.298142 converts to "
                   "age -0.722769, beyond the tie ages 0 and 10\n" +
             turning + ":3: note: the cubic spline's curve of depth over age turns back between ages 10.0 and 15.4 "
                       "(drawn red in the plot)\n" +
             turning + ":4: note: the depth-to-age spline overshoots between line 3 and here: depth 5.041888 converts "
                       "to age 80.151971, beyond the tie ages 20 and 30\n"
                       "4 rows, depth 0.0 to 10.0 (increasing), age 0 to 30 (increasing)\n"
                       "sedimentation rate (depth per unit of age): least 0.01, median 0.1, largest 0.89\n"
                       "3 notes\n",
         ""},
        {"linear_by_default", {"--check", "--table", turning}, 0,
         "4 rows, depth 0.0 to 10.0 (increasing), age 0 to 30 (increasing)\n"
         "sedimentation rate (depth per unit of age): least 0.01, median 0.1, largest 0.89\n",
         ""},
        {"carriage_returns_alone", {"--check", "--table", carriageReturns}, 1,
         carriageReturns + ":1: warning: text after the age's number is ignored: it reads as 0\n" + carriageReturns +
             ":1: warning: a carriage return without a line feed does not end a line: lines that end in CR alone run "
             "together\n",
         "Depth-Age Setting File Error: " + carriageReturns + ": fewer than two rows\n"},
        {"no_separator", {"--check", "--table", semicolons}, 1,
         semicolons + ":3: warning: the age holds no number and reads as 0\n",
         "Depth-Age Setting File Error: " + semicolons + ": line 4 has no space, tab or comma\n"},
        {"missing", {"--check", "--table", missing}, 1, "",
         "Depth-Age Setting File Error: " + missing + ": cannot be opened\n"},
        {"directory", {"--check", "--table", dir.path().string()}, 1, "",
         "Depth-Age Setting File Error: " + dir.path().string() + ": not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunCli(c.args, "1\n");
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

TEST_F(ConvertCommand, UsageErrorsHelpAndVersion)
{
    // Each usage error gives status 2 and no standard output. The options that only a --column run
    // reads are refused without --column, and --check refuses INPUT, --column, --outside and
    // --missing.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "option '--table' is required"},
        {{"--table"}, "option '--table' needs a FILE"},
        {{"--table", table, "--method", "Linear"}, "unknown method 'Linear' (use linear or \"cubic spline\")"},
        {{"--table", table, "--method"}, "option '--method' needs linear or \"cubic spline\""},
        {{"--table", table, "--to", "time"}, "unknown target 'time' (use age or depth)"},
        {{"--table", table, "--fast"}, "unknown option '--fast'"},
        {{"--table", table, "-x"}, "unknown option '-x'"},
        {{"--table", table, "a.txt", "b.txt"}, "more than one INPUT given"},
        {{"--table", table, "--crlf=yes"}, "option '--crlf' takes no value"},
        {{"--table", table, "--check=yes"}, "option '--check' takes no value"},
        {{"--check", "--table", table, "depths.txt"}, "option '--check' takes no INPUT"},
        {{"--check"}, "option '--table' is required"},
        {{"--table", table, "--outside", "clip"}, "unknown outside rule 'clip' (use missing, error or extend)"},
        {{"--table", table, "--outside"}, "option '--outside' needs missing, error or extend"},
        {{"--table", table, "--column"}, "option '--column' needs a column name or number"},
        {{"--table", table, "--column", "d", "--name"}, "option '--name' needs a NAME"},
        {{"--table", table, "--column", "d", "--na"}, "option '--na' needs a TOKEN"},
        {{"--table", table, "--missing"}, "option '--missing' needs a TEXT"},
        {{"--table", table, "--column", "d", "--delimiter", "pipe"},
         "unknown delimiter 'pipe' (use auto, comma, semicolon, tab or space)"},
        {{"--table", table, "--delimiter"}, "option '--delimiter' needs auto, comma, semicolon, tab or space"},
        {{"--table", table, "--column", "d", "--decimal-comma=yes"}, "option '--decimal-comma' takes no value"},
        {{"--table", table, "--name", "age"}, "option '--name' works only with '--column'"},
        {{"--table", table, "--na", "-999"}, "option '--na' works only with '--column'"},
        {{"--table", table, "--delimiter", "tab", "--decimal-comma"}, "option '--delimiter' works only with '--column'"},
        {{"--table", table, "--decimal-comma"}, "option '--decimal-comma' works only with '--column'"},
        {{"--table", table, "--missing", "-"}, "option '--missing' works only with '--outside missing' or '--column'"},
        {{"--table", table, "--outside", "missing", "--missing", "a\nb"},
         "option '--missing' takes no line break in a value list"},
        {{"--table", table, "--column", "d", "--crlf"},
         "option '--crlf' does not go with '--column': a table's lines keep their own line ends"},
        {{"--table", table, "--column", "d", "--name", "a", "--name", "b"}, "more '--name' than '--column' options"},
        {{"--check", "--table", table, "--column", "d"}, "option '--column' does not go with '--check'"},
        {{"--table", table, "--outside", "missing", "--check"}, "option '--outside' does not go with '--check'"},
        {{"--check", "--table", table, "--missing", "-"}, "option '--missing' does not go with '--check'"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome outcome = RunCli(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // Only the first line of standard error is compared, since the usage text follows it.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), "lomarek-convert: " + message + "\n");
        EXPECT_NE(outcome.err.find(UsageFirstLine()), std::string::npos);
    }
    const Outcome help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, UsageFirstLine().size()), UsageFirstLine());
    EXPECT_EQ(RunCli({"--version"}).out, "lomarek-convert 1.0.0.1\n");
}

TEST_F(ConvertCommand, StreamsAsTheInputArrives)
{
    CollectingSink out;
    std::vector<std::string> seen;
    // The callback records the output each time a piece is asked for, so seen shows what was
    // written before each read. 0.5 appears once the line feed after '5' has arrived, and 2.5
    // appears after the next piece. The '2' without a line feed is converted only after the empty
    // last piece ends the input.
    ScriptedInput in({"0.", "5\n1", ".5\n", "2", ""}, ScriptedInput::Then::End,
                     [&](std::size_t) { seen.push_back(out.text); });
    std::ostringstream err;
    EXPECT_EQ(RunConvert({"--table", table}, OpenInputFile, in, out, err), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"", "", "0.500000\n", "0.500000\n2.500000\n", "0.500000\n2.500000\n"}));
    EXPECT_EQ(out.text, "0.500000\n2.500000\n4.000000\n");
}

TEST_F(ConvertCommand, EveryFailureStopsTheRunWithStatusOne)
{
    using Then = ScriptedInput::Then;
    // Giving the input and the sink this same value makes them count as one file.
    const FileIdentity same{7, 42};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> pieces;
        Then then;
        std::size_t failingWrite;
        bool inputIsOutput;
        std::string out;
        std::string err;
    };
    // A read error stops the run after the lines already complete, so the '3' that had no line
    // feed is not converted. failingWrite counts writes from 1, and the read cases with 0 keep all
    // their lines. With 3, two lines are written first; with 1, even endlessly repeated input
    // stops at the first write.
    const std::vector<Case> cases = {
        {"read_error_after_lines", {}, {"1\n2\n", "3"}, Then::Fail, 0, false, "1.000000\n4.000000\n",
         "lomarek-convert: cannot read standard input: Input/output error\n"},
        {"read_error_at_once", {}, {}, Then::Fail, 0, false, "",
         "lomarek-convert: cannot read standard input: Input/output error\n"},
        {"read_error_in_input_file", {"in.txt"}, {"1\n"}, Then::Fail, 0, false, "1.000000\n",
         "lomarek-convert: cannot read input in.txt: Input/output error\n"},
        {"input_file_cannot_be_opened", {"locked.txt"}, {}, Then::End, 0, false, "",
         "lomarek-convert: cannot open input locked.txt: Permission denied\n"},
        {"write_error_with_endless_input", {}, {"1\n"}, Then::Repeat, 1, false, "",
         "lomarek-convert: cannot write the output: No space left on device\n"},
        {"write_error_after_some_lines", {}, {"1\n", "2\n"}, Then::Repeat, 3, false, "1.000000\n4.000000\n",
         "lomarek-convert: cannot write the output: No space left on device\n"},
        {"write_error_on_the_last_line", {}, {"1\n2"}, Then::End, 2, false, "1.000000\n",
         "lomarek-convert: cannot write the output: No space left on device\n"},
        {"help_cannot_be_written", {"--help"}, {}, Then::End, 1, false, "",
         "lomarek-convert: cannot write the output: No space left on device\n"},
        {"version_cannot_be_written", {"--version"}, {}, Then::End, 1, false, "",
         "lomarek-convert: cannot write the output: No space left on device\n"},
        {"standard_input_is_the_output", {}, {"1\n"}, Then::Repeat, 0, true, "",
         "lomarek-convert: standard input: input file is output file\n"},
        {"input_file_is_the_output", {"in.txt"}, {"1\n"}, Then::Repeat, 0, true, "",
         "lomarek-convert: in.txt: input file is output file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectingSink out(c.failingWrite);
        ScriptedInput standardInput(c.pieces, c.then);
        if (c.inputIsOutput)
            standardInput.identity = out.identity = same;
        // The opener refuses locked.txt with a reason. Otherwise it opens a stream of the same
        // pieces carrying standard input's identity, so the named file matches the output whenever
        // standard input does.
        const InputOpener open = [&](const std::string& path) {
            if (path == "locked.txt")
                return OpenedInput{nullptr, "Permission denied"};
            auto stream = std::make_unique<ScriptedInput>(c.pieces, c.then);
            stream->identity = standardInput.identity;
            return OpenedInput{std::move(stream), ""};
        };
        std::vector<std::string> args = {"--table", table};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::ostringstream err;
        // Every case must return 1, including --help and --version when their write fails.
        EXPECT_EQ(RunConvert(args, open, standardInput, out, err), 1);
        EXPECT_EQ(out.text, c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

} // namespace
} // namespace lomarek
