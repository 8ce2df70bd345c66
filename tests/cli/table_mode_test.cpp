/*
 * Tests conversion of a column of a data table, or of a plain value list, through a model given by
 * --table. The bundled examples must match stored outputs byte for byte. Table-driven cases pin
 * statuses and messages, falling and turning model columns, and zero-width intervals. Read, write
 * and same-file failures are staged through ScriptedInput and CollectingSink, and one test runs
 * the real executable through a shell and compares it with the in-process run. The TableMode
 * fixture's model has tie points (0, 0), (1, 10) and (2, 40).
 */
#include "convert_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_streams.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

using testing::CollectingSink;
using testing::Outcome;
using testing::ReadFile;
using testing::RunCli;
using testing::ScriptedInput;

const std::string kExamples = LOMAREK_EXAMPLES_DIR;
const std::string kModel = kExamples + "/lk07-depth-age.txt";

// dir is declared before table, so it is built first; table's initializer calls dir.Write and
// would touch an unbuilt object if the two were swapped.
class TableMode : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::string table = dir.Write("table.txt", "0 0\n1 10\n2 40\n");
};

// The bundled examples against their stored outputs, byte for byte.
TEST(TableModeExamples, GiveTheStoredOutputs)
{
    struct Example {
        const char* file;
        std::vector<std::string> args;
        std::string err;
    };
    // The three delimited copies hold the same rows, so they share one summary.
    const std::string summary = "lomarek-convert: 17 values converted, 2 missing, 1 outside the table, 0 unreadable\n";
    const std::vector<Example> examples = {
        {"lk07-core-data.csv", {"--column", "depth_m"}, summary},
        {"lk07-core-data.tsv", {"--column", "depth_m"}, summary},
        {"lk07-core-data-semicolon.csv", {"--column", "depth_m"}, summary},
        {"lk07-sample-depths.txt", {}, ""},
    };
    for (const Example& example : examples) {
        for (const std::string method : {"linear", "spline"}) {
            SCOPED_TRACE(std::string(example.file) + ", " + method);
            // "spline" only names the stored file; the option itself takes "cubic spline".
            std::vector<std::string> args = {"--table", kModel, "--method", method == "spline" ? "cubic spline" : method};
            args.insert(args.end(), example.args.begin(), example.args.end());
            args.push_back(kExamples + "/" + example.file);
            const Outcome outcome = RunCli(args);
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.err, example.err);
            const std::string expected =
                ReadFile(kExamples + "/expected/" + example.file + "." + method + ".expected");
            // An empty stored output stops the case, so it cannot pass by matching an empty run.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(outcome.out, expected);
        }
    }
}

