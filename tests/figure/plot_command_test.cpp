/*
 * Tests the plot command by running it in process through RunPlot, and once as a separate program,
 * with argument lists. Each test checks the exit status, the standard output and error text, and
 * the files left behind. The PlotCommand fixture owns a temporary directory, writes a small
 * three-row depth-age table into it on construction, and also points at a table in the examples
 * directory. RunTool captures one run as an Outcome. The cases cover output formats chosen by file
 * ending, the SVG geometry that method and scale produce, usage errors with status 2, and tables
 * that cannot be loaded or outputs that cannot be written, both with status 1. They also cover
 * ensembles, help and version, and a run without a display.
 */
#include "plot_command.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "collecting_sink.h"
#include "svg_shapes.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

// Result of one in-process run: the exit status, everything the collecting sink received as
// output, and the error stream's text.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Output goes to a CollectingSink and errors to a string stream, so nothing reaches the terminal,
// and the status is RunPlot's return value unchanged.
Outcome RunTool(const std::vector<std::string>& args)
{
    testing::CollectingSink out;
    std::ostringstream err;
    const int status = RunPlot(args, out, err);
    return {status, out.text, err.str()};
}

// First line of the usage text. Usage errors print it right after their message and --help begins
// with it, so tests compare prefixes against it rather than the whole help.
const std::string kUsageFirstLine =
    "usage: lomarek-plot --table FILE [--method linear|\"cubic spline\"] [--style paper] [--size WxH]\n";

class PlotCommand : public ::testing::Test {
protected:
    // Joins a name to the fixture's temporary directory, so each test's outputs land where the
    // fixture's directory object owns them.
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    // The result of open is not checked, so a file that is missing reads as an empty array and the
    // prefix and equality checks on it fail.
    QByteArray Read(const std::string& name) const
    {
        QFile file(QString::fromStdString(Path(name)));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Declared before table because members are initialized in declaration order, and table's
    // initializer writes into this directory.
    testing::TempDir dir;
    // Three tie points, with depths 0, 50 and 100 and ages 0, 10 and 20, below a comment line. A
    // linear curve through them has 3 points, as the scale cases expect.
    std::string table = dir.Write("table.txt", "// depth age\n0 0\n50 10\n100 20\n");
    // The path is joined at compile time by concatenating the examples directory macro with the
    // file name literal.
    std::string example = LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt";
};

// Each case checks the leading bytes of the written file against its ending: the PNG signature, an
// XML declaration for SVG, or the PDF header. The cases also mix -o, --output and the --name=value
// form. The upper-case PLOT.SVG case shows the ending is matched without regard to case.
TEST_F(PlotCommand, WritesEachFormatByTheOutputsEnding)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string output;
        QByteArray start;
    };
    const std::vector<Case> cases = {
        {"png", {"--table", table, "-o", Path("plot.png")}, "plot.png", "\x89PNG"},
        {"svg with the spline", {"--table", example, "--method", "cubic spline", "-o", Path("plot.svg")}, "plot.svg", "<?xml"},
        {"pdf at scale 2", {"--table=" + example, "--style=window", "--scale=2", "--output", Path("plot.pdf")}, "plot.pdf", "%PDF-"},
        {"upper-case ending", {"--table", table, "--method=spline", "--output=" + Path("PLOT.SVG")}, "PLOT.SVG", "<?xml"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunTool(c.args);
        // The error text is streamed after the case name, so a non-zero status shows why the run
        // failed.
        EXPECT_EQ(outcome.status, 0) << c.name << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(outcome.err, "") << c.name;
        // Only the start of the file is compared, which identifies the format without depending on
        // what was drawn.
        EXPECT_TRUE(Read(c.output).startsWith(c.start)) << c.name;
    }
}

