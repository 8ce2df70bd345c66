#include "lomarek/model_table.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "lomarek/binary_input.h"
#include "lomarek/stream_io.h"
#include "lomarek/table_columns.h"
#include "lomarek/table_records.h"

namespace lomarek {
namespace {

// Cell texts are quoted in messages up to this length.
constexpr std::size_t kQuotedText = 256;
constexpr std::size_t kReadBlock = 1 << 16;

std::string Lines(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

std::string Rows(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

} // namespace

std::string DescribeModelTableError(const std::string& name, const ModelTableError& error)
{
    return name + (error.line > 0 ? ":" + std::to_string(error.line) : std::string()) + ": " + error.message;
}

std::string DescribeModelTableNote(const ModelTable& model)
{
    std::string note;
    if (model.skippedLines > 0) {
        note = "skipped " + Lines(model.skippedLines) + " before the " +
               (model.headerLine > 0 ? "header (line " + std::to_string(model.headerLine) + ")"
                                     : std::string("first row"));
    }
    if (model.leftOutRows > 0) {
        note += note.empty() ? "" : "; ";
        note += "left out " + Rows(model.leftOutRows) + " without a depth or age (the first on line " +
                std::to_string(model.firstLeftOutLine) + ")";
    }
    return note;
}

class ModelTableReader::Impl final : public RecordHandler {
public:
    explicit Impl(ModelTableOptions options) : m_options(std::move(options)), m_reader(m_options.maxRecordBytes)
    {
        m_reader.SetBlockComments(true);
        // Before the header a quote opens a quoted cell only at a line's
        // start or after the given delimiter: free text ("the "LK core) must
        // not swallow the lines after it.
        if (m_options.delimiter != Delimiter::Auto)
            m_delimiter = DelimiterByte(m_options.delimiter);
        m_reader.SetSeparators(m_options.delimiter != Delimiter::Auto ? std::string_view(&m_delimiter, 1)
                                                                      : std::string_view());
        m_wanted.push_back(m_options.depthColumn);
        m_wanted.insert(m_wanted.end(), m_options.ageColumns.begin(), m_options.ageColumns.end());
        if (!m_options.ageErrorColumn.empty())
            m_wanted.push_back(m_options.ageErrorColumn);
        m_numbersOnly = true;
        for (const std::string& wanted : m_wanted)
            m_numbersOnly = m_numbersOnly && ColumnNumber(wanted).has_value();
        m_model.ages.resize(m_options.ageColumns.size());
        m_mark = m_options.decimalComma ? ',' : '.';
    }

    bool Feed(std::string_view bytes)
    {
        if (m_error)
            return false;
        // Records point into the bytes only while the reader runs.
        const std::string_view text = m_gate.Pass(bytes);
        if (IsBinary(m_gate.Kind())) {
            Fail(0, DescribeBinaryInput(m_gate.Kind()));
            return false;
        }
        m_reader.Feed(text, *this);
        return !m_error;
    }

    bool Finish()
    {
        if (m_error)
            return false;
        const std::string_view start = m_gate.Finish();
        if (IsBinary(m_gate.Kind())) {
            Fail(0, DescribeBinaryInput(m_gate.Kind()));
            return false;
        }
        if (!start.empty())
            m_reader.Feed(start, *this);
        if (m_error)
            return false;
        m_reader.Finish(*this);
        if (m_error)
            return false;
        if (!m_found) {
            std::string names;
            for (std::size_t k = 0; k < m_wanted.size(); ++k)
                names += (k == 0 ? "" : ", ") + QuotedCell(m_wanted[k]);
            if (m_options.headerLine > 0)
                Fail(0, "the table has no line " + std::to_string(m_options.headerLine));
            else if (m_numbersOnly)
                Fail(0, "no line holds numbers in the columns " + names);
            else
                Fail(0, "no line holds the columns " + names +
                            " (a header whose names cannot be matched: give --table-header N with column numbers)");
            return false;
        }
        if (m_model.depths.size() < 2) {
            Fail(0, "the model needs at least 2 rows with a depth and an age; it has " +
                        std::to_string(m_model.depths.size()));
            return false;
        }
        return true;
    }

    void OnRecord(const TableRecord& record, bool) override
    {
        if (!m_found)
            return Search(record);
        if (record.kind != RecordKind::Data)
            return;
        Row(record);
    }

    // A line too long for a model's row: passed over in a preamble.
    void OnLongStart(std::uint64_t line, RecordKind kind) override
    {
        if (kind != RecordKind::Data || (!m_found && m_options.headerLine != line))
            return;
        Fail(line, "the line is longer than " + std::to_string(m_options.maxRecordBytes) + " bytes");
    }
    void OnLongBytes(std::string_view) override {}
    void OnLongEnd(std::string_view) override {}

    std::optional<ModelTableError> m_error;
    ModelTable m_model;

private:
    void Fail(std::uint64_t line, std::string message)
    {
        m_error = ModelTableError{line, std::move(message)};
        m_reader.Stop();
    }

    void SplitTrimmed(std::string_view text, std::vector<std::string>& cells)
    {
        SplitCells(text, m_delimiter, SIZE_MAX, m_raw);
        cells.clear();
        for (const std::string_view raw : m_raw)
            cells.emplace_back(CellValue(raw, m_scratch));
    }

    // Until the header (or, with column numbers alone, the first row) is met.
    void Search(const TableRecord& record)
    {
        const bool given = m_options.headerLine > 0;
        if (record.kind != RecordKind::Data || (given && record.line < m_options.headerLine))
            return;
        if (given && record.line > m_options.headerLine)
            return Fail(m_options.headerLine, "the header line is empty or a comment");
        if (m_options.delimiter == Delimiter::Auto)
            m_delimiter = DetectDelimiter(record.text);
        std::vector<std::string> cells;
        SplitTrimmed(record.text, cells);
        if (given) {
            if (const auto error = ResolveColumns(m_wanted, cells, true, m_columns))
                return Fail(record.line, error->message);
            return TakeHeader(record, cells);
        }
        if (m_numbersOnly) {
            if (ResolveColumns(m_wanted, cells, false, m_columns) || !ChosenCellsAreValues(cells))
                return;
            Found(record);
            m_model.depthName = m_options.depthColumn;
            m_model.ageNames = m_options.ageColumns;
            return Row(record);
        }
        // The header holds every named column, each once.
        bool all = true;
        bool ambiguous = false;
        for (const std::string& wanted : m_wanted) {
            const ColumnMatch match = MatchColumn(wanted, cells, true);
            all = all && !match.indices.empty();
            ambiguous = ambiguous || match.indices.size() > 1;
        }
        if (!all)
            return;
        if (ambiguous) {
            const auto error = ResolveColumns(m_wanted, cells, true, m_columns);
            return Fail(record.line, error ? error->message : std::string("ambiguous columns"));
        }
        ResolveColumns(m_wanted, cells, true, m_columns);
        TakeHeader(record, cells);
    }

    bool ChosenCellsAreValues(const std::vector<std::string>& cells) const
    {
        const bool commaPossible = m_options.decimalComma || m_delimiter == ';';
        bool anyNumber = false;
        for (const std::size_t column : m_columns) {
            const std::string& cell = cells[column];
            const bool number = IsWholeNumber(cell, '.') || (commaPossible && IsWholeNumber(cell, ','));
            if (!number && !IsMissingToken(cell, m_options.naTokens))
                return false;
            anyNumber = anyNumber || number;
        }
        return anyNumber;
    }

    void TakeHeader(const TableRecord& record, const std::vector<std::string>& cells)
    {
        Found(record);
        m_model.headerLine = record.line;
        m_model.depthName = cells[m_columns[0]];
        for (std::size_t k = 0; k < m_options.ageColumns.size(); ++k)
            m_model.ageNames.push_back(cells[m_columns[1 + k]]);
        m_names = cells;
    }

    void Found(const TableRecord& record)
    {
        m_found = true;
        m_model.skippedLines = record.line - 1;
        m_reader.SetSeparators(std::string_view(&m_delimiter, 1));
        for (const std::size_t column : m_columns)
            m_cellsNeeded = std::max(m_cellsNeeded, column + 1);
        m_deciding = !m_options.decimalComma && m_delimiter == ';';
        m_values.resize(m_columns.size());
    }

    // A first row that fails may mean that a line of free text holding the
    // names was taken for the header.
    std::string FirstRowHint() const
    {
        if (m_model.headerLine == 0 || m_options.headerLine > 0 || !m_model.depths.empty() || m_model.leftOutRows > 0)
            return std::string();
        return " (the header was taken to be line " + std::to_string(m_model.headerLine) +
               "; --table-header N names another)";
    }

    std::string ColumnName(std::size_t column) const
    {
        return column < m_names.size() ? QuotedCell(m_names[column]) : std::to_string(column + 1);
    }

    void Row(const TableRecord& record)
    {
        if (m_deciding) {
            SplitCells(record.text, m_delimiter, SIZE_MAX, m_raw);
            char mark = 0;
            for (const std::size_t column : m_columns)
                if (column < m_raw.size() && mark == 0)
                    mark = MarkShown(CellValue(m_raw[column], m_scratch));
            for (std::size_t k = 0; k < m_raw.size() && mark == 0; ++k)
                mark = MarkShown(CellValue(m_raw[k], m_scratch));
            if (mark != 0) {
                m_mark = mark;
                m_deciding = false;
            }
        }
        SplitCells(record.text, m_delimiter, m_cellsNeeded, m_raw);
        const std::size_t ages = m_options.ageColumns.size();
        const bool hasError = !m_options.ageErrorColumn.empty();
        bool missing = false;
        for (std::size_t k = 0; k < m_columns.size(); ++k) {
            const std::size_t column = m_columns[k];
            const std::string_view text = column < m_raw.size() ? CellValue(m_raw[column], m_scratch) : std::string_view();
            // The usual cell, a number, is read first: no built-in missing
            // token is a number, though a --table-na token may be.
            const bool token = !m_options.naTokens.empty() && IsMissingToken(text, m_options.naTokens);
            if (!token && ReadWholeNumber(text, m_mark, m_values[k], m_numberScratch))
                continue;
            if (!token && !IsMissingToken(text, {}))
                return Fail(record.line, "column " + ColumnName(column) + ": " +
                                             QuotedCell(text.substr(0, kQuotedText)) + " is not a number" +
                                             FirstRowHint());
            m_values[k] = std::numeric_limits<double>::quiet_NaN();
            if (!(hasError && k == m_columns.size() - 1))
                missing = true;
        }
        if (missing) {
            if (m_model.leftOutRows++ == 0)
                m_model.firstLeftOutLine = record.line;
            return;
        }
        m_model.depths.push_back(m_values[0] * m_options.depthScale);
        for (std::size_t k = 0; k < ages; ++k)
            m_model.ages[k].push_back(m_values[1 + k] * m_options.ageScale);
        if (hasError)
            m_model.ageErrors.push_back(m_values.back() * m_options.ageScale);
        if (m_options.rowLines)
            m_model.rowLines.push_back(record.line);
    }

    ModelTableOptions m_options;
    RecordReader m_reader;
    TextGate m_gate;
    std::vector<std::string> m_wanted; // depth, ages, error
    bool m_numbersOnly = false;
    bool m_found = false;
    char m_delimiter = ',';
    char m_mark = '.';
    bool m_deciding = false;
    std::vector<std::size_t> m_columns;
    std::size_t m_cellsNeeded = 0;
    std::vector<std::string> m_names;
    std::vector<std::string_view> m_raw;
    std::vector<double> m_values;
    std::string m_scratch;
    std::string m_numberScratch;
};

ModelTableReader::ModelTableReader(ModelTableOptions options) : m_impl(std::make_unique<Impl>(std::move(options))) {}

ModelTableReader::~ModelTableReader() = default;

bool ModelTableReader::Feed(std::string_view bytes)
{
    return m_impl->Feed(bytes);
}

bool ModelTableReader::Finish()
{
    return m_impl->Finish();
}

const std::optional<ModelTableError>& ModelTableReader::Error() const
{
    return m_impl->m_error;
}

ModelTable& ModelTableReader::Model()
{
    return m_impl->m_model;
}

ModelTableResult ReadModelTable(std::string_view bytes, const ModelTableOptions& options)
{
    MemorySource source(bytes);
    return ReadModelTable(source, options);
}

ModelTableResult ReadModelTableFile(const std::string& path, const ModelTableOptions& options)
{
    ModelTableResult result;
    OpenedInput file = OpenInputFile(path);
    if (!file.stream) {
        result.error = ModelTableError{0, "cannot open the table: " + file.error};
        return result;
    }
    result = ReadModelTable(*file.stream, options);
    if (result.error && result.error->message == "cannot read the table")
        result.error->message += ": " + file.stream->ErrorText();
    return result;
}

ModelTableResult ReadModelTable(ByteSource& source, const ModelTableOptions& options)
{
    ModelTableReader reader(options);
    ModelTableResult result;
    const auto block = std::make_unique_for_overwrite<char[]>(kReadBlock);
    for (;;) {
        const std::ptrdiff_t count = source.Read(block.get(), kReadBlock);
        if (count < 0) {
            result.error = ModelTableError{0, "cannot read the table"};
            return result;
        }
        if (count == 0)
            break;
        if (!reader.Feed(std::string_view(block.get(), static_cast<std::size_t>(count))))
            break;
    }
    if (reader.Finish())
        result.model = std::move(reader.Model());
    else
        result.error = reader.Error();
    return result;
}

} // namespace lomarek
