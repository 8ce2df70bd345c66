/*
 * Checks DataTableConverter, which reads a delimited text table, finds the depth columns named in
 * the options by header name or 1-based number, and appends one age cell per depth cell,
 * interpolated from tie-point arrays. Convert builds a converter over the tie points, calls Feed
 * on successive slices of the input, then calls Finish, and only after that reads Summary and
 * Error. Unreadable cells reach the test through the report callback, in row order. The table of
 * cases runs both whole and cut at every piece size, so any state the converter carries between
 * Feed calls must not change the output or the reports. Other tests cover column errors, output
 * written before Finish, the wait for a decimal mark, several models, counts, spline gaps and the
 * bundled examples.
 */
#include "lomarek/data_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lomarek/depth_age_table.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

// With linear interpolation these points give 5 → 500 and 15 → 2000. Under OutsideRule::Extend the
// end segments continue: the slope is 100 per unit below 10, so -5 gives -500, and 200 per unit
// above 10, so 25 gives 4000.
const std::vector<double> kDepths{0, 10, 20};
const std::vector<double> kAges{0, 1000, 3000};

// Everything one conversion produces: the written text, the DescribeUnreadable messages in the
// order the callback fired, the counts, and an error if the columns could not be set up.
struct TableRun {
    std::string output;
    std::vector<std::string> reports;
    DataTableSummary summary;
    std::optional<DataTableError> error;
};

// Converts input fed in pieces of the given size (0: all at once).
TableRun Convert(std::string_view input, const DataTableOptions& options, std::size_t piece = 0,
            const std::vector<double>& X = kDepths, const std::vector<double>& Y = kAges)
{
    // The converter gets raw pointers into X and Y plus a count, so both vectors must outlive it.
    // The callback writes into run by reference, which holds because the converter is destroyed
    // before run is returned.
    TableRun run;
    DataTableConverter converter(Interpolation::Linear, X.data(), Y.data(), static_cast<std::uint32_t>(X.size()),
                                 options, [&run](const UnreadableCell& cell) {
                                     run.reports.push_back(DescribeUnreadable(cell));
                                 });
    // Piece 0 means one Feed of the whole input: a piece of size + 1 makes substr take everything.
    // For empty input the loop never runs and only Finish is called.
    if (piece == 0)
        piece = input.size() + 1;
    // substr clamps the last slice to what remains, so the piece size need not divide the input
    // length.
    for (std::size_t at = 0; at < input.size(); at += piece)
        converter.Feed(input.substr(at, piece), run.output);
    // Finish writes what Feed held back, such as a last line with no line end or rows still
    // waiting for a decimal mark. Without it those rows would be missing from the output.
    converter.Finish(run.output);
    // Summary and Error are read only after Finish, so they cover the held-back rows too.
    run.summary = converter.Summary();
    run.error = converter.Error();
    return run;
}

// A column is given either as a header name or as a 1-based column number written as text, e.g.
// "2".
DataTableOptions Columns(std::vector<std::string> columns)
{
    DataTableOptions options;
    options.columns = std::move(columns);
    return options;
}

// The callable edits the options after the columns are set, which lets a case change one field
// inline.
template <class Change>
DataTableOptions Columns(std::vector<std::string> columns, Change change)
{
    DataTableOptions options = Columns(std::move(columns));
    change(options);
    return options;
}

// reports lists the exact unreadable-cell messages, in order. Leaving it empty asserts that no
// cell was reported.
struct Case {
    const char* name;
    std::string input;
    DataTableOptions options;
    std::string expected;
    std::vector<std::string> reports = {};
};

