#include "lomarek/data_table.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <utility>

#include "lomarek/decimal.h"

namespace lomarek {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kMissingTokens[] = {"NA", "NaN", "nan", "N/A"};
// Rows converted together, so that their lookups overlap in memory.
constexpr std::size_t kBatchRows = 64;
// Rows held back while a semicolon table has not yet shown its decimal mark.
constexpr std::size_t kHoldRows = 1000;
// Unreadable texts are reported up to this length.
constexpr std::size_t kReportedText = 256;
// Columns listed in a message about the header.
constexpr std::size_t kListedColumns = 100;

constexpr bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsBlankLine(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

char DelimiterByte(Delimiter delimiter)
{
    switch (delimiter) {
    case Delimiter::Semicolon:
        return ';';
    case Delimiter::Tab:
        return '\t';
    case Delimiter::Space:
        return ' ';
    case Delimiter::Auto:
    case Delimiter::Comma:
        break;
    }
    return ',';
}

// Tab, then semicolon, then comma, outside quoted cells; else runs of spaces.
char DetectDelimiter(std::string_view line)
{
    bool quoted = false;
    bool tab = false;
    bool semicolon = false;
    bool comma = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted) {
            tab = tab || c == '\t';
            semicolon = semicolon || c == ';';
            comma = comma || c == ',';
        }
    }
    return tab ? '\t' : semicolon ? ';' : comma ? ',' : ' ';
}

// Whether text is wholly a number as ParseDecimal reads it, with mark as its
// decimal mark.
bool IsWholeNumber(std::string_view text, char mark)
{
    if (mark == ',') {
        if (text.find('.') != std::string_view::npos)
            return false;
        std::string pointed(text);
        std::replace(pointed.begin(), pointed.end(), ',', '.');
        return IsWholeNumber(pointed, '.');
    }
    // ParseDecimal skips leading white space; a cell's number starts at once.
    return text.find_first_of("+-.0123456789") == 0 && DecimalLength(text) == text.size();
}

// The decimal mark a cell shows: '.' or ',' for a number written with one, else 0.
char MarkShown(std::string_view text)
{
    if (text.find('.') != std::string_view::npos && IsWholeNumber(text, '.'))
        return '.';
    if (text.find(',') != std::string_view::npos && IsWholeNumber(text, ','))
        return ',';
    return 0;
}

// Cuts a record into raw cells, quotes kept, at most limit of them. A quoted
// cell runs to its closing quote; anything after that up to the delimiter
// belongs to it too. With spaces as the delimiter, runs of them separate and
// spaces at either end separate nothing.
void SplitCells(std::string_view record, char delimiter, std::size_t limit, std::vector<std::string_view>& cells)
{
    cells.clear();
    const char* p = record.data();
    const char* const end = p + record.size();
    const bool spaces = delimiter == ' ';
    if (spaces) {
        while (p != end && *p == ' ')
            ++p;
        if (p == end)
            return;
    }
    while (cells.size() < limit) {
        const char* const start = p;
        if (p != end && *p == '"') {
            ++p;
            for (;;) {
                const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
                if (quote == nullptr) {
                    p = end;
                    break;
                }
                p = quote + 1;
                if (p == end || *p != '"')
                    break;
                ++p;
            }
        }
        const auto* stop = static_cast<const char*>(std::memchr(p, delimiter, static_cast<std::size_t>(end - p)));
        cells.emplace_back(start, static_cast<std::size_t>((stop ? stop : end) - start));
        if (stop == nullptr)
            return;
        p = stop + 1;
        if (spaces) {
            while (p != end && *p == ' ')
                ++p;
            if (p == end)
                return;
        }
    }
}

// A raw cell's text: quotes removed and doubled quotes undone.
std::string_view Unquote(std::string_view raw, std::string& scratch)
{
    if (raw.empty() || raw.front() != '"')
        return raw;
    scratch.clear();
    std::size_t i = 1;
    while (i < raw.size()) {
        if (raw[i] == '"') {
            if (i + 1 < raw.size() && raw[i + 1] == '"') {
                scratch += '"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        scratch += raw[i++];
    }
    scratch.append(raw.substr(std::min(i, raw.size())));
    return scratch;
}

// A text fit for a message: control bytes written as \xNN.
std::string Printable(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quoted(std::string_view text)
{
    return '"' + Printable(text) + '"';
}

// A new cell as written: quoted when it holds what would split or end it.
std::string CellText(std::string_view text, char delimiter)
{
    const bool plain = std::none_of(text.begin(), text.end(), [delimiter](char c) {
        return c == delimiter || c == '"' || c == '\r' || c == '\n';
    });
    if (plain)
        return std::string(text);
    std::string cell = "\"";
    for (const char c : text) {
        if (c == '"')
            cell += '"';
        cell += c;
    }
    return cell + '"';
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
        return lower(x) == lower(y);
    });
}

// A column given as digits: its number, saturated far beyond any table.
std::optional<std::uint64_t> ColumnNumber(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : text)
        number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(c - '0'), UINT32_MAX + 1ull);
    return number;
}

