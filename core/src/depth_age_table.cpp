/*
 * Loads a two-column depth-age table from a byte source, pushing one depth and one age in step
 * onto the table's two vectors for each data line. ReadRows pulls fixed-size blocks, stops at the
 * first SUB byte and hands the text to LineReader. LineReader splits a line held wholly in a block
 * with string searches, and reads a line that crosses a block's end piece by piece with decimal
 * scanners. Both paths choose the separator the same way, space before tab before comma, and tell
 * an optional observer about each data line and any odd bytes met. ReadSettingFile clears the
 * table before reading, LoadSettingFile opens the file first, and the Describe functions turn a
 * result into a message.
 */
#include "lomarek/depth_age_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

#include "lomarek/decimal.h"
#include "lomarek/shown_path.h"

namespace lomarek {
namespace {

// Bytes asked of the source per read; any line that runs past the end of a block is read
// piecewise.
constexpr std::size_t kBlockSize = 1 << 16;
// SUB (Ctrl-Z): text-mode reading takes it as the end of the input.
constexpr char kSubstitute = '\x1a';

// A depth field's value and how it read, frozen when its separator is met, since the depth scanner
// goes on taking the rest of the line.
struct FieldValue {
    double value = 0.0;
    FieldReading reading = FieldReading::NoNumber;
};

FieldReading ReadingOf(const DecimalScanner& scanner)
{
    switch (scanner.Shaped()) {
    case DecimalScanner::Shape::NoNumber:
        return FieldReading::NoNumber;
    case DecimalScanner::Shape::Number:
        break;
    case DecimalScanner::Shape::TrailingText:
        return FieldReading::TrailingText;
    case DecimalScanner::Shape::CommaCut:
        return FieldReading::DecimalCommaCut;
    }
    return FieldReading::Number;
}

// length: the characters ParseDecimal converted of field.
FieldReading ReadingOf(std::string_view field, std::size_t length)
{
    // The common case, a number with at most white space after it, without
    // the scanner's digit buffer.
    if (length > 0 && field.find_first_not_of(" \t\n\v\f\r", length) == std::string_view::npos)
        return FieldReading::Number;
    // Otherwise the field is scanned again to tell no number, trailing text and a comma-cut
    // decimal apart; "12.5 m" converts four characters but leaves the m, so it comes here.
    DecimalScanner scanner;
    scanner.Feed(field);
    return ReadingOf(scanner);
}

FieldValue ValueOf(const DecimalScanner& scanner)
{
    return {scanner.Value(), ReadingOf(scanner)};
}

// Splits the text-mode input into lines and turns each data line into a row.
// A line is never held: one that crosses a block's end is read in pieces, and
// as the separator that wins is known only at its end, the fields of every
// candidate separator are read while the line passes.
class LineReader {
public:
    // The depth scanner is reset here and at each line's end; each age scanner is reset only when
    // its separator first appears on a line.
    LineReader(DepthAgeTable& table, SettingFileObserver* observer) : m_table(table), m_observer(observer)
    {
        m_depth.Reset();
    }

    // false once a data line without separator was met.
    bool Feed(std::string_view text)
    {
        // Runs for every block, but looks at bytes only while the input's first three bytes are
        // still being matched, so a mark split across blocks is still found.
        NoteByteOrderMark(text);
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p != end) {
            if (!m_midLine) {
                // The common case, a line wholly inside the text, is read as it stands.
                const auto* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
                if (feed) {
                    // A false return means the line has no separator; the line number is not
                    // advanced, so it names that line in the error.
                    if (!TakeWholeLine(std::string_view(p, static_cast<std::size_t>(feed - p))))
                        return false;
                    ++m_lineNumber;
                    p = feed + 1;
                    continue;
                }
            }
            // The rest of this text belongs to a line read in pieces: runs of plain characters go
            // to Ordinary, and each line feed, CR, space, tab or comma is handled alone. m_midLine
            // stays set until EndLine, so the next block continues this line piecewise rather than
            // through memchr.
            m_midLine = true;
            const char* stop = p;
            while (stop != end && !IsSpecial(*stop))
                ++stop;
            if (stop != p) {
                // A CR held from before is now known not to start a CR-LF, so it joins the line
                // ahead of these characters.
                FlushCarriageReturn();
                Ordinary(std::string_view(p, static_cast<std::size_t>(stop - p)));
            }
            // The text ended inside a line; its state, including a held CR, waits for the next
            // block or Finish.
            if (stop == end)
                break;
            const char c = *stop;
            p = stop + 1;
            if (c == '\n') {
                // The CR of a CR-LF goes with the line feed.
                m_pendingReturn = false;
                if (!EndLine())
                    return false;
                ++m_lineNumber;
            } else {
                FlushCarriageReturn();
                // A CR is held, not fed, until the next character shows whether a line feed
                // follows, which may only come in the next block.
                if (c == '\r')
                    m_pendingReturn = true;
                else
                    Separator(c);
            }
        }
        return true;
    }

