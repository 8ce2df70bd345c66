/*
 * Converts a delimited text table as it streams in. Bytes first pass a TextGate that turns away
 * binary input; a RecordReader then splits them into records and calls OnRecord, or OnLongStart,
 * OnLongBytes and OnLongEnd for records too long to hold. The first line fixes the delimiter,
 * tells a header from data and resolves the chosen columns, and a header gets the new column names
 * appended. Each data row's chosen cells go into a batch of up to 64 rows. Flush converts the
 * batch through one ValueConverter per model, or through an ensemble, and writes each row's
 * content, its new cells and its line end while counting the summary. In a semicolon table with no
 * decimal comma given, rows wait in a hold until one shows its decimal mark.
 */
#include "lomarek/data_table.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <limits>
#include <utility>

#include "lomarek/binary_input.h"
#include "lomarek/decimal.h"
#include "lomarek/table_columns.h"
#include "lomarek/table_records.h"

namespace lomarek {
namespace {

// Rows converted together, so that their lookups overlap in memory.
constexpr std::size_t kBatchRows = 64;
// Rows held back while a semicolon table has not yet shown its decimal mark.
constexpr std::size_t kHoldRows = 1000;
// Unreadable texts are reported up to this length.
constexpr std::size_t kReportedText = 256;

// The shortest text that reads back as the same value.
std::string Shortest(double value)
{
    // std::to_chars without a format writes the shortest text that reads back exactly; 64 bytes
    // hold any double.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string DelimiterName(char delimiter)
{
    switch (delimiter) {
    case '\t':
        return "a tab";
    case ';':
        return "a semicolon";
    case ' ':
        return "a space";
    // Any other byte, the comma included, is named a comma.
    default:
        return "a comma";
    }
}

DataTableErrorKind ErrorKind(ColumnProblem problem)
{
    switch (problem) {
    case ColumnProblem::AmbiguousColumn:
        return DataTableErrorKind::AmbiguousColumn;
    case ColumnProblem::NoSuchColumnNumber:
        return DataTableErrorKind::NoSuchColumnNumber;
    case ColumnProblem::UnknownColumn:
        break;
    }
    // UnknownColumn and any value not listed map here.
    return DataTableErrorKind::UnknownColumn;
}

} // namespace

std::string DescribeUnreadable(const UnreadableCell& cell)
{
    std::string text = "line " + std::to_string(cell.line) + ", column ";
    // The column is named when the header gave a name, otherwise it is given by its 1-based
    // number.
    text += cell.columnName.empty() ? std::to_string(cell.columnNumber) : QuotedCell(cell.columnName);
    if (cell.lineTooLong)
        return text + ": not read, the line is too long";
    return text + ": " + QuotedCell(cell.text) + " is not a number";
}

std::string DescribeSummary(const DataTableSummary& summary)
{
    // partly holds a value only for the ensemble converter, which sets it to 0 at start; without a
    // value the phrase is left out.
    const std::string partly = summary.partly ? ", " + std::to_string(*summary.partly) + " partly covered" : "";
    std::string text = std::to_string(summary.converted) + " values converted, " + std::to_string(summary.missing) +
                       " missing" + partly + ", " + std::to_string(summary.outside) + " outside the table, " +
                       std::to_string(summary.unreadable) + " unreadable";
    if (summary.undefined > 0)
        text += ", " + std::to_string(summary.undefined) + " undefined";
    // A "#" line is a comment even where it holds a sample: say how many went by.
    if (summary.comments > 0)
        text += "; " + std::to_string(summary.comments) + (summary.comments == 1 ? " comment line" : " comment lines") +
                " passed through";
    return text;
}

std::string DescribeUndefined(const UndefinedCell& cell, const std::string& modelName, std::uint64_t firstModelLine,
                              std::uint64_t secondModelLine, const std::string& missing)
{
    char number[64];
    const std::string value(number, std::to_chars(number, number + sizeof number, cell.value).ptr);
    std::string text = "line " + std::to_string(cell.line) + ", column ";
    text += cell.columnName.empty() ? std::to_string(cell.columnNumber) : QuotedCell(cell.columnName);
    text += ": " + value + " has no defined value: ";
    // With a cause, the caller supplies the model's line numbers of the two tie points; without
    // one, the non-finite result came from arithmetic alone.
    if (cell.cause)
        text += "the tie points at lines " + std::to_string(firstModelLine) + "-" + std::to_string(secondModelLine) +
                " of " + modelName + " share one value, an interval of no width";
    else
        text += "the arithmetic overflows";
    return text + "; such cells get " + QuotedCell(missing) + " and count as undefined";
}

// Reads records from the record reader, finds the columns on the first line,
// and converts the rows in batches.
class DataTableConverter::Impl final : public RecordHandler {
public:
    Impl(Interpolation method, std::vector<SourceModel> models, DataTableOptions options, UnreadableReport report,
         UndefinedReport undefinedReport);
    Impl(EnsembleCells cells, DataTableOptions options, UnreadableReport report);

