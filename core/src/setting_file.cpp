/*
 * Loads a depth-age table from text in which each data line holds a depth, a separator and an age.
 * ReadRows reads the source in blocks, joins lines that span blocks and stops at a 0x1A byte. It
 * hands each line to TableBuilder, which skips blank and // lines, splits the rest and appends
 * both numbers. An optional observer hears about byte order marks, stray carriage returns,
 * separators and how each field parsed, without changing the result. ReadSettingFile clears the
 * table first and turns allocation failure into a status. LoadSettingFile opens the path, and
 * DescribeLoadFailure gives each status a text.
 */
#include "lomarek/depth_age_table.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

#include "lomarek/decimal.h"

namespace lomarek {
namespace {

constexpr std::size_t kBlockSize = 1 << 16;
// A byte that ends the text; everything from it on is ignored.
constexpr char kEndOfText = '\x1a';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The same six characters as std::isspace in the C locale, without depending on the current
// locale.
constexpr bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view field)
{
    while (!field.empty() && IsSpace(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && IsSpace(field.back()))
        field.remove_suffix(1);
    return field;
}

// Classifies a field by how much of it reads as a number, after trimming whitespace. If the number
// read stops at a comma followed by a digit, as in '1,5', the result is DecimalCommaCut. Other
// leftover text gives TrailingText.
FieldReading ReadingOf(std::string_view field)
{
    field = Trimmed(field);
    const std::size_t length = DecimalLength(field);
    if (length == 0)
        return FieldReading::NoNumber;
    if (length == field.size())
        return FieldReading::Number;
    if (field[length] == ',' && length + 1 < field.size() && field[length + 1] >= '0' && field[length + 1] <= '9')
        return FieldReading::DecimalCommaCut;
    return FieldReading::TrailingText;
}

// Splits the text-mode input into lines and turns each data line into a row.
class TableBuilder {
public:
    TableBuilder(DepthAgeTable& table, SettingFileObserver* observer) : m_table(table), m_observer(observer) {}

    // false once a data line without separator was met. The line comes
    // without its line feed and the carriage return before that.
    bool TakeLine(std::string_view line)
    {
        // Counts every line, blank and comment lines included, so reported numbers match the file.
        ++m_lineNumber;
        if (m_observer)
            Observe(line);
        // Blank lines and lines starting with // hold no row.
        if (line.empty() || (line.size() >= 2 && line[0] == '/' && line[1] == '/'))
            return true;
        // A space is searched for anywhere in the line first, then a tab, then a comma. For '1\t2
        // 3' the space wins, giving depth '1\t2' and age '3'.
        std::size_t separator = line.find(' ');
        if (separator == std::string_view::npos)
            separator = line.find('\t');
        if (separator == std::string_view::npos)
            separator = line.find(',');
        if (separator == std::string_view::npos)
            return false;
        const std::string_view depth = line.substr(0, separator);
        const std::string_view age = line.substr(separator + 1);
        // Fields are parsed untrimmed and appended whatever they hold; ReadingOf only reports to
        // the observer how they read.
        m_table.m_depths.push_back(ParseDecimal(depth));
        m_table.m_ages.push_back(ParseDecimal(age));
        if (m_observer) {
            DataLineReport report;
            report.line = m_lineNumber;
            report.separator = line[separator];
            // After a space, any tab or comma counts as another separator; after a tab, any comma
            // does. A comma separator can have no others, since spaces and tabs are searched for
            // first.
            report.otherSeparators = line[separator] == ' '
                                         ? line.find_first_of("\t,") != std::string_view::npos
                                         : line[separator] == '\t' && line.find(',') != std::string_view::npos;
            report.depth = ReadingOf(depth);
            report.age = ReadingOf(age);
            m_observer->OnDataLine(report);
        }
        return true;
    }

    // The line that a 0x1A byte ended: the one after the last line taken.
    void EndOfTextMet()
    {
        if (m_observer)
            m_observer->OnEndOfTextByte(m_lineNumber + 1);
    }

    std::uint64_t lineNumber() const { return m_lineNumber; }

private:
    void Observe(std::string_view line)
    {
        // m_lineNumber has already been incremented, so only the first line is checked for the
        // byte order mark.
        if (m_lineNumber == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            m_observer->OnByteOrderMark();
        // Any carriage return that reaches here is not part of a CR LF line ending, because
        // ReadRows removes that one first.
        if (line.find('\r') != std::string_view::npos)
            m_observer->OnLoneCarriageReturn(m_lineNumber);
    }

    DepthAgeTable& m_table;
    SettingFileObserver* m_observer;
    std::uint64_t m_lineNumber = 0;
};

// Removes one carriage return only, so 'a\r\r' keeps one.
std::string_view WithoutCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

namespace {

// Returns at the first read error or line without a separator; rows read up to then stay in the
// table.
LoadResult ReadRows(ByteSource& source, DepthAgeTable& table, SettingFileObserver* observer)
{
    TableBuilder builder(table, observer);
    LoadResult result;
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    std::string carried; // a line begun in an earlier block
    // Set once a 0x1A byte is met. No further reads happen, and the rest of that block is dropped.
    bool ended = false;
    while (!ended) {
        const std::ptrdiff_t count = source.Read(block.get(), kBlockSize);
        if (count < 0) {
            result.status = LoadStatus::ReadError;
            return result;
        }
        if (count == 0)
            break;
        std::string_view text(block.get(), static_cast<std::size_t>(count));
        if (const std::size_t stop = text.find(kEndOfText); stop != std::string_view::npos) {
            text = text.substr(0, stop);
            ended = true;
        }
        for (;;) {
            // Each complete line is handed over; text after the last line feed is kept in carried
            // for the next block.
            const std::size_t feed = text.find('\n');
            if (feed == std::string_view::npos) {
                carried.append(text);
                break;
            }
            std::string_view line = text.substr(0, feed);
            // A line begun in an earlier block is completed in carried and passed from there.
            // carried is cleared only after TakeLine, because line still views it.
            if (!carried.empty()) {
                carried.append(line);
                line = carried;
            }
            if (!builder.TakeLine(WithoutCarriageReturn(line))) {
                result.status = LoadStatus::NoSeparator;
                result.line = builder.lineNumber();
                return result;
            }
            carried.clear();
            text.remove_prefix(feed + 1);
        }
        // Reported after this block's complete lines, so the number given is that of the
        // unfinished line that held the 0x1A.
        if (ended)
            builder.EndOfTextMet();
    }
    // The last line has no line feed; a final line feed leaves no extra line.
    if (!carried.empty() && !builder.TakeLine(carried)) {
        result.status = LoadStatus::NoSeparator;
        result.line = builder.lineNumber();
        return result;
    }

    // m_nPoints is 32-bit, so a larger row count fails rather than wraps.
    if (table.m_depths.size() > std::numeric_limits<std::uint32_t>::max()) {
        result.status = LoadStatus::TooManyRows;
        return result;
    }
    table.m_nPoints = static_cast<std::uint32_t>(table.m_depths.size());
    // With one row or none the load fails, yet m_nPoints is still set to that count.
    result.status = table.m_nPoints < 2 ? LoadStatus::TooFewRows : LoadStatus::Loaded;
    return result;
}

} // namespace

// m_nPoints stays 0 on every failure except TooFewRows, which leaves 0 or 1. The vectors may keep
// rows read before a failure.
LoadResult ReadSettingFile(ByteSource& source, DepthAgeTable& table, SettingFileObserver* observer)
{
    table.m_ages.clear();
    table.m_depths.clear();
    table.m_nPoints = 0;
    try {
        return ReadRows(source, table, observer);
    } catch (const std::bad_alloc&) {
        // A table larger than memory is a failed load like any other.
        table.m_nPoints = 0;
        // line is 0, since only NoSeparator carries a line number.
        return {LoadStatus::OutOfMemory, 0};
    }
}

LoadResult LoadSettingFile(const std::string& path, DepthAgeTable& table, SettingFileObserver* observer)
{
    // Only an opened regular file is read. The other open statuses map one to one and leave the
    // table untouched.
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
    return {};
}

} // namespace lomarek
