/*
 * Tests ReadSettingFile and LoadSettingFile, which parse a depth/age text table into a
 * DepthAgeTable, and DescribeLoadFailure, which words a failed LoadResult. Most texts are fed
 * through TrickleSource at 1, 3 and 2^30 bytes per read, so the outcome cannot depend on where
 * reads split. The checks cover the status, the failing line, the rows, m_nPoints and
 * m_bTableLoaded. A SettingFileObserver receives per-line reports and notices of byte order marks,
 * 0x1A bytes and lone carriage returns, and reading with or without an observer must give the same
 * table. Further tests cover read errors, huge input and paths that cannot be read.
 */
#include "lomarek/depth_age_table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"
#include "test_support.h"

namespace lomarek {
namespace {

using Rows = std::vector<std::pair<double, double>>;

using testing::TrickleSource;

// Gives its whole text on the first Read whatever size is asked for, then returns -1 on every
// later call, which acts as a read error after some data has arrived.
class FailingSource final : public ByteSource {
public:
    explicit FailingSource(std::string_view first) : m_first(first) {}
    std::ptrdiff_t Read(char* buffer, std::size_t) override
    {
        if (m_done)
            return -1;
        m_done = true;
        std::copy(m_first.begin(), m_first.end(), buffer);
        return static_cast<std::ptrdiff_t>(m_first.size());
    }

private:
    std::string_view m_first;
    bool m_done = false;
};

// A missing age becomes NaN. NaN never compares equal, so a table whose ages are shorter than its
// depths cannot match any expected rows.
Rows RowsOf(const DepthAgeTable& table)
{
    Rows rows;
    for (std::size_t k = 0; k < table.m_depths.size(); ++k)
        rows.emplace_back(table.m_depths[k], k < table.m_ages.size() ? table.m_ages[k] : NAN);
    return rows;
}

struct Case {
    const char* name;
    std::string text;
    LoadStatus status;
    Rows rows;
    // Stays 0 unless the status names a line. NoSeparator cases give the 1-based line, counting
    // comments and empty lines.
    std::uint64_t line = 0;
};

const std::vector<Case>& Cases()
{
    // Separators rank space, then tab, then comma. For example, "5\t1000 years" splits at the
    // space into depth "5\t1000", read as 5, and age "years", read as 0. An empty or non-numeric
    // field reads as 0, so " 7 150" gives {0, 7}. On NoSeparator the rows before the bad line stay
    // in the table. A NUL byte anywhere, even after 0x1A or after a line with no separator, gives
    // BinaryInput with no rows.
    static const std::vector<Case> cases = {
        {"comments_empty_line_spaces", "// depth age\n0 0\n1.5 120\n3.2 410\n\n5 1000\n", LoadStatus::Loaded,
         {{0, 0}, {1.5, 120}, {3.2, 410}, {5, 1000}}},
        {"commas_no_final_line_feed", "//depth,age\n0,0\n10,250\n20,700", LoadStatus::Loaded,
         {{0, 0}, {10, 250}, {20, 700}}},
        {"unusual_data_lines", "12.0, 300\n 7 150\nabc,def\n", LoadStatus::Loaded, {{12, 300}, {0, 7}, {0, 0}}},
        {"semicolon_is_no_separator", "// depth;age\n0;0\n10;250\n", LoadStatus::NoSeparator, {}, 2},
        {"crlf_line_ends", "0 0\r\n10 250\r\n", LoadStatus::Loaded, {{0, 0}, {10, 250}}},
        {"empty_file", "", LoadStatus::TooFewRows, {}},
        {"only_comments_and_empty_lines", "// a\n\n//\n\n", LoadStatus::TooFewRows, {}},
        {"one_data_line", "// x\n1 2\n", LoadStatus::TooFewRows, {{1, 2}}},
        {"two_data_lines", "1 2\n3 4", LoadStatus::Loaded, {{1, 2}, {3, 4}}},
        {"lone_slash_has_no_separator", "0 0\n/\n1 1\n", LoadStatus::NoSeparator, {{0, 0}}, 2},
        {"blank_line_is_a_row", "   \n1 1\n", LoadStatus::Loaded, {{0, 0}, {1, 1}}},
        {"indented_comment_is_a_row", "  // note\n1 1\n", LoadStatus::Loaded, {{0, 0}, {1, 1}}},
        {"space_wins_over_tab", "5\t1000 years\n0 0\n", LoadStatus::Loaded, {{5, 0}, {0, 0}}},
        {"tab_wins_over_comma", "1,5\t2\n0\t0\n", LoadStatus::Loaded, {{1, 2}, {0, 0}}},
        {"text_after_age_ignored", "5 1000 yr\n6 2000\n", LoadStatus::Loaded, {{5, 1000}, {6, 2000}}},
        {"carriage_returns_alone_make_one_line", "0 0\r1 1\r2 2\r", LoadStatus::TooFewRows, {{0, 0}}},
        {"decimal_comma_stops_the_number", "1,5 100\n2 200\n", LoadStatus::Loaded, {{1, 100}, {2, 200}}},
        {"byte_order_mark_joins_the_first_line", "\xEF\xBB\xBF" "5 10\n6 20\n", LoadStatus::Loaded, {{0, 10}, {6, 20}}},
        {"byte_order_mark_spoils_a_comment", "\xEF\xBB\xBF// c\n6 20\n", LoadStatus::Loaded, {{0, 0}, {6, 20}}},
        {"only_the_cr_before_lf_is_dropped", "1 1\r\r\n2 2\n", LoadStatus::Loaded, {{1, 1}, {2, 2}}},
        {"cr_line_before_lf_has_no_separator", "1 1\n\r\r\n2 2\n", LoadStatus::NoSeparator, {{1, 1}}, 2},
        {"ctrl_z_ends_the_input", "1 1\n2 2\n\x1a" "garbage;\n3 3\n", LoadStatus::Loaded, {{1, 1}, {2, 2}}},
        {"ctrl_z_inside_a_line", "1 1\n2 2\x1a" "5\n", LoadStatus::Loaded, {{1, 1}, {2, 2}}},
        {"ctrl_z_first", "\x1a" "1 1\n2 2\n", LoadStatus::TooFewRows, {}},
        {"nul_byte_is_binary_input", std::string("1 2\n3 4\0\n", 9), LoadStatus::BinaryInput, {}},
        {"workbook_with_a_ctrl_z_in_its_signature", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", LoadStatus::BinaryInput, {}},
        {"nul_after_a_ctrl_z", std::string("1 1\n2 2\n\x1a\0", 10), LoadStatus::BinaryInput, {}},
        {"nul_after_a_line_without_separator", std::string("1 1\nx\n2\0", 9), LoadStatus::BinaryInput, {}},
        {"invalid_utf8", "\xff\xfe 1\n2 \xc3\x28\n", LoadStatus::Loaded, {{0, 1}, {2, 0}}},
        {"full_width_space_is_no_separator", "1\xe3\x80\x80" "2\n", LoadStatus::NoSeparator, {}, 1},
        {"only_separators", "   \n\t\t\n,,,\n", LoadStatus::Loaded, {{0, 0}, {0, 0}, {0, 0}}},
        {"descending_rows_kept_in_order", "3 30\n2 20\n1 10\n", LoadStatus::Loaded, {{3, 30}, {2, 20}, {1, 10}}},
        {"separator_at_the_end", "4 \n5,\n", LoadStatus::Loaded, {{4, 0}, {5, 0}}},
    };
    return cases;
}

TEST(ReadSettingFile, LinesAndRows)
{
    for (const Case& c : Cases()) {
        // 2^30 is larger than any text here, so that step delivers each text in a single read.
        for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 30}) {
            SCOPED_TRACE(std::string(c.name) + " read " + std::to_string(step) + " at a time");
            DepthAgeTable table;
            // 99 is a value the reader must overwrite. Failed statuses leave 0, and TooFewRows
            // still counts its rows: 1 for "one_data_line", 0 for an empty file.
            table.m_nPoints = 99;
            TrickleSource source(c.text, step);
            const LoadResult result = ReadSettingFile(source, table);
            EXPECT_EQ(result.status, c.status);
            EXPECT_EQ(result.line, c.line);
            EXPECT_EQ(RowsOf(table), c.rows);
            EXPECT_EQ(table.m_depths.size(), table.m_ages.size());
            const bool failed = c.status == LoadStatus::NoSeparator || c.status == LoadStatus::BinaryInput;
            const std::uint32_t points = failed ? 0 : static_cast<std::uint32_t>(c.rows.size());
            EXPECT_EQ(table.m_nPoints, points);
            // Reading alone never marks the table as loaded.
            EXPECT_FALSE(table.m_bTableLoaded);
        }
    }
}

// What a reading told its observer, each kind in the order told.
struct Observed {
    // Arguments of each OnDataLine call, in call order.
    std::vector<DataLineReport> dataLines = {};
    // Number of OnByteOrderMark calls.
    int byteOrderMarks = 0;
    // Line numbers passed to OnEndOfTextByte.
    std::vector<std::uint64_t> endOfTextLines = {};
    // Line numbers passed to OnLoneCarriageReturn.
    std::vector<std::uint64_t> loneCarriageReturnLines = {};
};

// Casts the readings to int and turns the separator char into its numeric code. Reports then
// compare as text, and a mismatch prints readably.
std::string Describe(const DataLineReport& r)
{
    return "line " + std::to_string(r.line) + " separator " + std::to_string(r.separator) + " other " +
           std::to_string(r.otherSeparators) + " depth " + std::to_string(static_cast<int>(r.depth)) + " age " +
           std::to_string(static_cast<int>(r.age));
}

std::vector<std::string> Described(const std::vector<DataLineReport>& reports)
{
    std::vector<std::string> texts;
    for (const DataLineReport& r : reports)
        texts.push_back(Describe(r));
    return texts;
}

// Records every notification into seen so the test can compare them with an expected Observed.
class Recorder final : public SettingFileObserver {
public:
    Observed seen;
    void OnDataLine(const DataLineReport& report) override { seen.dataLines.push_back(report); }
    void OnByteOrderMark() override { ++seen.byteOrderMarks; }
    void OnEndOfTextByte(std::uint64_t line) override { seen.endOfTextLines.push_back(line); }
    void OnLoneCarriageReturn(std::uint64_t line) override { seen.loneCarriageReturnLines.push_back(line); }
};

struct ObserverCase {
    const char* name;
    std::string text;
    Observed expected;
};

// Short names that keep the rows of expected reports in the case table below readable.
constexpr FieldReading kNumber = FieldReading::Number;
constexpr FieldReading kTrailing = FieldReading::TrailingText;
constexpr FieldReading kNone = FieldReading::NoNumber;
constexpr FieldReading kCommaCut = FieldReading::DecimalCommaCut;

const std::vector<ObserverCase>& ObserverCases()
{
    // Reports list line, separator, whether other separators appear, depth reading and age
    // reading. A number cut by a decimal comma reads as DecimalCommaCut, and "1e" and "0x10" stop
    // early, so they read as TrailingText. Reading stops at the first line with no separator, so
    // later lines are never reported. A CR followed by LF is no lone carriage return, but "\r\r\n"
    // reports one.
    static const std::vector<ObserverCase> cases = {
        {"every_line_counts_comments_and_empty_ones", "// depth age\n0 0\n\n//\n1.5 120\n",
         {{{2, ' ', false, kNumber, kNumber}, {5, ' ', false, kNumber, kNumber}}}},
        {"separators_alone", "1 2\n3\t4\n5,6\n", {{{1, ' ', false, kNumber, kNumber}, {2, '\t', false, kNumber, kNumber},
                                                   {3, ',', false, kNumber, kNumber}}}},
        {"space_beside_a_tab", "5\t1000 years\n", {{{1, ' ', true, kTrailing, kNone}}}},
        {"space_beside_a_comma", "12.0, 300\n", {{{1, ' ', true, kTrailing, kNumber}}}},
        {"tab_beside_a_comma", "1,5\t2\n", {{{1, '\t', true, kCommaCut, kNumber}}}},
        {"comma_alone", "1,5\n", {{{1, ',', false, kNumber, kNumber}}}},
        {"text_after_the_age", "5 1000 yr\n", {{{1, ' ', false, kNumber, kTrailing}}}},
        {"no_number_at_all", "abc,def\n", {{{1, ',', false, kNone, kNone}}}},
        {"leading_space_leaves_the_depth_empty", " 7 150\n", {{{1, ' ', false, kNone, kTrailing}}}},
        {"decimal_comma", "1,37 1290\n", {{{1, ' ', true, kCommaCut, kNumber}}}},
        {"comma_before_no_digit_is_text", "1,x 2,\n", {{{1, ' ', true, kTrailing, kTrailing}}}},
        {"white_space_around_fields_is_no_text", "\t1 \n", {{{1, ' ', true, kNumber, kNone}}}},
        {"number_forms", "1. .5\n-1e5 +2E-3\n1e 0x10\n- inf\nnan 1e400\n",
         {{{1, ' ', false, kNumber, kNumber}, {2, ' ', false, kNumber, kNumber}, {3, ' ', false, kTrailing, kTrailing},
           {4, ' ', false, kNone, kNone}, {5, ' ', false, kNone, kNumber}}}},
        {"blank_line_is_a_data_line", "   \n", {{{1, ' ', false, kNone, kNone}}}},
        {"line_without_separator_is_not_reported", "1 1\n2;2\n3 3\n", {{{1, ' ', false, kNumber, kNumber}}}},
        {"byte_order_mark_before_data", "\xEF\xBB\xBF" "5 10\n6 20\n",
         {{{1, ' ', false, kNone, kNumber}, {2, ' ', false, kNumber, kNumber}}, 1}},
        {"byte_order_mark_before_a_comment", "\xEF\xBB\xBF// c\n6 20\n",
         {{{1, ' ', false, kNone, kNone}, {2, ' ', false, kNumber, kNumber}}, 1}},
        {"byte_order_mark_later_is_none", "1 1\n\xEF\xBB\xBF" "2 2\n",
         {{{1, ' ', false, kNumber, kNumber}, {2, ' ', false, kNone, kNumber}}}},
        {"part_of_a_byte_order_mark_is_none", "\xEF\xBB" "5 10\n", {{{1, ' ', false, kNone, kNumber}}}},
        {"ctrl_z_on_its_own_line", "1 1\n2 2\n\x1a" "garbage;\n3 3\n",
         {{{1, ' ', false, kNumber, kNumber}, {2, ' ', false, kNumber, kNumber}}, 0, {3}}},
        {"ctrl_z_inside_a_line", "1 1\n2 2\x1a" "5\n",
         {{{1, ' ', false, kNumber, kNumber}, {2, ' ', false, kNumber, kNumber}}, 0, {2}}},
        {"ctrl_z_first", "\x1a" "1 1\n", {{}, 0, {1}}},
        {"crlf_line_ends_are_no_lone_carriage_returns", "0 0\r\n10 250\r\n",
         {{{1, ' ', false, kNumber, kNumber}, {2, ' ', false, kNumber, kNumber}}}},
        {"carriage_returns_alone_make_one_line", "0 0\r1 1\r2 2\r", {{{1, ' ', false, kNumber, kTrailing}}, 0, {}, {1}}},
        {"carriage_return_before_crlf", "1 1\r\r\n2 2\n",
         {{{1, ' ', false, kNumber, kNumber}, {2, ' ', false, kNumber, kNumber}}, 0, {}, {1}}},
        {"carriage_return_in_a_comment", "// a\rb\n1 1\n", {{{2, ' ', false, kNumber, kNumber}}, 0, {}, {1}}},
        {"carriage_return_on_a_line_without_separator", "1 1\n\r\r\n", {{{1, ' ', false, kNumber, kNumber}}, 0, {}, {2}}},
        {"carriage_return_before_ctrl_z", "1 1\r\x1a\n", {{{1, ' ', false, kNumber, kNumber}}, 0, {1}, {1}}},
    };
    return cases;
}

TEST(ReadSettingFile, TellsTheObserverWhatItSaw)
{
    // Each case is read once with the Recorder and once without any observer. The two reads must
    // agree on status, line, rows and m_nPoints, so observing cannot change parsing.
    for (const ObserverCase& c : ObserverCases()) {
        for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 30}) {
            SCOPED_TRACE(std::string(c.name) + " read " + std::to_string(step) + " at a time");
            DepthAgeTable watched;
            Recorder recorder;
            TrickleSource source(c.text, step);
            const LoadResult result = ReadSettingFile(source, watched, &recorder);
            EXPECT_EQ(Described(recorder.seen.dataLines), Described(c.expected.dataLines));
            EXPECT_EQ(recorder.seen.byteOrderMarks, c.expected.byteOrderMarks);
            EXPECT_EQ(recorder.seen.endOfTextLines, c.expected.endOfTextLines);
            EXPECT_EQ(recorder.seen.loneCarriageReturnLines, c.expected.loneCarriageReturnLines);

            DepthAgeTable unwatched;
            TrickleSource again(c.text, step);
            const LoadResult plain = ReadSettingFile(again, unwatched);
            EXPECT_EQ(result.status, plain.status);
            EXPECT_EQ(result.line, plain.line);
            EXPECT_EQ(RowsOf(watched), RowsOf(unwatched));
            EXPECT_EQ(watched.m_nPoints, unwatched.m_nPoints);
        }
    }
}

