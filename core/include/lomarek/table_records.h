#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lomarek {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class RecordKind : unsigned char {
    Data,
    Comment, // begins with '#' (after a byte-order mark on line 1) and ends at its line end;
             // with block comments, also a "/* ... */" block to the end of the line it closes on
    Blank,   // nothing but spaces and tabs
};

// One record of a delimited table: a line, or several when a quoted cell holds
// line breaks.
struct TableRecord {
    std::string_view bytes;   // all of it, line end included, as it came
    std::string_view content; // bytes without the line end
    std::string_view text;    // content without a byte-order mark on line 1
    std::string_view lineEnd; // "\n", "\r\n", "\r", or "" at the end of the input
    std::uint64_t line = 0;   // 1-based line where the record begins
    RecordKind kind = RecordKind::Data;
};

// The record that bytes (one whole record) make when it begins on line.
TableRecord MakeRecord(std::string_view bytes, std::uint64_t line, bool blockComments = false);

// How many line ends (CR, LF and CR-LF each one) bytes hold, a CR at the end
// counting as one.
std::uint64_t CountLineEnds(std::string_view bytes);

// What the record reader hands on.
class RecordHandler {
public:
    virtual ~RecordHandler() = default;
    // A whole record. Stable: its bytes stay valid until Feed returns;
    // otherwise only during the call.
    virtual void OnRecord(const TableRecord& record, bool stable) = 0;
    // A record longer than the cap: it arrives unread, as OnLongStart, its
    // content in OnLongBytes pieces, and OnLongEnd with its line end.
    virtual void OnLongStart(std::uint64_t line, RecordKind kind) = 0;
    virtual void OnLongBytes(std::string_view bytes) = 0;
    virtual void OnLongEnd(std::string_view lineEnd) = 0;
};

// Cuts bytes that arrive in pieces of any size into records. Line ends are
// CR, LF and CR-LF. A quote opens a quoted cell only at a cell's start, after
// a separator; inside it line ends and separators are text and a doubled
// quote is a quote. A '#' at a record's start makes a comment, which ends at
// its line end whatever quotes it holds. A record is held whole up to
// maxRecordBytes; a longer one is passed on in pieces.
class RecordReader {
public:
    explicit RecordReader(std::size_t maxRecordBytes, std::string_view separators = ",;\t ");

    // The bytes after which a cell starts; may change between records.
    void SetSeparators(std::string_view separators);
    // Whether a record that begins with "/*" is a comment up to the line end
    // after the next "*/" (the preamble of archive exports); off by default.
    void SetBlockComments(bool on) { m_blockComments = on; }
    void Feed(std::string_view bytes, RecordHandler& handler);
    // Hands on a record still open at the end of the input.
    void Finish(RecordHandler& handler);
    // Ignores all further input (the handler found an error).
    void Stop() { m_stopped = true; }
    bool Stopped() const { return m_stopped; }

private:
    enum class State : unsigned char {
        ByteOrderMark,
        RecordStart,
        Comment,
        SlashSeen,
        Block,
        BlockStar,
        CellStart,
        Plain,
        Quoted,
        QuoteSeen,
        CarriageReturn,
    };
    enum ByteClass : unsigned char { kOther, kSeparator, kQuote, kLineFeed, kCarriageReturn };

    const char* FindRecordEnd(const char* p, const char* end);
    static const char* Next(char c, const char*& found, const char* p, const char* end);
    void Deliver(std::string_view bytes, bool stable, RecordHandler& handler);
    void StartLong(RecordHandler& handler);
    void PassLong(std::string_view bytes, RecordHandler& handler);
    void EndLong(RecordHandler& handler);

    std::size_t m_maxRecordBytes;
    unsigned char m_class[256] = {};
    State m_state = State::ByteOrderMark;
    std::size_t m_markMatched = 0; // byte-order-mark bytes seen at the start of the input
    std::uint64_t m_line = 1;       // where the next record begins
    std::string m_record;           // a record cut off at the end of a piece
    bool m_stopped = false;
    bool m_blockComments = false;
    // Where the running Feed found the next of each byte it looks for.
    const char* m_nextLineFeed = nullptr;
    const char* m_nextReturn = nullptr;
    const char* m_nextQuote = nullptr;

    // A record beyond the cap, being passed on
    bool m_long = false;
    std::string m_heldEnd; // a line end at the end of what was passed on so far
    bool m_lastCarriageReturn = false;
};

// Cuts a record's text into raw cells, quotes kept, at most limit of them. A
// quoted cell runs to its closing quote; anything after that up to the
// delimiter belongs to it too. With spaces as the delimiter, runs of them
// separate and spaces at either end separate nothing.
void SplitCells(std::string_view text, char delimiter, std::size_t limit, std::vector<std::string_view>& cells);

// A raw cell's text: quotes removed and doubled quotes undone.
std::string_view Unquote(std::string_view raw, std::string& scratch);

// A raw cell's text as read: unquoted, then white space trimmed at both ends.
std::string_view CellValue(std::string_view raw, std::string& scratch);

// The bytes of a record's text outside quoted cells, with the reader's rule
// for where a quote opens: at the start, or right after one of separators.
std::string UnquotedBytes(std::string_view text, std::string_view separators);

// A cell as written: quoted when it holds what would split or end it.
std::string CellText(std::string_view text, char delimiter);

} // namespace lomarek