// Against the table depths 0, 10, 20 and ages 0, 1000, 3000: 5 is 500, 15 is 2000.
std::vector<Case> Cases()
{
    // Shared by most cases: one depth column chosen by name.
    const auto depth = Columns({"depth"});
    return {
        {"header_by_name", "id,depth\na,5\nb,15\n", depth, "id,depth,age\na,5,500.000000\nb,15,2000.000000\n"},
        {"name_without_regard_to_case", "id,Depth\na,5\n", depth, "id,Depth,age\na,5,500.000000\n"},
        {"number_with_a_header", "id,depth\na,5\n", Columns({"2"}), "id,depth,age\na,5,500.000000\n"},
        {"number_without_a_header", "a,5\nb,15\n", Columns({"2"}), "a,5,500.000000\nb,15,2000.000000\n"},
        {"missing_first_cell_is_no_header", "a,NA\nb,15\n", Columns({"2"}), "a,NA,NA\nb,15,2000.000000\n"},
        {"tab", "id\tdepth\na\t5\n", depth, "id\tdepth\tage\na\t5\t500.000000\n"},
        {"tab_before_semicolon", "id;x\tdepth\na;1\t5\n", depth, "id;x\tdepth\tage\na;1\t5\t500.000000\n"},
        {"semicolon_with_points", "id;depth\na;5.5\n", depth, "id;depth;age\na;5.5;550.000000\n"},
        {"runs_of_spaces", "  id   depth\n  a    5  \n", depth, "  id   depth age\n  a    5   500.000000\n"},
        {"delimiter_given", "x;y,depth\n1;2,5\n", Columns({"depth"}, [](auto& o) { o.delimiter = Delimiter::Comma; }),
         "x;y,depth,age\n1;2,5,500.000000\n"},
        {"quoted_cells", "\"id, name\",\"depth\"\n\"a, b\",\"5\"\n\"c \"\"q\"\"\",15\n", depth,
         "\"id, name\",\"depth\",age\n\"a, b\",\"5\",500.000000\n\"c \"\"q\"\"\",15,2000.000000\n"},
        {"quoted_line_break", "id,depth\n\"two\nlines\",5\nb,x\n", depth,
         "id,depth,age\n\"two\nlines\",5,500.000000\nb,x,NA\n", {"line 4, column \"depth\": \"x\" is not a number"}},
        {"crlf", "id,depth\r\na,5\r\n", depth, "id,depth,age\r\na,5,500.000000\r\n"},
        {"mixed_line_ends_and_no_last_end", "id,depth\r\na,5\nb,15", depth,
         "id,depth,age\r\na,5,500.000000\nb,15,2000.000000"},
        {"comments_and_empty_lines", "# about\n\nid,depth\r\n\r\n# more\na,5\n \t\n", depth,
         "# about\n\nid,depth,age\r\n\r\n# more\na,5,500.000000\n \t\n"},
        {"byte_order_mark", "\xEF\xBB\xBF" "depth,x\n5,1\n", depth, "\xEF\xBB\xBF" "depth,x,age\n5,1,500.000000\n"},
        {"missing_tokens", "id,depth\na,\nb,NA\nc,NaN\nd,nan\ne, N/A \nf,-999\ng\n",
         Columns({"depth"}, [](auto& o) { o.naTokens = {"-999"}; }),
         "id,depth,age\na,,NA\nb,NA,NA\nc,NaN,NA\nd,nan,NA\ne, N/A ,NA\nf,-999,NA\ng,NA\n"},
        {"missing_marker_given", "depth,x\nNA,1\n-1,2\n", Columns({"depth"}, [](auto& o) { o.missing = ""; }),
         "depth,x,age\nNA,1,\n-1,2,\n"},
        {"single_column_takes_spaces", "depth\n5\n", depth, "depth age\n5 500.000000\n"},
        {"whole_cell_must_be_a_number", "id,depth\na,12.5cm\nb,abc\nc, 5 \nd,1e\ne,0x10\nf,inf\ng,\"1e1\"\n", depth,
         "id,depth,age\na,12.5cm,NA\nb,abc,NA\nc, 5 ,500.000000\nd,1e,NA\ne,0x10,NA\nf,inf,NA\ng,\"1e1\",1000.000000\n",
         {"line 2, column \"depth\": \"12.5cm\" is not a number", "line 3, column \"depth\": \"abc\" is not a number",
          "line 5, column \"depth\": \"1e\" is not a number", "line 6, column \"depth\": \"0x10\" is not a number",
          "line 7, column \"depth\": \"inf\" is not a number"}},
        {"unreadable_without_a_header", "a,5\nb,\"x\ty\"\n", Columns({"2"}), "a,5,500.000000\nb,\"x\ty\",NA\n",
         {"line 2, column 2: \"x\\x09y\" is not a number"}},
        {"decimal_comma_detected", "id;depth\na;5,5\nb;15\n", depth,
         "id;depth;age\na;5,5;550,000000\nb;15;2000,000000\n"},
        {"decimal_comma_shown_by_a_later_row", "id;depth;x\na;5;1\n# c\nb;15;2,5\n", depth,
         "id;depth;x;age\na;5;1;500,000000\n# c\nb;15;2,5;2000,000000\n"},
        {"no_mark_shown_means_points", "depth;x\n5;1\n", depth, "depth;x;age\n5;1;500.000000\n"},
        {"point_in_a_comma_table", "id;depth\na;5,5\nb;1.5\n", depth, "id;depth;age\na;5,5;550,000000\nb;1.5;NA\n",
         {"line 3, column \"depth\": \"1.5\" is not a number"}},
        {"decimal_comma_given_with_commas", "id,depth\na,\"5,5\"\n",
         Columns({"depth"}, [](auto& o) { o.decimalComma = true; }), "id,depth,age\na,\"5,5\",\"550,000000\"\n"},
        {"decimal_comma_given_with_tabs", "depth\tx\n5,5\t1\n",
         Columns({"depth"}, [](auto& o) { o.decimalComma = true; }),
         "depth\tx\tage\n5,5\t1\t550,000000\n"},
        {"two_columns", "top,bottom\n5,15\n,NA\n", Columns({"top", "bottom"}),
         "top,bottom,age,age_2\n5,15,500.000000,2000.000000\n,NA,NA,NA\n"},
        {"new_name_taken", "Age,depth,age_2\n1,5,2\n", depth, "Age,depth,age_2,age_3\n1,5,2,500.000000\n"},
        {"names_given", "top,bottom\n5,15\n",
         Columns({"top", "bottom"}, [](auto& o) { o.names = {"age, top"}; o.baseName = "depth"; }),
         "top,bottom,\"age, top\",depth\n5,15,500.000000,2000.000000\n"},
        {"outside_missing", "depth;x\n-5;1\n25;1\n", depth, "depth;x;age\n-5;1;NA\n25;1;NA\n"},
        {"outside_error", "depth;x\n-5;1\n25;1\n", Columns({"depth"}, [](auto& o) { o.outside = OutsideRule::Error; }),
         "depth;x;age\n-5;1;error\n25;1;error\n"},
        {"outside_extend", "depth;x\n-5;1\n25;1\n10;1\n",
         Columns({"depth"}, [](auto& o) { o.outside = OutsideRule::Extend; }),
         "depth;x;age\n-5;1;-500.000000\n25;1;4000.000000\n10;1;1000.000000\n"},
        {"line_too_long", "depth,x\n5,aaaaaaaaaaaaaaaaaaaa\r\n15,b\n",
         Columns({"depth"}, [](auto& o) { o.maxRecordBytes = 16; }),
         "depth,x,age\n5,aaaaaaaaaaaaaaaaaaaa,NA\r\n15,b,2000.000000\n",
         {"line 2, column \"depth\": not read, the line is too long"}},
        {"long_quoted_line_break_and_last_line", "depth,x\n15,b\n5,\"aaaaaaaa\r\naaaaaaaaaaaa\"\r",
         Columns({"depth"}, [](auto& o) { o.maxRecordBytes = 16; }),
         "depth,x,age\n15,b,2000.000000\n5,\"aaaaaaaa\r\naaaaaaaaaaaa\",NA\r",
         {"line 3, column \"depth\": not read, the line is too long"}},
        {"long_comment", "# aaaaaaaaaaaaaaaaaaaaaaaa\ndepth,x\n5,1\n",
         Columns({"depth"}, [](auto& o) { o.maxRecordBytes = 16; }),
         "# aaaaaaaaaaaaaaaaaaaaaaaa\ndepth,x,age\n5,1,500.000000\n"},
        {"long_comment_ends_the_wait_for_a_mark", "depth;x\n5;1\n# aaaaaaaaaaaaaaaaaaaa\n15;2,5\n",
         Columns({"depth"}, [](auto& o) { o.maxRecordBytes = 16; }),
         "depth;x;age\n5;1;500.000000\n# aaaaaaaaaaaaaaaaaaaa\n15;2,5;2000.000000\n"},
        {"unclosed_quote_runs_to_the_end", "depth,x\n5,\"abc\n15,d\n", depth,
         "depth,x,age\n5,\"abc\n15,d,500.000000\n"},
        {"quote_in_a_comment_before_the_header", "# source: \"LK-07 core log\nid,depth\na,5\nb,15\n", depth,
         "# source: \"LK-07 core log\nid,depth,age\na,5,500.000000\nb,15,2000.000000\n"},
        {"quote_in_a_comment_after_the_header", "depth,x\n# notes,\"tephra\n5,2\n15,3\n", depth,
         "depth,x,age\n# notes,\"tephra\n5,2,500.000000\n15,3,2000.000000\n"},
        {"byte_order_mark_before_a_quoted_header_cell",
         "\xEF\xBB\xBF\"id \",depth,note\na,5,\"tephra, T1\"\nb,15,x\n", depth,
         "\xEF\xBB\xBF\"id \",depth,note,age\na,5,\"tephra, T1\",500.000000\nb,15,x,2000.000000\n"},
        {"quote_inside_a_first_line_cell", "core 5\" long,depth\na,5\n", depth,
         "core 5\" long,depth,age\na,5,500.000000\n"},
        {"bare_carriage_returns", "depth,x\r5,1\r\r15,2\r", depth, "depth,x,age\r5,1,500.000000\r\r15,2,2000.000000\r"},
        {"long_record_at_the_end", "depth,x\n5,\"aaaaaaaaaaaaaaaaaaaa\n",
         Columns({"depth"}, [](auto& o) { o.maxRecordBytes = 16; }),
         "depth,x,age\n5,\"aaaaaaaaaaaaaaaaaaaa,NA\n", {"line 2, column \"depth\": not read, the line is too long"}},
        {"only_comments", "# a\n\n", depth, "# a\n\n"},
        {"empty", "", depth, ""},
    };
}