    bool Feed(std::string_view bytes, std::string& output);
    bool Finish(std::string& output);

    void OnRecord(const TableRecord& record, bool stable) override;
    void OnLongStart(std::uint64_t line, RecordKind kind) override;
    void OnLongBytes(std::string_view bytes) override;
    void OnLongEnd(std::string_view lineEnd) override;

    // These three are public so the outer DataTableConverter can read and set them directly.
    std::optional<DataTableError> m_error;
    DataTableSummary m_summary;
    WarningReport m_warn;

private:
    enum class Kind : unsigned char { Number, Missing, Unreadable };

    // Row views point into record bytes; DataRow flushes at once for a record that is not stable,
    // so no view outlives its bytes.
    struct Row {
        std::string_view content;
        std::string_view lineEnd;
        std::uint64_t line;
    };
    // Offsets into m_hold, not views, because m_hold may reallocate as further rows are appended.
    struct Held {
        std::size_t offset;
        std::size_t size;
        std::uint64_t line;
    };
    // The numbers read from a chosen column, for the warning that none of
    // them lies in the source column's range.
    struct ColumnValues {
        std::uint64_t numbers = 0;
        // Counts Converted and Undefined results, whose values lay in some interval; a column with
        // numbers but none inside gets the range warning.
        std::uint64_t inside = 0;
        double least = std::numeric_limits<double>::infinity();
        double largest = -std::numeric_limits<double>::infinity();
    };

    void Dispatch(const TableRecord& record, bool stable);
    // Reads the header, or the first data line; true for a data line.
    bool FirstLine(const TableRecord& record);
    void StartDecimalMark();
    char MarkOfRow(std::string_view text);
    void Hold(const TableRecord& record);
    void Decide(char mark, bool final);
    void WatchForMark(const TableRecord& record);
    void CompareCells(const TableRecord& record);
    void WarnOutOfRange();
    void Warn(std::uint64_t line, const std::string& text);
    void DataRow(const TableRecord& record, bool stable);
    Kind ReadCell(std::string_view raw, double& value, std::string_view& text);
    void Start();
    // New cells per chosen column: one per model, or one per quantile.
    std::size_t Width() const { return m_ensembleCells.ensemble ? m_ensembleCells.labels.size() : m_lanes.size(); }
    void Flush();
    void FlushEnsemble();
    void WriteMemberLines();
    // The first undefined cell, with the interval of no width that causes it.
    void ReportUndefined(const ValueConverter& converter, std::uint64_t line, std::size_t column, double value);
    void AppendNumber(double value);
    void Fail(DataTableErrorKind kind, std::string message);

    DataTableOptions m_options;
    UnreadableReport m_report;
    UndefinedReport m_undefinedReport;
    // One per model, with its batch's results.
    struct Lane {
        Lane(Interpolation method, const SourceModel& model, bool extend, std::size_t values)
            : name(model.name),
              converter(method, model.X, model.Y, model.n, extend ? Outside::Extend : Outside::Reject,
                        SourceOrder::EitherWay),
              ys(values),
              states(std::make_unique<ValueState[]>(values))
        {
        }
        std::string name;
        ValueConverter converter;
        std::vector<double> ys;
        std::unique_ptr<ValueState[]> states;
    };
    // Lanes are held by pointer, each with result space for one whole batch.
    std::vector<std::unique_ptr<Lane>> m_lanes;
    // Through an ensemble, instead of the lanes.
    EnsembleCells m_ensembleCells;
    std::vector<double> m_quantiles;
    std::vector<Coverage> m_coverage;
    std::vector<double> m_memberValues;
    std::unique_ptr<bool[]> m_memberConverted;
    std::string m_memberLines;
    RecordReader m_reader;
    TextGate m_gate;
    // Set at the start of each Feed and Finish; every callback writes through it, so callbacks
    // must only run inside those two calls.
    std::string* m_output = nullptr; // the output of the running Feed or Finish