std::string ListColumns(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t k = 0; k < names.size() && k < kListedColumns; ++k) {
        if (k > 0)
            list += ", ";
        list += std::to_string(k + 1) + ' ' + Quoted(names[k]);
    }
    if (names.size() > kListedColumns)
        list += ", ...";
    return list;
}

} // namespace

std::string DescribeUnreadable(const UnreadableCell& cell)
{
    std::string text = "line " + std::to_string(cell.line) + ", column ";
    text += cell.columnName.empty() ? std::to_string(cell.columnNumber) : Quoted(cell.columnName);
    if (cell.lineTooLong)
        return text + ": not read, the line is too long";
    return text + ": " + Quoted(cell.text) + " is not a number";
}

std::string DescribeSummary(const DataTableSummary& summary)
{
    std::string text = std::to_string(summary.converted) + " values converted, " + std::to_string(summary.missing) +
                       " missing, " + std::to_string(summary.outside) + " outside the table, " +
                       std::to_string(summary.unreadable) + " unreadable";
    if (summary.undefined > 0)
        text += ", " + std::to_string(summary.undefined) + " undefined";
    return text;
}

std::string DescribeUndefined(const UndefinedCell& cell, const std::string& modelName, std::uint64_t firstModelLine,
                              std::uint64_t secondModelLine, const std::string& missing)
{
    char number[64];
    const std::string value(number, std::to_chars(number, number + sizeof number, cell.value).ptr);
    std::string text = "line " + std::to_string(cell.line) + ", column ";
    text += cell.columnName.empty() ? std::to_string(cell.columnNumber) : Quoted(cell.columnName);
    text += ": " + value + " has no defined value: ";
    if (cell.cause)
        text += "the tie points at lines " + std::to_string(firstModelLine) + "-" + std::to_string(secondModelLine) +
                " of " + modelName + " share one value, an interval of no width";
    else
        text += "the arithmetic overflows";
    return text + "; such cells get " + Quoted(missing) + " and count as undefined";
}

class DataTableConverter::Impl {
public:
    Impl(Interpolation method, const double* X, const double* Y, std::uint32_t n, DataTableOptions options,
         UnreadableReport report, UndefinedReport undefinedReport);

    bool Feed(std::string_view bytes, std::string& output);
    bool Finish(std::string& output);

    std::optional<DataTableError> m_error;
    DataTableSummary m_summary;

private:
    enum class Quote : unsigned char { CellStart, Plain, Quoted, QuoteSeen };
    enum class Kind : unsigned char { Number, Missing, Unreadable };

    struct Row {
        std::string_view content;
        std::string_view lineEnd;
        std::uint64_t line;
    };
    struct Held {
        std::size_t offset;
        std::size_t size;
        std::uint64_t line;
    };

    const char* FindRecordEnd(const char* p, const char* end);
    void SetSeparators(std::string_view bytes);
    void Record(std::string_view record, bool stable, std::string& output);
    void Dispatch(std::string_view record, std::uint64_t line, bool stable, std::string& output);
    // Reads the header, or the first data line; true for a data line.
    bool FirstLine(std::string_view content, std::string_view text, std::string_view lineEnd, std::string& output);
    bool ResolveColumns(const std::vector<std::string>& cells, bool header);
    void NameNewColumns(const std::vector<std::string>& names);
    void StartDecimalMark();
    char MarkOfRow(std::string_view text);
    void Hold(std::string_view record, std::uint64_t line, std::string& output);
    void Decide(char mark, std::string& output);
    void DataRow(std::string_view content, std::string_view text, std::string_view lineEnd, std::uint64_t line,
                 bool stable, std::string& output);
    Kind ReadCell(std::string_view raw, double& value, std::string_view& text);
    bool IsMissingToken(std::string_view text) const;
    void Flush(std::string& output);
    void AppendNumber(double value, std::string& output);
    void StartPassing(std::string& output);
    const char* PassThrough(const char* p, const char* end, std::string& output);
    void EndOverlong(std::string_view lineEnd, std::string& output);