// Each case fed whole must give exactly the expected text and reports, and no error.
TEST(DataTableConverter, ConvertsRows)
{
    for (const Case& c : Cases()) {
        const TableRun run = Convert(c.input, c.options);
        EXPECT_EQ(run.output, c.expected) << c.name;
        EXPECT_EQ(run.reports, c.reports) << c.name;
        EXPECT_FALSE(run.error) << c.name;
    }
}

// Every slice size from 1 up to the input length must give the output of the whole run. This
// covers cuts inside quotes, CR-LF pairs, long records and rows waiting for a decimal mark. The
// empty case runs no iteration.
TEST(DataTableConverter, PiecesOfEverySizeGiveTheSameOutput)
{
    for (const Case& c : Cases()) {
        for (std::size_t piece = 1; piece <= c.input.size(); ++piece) {
            const TableRun run = Convert(c.input, c.options, piece);
            EXPECT_EQ(run.output, c.expected) << c.name << ", pieces of " << piece;
            EXPECT_EQ(run.reports, c.reports) << c.name << ", pieces of " << piece;
        }
    }
}

// When the columns cannot be resolved, the run ends with an error of the given kind. The output
// keeps only what preceded the table's first line, such as "# c\n"; the header itself is not
// written.
TEST(DataTableConverter, ColumnsThatDoNotFit)
{
    struct ErrorCase {
        const char* name;
        std::string input;
        DataTableOptions options;
        DataTableErrorKind kind;
        std::string message;
        std::string output;
    };
    // A column number too large for any integer is still reported by its text, and column 0 counts
    // as not existing because numbers start at 1.
    const std::vector<ErrorCase> cases = {
        {"absent_name", "# c\nid,depth_cm\na,5\n", Columns({"depth"}), DataTableErrorKind::UnknownColumn,
         "column \"depth\" is not in the header; the header's columns are: 1 \"id\", 2 \"depth_cm\"", "# c\n"},
        {"ambiguous_name", "Depth,DEPTH\n5,6\n", Columns({"depth"}), DataTableErrorKind::AmbiguousColumn,
         "column \"depth\" is ambiguous: it matches column 1 \"Depth\" and column 2 \"DEPTH\"; the header's "
         "columns are: 1 \"Depth\", 2 \"DEPTH\"",
         ""},
        {"repeated_name", "depth,x,depth\n5,6,7\n", Columns({"depth"}), DataTableErrorKind::AmbiguousColumn,
         "column \"depth\" is ambiguous: it matches column 1 \"depth\" and column 3 \"depth\"; the header's "
         "columns are: 1 \"depth\", 2 \"x\", 3 \"depth\"",
         ""},
        {"number_beyond_a_header", "id,depth\na,5\n", Columns({"3"}), DataTableErrorKind::NoSuchColumnNumber,
         "column 3 does not exist: the first line has 2 columns: 1 \"id\", 2 \"depth\"", ""},
        {"number_beyond_the_first_line", "a,5\n", Columns({"99999999999999999999"}),
         DataTableErrorKind::NoSuchColumnNumber,
         "column 99999999999999999999 does not exist: the first line has 2 columns: 1 \"a\", 2 \"5\"", ""},
        {"column_zero", "a,5\n", Columns({"0"}), DataTableErrorKind::NoSuchColumnNumber,
         "column 0 does not exist: the first line has 2 columns: 1 \"a\", 2 \"5\"", ""},
        {"second_column_absent", "top,bottom\n5,6\n", Columns({"top", "base"}), DataTableErrorKind::UnknownColumn,
         "column \"base\" is not in the header; the header's columns are: 1 \"top\", 2 \"bottom\"", ""},
        {"first_line_too_long", "#\ndepth,xxxxxxxxxxxxxxxxxx\n5,1\n",
         Columns({"depth"}, [](auto& o) { o.maxRecordBytes = 16; }), DataTableErrorKind::FirstLineTooLong,
         "line 2: the first line of the table is longer than 16 bytes", "#\n"},
    };
    for (const ErrorCase& c : cases) {
        // Piece 0 feeds the whole input. Slices of 1 and 3 cut the header, so the error must not
        // depend on how the first line arrives.
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
            const TableRun run = Convert(c.input, c.options, piece);
            // ASSERT stops the test here, because the next lines dereference error.
            ASSERT_TRUE(run.error) << c.name;
            EXPECT_EQ(run.error->kind, c.kind) << c.name;
            EXPECT_EQ(run.error->message, c.message) << c.name;
            EXPECT_EQ(run.output, c.output) << c.name;
        }
    }
}