// With --style window, the SVG viewBox is 350 by 350 per unit of scale, so scale 4 gives 1400 and
// scale 10 gives 3500. The last stroke is the curve: linear joins the 3 tie points, and both
// spellings of the spline give 201 points.
TEST_F(PlotCommand, MethodAndScaleShapeTheFigure)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        QString viewBox;
        std::size_t curvePoints;
    };
    const std::vector<Case> cases = {
        {"linear by default", {}, "0 0 350 350", 3},
        {"cubic spline", {"--method", "cubic spline"}, "0 0 350 350", 201},
        {"cubic-spline", {"--method", "cubic-spline"}, "0 0 350 350", 201},
        {"scale 4", {"--scale", "4"}, "0 0 1400 1400", 3},
        {"scale 10", {"--scale", "10"}, "0 0 3500 3500", 3},
    };
    for (const Case& c : cases) {
        // Base arguments shared by all cases, with each case's options appended; the case with no
        // options therefore exercises the defaults.
        std::vector<std::string> args = {"--table", table, "--style", "window", "-o", Path("plot.svg")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // ASSERT ends the test at a failed run, because the SVG read next would otherwise be an
        // earlier case's file or none at all.
        ASSERT_EQ(RunTool(args).status, 0) << c.name;
        const testing::SvgShapes svg = testing::ReadSvg(Read("plot.svg"));
        EXPECT_EQ(svg.viewBox, c.viewBox) << c.name;
        // Guards the back() call below, which needs a non-empty vector.
        ASSERT_FALSE(svg.strokes.empty()) << c.name;
        EXPECT_EQ(svg.strokes.back().size(), c.curvePoints) << c.name;
    }
}