    DataTableOptions m_options;
    UnreadableReport m_report;
    UndefinedReport m_undefinedReport;
    ValueConverter m_converter;

    // Reading state
    bool m_first = true;      // no header or data line seen yet
    bool m_holding = false;   // the decimal mark is still unknown
    char m_delimiter = ',';
    char m_mark = '.';
    bool m_quoteNumbers = false;
    bool m_separator[256] = {};
    Quote m_quote = Quote::CellStart;
    std::uint64_t m_line = 1; // where the next record begins
    std::string m_record;     // a record cut off at the end of a piece

    // A record beyond maxRecordBytes, being passed through
    bool m_passing = false;
    bool m_passingComment = false;
    bool m_heldCarriageReturn = false;
    std::uint64_t m_passingLine = 0;

    // Columns
    std::vector<std::size_t> m_columns; // 0-based cell indices
    std::size_t m_cellsNeeded = 0;
    std::vector<std::string> m_columnNames; // for reports; empty without a header
    std::vector<std::string> m_newNames;
    std::string m_missingCell;

    // Rows held while the decimal mark is unknown
    std::string m_hold;
    std::vector<Held> m_held;

    // The batch
    std::vector<Row> m_rows;
    std::vector<Kind> m_kinds; // row-major, one per chosen column
    std::vector<double> m_xs;
    std::vector<double> m_ys;
    std::unique_ptr<ValueState[]> m_states;

    std::vector<std::string_view> m_cells;
    std::string m_scratch;
    std::string m_numberScratch;
};

DataTableConverter::Impl::Impl(Interpolation method, const double* X, const double* Y, std::uint32_t n,
                               DataTableOptions options, UnreadableReport report, UndefinedReport undefinedReport)
    : m_options(std::move(options)),
      m_report(std::move(report)),
      m_undefinedReport(std::move(undefinedReport)),
      m_converter(method, X, Y, n, m_options.outside == OutsideRule::Extend ? Outside::Extend : Outside::Reject,
                  SourceOrder::EitherWay)
{
    assert(!m_options.columns.empty());
    // Until the first line has shown its delimiter, a quote after any of the
    // candidates opens a quoted cell.
    if (m_options.delimiter == Delimiter::Auto) {
        SetSeparators(",;\t ");
    } else {
        m_delimiter = DelimiterByte(m_options.delimiter);
        SetSeparators(std::string_view(&m_delimiter, 1));
    }
    const std::size_t values = kBatchRows * m_options.columns.size();
    m_rows.reserve(kBatchRows);
    m_kinds.reserve(values);
    m_xs.reserve(values);
    m_ys.resize(values);
    m_states = std::make_unique<ValueState[]>(values);
}

void DataTableConverter::Impl::SetSeparators(std::string_view bytes)
{
    std::fill(std::begin(m_separator), std::end(m_separator), false);
    for (const char c : bytes)
        m_separator[static_cast<unsigned char>(c)] = true;
}

// The end of the record that continues at p (just past its line feed), or
// nullptr when it does not end before end. Quotes open only at a cell's start.
const char* DataTableConverter::Impl::FindRecordEnd(const char* p, const char* end)
{
    for (;;) {
        if (m_quote == Quote::Quoted) {
            const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
            if (quote == nullptr)
                return nullptr;
            p = quote + 1;
            m_quote = Quote::QuoteSeen;
            continue;
        }
        const auto* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* const stop = feed ? feed : end;
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(stop - p)));
        if (quote == nullptr) {
            if (feed != nullptr) {
                m_quote = Quote::CellStart;
                return feed + 1;
            }
            if (end != p)
                m_quote = m_separator[static_cast<unsigned char>(end[-1])] ? Quote::CellStart : Quote::Plain;
            return nullptr;
        }
        Quote before = m_quote;
        if (quote != p)
            before = m_separator[static_cast<unsigned char>(quote[-1])] ? Quote::CellStart : Quote::Plain;
        m_quote = before == Quote::Plain ? Quote::Plain : Quote::Quoted;
        p = quote + 1;
    }
}