// A single Feed with no Finish shows what is written as soon as it can be decided. A line without
// its end is held ("b,1" and "c"). In a semicolon table, rows are written only once a decimal mark
// has shown: "1,5" reads as 1.5 → 150,000000 in comma form. With no mark, only the header appears.
TEST(DataTableConverter, OutputFollowsEachPiece)
{
    struct PieceCase {
        const char* name;
        std::string piece;
        std::string expected;
    };
    const std::vector<PieceCase> cases = {
        {"comma_table", "id,depth\na,5\nb,1", "id,depth,age\na,5,500.000000\n"},
        {"semicolon_table_once_a_mark_shows", "id;depth\na;5\nb;1,5\nc",
         "id;depth;age\na;5;500,000000\nb;1,5;150,000000\n"},
        {"semicolon_table_before_a_mark_shows", "id;depth\na;5\nb;1\n", "id;depth;age\n"},
    };
    for (const PieceCase& c : cases) {
        // This uses the constructor form with no report callback; none of these pieces holds an
        // unreadable cell.
        DataTableConverter converter(Interpolation::Linear, kDepths.data(), kAges.data(), 3, Columns({"depth"}));
        std::string output;
        converter.Feed(c.piece, output);
        EXPECT_EQ(output, c.expected) << c.name;
    }
}