TEST(ReadSettingFile, ReadErrorIsAFailedLoadKeepingTheRowsRead)
{
    DepthAgeTable table;
    // The third line "3 " is still incomplete when the source fails.
    FailingSource source("1 1\n2 2\n3 ");
    const LoadResult result = ReadSettingFile(source, table);
    EXPECT_EQ(result.status, LoadStatus::ReadError);
    // The two complete rows stay in the table and the partial third line is not added, but
    // m_nPoints remains 0 as for any failed load.
    EXPECT_EQ(RowsOf(table), (Rows{{1, 1}, {2, 2}}));
    EXPECT_EQ(table.m_nPoints, 0u);
}

// Writes down what the reader reports, one line of text per report.
class EventLog final : public SettingFileObserver {
public:
    std::vector<std::string> events;

    void OnDataLine(const DataLineReport& report) override
    {
        // Any separator other than space or tab is named comma; the reports here carry only those
        // three.
        const char* separator = report.separator == ' ' ? "space" : report.separator == '\t' ? "tab" : "comma";
        events.push_back("line " + std::to_string(report.line) + " " + separator +
                         (report.otherSeparators ? " +others " : " ") + Name(report.depth) + " " + Name(report.age));
    }
    void OnByteOrderMark() override { events.push_back("byte order mark"); }
    void OnEndOfTextByte(std::uint64_t line) override { events.push_back("0x1A on " + std::to_string(line)); }
    void OnLoneCarriageReturn(std::uint64_t line) override { events.push_back("lone CR on " + std::to_string(line)); }

private:
    static std::string Name(FieldReading reading)
    {
        switch (reading) {
        case FieldReading::Number:
            return "number";
        case FieldReading::TrailingText:
            return "trailing";
        case FieldReading::NoNumber:
            return "none";
        case FieldReading::DecimalCommaCut:
            return "comma-cut";
        }
        // Reached only for a value outside the four listed readings.
        return "?";
    }
};