bool DataTableConverter::Impl::Feed(std::string_view bytes, std::string& output)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end && !m_error) {
        if (m_passing) {
            p = PassThrough(p, end, output);
            continue;
        }
        const char* const stop = FindRecordEnd(p, end);
        if (stop == nullptr) {
            m_record.append(p, end);
            if (m_record.size() > m_options.maxRecordBytes)
                StartPassing(output);
            break;
        }
        if (m_record.empty()) {
            Record(std::string_view(p, static_cast<std::size_t>(stop - p)), true, output);
        } else {
            m_record.append(p, stop);
            Record(m_record, false, output);
            m_record.clear();
        }
        p = stop;
    }
    if (!m_error)
        Flush(output);
    return !m_error;
}

bool DataTableConverter::Impl::Finish(std::string& output)
{
    if (m_error)
        return false;
    if (m_passing) {
        if (m_heldCarriageReturn)
            output += '\r';
        m_heldCarriageReturn = false;
        EndOverlong("", output);
    } else if (!m_record.empty()) {
        Record(m_record, false, output);
        m_record.clear();
    }
    if (m_error)
        return false;
    if (m_holding)
        Decide('.', output);
    Flush(output);
    return true;
}

void DataTableConverter::Impl::Record(std::string_view record, bool stable, std::string& output)
{
    const std::uint64_t line = m_line;
    m_line += static_cast<std::uint64_t>(std::count(record.begin(), record.end(), '\n'));
    Dispatch(record, line, stable, output);
}

void DataTableConverter::Impl::Dispatch(std::string_view record, std::uint64_t line, bool stable,
                                        std::string& output)
{
    std::string_view content = record;
    std::string_view lineEnd;
    if (!content.empty() && content.back() == '\n') {
        content.remove_suffix(1);
        const bool crlf = !content.empty() && content.back() == '\r';
        if (crlf)
            content.remove_suffix(1);
        lineEnd = record.substr(content.size());
    }
    std::string_view text = content;
    if (line == 1 && text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());

    const bool comment = !text.empty() && text.front() == '#';
    const bool tooLong = record.size() > m_options.maxRecordBytes;
    // A record too long to hold is written at once, as it would be when it
    // arrives in pieces; rows held before it cannot wait for it.
    if (m_holding && tooLong)
        Decide('.', output);
    if (m_holding && (comment || IsBlankLine(text)))
        return Hold(record, line, output);
    if (comment || (!tooLong && IsBlankLine(text))) {
        Flush(output);
        output.append(record);
        return;
    }
    if (tooLong) {
        if (m_first) {
            m_error = DataTableError{DataTableErrorKind::FirstLineTooLong,
                                     "line " + std::to_string(line) + ": the first line of the table is longer than " +
                                         std::to_string(m_options.maxRecordBytes) + " bytes"};
            return;
        }
        Flush(output);
        output.append(content);
        m_passingLine = line;
        EndOverlong(lineEnd, output);
        return;
    }
    if (m_first && !FirstLine(content, text, lineEnd, output))
        return;
    if (m_holding) {
        const char mark = MarkOfRow(text);
        if (mark == 0)
            return Hold(record, line, output);
        Decide(mark, output);
    }
    DataRow(content, text, lineEnd, line, stable, output);
}

bool DataTableConverter::Impl::FirstLine(std::string_view content, std::string_view text, std::string_view lineEnd,
                                         std::string& output)
{
    m_first = false;
    if (m_options.delimiter == Delimiter::Auto)
        m_delimiter = DetectDelimiter(text);
    SetSeparators(std::string_view(&m_delimiter, 1));
    m_missingCell = CellText(m_options.missing, m_delimiter);

    SplitCells(text, m_delimiter, SIZE_MAX, m_cells);
    std::vector<std::string> cells;
    cells.reserve(m_cells.size());
    for (const std::string_view raw : m_cells)
        cells.emplace_back(Trim(Unquote(raw, m_scratch)));

    // Names need a header. Numbers alone: the line is a header when a chosen
    // cell holds text that is neither a number nor a missing token.
    const bool commaPossible = m_options.decimalComma || m_delimiter == ';';
    bool header = false;
    for (const std::string& wanted : m_options.columns) {
        const auto number = ColumnNumber(wanted);
        if (!number) {
            header = true;
        } else if (*number >= 1 && *number <= cells.size()) {
            const std::string& cell = cells[*number - 1];
            header = header || (!IsMissingToken(cell) && !IsWholeNumber(cell, '.') &&
                                !(commaPossible && IsWholeNumber(cell, ',')));
        }
    }
    if (!ResolveColumns(cells, header))
        return false;
    StartDecimalMark();
    if (!header)
        return true;
    m_columnNames = cells;
    NameNewColumns(cells);
    Flush(output);
    output.append(content);
    for (const std::string& name : m_newNames) {
        output += m_delimiter;
        output += CellText(name, m_delimiter);
    }
    output.append(lineEnd);
    return false;
}

