/*
 * Feeds text to RecordReader and checks what it reports through RecordHandler: record, first line
 * number, kind and line end. Collector turns each report into one string. A record within the
 * reader's cap arrives in one OnRecord call. A longer record arrives as OnLongStart, then
 * OnLongBytes any number of times, then OnLongEnd, and Collector joins these into a single string.
 * The main test checks that every piece size gives the same strings. Other tests cover the
 * separators that let a quote open, Stop called from a callback, and SplitCells, CellValue and
 * CellText on single records.
 */
#include "lomarek/table_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lomarek {
namespace {

// Every record as "line kind content|end", long ones as "line long kind content|end".
class Collector final : public RecordHandler {
public:
    std::vector<std::string> seen;

    // For every short record, content followed by lineEnd must equal bytes. The entry shows text,
    // which can differ from content, as where a byte order mark leads line one.
    void OnRecord(const TableRecord& record, bool) override
    {
        seen.push_back(std::to_string(record.line) + ' ' + Kind(record.kind) + ' ' + std::string(record.text) + '|' +
                       std::string(record.lineEnd));
        EXPECT_EQ(std::string(record.content) + std::string(record.lineEnd), record.bytes);
    }
    void OnLongStart(std::uint64_t line, RecordKind kind) override
    {
        seen.push_back(std::to_string(line) + " long " + Kind(kind) + ' ');
    }
    // Appends to the entry that OnLongStart pushed, so this relies on OnLongStart coming first.
    void OnLongBytes(std::string_view bytes) override { seen.back() += bytes; }
    void OnLongEnd(std::string_view lineEnd) override { seen.back() += '|' + std::string(lineEnd); }

private:
    // '#' stands for a comment, '_' for a blank line and 'D' for any other record.
    static std::string Kind(RecordKind kind)
    {
        return kind == RecordKind::Comment ? "#" : kind == RecordKind::Blank ? "_" : "D";
    }
};

// Cuts the input into pieces of piece bytes; substr makes the last piece shorter. Finish must then
// report a record left without a line end, as "3,4" at the end of bare_carriage_returns.
std::vector<std::string> Read(std::string_view input, std::size_t piece, std::size_t cap = 1 << 20)
{
    RecordReader reader(cap);
    Collector collector;
    for (std::size_t at = 0; at < input.size(); at += piece)
        reader.Feed(input.substr(at, piece), collector);
    reader.Finish(collector);
    return collector.seen;
}

TEST(RecordReader, CutsRecordsTheSameWayInPiecesOfEverySize)
{
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> records;
        // At 1 MiB only the cases that set a cap of 8 take the long path: their 10-byte
        // "0123456789" exceeds it.
        std::size_t cap = 1 << 20;
    };
    const std::vector<Case> cases = {
        {"line_feeds", "a,b\n1,2\n", {"1 D a,b|\n", "2 D 1,2|\n"}},
        {"crlf", "a,b\r\n1,2\r\n", {"1 D a,b|\r\n", "2 D 1,2|\r\n"}},
        {"bare_carriage_returns", "a,b\r1,2\r3,4", {"1 D a,b|\r", "2 D 1,2|\r", "3 D 3,4|"}},
        {"mixed_line_ends", "a\r\nb\rc\n\rd", {"1 D a|\r\n", "2 D b|\r", "3 D c|\n", "4 _ |\r", "5 D d|"}},
        {"quoted_line_breaks_count_as_lines", "\"x\ry\r\nz\",1\n2\n", {"1 D \"x\ry\r\nz\",1|\n", "4 D 2|\n"}},
        {"doubled_quotes", "\"a\"\"\n\"\"b\",1\n2\n", {"1 D \"a\"\"\n\"\"b\",1|\n", "3 D 2|\n"}},
        {"quote_inside_a_cell_is_text", "a\"b\n\"c\n", {"1 D a\"b|\n", "2 D \"c|\n"}},
        {"quote_after_a_separator", "a, \"b\nc\"\nd\n", {"1 D a, \"b\nc\"|\n", "3 D d|\n"}},
        {"comment_ends_at_its_line_end", "# \"open\nx\n", {"1 # # \"open|\n", "2 D x|\n"}},
        {"comment_with_carriage_return", "#\"a\rb\r\n", {"1 # #\"a|\r", "2 D b|\r\n"}},
        {"hash_inside_a_record_is_text", "a,#b,\"c\n#d\"\n", {"1 D a,#b,\"c\n#d\"|\n"}},
        {"byte_order_mark_before_a_quote", "\xEF\xBB\xBF\"a\nb\",c\nd\n", {"1 D \"a\nb\",c|\n", "3 D d|\n"}},
        {"byte_order_mark_before_a_comment", "\xEF\xBB\xBF# \"x\ny\n", {"1 # # \"x|\n", "2 D y|\n"}},
        {"part_of_a_mark_is_text", "\xEF\xBB\"a\nb\n", {"1 D \xEF\xBB\"a|\n", "2 D b|\n"}},
        {"mark_only_on_line_one", "a\n\xEF\xBB\xBF" "b\n", {"1 D a|\n", "2 D \xEF\xBB\xBF" "b|\n"}},
        {"blank_lines", " \t\n\n", {"1 _  \t|\n", "2 _ |\n"}},
        {"unclosed_quote_ends_with_the_input", "a\n\"b\nc\n", {"1 D a|\n", "2 D \"b\nc|\n"}},
        {"long_record", "ab\n0123456789\r\ncd\n", {"1 D ab|\n", "2 long D 0123456789|\r\n", "3 D cd|\n"}, 8},
        {"long_comment", "#0123456789\rcd", {"1 long # #0123456789|\r", "2 D cd|"}, 8},
        {"long_record_at_the_end", "ab\n\"0123456789\r\n", {"1 D ab|\n", "2 long D \"0123456789|\r\n"}, 8},
        {"long_record_with_line_breaks", "\"0123\r\n4567\r89\"\nx\n", {"1 long D \"0123\r\n4567\r89\"|\n", "4 D x|\n"},
         8},
    };
    for (const Case& c : cases) {
        // Piece size 1 splits every \r\n across two Feed calls. Since the expected line end is
        // still "\r\n", the reader must hold a trailing \r until the next byte shows whether \n
        // follows.
        for (std::size_t piece = 1; piece <= c.input.size(); ++piece)
            EXPECT_EQ(Read(c.input, piece, c.cap), c.records) << c.name << ", pieces of " << piece;
    }
}