TEST(ReadSettingFile, ReportsEachLineToAnObserver)
{
    struct ReportCase {
        const char* name;
        std::string text;
        std::vector<std::string> events;
    };
    const std::vector<ReportCase> cases = {
        {"comments_and_empty_lines_count", "// d a\n\n0 0\n1.5 120\n",
         {"line 3 space number number", "line 4 space number number"}},
        {"tab_and_comma", "1\t2\n3,4\n", {"line 1 tab number number", "line 2 comma number number"}},
        {"other_separators_beside_the_chosen", "12.0, 300\n5\t1000 years\n1,5\t2\n",
         {"line 1 space +others trailing number", "line 2 space +others trailing none",
          "line 3 tab +others comma-cut number"}},
        {"a_comma_beside_a_space_only_after_it", "1 2,5\n", {"line 1 space +others number comma-cut"}},
        {"text_after_the_age", "5 1000 yr\n", {"line 1 space number trailing"}},
        {"empty_fields", " 7 150\n4 \n", {"line 1 space none trailing", "line 2 space number none"}},
        {"byte_order_mark", "\xEF\xBB\xBF" "5 10\n", {"byte order mark", "line 1 space none number"}},
        {"byte_order_mark_only_at_the_start", "5 10\n\xEF\xBB\xBF" "6 20\n",
         {"line 1 space number number", "line 2 space none number"}},
        {"end_of_text_byte", "1 1\n// x\n2 2\x1a" "3 3\n", {"line 1 space number number", "0x1A on 3",
                                                             "line 3 space number number"}},
        {"end_of_text_byte_on_an_empty_line", "1 1\n\x1a", {"line 1 space number number", "0x1A on 2"}},
        {"lone_carriage_returns", "1 1\r\r\n2\r 3\r\n4 4\r",
         {"lone CR on 1", "line 1 space number number", "lone CR on 2", "line 2 space number number",
          "lone CR on 3", "line 3 space number number"}},
        {"crlf_is_no_lone_return", "1 1\r\n2 2\r\n", {"line 1 space number number", "line 2 space number number"}},
    };
    for (const ReportCase& c : cases) {
        for (const std::size_t step : {std::size_t{1}, std::size_t{1} << 30}) {
            SCOPED_TRACE(std::string(c.name) + " read " + std::to_string(step) + " at a time");
            DepthAgeTable table;
            TrickleSource source(c.text, step);
            EventLog log;
            ReadSettingFile(source, table, &log);
            EXPECT_EQ(log.events, c.events);
        }
    }
}