// Names are looked up only in a header; numbers count the first line's cells.
bool DataTableConverter::Impl::ResolveColumns(const std::vector<std::string>& cells, bool header)
{
    static const std::vector<std::string> kNoNames;
    const std::vector<std::string>& names = header ? cells : kNoNames;
    const auto fail = [this](DataTableErrorKind kind, std::string message) {
        m_error = DataTableError{kind, std::move(message)};
        return false;
    };
    const std::string columns = header ? "; the header's columns are: " + ListColumns(names) : std::string();
    for (const std::string& wanted : m_options.columns) {
        std::vector<std::size_t> matches;
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k] == wanted)
                matches.push_back(k);
        const auto number = ColumnNumber(wanted);
        if (matches.empty() && number) {
            if (*number == 0 || *number > cells.size())
                return fail(DataTableErrorKind::NoSuchColumnNumber,
                            "column " + wanted + " does not exist: the " + (header ? "header" : "first line") +
                                " has " + std::to_string(cells.size()) + " columns: " + ListColumns(cells));
            matches.push_back(static_cast<std::size_t>(*number - 1));
        }
        if (matches.empty())
            for (std::size_t k = 0; k < names.size(); ++k)
                if (SameIgnoringCase(names[k], wanted))
                    matches.push_back(k);
        if (matches.empty())
            return fail(DataTableErrorKind::UnknownColumn,
                        "column " + Quoted(wanted) + " is not in the header" + columns);
        if (matches.size() > 1) {
            std::string which;
            for (std::size_t k = 0; k < matches.size(); ++k) {
                which += k == 0 ? "" : k + 1 == matches.size() ? " and " : ", ";
                which += "column " + std::to_string(matches[k] + 1) + ' ' + Quoted(names[matches[k]]);
            }
            return fail(DataTableErrorKind::AmbiguousColumn,
                        "column " + Quoted(wanted) + " is ambiguous: it matches " + which + columns);
        }
        m_columns.push_back(matches.front());
        m_cellsNeeded = std::max(m_cellsNeeded, matches.front() + 1);
    }
    return true;
}

// baseName, baseName_2, ...: the first that neither the header nor an earlier
// new column uses, whatever the case.
void DataTableConverter::Impl::NameNewColumns(const std::vector<std::string>& names)
{
    const auto taken = [&](const std::string& name) {
        const auto same = [&](const std::string& other) { return SameIgnoringCase(other, name); };
        return std::any_of(names.begin(), names.end(), same) ||
               std::any_of(m_newNames.begin(), m_newNames.end(), same);
    };
    for (std::size_t k = 0; k < m_columns.size(); ++k) {
        if (k < m_options.names.size()) {
            m_newNames.push_back(m_options.names[k]);
            continue;
        }
        std::string name = m_options.baseName;
        for (std::uint64_t suffix = 2; taken(name); ++suffix)
            name = m_options.baseName + '_' + std::to_string(suffix);
        m_newNames.push_back(std::move(name));
    }
}

void DataTableConverter::Impl::StartDecimalMark()
{
    if (m_options.decimalComma) {
        m_mark = ',';
    } else {
        m_mark = '.';
        m_holding = m_delimiter == ';';
    }
    m_quoteNumbers = m_mark == m_delimiter;
}

// The mark of the first chosen cell written with one, else of the first
// other cell written with one; 0 when the row shows none.
char DataTableConverter::Impl::MarkOfRow(std::string_view text)
{
    SplitCells(text, m_delimiter, SIZE_MAX, m_cells);
    for (const std::size_t column : m_columns) {
        if (column < m_cells.size())
            if (const char mark = MarkShown(Trim(Unquote(m_cells[column], m_scratch))))
                return mark;
    }
    for (const std::string_view raw : m_cells)
        if (const char mark = MarkShown(Trim(Unquote(raw, m_scratch))))
            return mark;
    return 0;
}

