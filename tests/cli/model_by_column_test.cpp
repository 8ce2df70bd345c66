/*
 * Checks conversion through a model read from chosen columns of a table, named by header text or
 * by column number, with scales, missing-value tokens and several age columns. Each test writes
 * its model into a temporary directory, or uses a bundled example or a FIFO. It then runs the
 * command in process through RunCli with scripted standard input and compares exit status,
 * standard output and standard error exactly. Expected messages write the model's path as M, which
 * the loop replaces before comparing.
 */
#include "convert_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scripted_streams.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

using testing::Outcome;
using testing::RunCli;

const std::string kExamples = LOMAREK_EXAMPLES_DIR;

// One run: the model's text, the arguments that follow "--table <model>", standard input, and the
// exact status, output and error expected.
struct Case {
    const char* name;
    std::string model; // the model file's bytes; empty: the args name an example
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err; // "M" stands for the model file's path
};

TEST(ModelByColumn, ConvertsThroughTheColumnsOfATable)
{
    // Worked numbers. In header_is_not_a_tie_point, columns 1 and 2 give tie points (1.5, 100) and
    // (2.5, 200) once the header line is skipped, so 0.5 lies outside and prints "error" while 2
    // gives 100 + 0.5 × 100 = 150. In missing_ages_left_out the NaN and -999 rows drop, leaving
    // (1, 10) and (4, 40), so 2 gives 20. In decimal_commas_and_scales, 50 × 0.01 is depth 0.5 and
    // 10,27068 × 1000 is 10270.68. In several_ages_in_a_data_table, depth 5 gives median 500 and
    // min 250, and depth 20 counts as outside once per age column.
    const std::vector<Case> cases = {
        {"header_is_not_a_tie_point", "depth,age\n1.5,100\n2.5,200\n",
         {"--table-depth", "1", "--table-age", "2"}, "0.5\n2\n", 0, "error\n150.000000\n",
         "lomarek-convert: M: skipped 1 line before the first row\n"},
        {"median_by_name", "depth min max median mean\n1 5 20 10 11\n2 15 30 20 21\n",
         {"--table-depth", "depth", "--table-age", "median"}, "1.5\n", 0, "15.000000\n", ""},
        {"decimal_commas_and_scales", "Tiefe [cm];Alter [ka]\n50;10,27068\n150;11,5\n",
         {"--table-depth", "tiefe [cm]", "--table-age", "Alter [ka]", "--table-depth-scale", "0.01",
          "--table-age-scale", "1000"},
         "0.5\n", 0, "10270.680000\n", ""},
        {"missing_ages_left_out", "d\ta\n1\t10\n2\tNaN\n3\t-999\n4\t40\n",
         {"--table-depth", "d", "--table-age", "a", "--table-na", "-999"}, "2\n", 0, "20.000000\n",
         "lomarek-convert: M: left out 2 rows without a depth or age (the first on line 3)\n"},
        {"text_is_an_error", "d,a\n1,10\n2,abc\n", {"--table-depth", "d", "--table-age", "a"}, "1\n", 1, "",
         "lomarek-convert: M:3: column \"a\": \"abc\" is not a number\n"},
        {"names_not_found", "1,10\n2,20\n", {"--table-depth", "depth", "--table-age", "age"}, "1\n", 1, "",
         "lomarek-convert: M: no line holds the columns \"depth\", \"age\" (a header whose names cannot be matched: "
         "give --table-header N with column numbers)\n"},
        {"several_ages_in_a_data_table", "depth,min,median\n0,0,0\n10,500,1000\n",
         {"--table-depth", "depth", "--table-age", "median", "--table-age", "min", "--column", "d"},
         "d,x\n5,a\n20,b\n", 0, "d,x,age_median,age_min\n5,a,500.000000,250.000000\n20,b,NA,NA\n",
         "lomarek-convert: 2 values converted, 0 missing, 2 outside the table, 0 unreadable\n"},
        {"names_override", "depth,min,median\n0,0,0\n10,500,1000\n",
         {"--table-depth", "depth", "--table-age", "median", "--table-age", "min", "--column", "d", "--name", "mid"},
         "d\n5\n", 0, "d mid age_min\n5 500.000000 250.000000\n",
         "lomarek-convert: 2 values converted, 0 missing, 0 outside the table, 0 unreadable\n"},
        {"to_depth", "depth,age\n0,0\n10,1000\n", {"--table-depth", "depth", "--table-age", "age", "--to", "depth"},
         "500\n", 0, "5.000000\n", ""},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file named after it, and Write's returned path is both the
        // --table argument and the text put in place of M.
        const std::string model = dir.Write(std::string(c.name) + ".txt", c.model);
        std::vector<std::string> args = {"--table", model};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunCli(args, c.input);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        std::string err = c.err;
        // Each " M:" marker becomes the path, keeping the space before it, so "lomarek-convert:
        // M:3:" turns into "lomarek-convert: <path>:3:"; the next search skips over the inserted
        // path, so no part of the path is taken for another marker.
        for (std::size_t at = err.find(" M:"); at != std::string::npos; at = err.find(" M:", at + model.size()))
            err.replace(at + 1, 1, model);
        EXPECT_EQ(outcome.err, err);
    }
}