    void NoteEndOfText()
    {
        if (m_observer)
            m_observer->OnEndOfTextByte(m_lineNumber);
    }

    // The end of the input: a last line without line feed is a line all the
    // same; a final line feed leaves no extra line.
    bool Finish()
    {
        // A CR held at the very end belongs to the last line. After a final line feed the line is
        // empty, so EndLine takes no row and returns true.
        FlushCarriageReturn();
        return EndLine();
    }

    std::uint64_t lineNumber() const { return m_lineNumber; }

private:
    static bool IsSpecial(char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == ','; }

    void NoteByteOrderMark(std::string_view text)
    {
        static constexpr char kMark[] = "\xEF\xBB\xBF";
        // m_markMatched carries the match across calls; any mismatch sets it to -1, which ends all
        // later checks.
        for (std::size_t k = 0; k < text.size() && m_markMatched >= 0 && m_markMatched < 3; ++k) {
            if (text[k] == kMark[m_markMatched])
                ++m_markMatched;
            else
                m_markMatched = -1;
        }
        if (m_markMatched == 3) {
            m_markMatched = -1;
            if (m_observer)
                m_observer->OnByteOrderMark();
        }
    }

    // A CR is part of the line unless a line feed follows it.
    void FlushCarriageReturn()
    {
        if (!m_pendingReturn)
            return;
        m_pendingReturn = false;
        // Reported once per line, as EndLine clears m_loneReturnReported.
        if (m_observer && !m_loneReturnReported) {
            m_loneReturnReported = true;
            m_observer->OnLoneCarriageReturn(m_lineNumber);
        }
        // The CR then counts as a plain character of whichever field it falls in.
        Ordinary("\r");
    }

    // Notes the first two characters; false once they make the line a comment.
    bool Note(std::string_view text)
    {
        // At most two characters per line are kept, across as many pieces as the line takes, so a
        // slash at one block's end and one at the next's start still make a comment; a
        // one-character line is never a comment.
        for (std::size_t k = 0; k < text.size() && m_lineChars < 2; ++k) {
            m_first[m_lineChars++] = text[k];
            if (m_lineChars == 2)
                m_comment = m_first[0] == '/' && m_first[1] == '/';
        }
        return !m_comment;
    }

    void Ordinary(std::string_view text)
    {
        if (!Note(text))
            return;
        // Semicolons are tracked only when an observer will hear of them.
        if (m_observer)
            m_semicolons = m_semicolons || text.find(';') != std::string_view::npos;
        // Once a space is met it is the separator: all later text goes to the space's age field,
        // and the depth and other age scanners stop growing.
        if (m_hasSpace) {
            m_ageSpace.Feed(text);
            return;
        }
        m_depth.Feed(text);
        if (m_hasTab)
            m_ageTab.Feed(text);
        else if (m_hasComma)
            m_ageComma.Feed(text);
    }

    // Space, tab or comma: the first of each kind ends a candidate depth field.
    void Separator(char c)
    {
        const std::string_view text(&c, 1);
        if (!Note(text))
            return;
        m_commas += c == ',' ? 1 : 0;
        // After a space, tabs and commas are only age text, but they are still noted so the
        // observer hears of other separators.
        if (m_hasSpace) {
            m_ageSpace.Feed(text);
            m_hasTab = m_hasTab || c == '\t';
            m_hasComma = m_hasComma || c == ',';
            return;
        }
        // The first space freezes everything before it as the depth, tabs and commas included,
        // matching TakeWholeLine, where the depth is the text before the first space.
        if (c == ' ') {
            m_depthAtSpace = ValueOf(m_depth);
            m_hasSpace = true;
            m_ageSpace.Reset();
            return;
        }
        if (c == '\t') {
            if (m_hasTab) {
                m_ageTab.Feed(text);
            } else {
                m_depthAtTab = ValueOf(m_depth);
                m_hasTab = true;
                m_ageTab.Reset();
            }
        } else if (m_hasTab) {
            // A comma after a tab is age text for the tab candidate; m_hasComma only records that
            // a comma occurred.
            m_ageTab.Feed(text);
            m_hasComma = true;
        } else if (m_hasComma) {
            m_ageComma.Feed(text);
        } else {
            // The first comma with no tab before it starts the comma candidate.
            m_depthAtComma = ValueOf(m_depth);
            m_hasComma = true;
            m_ageComma.Reset();
        }
        // The depth scanner also takes every tab and comma, so that a later space still sees the
        // whole text before it.
        m_depth.Feed(text);
    }