// Every case must exit with 2 and write nothing to standard output. Standard error must start with
// "lomarek-plot: ", the message and then the usage's first line. No plot.png may be left behind.
TEST_F(PlotCommand, UsageErrorsExitWith2AndWriteNothing)
{
    const std::string out = Path("plot.png");
    // A CSV with depth, age and sd columns, for cases that read the model by column and name an
    // age-error column.
    const std::string errors = dir.Write("errors.csv", "depth,age,sd\n0,0,5\n1,100,10\n2,250,20\n");
    // The cases are missing and valueless options, bad output endings, and out-of-range or
    // malformed scale, size, dpi, ensemble, seed and quantile values. They also include options
    // meant for the other style and options that need another option first. A line break in a name
    // appears escaped as backslash n.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "option '--table' is required"},
        {{"--table", table}, "option '-o' is required"},
        {{"-o", out}, "option '--table' is required"},
        {{"--table"}, "option '--table' needs a FILE"},
        {{"--table", table, "-o"}, "option '-o' needs an OUTPUT file"},
        {{"--table", table, "--output"}, "option '--output' needs an OUTPUT file"},
        {{"--table", table, "-o", Path("plot.jpg")}, "the OUTPUT '" + Path("plot.jpg") + "' must end in .png, .svg or .pdf"},
        {{"--table", table, "-o", Path("png")}, "the OUTPUT '" + Path("png") + "' must end in .png, .svg or .pdf"},
        {{"--table", table, "-o", out, "--method", "akima"}, "unknown method 'akima' (use linear or \"cubic spline\")"},
        {{"--table", table, "-o", out, "--method"}, "option '--method' needs linear or \"cubic spline\""},
        {{"--table", table, "-o", out, "--scale"}, "option '--scale' needs a number from 1 to 10"},
        {{"--table", table, "-o", out, "--scale", "0.5"}, "scale '0.5' is not a number from 1 to 10"},
        {{"--table", table, "-o", out, "--scale", "10.5"}, "scale '10.5' is not a number from 1 to 10"},
        {{"--table", table, "-o", out, "--scale", "2x"}, "scale '2x' is not a number from 1 to 10"},
        {{"--table", table, "-o", out, "--scale", "nan"}, "scale 'nan' is not a number from 1 to 10"},
        {{"--table", table, "-o", out, "--scale", ""}, "scale '' is not a number from 1 to 10"},
        {{"--table", table, "-o", out, "--width", "2"}, "unknown option '--width'"},
        {{"--table", table, "-o", out, "--style"}, "option '--style' needs paper or window"},
        {{"--table", table, "-o", out, "--style", "print"}, "unknown style 'print' (use paper or window)"},
        {{"--table", table, "-o", out, "--size", "85x85"}, "size '85x85' is not WxH in mm or in, such as 85x85mm or 3.5x3.5in"},
        {{"--table", table, "-o", out, "--size", "85mm"}, "size '85mm' is not WxH in mm or in, such as 85x85mm or 3.5x3.5in"},
        {{"--table", table, "-o", out, "--size", "-85x85mm"}, "size '-85x85mm' is not WxH in mm or in, such as 85x85mm or 3.5x3.5in"},
        {{"--table", table, "-o", out, "--size", "85 x 85 mm"}, "size '85 x 85 mm' is not WxH in mm or in, such as 85x85mm or 3.5x3.5in"},
        {{"--table", table, "-o", out, "--size", "39.9x85mm"}, "size '39.9x85mm' needs sides from 40 to 500 mm"},
        {{"--table", table, "-o", out, "--size", "85x20in"}, "size '85x20in' needs sides from 40 to 500 mm"},
        {{"--table", table, "-o", out, "--dpi", "49"}, "dpi '49' is not a number from 50 to 2400"},
        {{"--table", table, "-o", out, "--dpi", "300dpi"}, "dpi '300dpi' is not a number from 50 to 2400"},
        {{"--table", table, "-o", Path("plot.svg"), "--dpi", "300"}, "option '--dpi' is for a PNG OUTPUT; SVG and PDF figures have no pixels"},
        {{"--table", table, "-o", out, "--size", "500x500mm", "--dpi", "2400"}, "a PNG of this size at 2400 dpi would exceed 100 million pixels"},
        {{"--table", table, "-o", out, "--age-axis", "left"}, "unknown age axis 'left' (use top or bottom)"},
        {{"--table", table, "-o", out, "--age-title", "Age \xff"}, "the text of option '--age-title' is not UTF-8"},
        {{"--table", table, "-o", out, "--depth-title"}, "option '--depth-title' needs a TEXT"},
        {{"--table", table, "-o", out, "--style", "window", "--size", "85x85mm"}, "option '--size' is for --style paper, not window"},
        {{"--table", table, "-o", out, "--style", "window", "--age-title", "Age (ka)"}, "option '--age-title' is for --style paper, not window"},
        {{"--table", table, "-o", out, "--scale", "2"}, "option '--scale' is for --style window; paper figures take --size and --dpi"},
        {{"--table", table, "-o", out, "-"}, "unknown option '-'"},
        {{"--table", table, "-o", out, "extra"}, "unexpected argument 'extra'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--table", table, "-o", "line\nbreak.jpg"}, "the OUTPUT 'line\\nbreak.jpg' must end in .png, .svg or .pdf"},
        {{"--table", table, "-o", out, "--", "extra"}, "unexpected argument 'extra'"},
        {{"--table", errors, "--table-depth", "depth", "--table-age", "age", "--table-age-error", "sd", "--style", "window", "-o", out},
         "option '--table-age-error' is for --style paper, not window"},
        {{"--table", table, "-o", out, "--style", "window", "--ensemble", "100"}, "option '--ensemble' is for --style paper, not window"},
        {{"--table", table, "-o", out, "--style", "window", "--seed", "3"}, "option '--seed' is for --style paper, not window"},
        {{"--table", table, "-o", out, "--style", "window", "--keep-reversals"}, "option '--keep-reversals' is for --style paper, not window"},
        {{"--table", table, "-o", out, "--style", "window", "--quantiles", "5,95"}, "option '--quantiles' is for --style paper, not window"},
        {{"--table", table, "-o", out, "--table-age-error", "sd"}, "option '--table-age-error' works only with '--table-depth'"},
        {{"--table", table, "-o", out, "--ensemble", "100"},
         "an ensemble needs the errors of the tie ages: '--table-age-error COL' with a model read by column"},
        {{"--table", errors, "--table-depth", "depth", "--table-age", "age", "-o", out, "--quantiles", "5,95"},
         "an ensemble needs the errors of the tie ages: '--table-age-error COL' with a model read by column"},
        {{"--table", table, "-o", out, "--seed", "3"}, "option '--seed' works only with '--ensemble' or '--quantiles'"},
        {{"--table", table, "-o", out, "--keep-reversals"}, "option '--keep-reversals' works only with '--ensemble' or '--quantiles'"},
        {{"--table", table, "-o", out, "--ensemble", "0"}, "option '--ensemble' needs a number of members from 1 to 1000000"},
        {{"--table", table, "-o", out, "--ensemble", "1000001"}, "option '--ensemble' needs a number of members from 1 to 1000000"},
        {{"--table", table, "-o", out, "--ensemble", "1e3"}, "option '--ensemble' needs a number of members from 1 to 1000000"},
        {{"--table", table, "-o", out, "--seed", "-1"}, "option '--seed' needs a whole number from 0 to 18446744073709551615"},
        {{"--table", table, "-o", out, "--seed", "18446744073709551616"},
         "option '--seed' needs a whole number from 0 to 18446744073709551615"},
        {{"--table", table, "-o", out, "--quantiles", "2.5,,97.5"},
         "option '--quantiles' needs percentages from 0 to 100 separated by commas, such as 2.5,50,97.5"},
        {{"--table", table, "-o", out, "--quantiles", "5,101"},
         "option '--quantiles' needs percentages from 0 to 100 separated by commas, such as 2.5,50,97.5"},
        {{"--table", errors, "--table-depth", "depth", "--table-age", "age", "--table-age-error", "sd", "-o", out, "--quantiles", "50"},
         "option '--quantiles' needs two different percentages for the band's edges"},
        {{"--table", errors, "--table-depth", "depth", "--table-age", "age", "--table-age-error", "sd", "-o", out, "--quantiles", "50,50"},
         "option '--quantiles' needs two different percentages for the band's edges"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome outcome = RunTool(args);
        EXPECT_EQ(outcome.status, 2) << message;
        EXPECT_EQ(outcome.out, "") << message;
        const std::string expected = "lomarek-plot: " + message + "\n" + kUsageFirstLine;
        // Only a prefix is compared, so text after the usage line is free. substr with a count
        // past the end returns the whole string, so a short error text compares unequal instead of
        // throwing.
        EXPECT_EQ(outcome.err.substr(0, expected.size()), expected);
        // Only the plot.png path is looked for here; the other outputs named in the cases are not
        // checked.
        EXPECT_FALSE(std::filesystem::exists(out)) << message;
    }
}