void DataTableConverter::Impl::Hold(std::string_view record, std::uint64_t line, std::string& output)
{
    m_held.push_back(Held{m_hold.size(), record.size(), line});
    m_hold.append(record);
    if (m_held.size() >= kHoldRows || m_hold.size() > m_options.maxRecordBytes)
        Decide('.', output);
}

void DataTableConverter::Impl::Decide(char mark, std::string& output)
{
    m_mark = mark;
    m_holding = false;
    m_quoteNumbers = m_mark == m_delimiter;
    for (const Held& held : m_held)
        Dispatch(std::string_view(m_hold).substr(held.offset, held.size), held.line, true, output);
    Flush(output);
    m_held.clear();
    m_hold.clear();
}

bool DataTableConverter::Impl::IsMissingToken(std::string_view text) const
{
    if (text.empty())
        return true;
    for (const std::string_view token : kMissingTokens)
        if (text == token)
            return true;
    for (const std::string& token : m_options.naTokens)
        if (text == token)
            return true;
    return false;
}

DataTableConverter::Impl::Kind DataTableConverter::Impl::ReadCell(std::string_view raw, double& value,
                                                                  std::string_view& text)
{
    text = Trim(Unquote(raw, m_scratch));
    if (IsMissingToken(text))
        return Kind::Missing;
    if (!IsWholeNumber(text, m_mark))
        return Kind::Unreadable;
    if (m_mark == '.') {
        value = ParseDecimal(text);
    } else {
        m_numberScratch.assign(text);
        std::replace(m_numberScratch.begin(), m_numberScratch.end(), ',', '.');
        value = ParseDecimal(m_numberScratch);
    }
    return Kind::Number;
}

void DataTableConverter::Impl::DataRow(std::string_view content, std::string_view text, std::string_view lineEnd,
                                       std::uint64_t line, bool stable, std::string& output)
{
    SplitCells(text, m_delimiter, m_cellsNeeded, m_cells);
    for (const std::size_t column : m_columns) {
        if (column >= m_cells.size()) {
            m_kinds.push_back(Kind::Missing);
            continue;
        }
        double value = 0;
        std::string_view cellText;
        const Kind kind = ReadCell(m_cells[column], value, cellText);
        m_kinds.push_back(kind);
        if (kind == Kind::Number) {
            m_xs.push_back(value);
        } else if (kind == Kind::Unreadable && m_report) {
            UnreadableCell cell;
            cell.line = line;
            cell.columnNumber = static_cast<std::uint32_t>(column + 1);
            if (column < m_columnNames.size())
                cell.columnName = m_columnNames[column];
            cell.text = cellText.substr(0, kReportedText);
            m_report(cell);
        }
    }
    m_rows.push_back(Row{content, lineEnd, line});
    if (!stable || m_rows.size() == kBatchRows)
        Flush(output);
}

void DataTableConverter::Impl::AppendNumber(double value, std::string& output)
{
    if (m_quoteNumbers)
        output += '"';
    const std::size_t start = output.size();
    AppendFixed(output, value);
    if (m_mark == ',') {
        const std::size_t point = output.find('.', start);
        if (point != std::string::npos)
            output[point] = ',';
    }
    if (m_quoteNumbers)
        output += '"';
}

void DataTableConverter::Impl::Flush(std::string& output)
{
    if (m_rows.empty())
        return;
    const std::size_t count = m_xs.size();
    m_converter.Convert(m_xs.data(), m_ys.data(), m_states.get(), count);
    std::size_t number = 0;
    const std::size_t columns = m_columns.size();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        output.append(m_rows[r].content);
        for (std::size_t c = 0; c < columns; ++c) {
            output += m_delimiter;
            switch (m_kinds[r * columns + c]) {
            case Kind::Number:
                switch (m_states[number]) {
                case ValueState::Converted:
                    ++m_summary.converted;
                    AppendNumber(m_ys[number], output);
                    break;
                case ValueState::Extended:
                    ++m_summary.outside;
                    AppendNumber(m_ys[number], output);
                    break;
                case ValueState::Outside:
                    ++m_summary.outside;
                    if (m_options.outside == OutsideRule::Error)
                        output += "error";
                    else
                        output += m_missingCell;
                    break;
                case ValueState::Undefined:
                    if (m_summary.undefined++ == 0 && m_undefinedReport) {
                        UndefinedCell cell;
                        cell.line = m_rows[r].line;
                        cell.columnNumber = static_cast<std::uint32_t>(m_columns[c] + 1);
                        if (m_columns[c] < m_columnNames.size())
                            cell.columnName = m_columnNames[m_columns[c]];
                        cell.value = m_xs[number];
                        cell.cause = m_converter.UndefinedCause(m_xs[number]);
                        m_undefinedReport(cell);
                    }
                    output += m_missingCell;
                    break;
                }
                ++number;
                break;
            case Kind::Missing:
                ++m_summary.missing;
                output += m_missingCell;
                break;
            case Kind::Unreadable:
                ++m_summary.unreadable;
                output += m_missingCell;
                break;
            }
        }
        output.append(m_rows[r].lineEnd);
    }
    m_rows.clear();
    m_kinds.clear();
    m_xs.clear();
}