    bool TakeWholeLine(std::string_view line)
    {
        // One CR before the line feed is the CR-LF ending; any other CR stays in the line and is
        // reported.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (m_observer && line.find('\r') != std::string_view::npos)
            m_observer->OnLoneCarriageReturn(m_lineNumber);
        if (line.empty() || line.starts_with("//"))
            return true;
        DataLineReport report{m_lineNumber, ' ', false, FieldReading::NoNumber, FieldReading::NoNumber, 0, false};
        // The order mirrors TakeRow: space, then tab, then comma, and the age is everything after
        // the first such separator; for "3\t4,5" the tab wins, the depth is "3" and the age "4,5".
        std::size_t separator = line.find(' ');
        if (separator != std::string_view::npos) {
            report.otherSeparators = line.find_first_of("\t,") != std::string_view::npos;
        } else if ((separator = line.find('\t')) != std::string_view::npos) {
            report.separator = '\t';
            report.otherSeparators = line.find(',') != std::string_view::npos;
        } else if ((separator = line.find(',')) != std::string_view::npos) {
            report.separator = ',';
        } else {
            // A data line without any separator stops the load.
            return false;
        }
        const std::string_view depth = line.substr(0, separator);
        const std::string_view age = line.substr(separator + 1);
        std::size_t depthLength;
        std::size_t ageLength;
        // Both vectors grow together, one entry per data line, however the fields read; the
        // readings go only to the observer.
        m_table.m_depths.push_back(ParseDecimal(depth, depthLength));
        m_table.m_ages.push_back(ParseDecimal(age, ageLength));
        if (m_observer) {
            report.depth = ReadingOf(depth, depthLength);
            report.age = ReadingOf(age, ageLength);
            // Only a line that the comma splits is told by its commas and semicolons.
            if (report.separator == ',') {
                report.commas = static_cast<std::uint32_t>(std::count(line.begin(), line.end(), ','));
                report.semicolons = line.find(';') != std::string_view::npos;
            }
            m_observer->OnDataLine(report);
        }
        return true;
    }

    bool EndLine()
    {
        // A line with no characters, or starting with two slashes, takes no row.
        const bool dataLine = m_lineChars != 0 && !m_comment;
        bool taken = true;
        if (dataLine)
            taken = TakeRow();
        m_lineChars = 0;
        m_comment = false;
        // Per-line state is cleared so that the next line starts fresh, whichever path reads it.
        m_hasSpace = m_hasTab = m_hasComma = false;
        m_commas = 0;
        m_semicolons = false;
        m_loneReturnReported = false;
        m_midLine = false;
        m_depth.Reset();
        return taken;
    }

    // The chosen separator's frozen depth and still-running age scanner give the row; with no
    // separator the line is rejected, as in TakeWholeLine.
    bool TakeRow()
    {
        DataLineReport report{m_lineNumber, ' ', false, FieldReading::NoNumber, FieldReading::NoNumber, 0, false};
        FieldValue depth;
        const DecimalScanner* age = nullptr;
        if (m_hasSpace) {
            depth = m_depthAtSpace;
            age = &m_ageSpace;
            report.otherSeparators = m_hasTab || m_hasComma;
        } else if (m_hasTab) {
            report.separator = '\t';
            depth = m_depthAtTab;
            age = &m_ageTab;
            report.otherSeparators = m_hasComma;
        } else if (m_hasComma) {
            report.separator = ',';
            depth = m_depthAtComma;
            age = &m_ageComma;
        } else {
            return false;
        }
        const FieldValue ageValue = ValueOf(*age);
        m_table.m_depths.push_back(depth.value);
        m_table.m_ages.push_back(ageValue.value);
        if (m_observer) {
            report.depth = depth.reading;
            report.age = ageValue.reading;
            report.commas = m_commas;
            report.semicolons = m_semicolons;
            m_observer->OnDataLine(report);
        }
        return true;
    }