TEST(ReadSettingFile, HugeLinesAndValues)
{
    // 100 MiB of digits in one depth field make the number overflow to HUGE_VAL while the line is
    // still read.
    std::string text(100u << 20, '5');
    text += " 7\n1e400 -1e400\n1e-320 ";
    DepthAgeTable table;
    MemorySource source(text);
    ASSERT_EQ(ReadSettingFile(source, table).status, LoadStatus::Loaded);
    ASSERT_EQ(table.m_nPoints, 3u);
    EXPECT_EQ(table.m_depths[0], HUGE_VAL);
    EXPECT_EQ(table.m_ages[0], 7.0);
    EXPECT_EQ(table.m_depths[1], HUGE_VAL);
    EXPECT_EQ(table.m_ages[1], -HUGE_VAL);
    // 1e-320 is subnormal and is kept exactly. The last line has no age, so its age reads as 0.
    EXPECT_EQ(table.m_depths[2], 1e-320);
    EXPECT_EQ(table.m_ages[2], 0.0);
}

TEST(LoadSettingFile, FilesThatCannotBeReadLeaveTheTableAsItWas)
{
    testing::TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string locked = dir.Write("locked.txt", "1 1\n2 2\n");
    ::chmod(locked.c_str(), 0);
    const bool rootReadsAnything = ::geteuid() == 0;

    struct PathCase {
        std::string path;
        LoadStatus status;
    };
    // /dev/zero and /dev/null are devices, not regular files. A 4000-character name is too long to
    // open, so it gives CannotOpen.
    const PathCase cases[] = {
        {"", LoadStatus::CannotOpen},
        {(dir.path() / "missing.txt").string(), LoadStatus::CannotOpen},
        {dir.path().string(), LoadStatus::NotRegularFile},
        {fifo, LoadStatus::NotRegularFile},
        {"/dev/zero", LoadStatus::NotRegularFile},
        {"/dev/null", LoadStatus::NotRegularFile},
        {std::string(4000, 'a'), LoadStatus::CannotOpen},
        {locked, rootReadsAnything ? LoadStatus::Loaded : LoadStatus::CannotOpen},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        DepthAgeTable table;
        table.m_depths = {1, 2, 3};
        table.m_ages = {4, 5, 6};
        table.m_nPoints = 3;
        EXPECT_EQ(LoadSettingFile(c.path, table).status, c.status);
        // On any failure the preset rows and m_nPoints must survive untouched. The test does not
        // check them when the load succeeds.
        if (c.status != LoadStatus::Loaded) {
            EXPECT_EQ(RowsOf(table), (Rows{{1, 4}, {2, 5}, {3, 6}}));
            EXPECT_EQ(table.m_nPoints, 3u);
        }
    }
}