// A first line holding a heading with no comment sign reads as the tie point 0 0. The run still
// succeeds and writes the figure, but prints exactly one warning line that points to the convert
// tool's --check.
TEST_F(PlotCommand, WarnsInOneLineAboutATableTheCheckWarnsAbout)
{
    // The heading "depth age" has no comment sign, and two numeric rows follow it.
    const std::string headed = dir.Write("model.csv", "depth age\n1 1.5\n2 2\n");
    const Outcome outcome = RunTool({"--table", headed, "-o", Path("plot.svg")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "lomarek-plot: warning: " + headed +
                               ": 1 line may be misread (line 1 reads as the tie point 0 0); lomarek-convert --check "
                               "lists it\n");
    EXPECT_TRUE(std::filesystem::exists(Path("plot.svg")));
}

// Each table that cannot be loaded gives status 1, no output, one setting-file error line and no
// plot.svg. The four cases are a missing path, the temporary directory itself, a row with a single
// field, and a file with only one row.
TEST_F(PlotCommand, TableThatCannotBeLoadedExitsWith1)
{
    const std::string noSeparator = dir.Write("bad.txt", "0 0\n1\n");
    const std::string oneRow = dir.Write("one.txt", "0 0\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Path("missing.txt"), "cannot be opened"},
        {dir.path().string(), "not a regular file"},
        {noSeparator, "line 2 has no space, tab or comma"},
        {oneRow, "fewer than two rows"},
    };
    for (const auto& [path, reason] : cases) {
        const Outcome outcome = RunTool({"--table", path, "-o", Path("plot.svg")});
        EXPECT_EQ(outcome.status, 1) << reason;
        EXPECT_EQ(outcome.out, "") << reason;
        // Compared whole, so unlike usage errors this message has no usage line after it.
        EXPECT_EQ(outcome.err, "Depth-Age Setting File Error: " + path + ": " + reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(Path("plot.svg"))) << reason;
    }
}

// Three outputs cannot be written: a directory with the output's name, a missing parent directory,
// and a parent name with a line break. Each gives status 1 and a one-line "cannot write" message,
// with the name quoted and escaped when it holds a line break. Afterwards the directory may hold
// only the table and the taken directory, so no partial or temporary file remains.
TEST_F(PlotCommand, OutputThatCannotBeWrittenExitsWith1AndLeavesNoFile)
{
    // A directory named like a PDF, so the output path exists but cannot be opened as a file.
    std::filesystem::create_directory(dir.path() / "taken.pdf");
    struct Case {
        std::string output;
        std::string shown;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {Path("taken.pdf"), Path("taken.pdf"), "Filename refers to a directory"},
        {Path("missing/plot.png"), Path("missing/plot.png"), "No such file or directory"},
        {Path("line\nbreak/plot.png"), "'" + Path("line\\nbreak/plot.png") + "'", "No such file or directory"},
    };
    for (const auto& [output, shown, reason] : cases) {
        const Outcome outcome = RunTool({"--table", table, "-o", output});
        EXPECT_EQ(outcome.status, 1) << reason;
        EXPECT_EQ(outcome.err, "lomarek-plot: cannot write " + shown + ": " + reason + "\n");
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            files.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted before comparing.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"table.txt", "taken.pdf"})) << reason;
    }
}