    DepthAgeTable& m_table;
    SettingFileObserver* m_observer;
    // Starts at 1 and advances at each line feed, so on failure it names the line being read.
    std::uint64_t m_lineNumber = 1;
    int m_markMatched = 0; // bytes of a byte-order mark seen so far, -1 once decided
    bool m_midLine = false; // part of the current line was read in pieces
    bool m_pendingReturn = false;
    bool m_loneReturnReported = false;
    std::uint8_t m_lineChars = 0; // counted up to the two that tell a comment
    char m_first[2] = {};
    bool m_comment = false;
    bool m_hasSpace = false;
    bool m_hasTab = false;
    bool m_hasComma = false;
    std::uint32_t m_commas = 0;
    bool m_semicolons = false;
    DecimalScanner m_depth;
    DecimalScanner m_ageSpace;
    DecimalScanner m_ageTab;
    DecimalScanner m_ageComma;
    FieldValue m_depthAtSpace;
    FieldValue m_depthAtTab;
    FieldValue m_depthAtComma;
};

LoadResult ReadRows(ByteSource& source, DepthAgeTable& table, SettingFileObserver* observer)
{
    LineReader reader(table, observer);
    LoadResult result;
    // Left uninitialised; only the count bytes each Read reports are viewed.
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    for (;;) {
        const std::ptrdiff_t count = source.Read(block.get(), kBlockSize);
        // The rows read so far stay in the table, but m_nPoints is still 0.
        if (count < 0) {
            result.status = LoadStatus::ReadError;
            return result;
        }
        if (count == 0)
            break;
        std::string_view text(block.get(), static_cast<std::size_t>(count));
        // Bytes from the first SUB on are never fed and no further block is read; a line it cuts
        // short is still ended by Finish.
        const std::size_t stop = text.find(kSubstitute);
        if (!reader.Feed(text.substr(0, stop))) {
            result.status = LoadStatus::NoSeparator;
            result.line = reader.lineNumber();
            return result;
        }
        if (stop != std::string_view::npos) {
            reader.NoteEndOfText();
            break;
        }
    }
    if (!reader.Finish()) {
        result.status = LoadStatus::NoSeparator;
        result.line = reader.lineNumber();
        return result;
    }

    // m_nPoints is 32-bit, so more rows than it can count fail rather than wrap.
    if (table.m_depths.size() > std::numeric_limits<std::uint32_t>::max()) {
        result.status = LoadStatus::TooManyRows;
        return result;
    }
    table.m_nPoints = static_cast<std::uint32_t>(table.m_depths.size());
    // With one row or none, m_nPoints is set but the load still fails.
    result.status = table.m_nPoints < 2 ? LoadStatus::TooFewRows : LoadStatus::Loaded;
    return result;
}

} // namespace

LoadResult ReadSettingFile(ByteSource& source, DepthAgeTable& table, SettingFileObserver* observer)
{
    // Cleared first so an earlier load's rows never mix with these; on every failure except
    // TooFewRows, m_nPoints stays 0.
    table.m_ages.clear();
    table.m_depths.clear();
    table.m_nPoints = 0;
    try {
        return ReadRows(source, table, observer);
    } catch (const std::bad_alloc&) {
        // A table larger than memory is a failed load like any other.
        table.m_nPoints = 0;
        return {LoadStatus::OutOfMemory, 0};
    }
}

LoadResult LoadSettingFile(const std::string& path, DepthAgeTable& table, SettingFileObserver* observer)
{
    OpenedFile file = OpenRegularFile(path);
    LoadResult result;
    switch (file.status) {
    case OpenStatus::CannotOpen:
        result.status = LoadStatus::CannotOpen;
        return result;
    case OpenStatus::NotRegularFile:
        result.status = LoadStatus::NotRegularFile;
        return result;
    case OpenStatus::Opened:
        break;
    }
    return ReadSettingFile(*file.source, table, observer);
}

void RowLines::OnDataLine(const DataLineReport& report)
{
    if (m_jumps.empty() || report.line != LineOf(m_rows - 1) + 1)
        m_jumps.push_back({m_rows, report.line});
    ++m_rows;
}

std::uint64_t RowLines::LineOf(std::uint32_t row) const
{
    // The jump before the first one whose row exceeds row starts the run that holds it; with the
    // jumps above, row 2 finds (0, 3) and gives 3 + 2 = 5, and row 3 gives 8.
    const auto after =
        std::upper_bound(m_jumps.begin(), m_jumps.end(), row, [](std::uint32_t r, const Jump& j) { return r < j.row; });
    // No jump at or before the row, as when no rows were recorded, gives 0.
    if (after == m_jumps.begin())
        return 0;
    const Jump& jump = *std::prev(after);
    return jump.line + (row - jump.row);
}

std::string DescribeLoadFailure(const LoadResult& result)
{
    switch (result.status) {
    case LoadStatus::Loaded:
        return "loaded";
    case LoadStatus::CannotOpen:
        return "cannot be opened";
    case LoadStatus::NotRegularFile:
        return "not a regular file";
    case LoadStatus::NoSeparator:
        return "line " + std::to_string(result.line) + " has no space, tab or comma";
    case LoadStatus::TooFewRows:
        return "fewer than two rows";
    case LoadStatus::ReadError:
        return "a read error before its end";
    case LoadStatus::TooManyRows:
        return "more rows than a table can hold";
    case LoadStatus::OutOfMemory:
        return "too large for the memory";
    }
    // A status outside the cases above gives an empty description.
    return {};
}

std::string DescribeLoadError(const std::string& path, const LoadResult& result)
{
    // The path goes through ShownPath before it appears in the message.
    return "Depth-Age Setting File Error: " + ShownPath(path) + ": " + DescribeLoadFailure(result);
}

} // namespace lomarek
