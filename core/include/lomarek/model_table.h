#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lomarek/byte_source.h"
#include "lomarek/table_dialect.h"

namespace lomarek {

// How to read an age model from the columns of a delimited table.
struct ModelTableOptions {
    // Header names (exact, then the one match without regard to case,
    // trimmed) or numbers from 1.
    std::string depthColumn;
    std::vector<std::string> ageColumns; // at least one
    // The 1-sigma error of each age, in the age's unit; empty for none.
    std::string ageErrorColumn;
    // The header's line number; 0: the first line that holds the named
    // columns (with column numbers alone: the first line whose chosen cells
    // are numbers, there being no header).
    std::uint64_t headerLine = 0;
    Delimiter delimiter = Delimiter::Auto;
    // Forces the decimal comma; without it a semicolon table's first row that
    // shows a decimal mark decides, however far down.
    bool decimalComma = false;
    // Cell texts that mean "no value", besides the empty cell, NA, NaN, nan and N/A.
    std::vector<std::string> naTokens;
    // Multiply the depths, and the ages and their errors.
    double depthScale = 1;
    double ageScale = 1;
    std::size_t maxRecordBytes = std::size_t{1} << 20;
    // Keeps the line of each row (ModelTable::rowLines), for a check.
    bool rowLines = false;
};

// The model: one row per line with a depth and every age.
struct ModelTable {
    std::vector<double> depths;
    std::vector<std::vector<double>> ages; // one column per age column, as long as depths
    // Empty without an error column; else as long as depths, NaN where the
    // row gives no error (HasAgeError).
    std::vector<double> ageErrors;
    std::vector<std::uint64_t> rowLines; // the line each row came from, when asked for
    std::string depthName;               // the header's names; the wanted text without a header
    std::vector<std::string> ageNames;
    std::uint64_t headerLine = 0;   // 0 without a header
    std::uint64_t skippedLines = 0; // lines before the header or the first row
    std::uint64_t leftOutRows = 0;  // rows whose depth or an age is missing
    std::uint64_t firstLeftOutLine = 0;
};

inline bool HasAgeError(const ModelTable& model, std::size_t row)
{
    return row < model.ageErrors.size() && model.ageErrors[row] == model.ageErrors[row];
}

// Why a table gives no model: line is 0 when no line is to blame.
struct ModelTableError {
    std::uint64_t line = 0;
    std::string message;
};

// "FILE:LINE: message", or "FILE: message" without a line.
std::string DescribeModelTableError(const std::string& name, const ModelTableError& error);

// "skipped 12 lines before the header (line 13); left out 2 rows without a
// depth or age (the first on line 20)"; empty when nothing was skipped or
// left out.
std::string DescribeModelTableNote(const ModelTable& model);

// Reads the model from bytes that arrive in pieces of any size, through the
// table reader's records and dialect. Memory: the model's columns and one
// record.
class ModelTableReader {
public:
    explicit ModelTableReader(ModelTableOptions options);
    ~ModelTableReader();
    ModelTableReader(const ModelTableReader&) = delete;
    ModelTableReader& operator=(const ModelTableReader&) = delete;

    // False, and all further input ignored, once the table gives no model.
    bool Feed(std::string_view bytes);
    bool Finish();
    const std::optional<ModelTableError>& Error() const;
    // The model read; valid after a successful Finish.
    ModelTable& Model();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

struct ModelTableResult {
    ModelTable model;
    std::optional<ModelTableError> error;
    bool ok() const { return !error; }
};

// The whole reading, from bytes in memory or from a source (a file, a pipe);
// a source that fails to read gives the error "cannot read the table".
ModelTableResult ReadModelTable(std::string_view bytes, const ModelTableOptions& options);
ModelTableResult ReadModelTable(ByteSource& source, const ModelTableOptions& options);
// From a path (UTF-8; a file, a pipe or a FIFO): "cannot open the table:
// REASON" or "cannot read the table: REASON" when it cannot be read.
ModelTableResult ReadModelTableFile(const std::string& path, const ModelTableOptions& options);

} // namespace lomarek