// The age-model example is read by its depth and median columns, with depths scaled by 0.01, and
// must draw a file identical byte for byte to the depth-age example's figure. Then a non-numeric
// cell must fail with status 1 and a file:line message naming the column, and nothing may be
// written.
TEST_F(PlotCommand, ModelReadByColumnDrawsAsItsSettingFile)
{
    ASSERT_EQ(RunTool({"--table", example, "-o", Path("file.svg")}).status, 0);
    const Outcome outcome = RunTool({"--table", LOMAREK_EXAMPLES_DIR "/lk07-age-model.txt", "--table-depth", "depth",
                                     "--table-age", "median", "--table-depth-scale", "0.01", "-o", Path("columns.svg")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Read("columns.svg"), Read("file.svg"));

    const std::string broken = dir.Write("broken.csv", "depth,age\n0,0\n1,ten\n");
    const Outcome failed =
        RunTool({"--table", broken, "--table-depth", "depth", "--table-age", "age", "-o", Path("broken.svg")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "lomarek-plot: " + broken + ":3: column \"age\": \"ten\" is not a number\n");
    EXPECT_FALSE(std::filesystem::exists(Path("broken.svg")));
}

// A row without an error has no bar, but an ensemble cannot be drawn from it;
// a model that cannot be drawn without reversals is refused, and nothing is written.
TEST_F(PlotCommand, ModelsWithoutErrorsOrThatReverseAreRefusedForAnEnsemble)
{
    const std::string gap = dir.Write("gap.csv", "depth,age,sd\n0,0,5\n1,100,\n2,250,20\n");
    const std::vector<std::string> columns = {"--table-depth", "depth", "--table-age", "age", "--table-age-error", "sd"};
    // Runs on file with the three column options first and the extra options after them, writing
    // output into the temporary directory.
    auto run = [&](const std::string& file, std::vector<std::string> extra, const std::string& output) {
        std::vector<std::string> args = {"--table", file, "-o", Path(output)};
        args.insert(args.end(), columns.begin(), columns.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return RunTool(args);
    };
    const Outcome bars = run(gap, {}, "bars.svg");
    EXPECT_EQ(bars.status, 0);
    EXPECT_EQ(bars.err, "");
    const testing::SvgShapes svg = testing::ReadSvg(Read("bars.svg"));
    std::size_t caps = 0;
    // Counts error-bar caps: two-point strokes with equal x and a length of 3 within 1e-3. The two
    // rows that have errors give two caps each, 4 in all, so the row without an error draws no
    // bar.
    for (const std::vector<QPointF>& stroke : svg.strokes) {
        if (stroke.size() == 2 && stroke[0].x() == stroke[1].x() && std::abs(std::abs(stroke[1].y() - stroke[0].y()) - 3) < 1e-3)
            ++caps;
    }
    EXPECT_EQ(caps, 4U);
    // The figure drawn without an ensemble has no grey shapes.
    EXPECT_TRUE(svg.greys.empty());

    // With --ensemble, the same empty cell is refused, and the message names the row's file line.
    const Outcome missing = run(gap, {"--ensemble", "10"}, "missing.svg");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "lomarek-plot: " + gap + ":3: the row has no age error, which an ensemble needs\n");
    EXPECT_FALSE(std::filesystem::exists(Path("missing.svg")));

    // A negative error is refused, with the file line of its row.
    const std::string negative = dir.Write("negative.csv", "depth,age,sd\n0,0,5\n1,100,-3\n2,250,20\n");
    const Outcome refused = run(negative, {"--ensemble", "10"}, "negative.svg");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "lomarek-plot: " + negative + ":3: the age error is not a number of 0 or more\n");

    // Twelve ages a year apart, each with an error of a thousand years: no draw keeps them in order.
    std::string rows = "depth,age,sd\n";
    // Rows 0 to 11, each with depth equal to age and an sd of 1000.
    for (int row = 0; row < 12; ++row)
        rows += std::to_string(row) + "," + std::to_string(row) + ",1000\n";
    const std::string shuffled = dir.Write("shuffled.csv", rows);
    // The first member fails after 10000 tries, and the message names the pair of rows where
    // reversals were most common. The same run with --keep-reversals succeeds.
    const Outcome reversed = run(shuffled, {"--ensemble", "10"}, "reversed.svg");
    EXPECT_EQ(reversed.status, 1);
    EXPECT_EQ(reversed.err, "lomarek-plot: " + shuffled + ": member 1 could not be drawn without an age reversal in 10000 tries (most often between rows 1 and 2); --keep-reversals keeps such members\n");
    EXPECT_FALSE(std::filesystem::exists(Path("reversed.svg")));
    EXPECT_EQ(run(shuffled, {"--ensemble", "10", "--keep-reversals"}, "reversed.svg").status, 0);
}

// A FIFO or device is refused, never replaced by a regular file, even
// through a link (no device here: a failing run would replace it).
TEST_F(PlotCommand, OutputThatIsNoRegularFileIsRefused)
{
    // A named pipe used as the output, plus the symlink link.svg to it. Both must be refused, and
    // afterwards fifo.png must still be a FIFO, so neither run replaced it.
    const std::string fifo = Path("fifo.png");
    // mkfifo returns 0 on success; without the FIFO the rest of the test means nothing, so it
    // stops here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, Path("link.svg"));
    for (const std::string& output : {fifo, Path("link.svg")}) {
        const Outcome outcome = RunTool({"--table", table, "-o", output});
        EXPECT_EQ(outcome.status, 1) << output;
        EXPECT_EQ(outcome.err, "lomarek-plot: cannot write " + output + ": not a regular file\n");
        EXPECT_TRUE(std::filesystem::is_fifo(fifo)) << output;
    }
}

// Help goes to standard output and begins with the usage line; version prints exactly one line.
TEST_F(PlotCommand, HelpAndVersion)
{
    const Outcome help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, kUsageFirstLine.size()), kUsageFirstLine);
    EXPECT_EQ(help.err, "");
    const Outcome version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lomarek-plot 1.0.0.1\n");
}