    // Reading state
    bool m_first = true;    // no header or data line seen yet
    bool m_holding = false; // the decimal mark is still unknown
    // The point was taken for rows written while no mark showed; the first
    // row that shows one still decides.
    bool m_provisional = false;
    std::uint64_t m_rowsWithPoint = 0; // data rows written while provisional
    bool m_firstDataRow = true;
    char m_delimiter = ',';
    char m_mark = '.';
    bool m_quoteNumbers = false;

    // A record beyond maxRecordBytes, being passed through
    bool m_longComment = false;
    std::uint64_t m_longLine = 0;

    // Columns
    std::vector<std::size_t> m_columns; // 0-based cell indices
    std::size_t m_cellsNeeded = 0;
    std::vector<std::string> m_columnNames; // for reports; empty without a header
    std::vector<ColumnValues> m_values;      // per chosen column
    // The range of the source columns of all models together
    double m_sourceLeast = std::numeric_limits<double>::infinity();
    double m_sourceLargest = -std::numeric_limits<double>::infinity();
    std::string m_missingCell;

    // Rows held while the decimal mark is unknown
    std::string m_hold;
    std::vector<Held> m_held;

    // The batch
    std::vector<Row> m_rows;
    std::vector<Kind> m_kinds; // row-major, one per chosen column
    std::vector<double> m_xs;
    // The batch's unreadable cells, reported with its undefined one in row
    // order, however the input was cut into pieces.
    std::vector<UnreadableCell> m_unreadable;