TEST(DataTableConverter, PointTakenAfterAThousandRowsWithoutAMark)
{
    std::string input = "id;depth\n";
    std::string expected = "id;depth;age\n";
    for (int k = 0; k < 1000; ++k) {
        input += "a;5\n";
        expected += "a;5;500.000000\n";
    }
    input += "b;1,5\nc;1.5\n";
    expected += "b;1,5;NA\nc;1.5;150.000000\n";
    const TableRun run = Convert(input, Columns({"depth"}));
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(run.reports, std::vector<std::string>{"line 1002, column \"depth\": \"1,5\" is not a number"});
}

// Each model adds one age column per depth column, named "age_" plus the model's name. A name
// already in the header gets a "_2" suffix, so "age_max" becomes "age_max_2", and the empty cells
// of the existing column pass through unchanged. With upper ages 0, 2000, 6000, depth 5 gives
// 1000. The counts are per output cell: three rows × two models give 2 converted, 2 outside and 2
// unreadable.
TEST(DataTableConverter, SeveralModelsGiveOneCellEachPerColumn)
{
    const std::vector<double> upper{0, 2000, 6000};
    TableRun run;
    DataTableConverter converter(Interpolation::Linear,
                                 {SourceModel{kDepths.data(), kAges.data(), 3, "median"},
                                  SourceModel{kDepths.data(), upper.data(), 3, "max"}},
                                 Columns({"depth"}), [&run](const UnreadableCell& cell) {
                                     run.reports.push_back(DescribeUnreadable(cell));
                                 });
    converter.Feed("id,depth,age_max\na,5,\nb,25,\nc,x,\n", run.output);
    converter.Finish(run.output);
    EXPECT_EQ(run.output, "id,depth,age_max,age_median,age_max_2\na,5,,500.000000,1000.000000\nb,25,,NA,NA\n"
                          "c,x,,NA,NA\n");
    EXPECT_EQ(run.reports, std::vector<std::string>{"line 4, column \"depth\": \"x\" is not a number"});
    EXPECT_EQ(DescribeSummary(converter.Summary()), "2 values converted, 0 missing, 2 outside the table, 2 unreadable");
}