TEST(ModelByColumn, ChecksTheModelAtItsLines)
{
    testing::TempDir dir;
    const std::string model = dir.Write("m.txt", "# model\ndepth,age\n0,0\n10,1000\n10,2000\n");
    const Outcome outcome = RunCli({"--check", "--table", model, "--table-depth", "depth", "--table-age", "age"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_NE(outcome.out.find(model + ":5: warning: "), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("3 rows, depth 0 to 10"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err, "lomarek-convert: " + model + ": skipped 1 line before the header (line 2)\n");
}

TEST(ModelByColumn, UsageErrors)
{
    struct UsageCase {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<UsageCase> cases = {
        {"age_without_depth", {"--table-age", "a"}, "option '--table-age' works only with '--table-depth'"},
        {"depth_without_age", {"--table-depth", "d"}, "option '--table-depth' needs a '--table-age'"},
        {"several_ages_in_a_value_list", {"--table-depth", "d", "--table-age", "a", "--table-age", "b"},
         "several '--table-age' options work only with '--column'"},
        {"zero_scale", {"--table-depth", "d", "--table-age", "a", "--table-age-scale", "0"},
         "option '--table-age-scale' takes a number other than 0, not '0'"},
        {"scale_with_a_unit", {"--table-depth", "d", "--table-age", "a", "--table-depth-scale", "1cm"},
         "option '--table-depth-scale' takes a number other than 0, not '1cm'"},
        {"header_zero", {"--table-depth", "d", "--table-age", "a", "--table-header", "0"},
         "option '--table-header' takes a line number from 1, not '0'"},
        {"bad_delimiter", {"--table-depth", "d", "--table-age", "a", "--table-delimiter", "pipe"},
         "unknown delimiter 'pipe' (use auto, comma, semicolon, tab or space)"},
    };
    for (const UsageCase& c : cases) {
        // m.txt is never created: every case expects status 2 with its argument message, so these
        // errors must be found before the model is opened.
        std::vector<std::string> args = {"--table", "m.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunCli(args);
        EXPECT_EQ(outcome.status, 2) << c.name;
        EXPECT_TRUE(outcome.err.starts_with("lomarek-convert: " + c.message + "\n")) << c.name << ": " << outcome.err;
    }
}

TEST(ModelByColumn, ReadsTheModelFromAFifo)
{
    testing::TempDir dir;
    const std::string fifo = (dir.path() / "model.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
    // thread while RunCli opens the model for reading; the FIFO's bytes can be read only once.
    std::thread writer([&fifo] {
        std::ofstream out(fifo, std::ios::binary);
        out << "depth,age\n0,0\n10,1000\n";
    });
    const Outcome outcome = RunCli({"--table", fifo, "--table-depth", "depth", "--table-age", "age"}, "5\n");
    // Joined after the run: if the command never opened the FIFO, the writer would stay blocked
    // and the join would hang.
    writer.join();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "500.000000\n");
    EXPECT_EQ(outcome.err, "");
}

TEST(ModelByColumn, BundledModelsGiveTheModelOfTheSettingFile)
{
    struct Example {
        const char* file;
        std::vector<std::string> args;
        std::string note;
    };
    const std::vector<Example> examples = {
        {"lk07-age-model.txt", {"--table-depth", "depth", "--table-age", "median", "--table-depth-scale", "0.01"}, ""},
        {"lk07-archive-export.tab",
         {"--table-depth", "Depth [m]", "--table-age", "Age model [ka]", "--table-age-scale", "1000"},
         "skipped 8 lines before the header (line 9)"},
        {"lk07-chronology-crlf.txt", {"--table-depth", "depth", "--table-age", "age"},
         "skipped 3 lines before the header (line 4); left out 1 row without a depth or age (the first on line 12)"},
    };
    // Five depths in metres; the scale options bring the other layouts' centimetre depths and ka
    // ages to the reference model's units.
    const std::string depths = "0.05\n0.5\n1.2\n3.3\n6.3\n";
    // The reference run reads the plain model without column options; every bundled layout must
    // reproduce its output byte for byte.
    const Outcome reference = RunCli({"--table", kExamples + "/lk07-depth-age.txt", "--method", "cubic spline"}, depths);
    ASSERT_EQ(reference.status, 0);
    for (const Example& example : examples) {
        const std::string path = kExamples + "/" + example.file;
        std::vector<std::string> args = {"--table", path, "--method", "cubic spline"};
        args.insert(args.end(), example.args.begin(), example.args.end());
        const Outcome outcome = RunCli(args, depths);
        EXPECT_EQ(outcome.status, 0) << example.file;
        EXPECT_EQ(outcome.out, reference.out) << example.file;
        // A layout with preamble lines or incomplete rows must report them in one line, notes
        // joined by "; ", and the others must stay silent.
        EXPECT_EQ(outcome.err, example.note.empty() ? "" : "lomarek-convert: " + path + ": " + example.note + "\n")
            << example.file;
    }
}

} // namespace
} // namespace lomarek