    std::vector<std::string_view> m_cells;
    std::string m_scratch;
    std::string m_numberScratch;
};

DataTableConverter::Impl::Impl(Interpolation method, std::vector<SourceModel> models, DataTableOptions options,
                               UnreadableReport report, UndefinedReport undefinedReport)
    : m_options(std::move(options)),
      m_report(std::move(report)),
      m_undefinedReport(std::move(undefinedReport)),
      m_reader(m_options.maxRecordBytes)
{
    assert(!models.empty());
    // Space for one batch of numbers: for example 3 chosen columns give 64 * 3 = 192 values per
    // lane.
    const std::size_t values = kBatchRows * m_options.columns.size();
    for (const SourceModel& model : models) {
        m_lanes.push_back(std::make_unique<Lane>(method, model, m_options.outside == OutsideRule::Extend, values));
        // The range across all models is used only in the out-of-range warning text.
        const auto [least, largest] = std::minmax_element(model.X, model.X + model.n);
        m_sourceLeast = std::min(m_sourceLeast, *least);
        m_sourceLargest = std::max(m_sourceLargest, *largest);
    }
    // The range warning looks at the lanes' values; an ensemble has none.
    m_values.resize(m_options.columns.size());
    Start();
}

DataTableConverter::Impl::Impl(EnsembleCells cells, DataTableOptions options, UnreadableReport report)
    : m_options(std::move(options)),
      m_report(std::move(report)),
      m_ensembleCells(std::move(cells)),
      m_reader(m_options.maxRecordBytes)
{
    const std::size_t width = m_ensembleCells.percents.size();
    assert(m_ensembleCells.ensemble != nullptr && width > 0 && m_ensembleCells.labels.size() == width);
    // Giving partly a value turns on the partly-covered count and its phrase in the summary.
    m_summary.partly = 0;
    const std::size_t values = kBatchRows * m_options.columns.size();
    // q results per value, stored value-major, as FlushEnsemble reads them at number * q + j.
    m_quantiles.resize(values * width);
    m_coverage.resize(values);
    if (m_ensembleCells.members) {
        const std::uint32_t members = m_ensembleCells.ensemble->Members();
        m_memberValues.resize(values * members);
        // Member results are kept only when a member callback is set; they are laid out as value
        // times member.
        m_memberConverted = std::make_unique<bool[]>(values * members);
    }
    Start();
}

void DataTableConverter::Impl::Start()
{
    assert(!m_options.columns.empty());
    const std::size_t values = kBatchRows * m_options.columns.size();
    // Until the first line has shown its delimiter, a quote after any of the
    // candidates opens a quoted cell.
    if (m_options.delimiter != Delimiter::Auto) {
        // A fixed delimiter is also the only separator the reader treats as opening a quoted cell.
        m_delimiter = DelimiterByte(m_options.delimiter);
        m_reader.SetSeparators(std::string_view(&m_delimiter, 1));
    }
    // Reserved for a full batch, so the vectors do not grow while a batch is filled.
    m_rows.reserve(kBatchRows);
    m_kinds.reserve(values);
    m_xs.reserve(values);
}

void DataTableConverter::Impl::Fail(DataTableErrorKind kind, std::string message)
{
    m_error = DataTableError{kind, std::move(message)};
    // Stopping the reader ends further record callbacks for the rest of the input.
    m_reader.Stop();
}

bool DataTableConverter::Impl::Feed(std::string_view bytes, std::string& output)
{
    // Once an error is set, every later Feed and Finish returns false and writes nothing.
    if (m_error)
        return false;
    m_output = &output;
    // Records may point into the bytes until the reader returns.
    const std::string_view text = m_gate.Pass(bytes);
    // The gate passes nothing while the kind is undecided and holds those bytes back, so a piece
    // may produce no records.
    if (IsBinary(m_gate.Kind())) {
        Fail(DataTableErrorKind::BinaryInput, DescribeBinaryInput(m_gate.Kind()));
        return false;
    }
    m_reader.Feed(text, *this);
    // Flushing before returning writes every batched row while its views into bytes are still
    // valid.
    if (!m_error)
        Flush();
    return !m_error;
}

bool DataTableConverter::Impl::Finish(std::string& output)
{
    if (m_error)
        return false;
    m_output = &output;
    // These are the bytes the gate held while it could not decide, released only now that the
    // input has ended.
    const std::string_view start = m_gate.Finish();
    if (IsBinary(m_gate.Kind())) {
        Fail(DataTableErrorKind::BinaryInput, DescribeBinaryInput(m_gate.Kind()));
        return false;
    }
    if (!start.empty()) {
        m_reader.Feed(start, *this);
        if (m_error)
            return false;
        Flush();
    }
    m_reader.Finish(*this);
    if (m_error)
        return false;
    // A table that ends with the mark still unknown takes the point for good.
    if (m_holding)
        Decide('.', true);
    Flush();
    // The range warning needs every value, so it is issued only at the end.
    WarnOutOfRange();
    return true;
}

void DataTableConverter::Impl::OnRecord(const TableRecord& record, bool stable)
{
    Dispatch(record, stable);
}

void DataTableConverter::Impl::Dispatch(const TableRecord& record, bool stable)
{
    const bool skipped = record.kind != RecordKind::Data;
    // While holding, non-data records join the hold too, so their order relative to held rows is
    // kept.
    if (m_holding && skipped)
        return Hold(record);
    if (skipped) {
        if (record.kind == RecordKind::Comment)
            ++m_summary.comments;
        // Pending rows are written first, so output keeps input order; comments and other non-data
        // records pass through byte for byte.
        Flush();
        m_output->append(record.bytes);
        return;
    }
    // A header line is written by FirstLine itself and goes no further.
    if (m_first && !FirstLine(record))
        return;
    if (m_holding) {
        const char mark = MarkOfRow(record.text);
        if (mark == 0)
            return Hold(record);
        // A final decision replays the held rows, then this row is handled with the mark it
        // showed.
        Decide(mark, true);
    }
    if (m_provisional)
        WatchForMark(record);
    // Only the first data row is compared with the header.
    if (m_firstDataRow)
        CompareCells(record);
    DataRow(record, stable);
    // Counted after the row, so the warning's count covers only rows before the deciding one.
    if (m_provisional)
        ++m_rowsWithPoint;
}

// A record too long to hold is written as it arrives, its new cells put in
// before its line end; rows held before it cannot wait for it.
void DataTableConverter::Impl::OnLongStart(std::uint64_t line, RecordKind kind)
{
    m_longComment = kind == RecordKind::Comment;
    if (m_longComment)
        ++m_summary.comments;
    // Without a first line the columns cannot be found, so a too-long first data line stops the
    // conversion; a long comment there does not.
    if (m_first && !m_longComment) {
        Fail(DataTableErrorKind::FirstLineTooLong, "line " + std::to_string(line) +
                                                       ": the first line of the table is longer than " +
                                                       std::to_string(m_options.maxRecordBytes) + " bytes");
        return;
    }
    // Held rows must be written before the long record, so the point is taken provisionally.
    if (m_holding)
        Decide('.', false);
    Flush();
    m_longLine = line;
}

void DataTableConverter::Impl::OnLongBytes(std::string_view bytes)
{
    m_output->append(bytes);
}

void DataTableConverter::Impl::OnLongEnd(std::string_view lineEnd)
{
    // A long data record gets Width() missing cells per chosen column, each counted unreadable,
    // and one report per column.
    if (!m_longComment) {
        for (const std::size_t column : m_columns) {
            for (std::size_t cell = 0; cell < Width(); ++cell) {
                *m_output += m_delimiter;
                *m_output += m_missingCell;
                ++m_summary.unreadable;
            }
            if (m_report) {
                UnreadableCell cell;
                cell.line = m_longLine;
                cell.columnNumber = static_cast<std::uint32_t>(column + 1);
                if (column < m_columnNames.size())
                    cell.columnName = m_columnNames[column];
                cell.lineTooLong = true;
                m_report(cell);
            }
        }
    }
    m_longComment = false;
    m_output->append(lineEnd);
}

bool DataTableConverter::Impl::FirstLine(const TableRecord& record)
{
    m_first = false;
    if (m_options.delimiter == Delimiter::Auto) {
        // The reader's separators narrow to the detected delimiter from here on.
        m_delimiter = DetectDelimiter(record.text);
        m_reader.SetSeparators(std::string_view(&m_delimiter, 1));
    }
    m_missingCell = CellText(m_options.missing, m_delimiter);

    // SIZE_MAX splits every cell; data rows later split only as far as m_cellsNeeded.
    SplitCells(record.text, m_delimiter, SIZE_MAX, m_cells);
    std::vector<std::string> cells;
    cells.reserve(m_cells.size());
    for (const std::string_view raw : m_cells)
        cells.emplace_back(CellValue(raw, m_scratch));

    // A comma can be a decimal mark only when asked for, or when the cells are split at
    // semicolons.
    const bool commaPossible = m_options.decimalComma || m_delimiter == ';';
    const bool header = IsHeader(cells, m_options.columns, commaPossible, m_options.naTokens);
    if (const auto error = ResolveColumns(m_options.columns, cells, header, m_columns)) {
        Fail(ErrorKind(error->kind), error->message);
        return false;
    }
    // Example: chosen columns 0 and 4 make data rows split into at most 5 cells.
    for (const std::size_t column : m_columns)
        m_cellsNeeded = std::max(m_cellsNeeded, column + 1);
    // This needs the delimiter, known only now.
    StartDecimalMark();
    if (!header)
        return true;
    m_columnNames = cells;
    Flush();
    // The header's own text goes out without its line end; the new names come before it.
    m_output->append(record.content);
    std::vector<std::string> baseNames;
    // Names are grouped per chosen column, one per lane, or one per quantile; example: models a
    // and b with base name age give age_a and age_b, while a single model gives age alone.
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        for (const auto& lane : m_lanes)
            baseNames.push_back(m_lanes.size() > 1 ? m_options.baseName + '_' + lane->name : m_options.baseName);
        for (const std::string& label : m_ensembleCells.labels)
            baseNames.push_back(m_options.baseName + "_q" + label);
    }
    for (const std::string& name : NameNewColumns(cells, m_options.names, baseNames)) {
        *m_output += m_delimiter;
        *m_output += CellText(name, m_delimiter);
    }
    m_output->append(record.lineEnd);
    // The header is not a data line, so Dispatch returns.
    return false;
}

void DataTableConverter::Impl::StartDecimalMark()
{
    if (m_options.decimalComma) {
        m_mark = ',';
    } else {
        m_mark = '.';
        // A semicolon table may use either mark, so its rows are held until one shows.
        m_holding = m_delimiter == ';';
    }
    // A number whose mark equals the delimiter (a comma mark in a comma table) is quoted, so its
    // mark is not read as a cell break.
    m_quoteNumbers = m_mark == m_delimiter;
}

// The mark of the first chosen cell written with one, else of the first
// other cell written with one; 0 when the row shows none.
char DataTableConverter::Impl::MarkOfRow(std::string_view text)
{
    SplitCells(text, m_delimiter, SIZE_MAX, m_cells);
    // Chosen columns are looked at first, as they are the cells being read.
    for (const std::size_t column : m_columns) {
        if (column < m_cells.size())
            if (const char mark = MarkShown(CellValue(m_cells[column], m_scratch)))
                return mark;
    }
    for (const std::string_view raw : m_cells)
        if (const char mark = MarkShown(CellValue(raw, m_scratch)))
            return mark;
    return 0;
}

void DataTableConverter::Impl::Hold(const TableRecord& record)
{
    m_held.push_back(Held{m_hold.size(), record.bytes.size(), record.line});
    m_hold.append(record.bytes);
    // At 1000 held rows, or more held bytes than one record may have, the point is taken
    // provisionally, so memory stays bounded.
    if (m_held.size() >= kHoldRows || m_hold.size() > m_options.maxRecordBytes)
        Decide('.', false);
}

// final: a row showed the mark, or the table ended; else the rows held are
// written with mark and the first row that shows one still decides.
void DataTableConverter::Impl::Decide(char mark, bool final)
{
    m_mark = mark;
    // Clearing m_holding first lets the replayed rows go through Dispatch without being held
    // again.
    m_holding = false;
    m_provisional = !final;
    m_quoteNumbers = m_mark == m_delimiter;
    for (const Held& held : m_held)
        Dispatch(MakeRecord(std::string_view(m_hold).substr(held.offset, held.size), held.line), true);
    // This must run before m_hold is cleared, as the batched rows point into it.
    Flush();
    m_held.clear();
    m_hold.clear();
}

// While the point is provisional: the first row that shows a decimal mark
// decides for itself and the rows after it.
void DataTableConverter::Impl::WatchForMark(const TableRecord& record)
{
    const char mark = MarkOfRow(record.text);
    if (mark == 0)
        return;
    // Rows batched so far were read with the point and are written before the mark changes.
    Flush();
    m_provisional = false;
    // A point confirms the provisional choice, so there is nothing to warn about.
    if (mark == '.')
        return;
    m_mark = mark;
    m_quoteNumbers = m_mark == m_delimiter;
    Warn(record.line, "the first decimal mark of the table, a comma, shows only here: the new cells of the " +
                          std::to_string(m_rowsWithPoint) +
                          (m_rowsWithPoint == 1 ? " row" : " rows") +
                          " before it were written with a point; --decimal-comma writes them all with a comma");
}

// A header with more names than the first data row has cells: a name may
// hold the delimiter ("Ice Age" in a table split at spaces), which shifts
// every column after it.
void DataTableConverter::Impl::CompareCells(const TableRecord& record)
{
    m_firstDataRow = false;
    if (m_columnNames.empty())
        return;
    SplitCells(record.text, m_delimiter, SIZE_MAX, m_cells);
    // More cells than names, or as many, raises no warning.
    if (m_cells.size() >= m_columnNames.size())
        return;
    Warn(record.line, "this first data row has " + std::to_string(m_cells.size()) + " cells, the header " +
                          std::to_string(m_columnNames.size()) + ": a name in the header may hold the delimiter (" +
                          DelimiterName(m_delimiter) +
                          "); give the columns by number, or the delimiter with --delimiter");
}

// A column none of whose values lies in the source column's range, as a
// table in cm against a model in m.
void DataTableConverter::Impl::WarnOutOfRange()
{
    for (std::size_t c = 0; c < m_values.size(); ++c) {
        const ColumnValues& values = m_values[c];
        // Columns with no numbers, or with any value inside a model's range, raise no warning.
        if (values.numbers == 0 || values.inside > 0)
            continue;
        const std::size_t column = m_columns[c];
        const std::string name =
            column < m_columnNames.size() ? QuotedCell(m_columnNames[column]) : std::to_string(column + 1);
        // Example: values 150 to 4500 against a model of 0 to 12.3 give the text 150 to 4500 and 0
        // to 12.3.
        const std::string held = values.least == values.largest
                                      ? "only " + Shortest(values.least)
                                      : Shortest(values.least) + " to " + Shortest(values.largest);
        Warn(0, "no value of column " + name + " lies within the model's range: the column holds " + held +
                    ", the model " +
                    Shortest(m_sourceLeast) + " to " + Shortest(m_sourceLargest) + "; is it in another unit?");
    }
}

void DataTableConverter::Impl::Warn(std::uint64_t line, const std::string& text)
{
    if (!m_warn)
        return;
    m_warn(line == 0 ? "warning: " + text : "line " + std::to_string(line) + ": warning: " + text);
}

DataTableConverter::Impl::Kind DataTableConverter::Impl::ReadCell(std::string_view raw, double& value,
                                                                  std::string_view& text)
{
    text = CellValue(raw, m_scratch);
    // Missing tokens are checked before numbers, so a listed token is never read as a number.
    if (IsMissingToken(text, m_options.naTokens))
        return Kind::Missing;
    if (!IsWholeNumber(text, m_mark))
        return Kind::Unreadable;
    value = ReadNumber(text, m_mark, m_numberScratch);
    return Kind::Number;
}

void DataTableConverter::Impl::DataRow(const TableRecord& record, bool stable)
{
    // Only as many cells as the highest chosen column needs are split.
    SplitCells(record.text, m_delimiter, m_cellsNeeded, m_cells);
    for (const std::size_t column : m_columns) {
        // A row too short for a column reads as missing, not unreadable.
        if (column >= m_cells.size()) {
            m_kinds.push_back(Kind::Missing);
            continue;
        }
        double value = 0;
        std::string_view cellText;
        const Kind kind = ReadCell(m_cells[column], value, cellText);
        m_kinds.push_back(kind);
        if (kind == Kind::Number) {
            // Only numbers enter m_xs, so m_xs is compact; Flush steps through it with a counter
            // that advances only on Number cells.
            m_xs.push_back(value);
        } else if (kind == Kind::Unreadable && m_report) {
            UnreadableCell cell;
            cell.line = record.line;
            cell.columnNumber = static_cast<std::uint32_t>(column + 1);
            if (column < m_columnNames.size())
                cell.columnName = m_columnNames[column];
            // Cell texts are cut to 256 bytes for the report.
            cell.text = cellText.substr(0, kReportedText);
            // The report is delayed until Flush, so unreadable and undefined reports come out in
            // row order.
            m_unreadable.push_back(std::move(cell));
        }
    }
    m_rows.push_back(Row{record.content, record.lineEnd, record.line});
    // A row whose views may not outlive this call is converted and written at once.
    if (!stable || m_rows.size() == kBatchRows)
        Flush();
}

void DataTableConverter::Impl::AppendNumber(double value)
{
    std::string& output = *m_output;
    if (m_quoteNumbers)
        output += '"';
    const std::size_t start = output.size();
    AppendFixed(output, value);
    // Only the first point written by this call is changed; earlier output is skipped by searching
    // from start.
    if (m_mark == ',') {
        const std::size_t point = output.find('.', start);
        if (point != std::string::npos)
            output[point] = ',';
    }
    if (m_quoteNumbers)
        output += '"';
}

void DataTableConverter::Impl::ReportUndefined(const ValueConverter& converter, std::uint64_t line,
                                               std::size_t column, double value)
{
    UndefinedCell cell;
    cell.line = line;
    cell.columnNumber = static_cast<std::uint32_t>(column + 1);
    if (column < m_columnNames.size())
        cell.columnName = m_columnNames[column];
    cell.value = value;
    // Checks the interval at this value, and for splines its neighbours, for tie points of equal
    // value.
    cell.cause = converter.UndefinedCause(value);
    m_undefinedReport(cell);
}

void DataTableConverter::Impl::Flush()
{
    if (m_rows.empty())
        return;
    if (m_ensembleCells.ensemble != nullptr) {
        FlushEnsemble();
        return;
    }
    std::string& output = *m_output;
    const std::size_t count = m_xs.size();
    // Each lane converts the whole batch in one call, writing one state per number.
    for (const auto& lane : m_lanes)
        lane->converter.Convert(m_xs.data(), lane->ys.data(), lane->states.get(), count);
    // number indexes m_xs and the lanes' results; unreadable indexes m_unreadable.
    std::size_t number = 0;
    std::size_t unreadable = 0;
    const std::size_t columns = m_columns.size();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        output.append(m_rows[r].content);
        for (std::size_t c = 0; c < columns; ++c) {
            const Kind kind = m_kinds[r * columns + c];
            if (kind == Kind::Unreadable && m_report)
                m_report(m_unreadable[unreadable++]);
            ColumnValues& values = m_values[c];
            if (kind == Kind::Number) {
                ++values.numbers;
                values.least = std::min(values.least, m_xs[number]);
                values.largest = std::max(values.largest, m_xs[number]);
            }
            // Counts are per new cell: with two models, one missing cell adds 2 to missing.
            for (const auto& lane : m_lanes) {
                output += m_delimiter;
                switch (kind) {
                case Kind::Number:
                    switch (lane->states[number]) {
                    case ValueState::Converted:
                        ++values.inside;
                        ++m_summary.converted;
                        AppendNumber(lane->ys[number]);
                        break;
                    case ValueState::Extended:
                        // Extended values are counted as outside but still written.
                        ++m_summary.outside;
                        AppendNumber(lane->ys[number]);
                        break;
                    case ValueState::Outside:
                        ++m_summary.outside;
                        if (m_options.outside == OutsideRule::Error)
                            output += "error";
                        else
                            output += m_missingCell;
                        break;
                    case ValueState::Undefined:
                        // An undefined value lies in an interval, so it counts as inside; only the
                        // first undefined cell of the whole table is reported.
                        ++values.inside;
                        if (m_summary.undefined++ == 0 && m_undefinedReport)
                            ReportUndefined(lane->converter, m_rows[r].line, m_columns[c], m_xs[number]);
                        output += m_missingCell;
                        break;
                    }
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
            if (kind == Kind::Number)
                ++number;
        }
        output.append(m_rows[r].lineEnd);
    }
    m_rows.clear();
    m_kinds.clear();
    m_xs.clear();
    m_unreadable.clear();
}

void DataTableConverter::Impl::FlushEnsemble()
{
    std::string& output = *m_output;
    const std::size_t count = m_xs.size();
    // q is the number of quantile labels, one new cell each per chosen column.
    const std::size_t q = Width();
    const bool withMembers = static_cast<bool>(m_ensembleCells.members);
    m_ensembleCells.ensemble->Convert(m_xs.data(), count, m_ensembleCells.percents.data(), q, m_quantiles.data(),
                                      m_coverage.data(), withMembers ? m_memberValues.data() : nullptr,
                                      m_memberConverted.get());
    // The member callback for the batch runs before the batch's rows are written.
    if (withMembers)
        WriteMemberLines();
    std::size_t number = 0;
    std::size_t unreadable = 0;
    const std::size_t columns = m_columns.size();
    const auto repeat = [&](std::string_view cell) {
        for (std::size_t j = 0; j < q; ++j) {
            output += m_delimiter;
            output += cell;
        }
    };
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        output.append(m_rows[r].content);
        for (std::size_t c = 0; c < columns; ++c) {
            const Kind kind = m_kinds[r * columns + c];
            if (kind == Kind::Unreadable && m_report)
                m_report(m_unreadable[unreadable++]);
            switch (kind) {
            case Kind::Number:
                // Here the summary counts once per chosen cell, not per quantile; partial coverage
                // writes missing cells and counts toward partly.
                switch (m_coverage[number]) {
                case Coverage::All:
                    ++m_summary.converted;
                    for (std::size_t j = 0; j < q; ++j) {
                        output += m_delimiter;
                        AppendNumber(m_quantiles[number * q + j]);
                    }
                    break;
                case Coverage::Some:
                    ++*m_summary.partly;
                    repeat(m_missingCell);
                    break;
                case Coverage::None:
                    ++m_summary.outside;
                    repeat(m_options.outside == OutsideRule::Error ? std::string_view("error")
                                                                  : std::string_view(m_missingCell));
                    break;
                }
                ++number;
                break;
            case Kind::Missing:
                ++m_summary.missing;
                repeat(m_missingCell);
                break;
            case Kind::Unreadable:
                ++m_summary.unreadable;
                repeat(m_missingCell);
                break;
            }
        }
        output.append(m_rows[r].lineEnd);
    }
    m_rows.clear();
    m_kinds.clear();
    m_xs.clear();
    m_unreadable.clear();
}

void DataTableConverter::Impl::WriteMemberLines()
{
    const std::uint32_t members = m_ensembleCells.ensemble->Members();
    std::size_t number = 0;
    m_memberLines.clear();
    // One line per chosen cell in row-major order, with members separated by tabs; non-number
    // cells get the missing text as given, not as a cell.
    for (const Kind kind : m_kinds) {
        for (std::uint32_t m = 0; m < members; ++m) {
            if (m > 0)
                m_memberLines += '\t';
            if (kind != Kind::Number)
                m_memberLines += m_options.missing;
            else if (m_memberConverted[number * members + m])
                AppendFixed(m_memberLines, m_memberValues[number * members + m]);
            else
                m_memberLines += m_ensembleCells.memberOutside;
        }
        m_memberLines += '\n';
        // number advances only on Number cells, matching the layout of m_xs.
        number += kind == Kind::Number;
    }
    m_ensembleCells.members(m_memberLines);
}

DataTableConverter::DataTableConverter(EnsembleCells cells, DataTableOptions options, UnreadableReport report)
    : m_impl(std::make_unique<Impl>(std::move(cells), std::move(options), std::move(report)))
{
}

// A single model with an empty name gives one lane, whose header uses the base name alone.
DataTableConverter::DataTableConverter(Interpolation method, const double* X, const double* Y, std::uint32_t n,
                                       DataTableOptions options, UnreadableReport report,
                                       UndefinedReport undefinedReport)
    : DataTableConverter(method, {SourceModel{X, Y, n, std::string()}}, std::move(options), std::move(report),
                         std::move(undefinedReport))
{
}

DataTableConverter::DataTableConverter(Interpolation method, std::vector<SourceModel> models,
                                       DataTableOptions options, UnreadableReport report,
                                       UndefinedReport undefinedReport)
    : m_impl(std::make_unique<Impl>(method, std::move(models), std::move(options), std::move(report),
                                    std::move(undefinedReport)))
{
}

// Defined here, where Impl is a complete type, so the unique_ptr can destroy it.
DataTableConverter::~DataTableConverter() = default;

void DataTableConverter::SetWarningReport(WarningReport report)
{
    m_impl->m_warn = std::move(report);
}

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