// The second constructor argument lists the bytes after which a quote opens. With only ";", the
// quote after ',' is text, so the line feed inside it ends the record.
TEST(RecordReader, SeparatorsDecideWhereAQuoteOpens)
{
    struct Case {
        const char* name;
        std::string separators;
        std::string input;
        std::vector<std::string> records;
    };
    const std::vector<Case> cases = {
        {"after_the_delimiter", ";", "a;\"b\nc\"\n", {"1 D a;\"b\nc\"|\n"}},
        {"not_after_another_byte", ";", "a,\"b\nc\"\n", {"1 D a,\"b|\n", "2 D c\"|\n"}},
    };
    for (const Case& c : cases) {
        RecordReader reader(1 << 20, c.separators);
        Collector collector;
        reader.Feed(c.input, collector);
        reader.Finish(collector);
        EXPECT_EQ(collector.seen, c.records) << c.name;
    }
}

// Stop is called in the first OnRecord. Nothing more is reported after that: not the rest of that
// Feed, not the later Feed, and not Finish. So records stays 1.
TEST(RecordReader, StopIgnoresTheRest)
{
    struct Stopper final : RecordHandler {
        RecordReader* reader = nullptr;
        int records = 0;
        void OnRecord(const TableRecord&, bool) override
        {
            ++records;
            reader->Stop();
        }
        void OnLongStart(std::uint64_t, RecordKind) override {}
        void OnLongBytes(std::string_view) override {}
        void OnLongEnd(std::string_view) override {}
    } stopper;
    RecordReader reader(1 << 20);
    stopper.reader = &reader;
    reader.Feed("a\nb\n", stopper);
    reader.Feed("c\n", stopper);
    reader.Finish(stopper);
    EXPECT_EQ(stopper.records, 1);
}

// With ',', spaces around a cell are dropped and a trailing delimiter adds an empty cell. With '
// ', a run of spaces is one delimiter and the ends are ignored. Text after a closing quote joins
// the cell ("\"a\" b" gives "a b"), and an unclosed quote runs to the end. CellText quotes a value
// only when it holds the delimiter, a quote or \r, and it doubles inner quotes.
TEST(TableCells, SplitUnquoteAndWrite)
{
    struct Case {
        const char* name;
        std::string text;
        char delimiter;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {"commas", "a, b ,", ',', {"a", "b", ""}},
        {"quoted_delimiter_and_quote", "\"a,\"\"b\"\"\",c", ',', {"a,\"b\"", "c"}},
        {"text_after_the_closing_quote", "\"a\" b;c", ';', {"a b", "c"}},
        {"runs_of_spaces", "  a   \"b c\"  d  ", ' ', {"a", "b c", "d"}},
        {"unclosed_quote", "\"a,b", ',', {"a,b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> raw;
        SplitCells(c.text, c.delimiter, SIZE_MAX, raw);
        std::vector<std::string> values;
        std::string scratch;
        for (const std::string_view cell : raw)
            values.emplace_back(CellValue(cell, scratch));
        EXPECT_EQ(values, c.values) << c.name;
    }
    EXPECT_EQ(CellText("age", ','), "age");
    EXPECT_EQ(CellText("age, \"top\"", ','), "\"age, \"\"top\"\"\"");
    EXPECT_EQ(CellText("a,b", ';'), "a,b");
    EXPECT_EQ(CellText("a\rb", ';'), "\"a\rb\"");
}

} // namespace
} // namespace lomarek