TEST_F(TableMode, StatusesAndMessages)
{
    // Statuses in these cases: 0 when the run completes, even with cells missing or outside; 3
    // when cells are unreadable but the output is still written; 2 for column choices the header
    // cannot meet; 1 for a first line over 1048576 bytes.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    };
    // With the fixture model, 0.5 gives 5 and 1.5 gives 10 + 0.5 × 30 = 25, while 3 lies beyond
    // depth 2; extended linearly it gives 40 + 1 × 30 = 70, and that value counts as outside, not
    // converted. Age 5 goes back to depth 0.5. Column names match regardless of case ("DEPTH"
    // finds "depth"), CRLF line ends are kept, --name names only the first new column, and
    // --decimal-comma writes values with a comma.
    const std::vector<Case> cases = {
        {"converted_missing_outside", {"--column", "depth"}, "depth,x\n0.5,a\nNA,b\n3,c\n", 0,
         "depth,x,age\n0.5,a,5.000000\nNA,b,NA\n3,c,NA\n",
         "lomarek-convert: 1 values converted, 1 missing, 1 outside the table, 0 unreadable\n"},
        {"unreadable_cells", {"--column", "DEPTH"}, "depth,x\r\n12.5cm,a\r\n1,b\r\n", 3,
         "depth,x,age\r\n12.5cm,a,NA\r\n1,b,10.000000\r\n",
         "lomarek-convert: line 2, column \"depth\": \"12.5cm\" is not a number\n"
         "lomarek-convert: 1 values converted, 0 missing, 0 outside the table, 1 unreadable\n"},
        {"no_header_column_number", {"--column", "2"}, "a,1\nb,1.5\n", 0, "a,1,10.000000\nb,1.5,25.000000\n",
         "lomarek-convert: 2 values converted, 0 missing, 0 outside the table, 0 unreadable\n"},
        {"to_depth_outside_error", {"--column", "age", "--to", "depth", "--outside", "error"}, "age,x\n5,a\n50,b\n", 0,
         "age,x,depth\n5,a,0.500000\n50,b,error\n",
         "lomarek-convert: 1 values converted, 0 missing, 1 outside the table, 0 unreadable\n"},
        {"extend_na_token_missing_marker",
         {"--column", "d", "--outside", "extend", "--na", "-999", "--missing", "n/a", "--method", "linear"},
         "d x\n3 a\n-999 b\n", 0, "d x age\n3 a 70.000000\n-999 b n/a\n",
         "lomarek-convert: 0 values converted, 1 missing, 1 outside the table, 0 unreadable\n"},
        {"delimiter_decimal_comma_names",
         {"--column", "top", "--column", "2", "--name", "age_top", "--delimiter", "semicolon", "--decimal-comma"},
         "top;bottom\n0,5;1,5\n", 0, "top;bottom;age_top;age\n0,5;1,5;5,000000;25,000000\n",
         "lomarek-convert: 2 values converted, 0 missing, 0 outside the table, 0 unreadable\n"},
        {"unknown_column", {"--column", "depth_cm"}, "# core\ndepth,x\n1,a\n", 2, "",
         "lomarek-convert: column \"depth_cm\" is not in the header; the header's columns are: 1 \"depth\", 2 \"x\"\n"},
        {"ambiguous_column", {"--column", "depth"}, "Depth,DEPTH\n1,2\n", 2, "",
         "lomarek-convert: column \"depth\" is ambiguous: it matches column 1 \"Depth\" and column 2 \"DEPTH\"; the "
         "header's columns are: 1 \"Depth\", 2 \"DEPTH\"\n"},
        {"no_such_column_number", {"--column", "3"}, "1,a\n", 2, "",
         "lomarek-convert: column 3 does not exist: the first line has 2 columns: 1 \"1\", 2 \"a\"\n"},
        {"first_line_too_long", {"--column", "1"}, std::string((1 << 20) + 1, '1') + "\n", 1, "",
         "lomarek-convert: line 1: the first line of the table is longer than 1048576 bytes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--table", table};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunCli(args, c.input);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

// Ages in calendar years fall with depth (LK-07's first tie points in CE), and
// a spline over a repeated depth has values it cannot compute.
TEST_F(TableMode, FallingColumnsExtendAndUndefinedValues)
{
    // Ages fall with depth; the "//" line is not one of the four tie points.
    const std::string years = dir.Write("ce.txt", "// depth (m), age (CE)\n0.00 2007\n0.42 1640\n0.95 1130\n1.37 660\n");
    // Source ages 10, 0, 1 fall and then rise.
    const std::string bent = dir.Write("bent.txt", "0 10\n0 0\n1 1\n");
    // Depth 1 appears twice, leaving an interval of no width between rows 2 and 3.
    const std::string repeat = dir.Write("repeat.txt", "0 0\n1 10\n1 20\n2 30\n3 40\n");
    struct Case {
        const char* name;
        std::string model;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    };
    const std::string summary = "lomarek-convert: ";
    // Every run tells, in one line, that the check warns about the model.
    const auto warned = [](const std::string& model, const std::string& warnings) {
        return "lomarek-convert: warning: " + model + ": " + warnings + "; --check lists them\n";
    };
    // Worked values: 1900 lies between 2007 and 1640, so depth is 0.42 + (1900 − 1640) × (0 −
    // 0.42) / (2007 − 1640) = 0.122452. 2020 is extended from the same interval to −0.014877, and
    // 500 from the last one to 1.37 + 160 × 0.42 / 470 = 1.512979. Over the repeated depth, 0.5
    // and 1 come out NA as undefined, but only the first such cell gets a message; 2.5 lies two
    // intervals away and gives 35.
    const std::vector<Case> cases = {
        {"falling_ages_convert_as_read_from_the_other_end", years, {"--column", "age", "--to", "depth"},
         "age\n1900\n660\n2007\n2020\n", 0, "age depth\n1900 0.122452\n660 1.370000\n2007 0.000000\n2020 NA\n",
         warned(years, "4 warnings") + summary + "3 values converted, 0 missing, 1 outside the table, 0 unreadable\n"},
        {"extend_beyond_the_ends_of_falling_ages", years, {"--column", "age", "--to", "depth", "--outside", "extend"},
         "age\n1900\n2020\n500\n", 0, "age depth\n1900 0.122452\n2020 -0.014877\n500 1.512979\n",
         warned(years, "4 warnings") + summary + "1 values converted, 0 missing, 2 outside the table, 0 unreadable\n"},
        // Ages 10, 0, 1: 5 lies in no interval; the first one falls.
        {"extend_leaves_a_gap_of_a_turning_column_missing", bent,
         {"--column", "age", "--to", "depth", "--outside", "extend"}, "age\n5\n0.5\n", 0, "age depth\n5 NA\n0.5 0.500000\n",
         warned(bent, "3 warnings") + summary + "1 values converted, 0 missing, 1 outside the table, 0 unreadable\n"},
        {"spline_over_a_repeated_depth", repeat, {"--column", "d", "--method", "cubic spline"},
         "d\n0.5\n1\n2.5\n", 0, "d age\n0.5 NA\n1 NA\n2.5 35.000000\n",
         warned(repeat, "2 warnings") + summary + "line 2, column \"d\": 0.5 has no defined value: the tie points at lines 2-3 of " + repeat +
             " share one value, an interval of no width; such cells get \"NA\" and count as undefined\n" + summary +
             "1 values converted, 0 missing, 0 outside the table, 0 unreadable, 2 undefined\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--table", c.model};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunCli(args, c.input);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
    // A model read by column is read either way, in value lists too.
    const std::string columns = dir.Write("ce.csv", "depth,age_ce\n0.00,2007\n0.42,1640\n0.95,1130\n1.37,660\n");
    // Without --outside, 2020 beyond the first tie point is written as "error", while 1900 still
    // converts read either way.
    const Outcome byColumn =
        RunCli({"--table", columns, "--table-depth", "depth", "--table-age", "age_ce", "--to", "depth"}, "1900\n2020\n");
    EXPECT_EQ(byColumn.out, "0.122452\nerror\n");
    // The value lists of a setting file keep their rule: a falling column converts nothing, not
    // even with extend, and a value the arithmetic cannot compute is written as it comes.
    const Outcome list = RunCli({"--table", years, "--to", "depth", "--outside", "extend"}, "1900\n2020\n");
    EXPECT_EQ(list.out, "error\nerror\n");
    const Outcome spline = RunCli({"--table", repeat, "--method", "spline"}, "2.5\n0.5\n");
    // The first 10 characters are the whole first line.
    EXPECT_EQ(spline.out.substr(0, 10), "35.000000\n");
    EXPECT_NE(spline.out.find("nan"), std::string::npos);
}

TEST_F(TableMode, EveryFailureStopsTheRunWithStatusOne)
{
    using Then = ScriptedInput::Then;
    // failingWrite and inputIsOutput set up the sink; pieces and then script standard input.
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        Then then;
        std::size_t failingWrite;
        bool inputIsOutput;
        std::string out;
        std::string err;
    };
    // Repeat keeps input coming for ever, so in those cases only the write failure or the identity
    // check can end the run. In read_error_after_lines the unfinished "2,b" is never written, and
    // in the write cases only the header reaches the output.
    const std::vector<Case> cases = {
        {"read_error_after_lines", {"d,x\n1,a\n", "2,b"}, Then::Fail, 0, false, "d,x,age\n1,a,10.000000\n",
         "lomarek-convert: cannot read standard input: Input/output error\n"},
        {"write_error_after_lines", {"d,x\n", "1,a\n"}, Then::Repeat, 2, false, "d,x,age\n",
         "lomarek-convert: cannot write the output: No space left on device\n"},
        {"write_error_at_the_end", {"d,x\n1,a"}, Then::End, 2, false, "d,x,age\n",
         "lomarek-convert: cannot write the output: No space left on device\n"},
        {"input_is_the_output", {"d\n1\n"}, Then::Repeat, 0, true, "",
         "lomarek-convert: standard input: input file is output file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectingSink out(c.failingWrite);
        ScriptedInput in(c.pieces, c.then);
        if (c.inputIsOutput)
            in.identity = out.identity = FileIdentity{7, 42};
        std::ostringstream err;
        EXPECT_EQ(RunConvert({"--table", table, "--column", "1"}, OpenInputFile, in, out, err), 1);
        EXPECT_EQ(out.text, c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(ConvertProgram, ConvertsADataTableAsARealProcess)
{
    const std::vector<std::string> args = {"--table", kModel, "--column", "depth_m",
                                           kExamples + "/lk07-core-data-semicolon.csv"};
    // Each argument is wrapped in single quotes for the shell, which holds only while no argument
    // contains one.
    std::string command = LOMAREK_CONVERT_PATH;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    // Standard error is discarded; only standard output is compared.
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    while (const std::size_t count = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), count);
    // pclose returns the command's wait status, so 0 means it exited with status 0.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(output, RunCli(args).out);
    // One known row must appear whole, with its semicolons, decimal commas, empty cell and CRLF
    // end kept and the converted value appended.
    EXPECT_NE(output.find("LK07-001;1A;0,05;-8,42;-29,1;4,82;11,2;1520;8830;12,4;;-13,309524\r\n"), std::string::npos);
}

} // namespace
} // namespace lomarek