// The record in m_record has outgrown the limit: what came so far is written
// out, and the rest follows as it arrives, unread.
void DataTableConverter::Impl::StartPassing(std::string& output)
{
    std::string_view text = m_record;
    if (m_line == 1 && text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    m_passingComment = !text.empty() && text.front() == '#';
    if (m_first && !m_passingComment) {
        m_error = DataTableError{DataTableErrorKind::FirstLineTooLong,
                                 "line " + std::to_string(m_line) + ": the first line of the table is longer than " +
                                     std::to_string(m_options.maxRecordBytes) + " bytes"};
        return;
    }
    if (m_holding)
        Decide('.', output);
    Flush(output);
    m_passing = true;
    m_passingLine = m_line;
    m_line += static_cast<std::uint64_t>(std::count(m_record.begin(), m_record.end(), '\n'));
    m_heldCarriageReturn = m_record.back() == '\r';
    output.append(m_record, 0, m_record.size() - (m_heldCarriageReturn ? 1 : 0));
    m_record.clear();
}

const char* DataTableConverter::Impl::PassThrough(const char* p, const char* end, std::string& output)
{
    const char* const stop = FindRecordEnd(p, end);
    const char* const last = stop ? stop - 1 : end; // the line feed, or the end of the piece
    m_line += static_cast<std::uint64_t>(std::count(p, last, '\n'));
    bool carriageReturn = m_heldCarriageReturn;
    if (last != p) {
        if (m_heldCarriageReturn)
            output += '\r';
        carriageReturn = last[-1] == '\r';
        output.append(p, static_cast<std::size_t>(last - p) - (carriageReturn ? 1 : 0));
    }
    if (stop == nullptr) {
        m_heldCarriageReturn = carriageReturn;
        return end;
    }
    m_heldCarriageReturn = false;
    ++m_line;
    EndOverlong(carriageReturn ? "\r\n" : "\n", output);
    return stop;
}

void DataTableConverter::Impl::EndOverlong(std::string_view lineEnd, std::string& output)
{
    m_passing = false;
    if (!m_passingComment) {
        for (const std::size_t column : m_columns) {
            output += m_delimiter;
            output += m_missingCell;
            ++m_summary.unreadable;
            if (m_report) {
                UnreadableCell cell;
                cell.line = m_passingLine;
                cell.columnNumber = static_cast<std::uint32_t>(column + 1);
                if (column < m_columnNames.size())
                    cell.columnName = m_columnNames[column];
                cell.lineTooLong = true;
                m_report(cell);
            }
        }
    }
    m_passingComment = false;
    output.append(lineEnd);
}

DataTableConverter::DataTableConverter(Interpolation method, const double* X, const double* Y, std::uint32_t n,
                                       DataTableOptions options, UnreadableReport report,
                                       UndefinedReport undefinedReport)
    : m_impl(std::make_unique<Impl>(method, X, Y, n, std::move(options), std::move(report),
                                    std::move(undefinedReport)))
{
}

DataTableConverter::~DataTableConverter() = default;

bool DataTableConverter::Feed(std::string_view bytes, std::string& output)
{
    return m_impl->Feed(bytes, output);
}

bool DataTableConverter::Finish(std::string& output)
{
    return m_impl->Finish(output);
}

const std::optional<DataTableError>& DataTableConverter::Error() const
{
    return m_impl->m_error;
}

const DataTableSummary& DataTableConverter::Summary() const
{
    return m_impl->m_summary;
}

} // namespace lomarek