// Column a: 5 converted, the empty cell and NA missing. Column b: x unreadable, 25 extended, 15
// converted. An extended value counts as outside, not as converted. The blank line and the comment
// count nowhere.
TEST(DataTableConverter, CountsEveryCellOnce)
{
    const TableRun run = Convert("a,b\n5,x\n,25\nNA,15\n\n# c\n",
                            Columns({"a", "b"}, [](auto& o) { o.outside = OutsideRule::Extend; }));
    EXPECT_EQ(run.summary.converted, 2u);
    EXPECT_EQ(run.summary.missing, 2u);
    EXPECT_EQ(run.summary.outside, 1u);
    EXPECT_EQ(run.summary.unreadable, 1u);
    EXPECT_EQ(DescribeSummary(run.summary), "2 values converted, 2 missing, 1 outside the table, 1 unreadable");
}

// LOMAREK_EXAMPLES_DIR comes from the build. Callers assert that the text read is not empty.
std::string ReadExample(const std::string& name)
{
    return testing::ReadFile(std::string(LOMAREK_EXAMPLES_DIR) + "/" + name);
}

// The bundled core data against their stored outputs, byte for byte, fed
// whole and in pieces that cut lines and CR-LF pairs.
// The spline over a repeated depth: undefined cells get the missing marker and
// their own count, and the messages come in row order however the input is cut.
TEST(DataTableConverter, UndefinedCellsAndMessagesInRowOrder)
{
    // Depth 1 appears twice, at indices 1 and 2, which makes an interval of no width for the
    // spline. 0.5 falls next to it and gets no defined value, while 2.5 reads as 35.
    const std::vector<double> depths{0, 1, 1, 2, 3};
    const std::vector<double> ages{0, 10, 20, 30, 40};
    const std::string input = "d\n0.5\n$\n2.5\nx\n";
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
        SCOPED_TRACE(piece);
        std::string output;
        std::vector<std::string> messages;
        DataTableConverter converter(
            Interpolation::Spline, depths.data(), ages.data(), 5, Columns({"d"}),
            [&](const UnreadableCell& cell) { messages.push_back(DescribeUnreadable(cell)); },
            [&](const UndefinedCell& cell) {
                ASSERT_TRUE(cell.cause.has_value());
                messages.push_back(DescribeUndefined(cell, "m.txt", cell.cause->first + 1, cell.cause->second + 1, "NA"));
            });
        // Piece 0 is mapped to the whole input here, instead of to size + 1 as in Convert.
        const std::size_t size = piece == 0 ? input.size() : piece;
        for (std::size_t at = 0; at < input.size(); at += size)
            converter.Feed(std::string_view(input).substr(at, size), output);
        converter.Finish(output);
        // A table with one column uses a space as its separator, as in single_column_takes_spaces.
        EXPECT_EQ(output, "d age\n0.5 NA\n$ NA\n2.5 35.000000\nx NA\n");
        // Messages from both callbacks interleave by row, so undefined and unreadable cells stay
        // in line order for every cut.
        EXPECT_EQ(messages, (std::vector<std::string>{
                                "line 2, column \"d\": 0.5 has no defined value: the tie points at lines 2-3 of m.txt "
                                "share one value, an interval of no width; such cells get \"NA\" and count as undefined",
                                "line 3, column \"d\": \"$\" is not a number", "line 5, column \"d\": \"x\" is not a number"}));
        // The undefined cell is counted apart and not as converted: 1 converted, 2 unreadable, 1
        // undefined.
        EXPECT_EQ(DescribeSummary(converter.Summary()),
                  "1 values converted, 0 missing, 0 outside the table, 2 unreadable, 1 undefined");
    }
}

