/*
 * Checks the model-table reader by feeding each case to ReadModelTable in one call and to a
 * ModelTableReader in pieces of every size. All paths must give the same one-line text. Shown
 * flattens a read model, with depths, each age column, the optional errors and the header and
 * left-out counts, and a failure becomes DescribeModelTableError with the source name "m". Further
 * tests read a real example file, check open and read errors from the system, and check the
 * wording of DescribeModelTableNote.
 */
#include "lomarek/model_table.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace lomarek {
namespace {

std::string Numbers(const std::vector<double>& values)
{
    std::string text;
    for (const double value : values) {
        char buffer[32];
        const auto end = value == value ? std::to_chars(buffer, buffer + sizeof buffer, value).ptr : buffer;
        text += (text.empty() ? "" : " ") + (value == value ? std::string(buffer, end) : std::string("-"));
    }
    return text;
}

// The model in one line: "depths | ages | ... [| errors] ; header H, skipped S, left out L at F, names".
std::string Shown(const ModelTable& model)
{
    // The order is fixed: depths, then each age column in the order requested, then the errors if
    // present. After that come the header line, skipped lines, left-out rows with the first one's
    // line, and the names joined by "/".
    std::string text = Numbers(model.depths);
    for (const std::vector<double>& ages : model.ages)
        text += " | " + Numbers(ages);
    if (!model.ageErrors.empty())
        text += " | " + Numbers(model.ageErrors);
    text += " ; header " + std::to_string(model.headerLine) + ", skipped " + std::to_string(model.skippedLines) +
            ", left out " + std::to_string(model.leftOutRows) + " at " + std::to_string(model.firstLeftOutLine) +
            ", " + model.depthName;
    for (const std::string& name : model.ageNames)
        text += "/" + name;
    return text;
}

// Sets the depth and age columns first and then lets a case change anything else, so the cases
// need to spell out only what differs from the defaults.
template <class Change>
ModelTableOptions Options(std::string depth, std::vector<std::string> ages, Change change)
{
    ModelTableOptions options;
    options.depthColumn = std::move(depth);
    options.ageColumns = std::move(ages);
    change(options);
    return options;
}

ModelTableOptions Options(std::string depth, std::vector<std::string> ages)
{
    return Options(std::move(depth), std::move(ages), [](ModelTableOptions&) {});
}

struct Case {
    const char* name;
    std::string input;
    ModelTableOptions options;
    std::string expected; // Shown(model), or the error as DescribeModelTableError("m", error)
};

std::vector<Case> Cases()
{
    return {
        {"model_output_median", "depth min max median mean\n0.5 90 130 110 111\n1.5 180 260 200 210\n",
         Options("depth", {"median"}), "0.5 1.5 | 110 200 ; header 1, skipped 0, left out 0 at 0, depth/median"},
        {"quantile_columns", "depth\tmin\tmax\tmedian\n0.5\t90\t130\t110\n1.5\t180\t260\t200\n",
         Options("depth", {"median", "min", "max"}),
         "0.5 1.5 | 110 200 | 90 180 | 130 260 ; header 1, skipped 0, left out 0 at 0, depth/median/min/max"},
        {"header_is_not_a_tie_point", "depth age\n1.5 100\n2.5 200\n", Options("1", {"2"}),
         "1.5 2.5 | 100 200 ; header 0, skipped 1, left out 0 at 0, 1/2"},
        {"header_removed_names_nothing", "0.5 90 130 110 111\n1.5 180 260 200 210\n", Options("depth", {"median"}),
         "m: no line holds the columns \"depth\", \"median\" (a header whose names cannot be matched: give "
         "--table-header N with column numbers)"},
        {"header_removed_by_number", "0.5 90 130 110 111\n1.5 180 260 200 210\n", Options("1", {"4"}),
         "0.5 1.5 | 110 200 ; header 0, skipped 0, left out 0 at 0, 1/4"},
        {"decimal_commas_detected", "Depth;Age\n0,5;10270,68\n1;11000\n", Options("depth", {"age"}),
         "0.5 1 | 10270.68 11000 ; header 1, skipped 0, left out 0 at 0, Depth/Age"},
        {"decimal_comma_far_down", "d;a\n1;10\n2;20\n3;30,5\n", Options("d", {"a"}),
         "1 2 3 | 10 20 30.5 ; header 1, skipped 0, left out 0 at 0, d/a"},
        {"decimal_comma_forced", "d,a\n\"1,5\",\"10,25\"\n2,3\n4.5,5\n",
         Options("d", {"a"}, [](auto& o) { o.decimalComma = true; }),
         "m:4: column \"d\": \"4.5\" is not a number"},
        {"missing_rows_left_out", "depth,age\n1,NaN\n2,20\nNA,30\n3,N/A\n4,-999\n5,nan\n6,\n7,70\n",
         Options("depth", {"age"}, [](auto& o) { o.naTokens = {"-999"}; }),
         "2 7 | 20 70 ; header 1, skipped 0, left out 6 at 2, depth/age"},
        {"text_is_an_error", "depth,age\n1,10\n2,abc\n", Options("depth", {"age"}),
         "m:3: column \"age\": \"abc\" is not a number"},
        {"free_text_taken_for_the_header", "Depth and age of core LK-07\ndepth,age\n1,10\n2,20\n",
         Options("depth", {"age"}),
         "m:2: column \"Depth\": \"depth,age\" is not a number (the header was taken to be line 1; "
         "--table-header N names another)"},
        {"unlisted_token_is_an_error", "depth,age\n1,10\n2,-999\n3,x\n", Options("depth", {"age"}),
         "m:4: column \"age\": \"x\" is not a number"},
        {"hash_preamble_tabs_crlf", "# Site: LK-07\r\n# \"quoted\r\n\r\nDepth [m]\tAge [ka]\r\n0.1\t1.5\r\n0.2\t2.5\r\n",
         Options("Depth [m]", {"age [ka]"}, [](auto& o) { o.ageScale = 1000; }),
         "0.1 0.2 | 1500 2500 ; header 4, skipped 3, left out 0 at 0, Depth [m]/Age [ka]"},
        {"block_preamble", "/* DATA DESCRIPTION:\nCitation:\tSmith, \"Core\nDepth [m]; age *\n*/\nDepth [m];Age [ka]\n"
                           "0,5;1,5\n1,5;2,5\n",
         Options("depth [m]", {"Age [ka]"}),
         "0.5 1.5 | 1.5 2.5 ; header 5, skipped 4, left out 0 at 0, Depth [m]/Age [ka]"},
        {"free_text_preamble", "Ice core XY\nages from layer counting, see notes, p. 3\n\ndepth age\n10 100\n20 NaN\n30 300\n",
         Options("depth", {"age"}),
         "10 30 | 100 300 ; header 4, skipped 3, left out 1 at 6, depth/age"},
        {"quote_in_free_text", "Core LK-07, the \"upper unit\nends at 2 m\ndepth,age\n1,10\n2,20\n",
         Options("depth", {"age"}), "1 2 | 10 20 ; header 3, skipped 2, left out 0 at 0, depth/age"},
        {"header_given_with_names_holding_spaces", "Site X\nTop Depth  Ice Age\n  1.0   100\n  2.0   200\n",
         Options("1", {"2"}, [](auto& o) { o.headerLine = 2; }),
         "1 2 | 100 200 ; header 2, skipped 1, left out 0 at 0, Top/Depth"},
        {"header_given_is_blank", "x\n\n1 2\n3 4\n", Options("1", {"2"}, [](auto& o) { o.headerLine = 2; }),
         "m:2: the header line is empty or a comment"},
        {"scales", "cm,ka\n50,1.5\n150,2.5\n",
         Options("cm", {"ka"}, [](auto& o) { o.depthScale = 0.01; o.ageScale = 1000; }),
         "0.5 1.5 | 1500 2500 ; header 1, skipped 0, left out 0 at 0, cm/ka"},
        {"age_errors", "depth,age,sigma\n1,10,0.5\n2,20,NA\n3,30,\n",
         Options("depth", {"age"}, [](auto& o) { o.ageErrorColumn = "sigma"; o.ageScale = 10; }),
         "1 2 3 | 100 200 300 | 5 - - ; header 1, skipped 0, left out 0 at 0, depth/age"},
        {"byte_order_mark_and_quoted_header", "\xEF\xBB\xBF\"depth\",\"age, median\"\n1,10\n2,20\n",
         Options("depth", {"age, median"}), "1 2 | 10 20 ; header 1, skipped 0, left out 0 at 0, depth/age, median"},
        {"bare_carriage_returns", "depth,age\r1,10\r2,20\r", Options("depth", {"age"}),
         "1 2 | 10 20 ; header 1, skipped 0, left out 0 at 0, depth/age"},
        {"ambiguous_header", "Depth,DEPTH,age\n1,2,3\n", Options("depth", {"age"}),
         "m:1: column \"depth\" is ambiguous: it matches column 1 \"Depth\" and column 2 \"DEPTH\"; the header's "
         "columns are: 1 \"Depth\", 2 \"DEPTH\", 3 \"age\""},
        {"too_few_rows", "depth,age\n1,10\n2,NA\n", Options("depth", {"age"}),
         "m: the model needs at least 2 rows with a depth and an age; it has 1"},
        {"short_row_is_left_out", "depth,x,age\n1,a,10\n2,b\n3,c,30\n", Options("depth", {"age"}),
         "1 3 | 10 30 ; header 1, skipped 0, left out 1 at 3, depth/age"},
        {"workbook", std::string("PK\x03\x04\x14\0", 6) + "xl/workbook.xml", Options("depth", {"age"}),
         "m: looks like a spreadsheet workbook (.xlsx); save it as CSV"},
        {"nul_byte", std::string("depth,age\n1,10\n2,\0", 18), Options("depth", {"age"}),
         "m: looks like binary data, not text: it holds a NUL byte"},
    };
}

// Feeds consecutive pieces of the given size, with the last piece possibly shorter, then calls
// Finish. The error or the model is read only after that.
std::string ReadInPieces(std::string_view input, const ModelTableOptions& options, std::size_t piece)
{
    ModelTableReader reader(options);
    for (std::size_t at = 0; at < input.size(); at += piece)
        reader.Feed(input.substr(at, piece));
    if (!reader.Finish())
        return DescribeModelTableError("m", *reader.Error());
    return Shown(reader.Model());
}

// Piece sizes run from 1 to the full length, so every split point is tried. That includes splits
// inside a CRLF pair, a quoted name, the byte-order mark and a decimal comma, and each must give
// the whole-text result.
TEST(ModelTableReader, ReadsEachShapeInPiecesOfEverySize)
{
    for (const Case& c : Cases()) {
        const ModelTableResult whole = ReadModelTable(c.input, c.options);
        EXPECT_EQ(whole.ok() ? Shown(whole.model) : DescribeModelTableError("m", *whole.error), c.expected) << c.name;
        for (std::size_t piece = 1; piece <= c.input.size(); ++piece)
            EXPECT_EQ(ReadInPieces(c.input, c.options, piece), c.expected) << c.name << ", pieces of " << piece;
    }
}

TEST(ModelTableReader, FromAPath)
{
    // The example file's depths are scaled by 0.01, while its ages are taken unscaled.
    ModelTableOptions options = Options("depth", {"median"}, [](auto& o) { o.depthScale = 0.01; });
    const ModelTableResult read = ReadModelTableFile(LOMAREK_EXAMPLES_DIR "/lk07-age-model.txt", options);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.model.depths.size(), 13u);
    EXPECT_EQ(read.model.ages[0].back(), 9350);
    // A path that does not exist fails at open time and a directory fails at read time. Both
    // messages end with the system's error text.
    const ModelTableResult absent = ReadModelTableFile("/nonexistent/model.txt", options);
    ASSERT_FALSE(absent.ok());
    EXPECT_EQ(absent.error->message, "cannot open the table: No such file or directory");
    const ModelTableResult directory = ReadModelTableFile(LOMAREK_EXAMPLES_DIR, options);
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.error->message, "cannot read the table: Is a directory");
}

TEST(ModelTableReader, Notes)
{
    ModelTable model;
    // A model with nothing skipped and nothing left out yields an empty note.
    EXPECT_EQ(DescribeModelTableNote(model), "");
    model.skippedLines = 1;
    model.headerLine = 2;
    EXPECT_EQ(DescribeModelTableNote(model), "skipped 1 line before the header (line 2)");
    model.headerLine = 0;
    model.skippedLines = 3;
    model.leftOutRows = 2;
    model.firstLeftOutLine = 7;
    EXPECT_EQ(DescribeModelTableNote(model),
              "skipped 3 lines before the first row; left out 2 rows without a depth or age (the first on line 7)");
}

} // namespace
} // namespace lomarek