// The program itself, as a script calls it: no display, nothing on standard error.
TEST_F(PlotCommand, ProgramRunsWithoutADisplay)
{
    // Removes the variables through which a Qt program finds a display or platform, so the child
    // must render without one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    struct Case {
        const char* name;
        QStringList args;
        int status;
        QByteArray err; // for a usage error, its first line
        // When set, the child's standard output goes to this file. /dev/full makes each write fail
        // with no space left, which help and version must report with status 1.
        QString standardOutput = {};
    };
    const QString output = QString::fromStdString(Path("plot.pdf"));
    const std::vector<Case> cases = {
        {"a figure", {"--table", QString::fromStdString(example), "-o", output}, 0, ""},
        {"a missing table", {"--table", QString::fromStdString(Path("none.txt")), "-o", output}, 1,
         "Depth-Age Setting File Error: " + QByteArray::fromStdString(Path("none.txt")) + ": cannot be opened\n"},
        {"a usage error", {"-o", output}, 2, "lomarek-plot: option '--table' is required\n"},
        {"help into a full disk", {"--help"}, 1, "lomarek-plot: cannot write the output: No space left on device\n",
         "/dev/full"},
        {"version into a full disk", {"--version"}, 1,
         "lomarek-plot: cannot write the output: No space left on device\n", "/dev/full"},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        if (!c.standardOutput.isEmpty())
            process.setStandardOutputFile(c.standardOutput);
        // The program's path comes from a build-time macro.
        process.start(QStringLiteral(LOMAREK_PLOT_PATH), c.args);
        ASSERT_TRUE(process.waitForFinished()) << c.name;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(process.exitCode(), c.status) << c.name;
        const QByteArray err = process.readAllStandardError();
        // For usage errors only the first line is compared, up to and including its newline; other
        // cases compare the whole error text. indexOf gives -1 when there is no newline, so
        // left(0) is empty and the check fails.
        EXPECT_EQ(c.status == 2 ? err.left(err.indexOf('\n') + 1) : err, c.err) << c.name;
    }
    // plot.pdf was written by the first case; the failing cases after it must have left its PDF
    // header in place.
    EXPECT_TRUE(Read("plot.pdf").startsWith("%PDF-"));
}

} // namespace
} // namespace lomarek