// The three example files hold the same data with different separators. Each is checked with both
// interpolation methods, fed whole and in slices of 1, 7 and 64 bytes. The counts must be the same
// for every file and every cut.
TEST(DataTableConverter, ExamplesGiveTheStoredOutputs)
{
    DepthAgeTable model;
    ASSERT_TRUE(LoadSettingFile(std::string(LOMAREK_EXAMPLES_DIR) + "/lk07-depth-age.txt", model).ok());
    for (const char* file : {"lk07-core-data.csv", "lk07-core-data.tsv", "lk07-core-data-semicolon.csv"}) {
        const std::string input = ReadExample(file);
        ASSERT_FALSE(input.empty()) << file;
        for (const auto& [method, name] : {std::pair{Interpolation::Linear, "linear"},
                                           std::pair{Interpolation::Spline, "spline"}}) {
            const std::string expected = ReadExample(std::string("expected/") + file + "." + name + ".expected");
            ASSERT_FALSE(expected.empty()) << file;
            // input.size() as the slice size feeds the file in one call. The assert above rules
            // out an empty input, for which the loop would not run.
            for (const std::size_t piece : {input.size(), std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
                std::string output;
                DataTableConverter converter(method, model.m_depths.data(), model.m_ages.data(), model.m_nPoints,
                                             Columns({"depth_m"}));
                for (std::size_t at = 0; at < input.size(); at += piece)
                    converter.Feed(std::string_view(input).substr(at, piece), output);
                converter.Finish(output);
                EXPECT_EQ(output, expected) << file << ", " << name << ", pieces of " << piece;
                EXPECT_EQ(DescribeSummary(converter.Summary()),
                          "17 values converted, 2 missing, 1 outside the table, 0 unreadable");
            }
        }
    }
}

} // namespace
} // namespace lomarek