TEST(LoadSettingFile, ReadsARegularFileWhateverItsName)
{
    testing::TempDir dir;
    // The name holds non-ASCII characters and a space, and the lines end in CRLF.
    const std::string path = dir.Write("深度と年代 table.txt", "// depth age\r\n0 0\r\n10 1000\r\n20 3000\r\n");
    DepthAgeTable table;
    const LoadResult result = LoadSettingFile(path, table);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(RowsOf(table), (Rows{{0, 0}, {10, 1000}, {20, 3000}}));
    EXPECT_EQ(table.m_nPoints, 3u);
}

TEST(DescribeLoadFailure, SaysWhy)
{
    EXPECT_EQ(DescribeLoadFailure({LoadStatus::CannotOpen, 0}), "cannot be opened");
    EXPECT_EQ(DescribeLoadFailure({LoadStatus::NotRegularFile, 0}), "not a regular file");
    EXPECT_EQ(DescribeLoadFailure({LoadStatus::NoSeparator, 12}), "line 12 has no space, tab or comma");
    EXPECT_EQ(DescribeLoadFailure({LoadStatus::TooFewRows, 0}), "fewer than two rows");
    EXPECT_EQ(DescribeLoadFailure({LoadStatus::ReadError, 0}), "a read error before its end");
    EXPECT_EQ(DescribeLoadFailure({LoadStatus::BinaryInput, 0, InputKind::XlsxWorkbook}),
              "looks like a spreadsheet workbook (.xlsx); save it as CSV");
}

} // namespace
} // namespace lomarek
