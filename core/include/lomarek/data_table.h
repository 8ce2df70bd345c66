#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lomarek/conversion.h"
#include "lomarek/ensemble.h"
#include "lomarek/table_dialect.h"

namespace lomarek {

// What is written for a value that no interval of the source column contains.
enum class OutsideRule {
    Missing, // the missing marker
    Error,   // the word "error", as in the value lists
    Extend,  // beyond either end of a monotone column, its end interval extended (Outside::Extend)
};

struct DataTableOptions {
    // The columns to convert: header names or 1-based numbers. Each one
    // appends one new column, in this order.
    std::vector<std::string> columns;
    // The new columns' names: names[k] for new column k where given, else
    // baseName (with several models baseName_MODEL), then _2, ... as far as
    // the header does not use them.
    std::string baseName = "age";
    std::vector<std::string> names;
    OutsideRule outside = OutsideRule::Missing;
    std::string missing = "NA";
    // Cell texts that mean "no value", besides the empty cell, NA, NaN, nan and N/A.
    std::vector<std::string> naTokens;
    Delimiter delimiter = Delimiter::Auto;
    // Forces the decimal comma. Without it a semicolon table's first row that
    // shows a decimal mark decides (its chosen cells first); rows before it
    // wait, up to 1000 of them, after which the point is taken.
    bool decimalComma = false;
    // A record (a line, or several when a quoted cell holds line breaks) is
    // held whole up to this size; a longer one is passed through unread.
    std::size_t maxRecordBytes = std::size_t{1} << 20;
};

enum class DataTableErrorKind { UnknownColumn, AmbiguousColumn, NoSuchColumnNumber, FirstLineTooLong };

// A table the options do not fit; message is the text to show the user.
struct DataTableError {
    DataTableErrorKind kind;
    std::string message;
};

// A chosen cell that holds text that is neither a number nor a missing token.
struct UnreadableCell {
    std::uint64_t line = 0;         // 1-based line where the record begins
    std::uint32_t columnNumber = 0; // 1-based
    std::string columnName;         // from the header; empty without one
    std::string text;               // the cell's text, unquoted and trimmed, cut at 256 bytes
    bool lineTooLong = false;       // the record exceeded maxRecordBytes and was not read
};

// "line 14, column "depth_cm": "12.5cm" is not a number"
std::string DescribeUnreadable(const UnreadableCell& cell);

// A chosen cell whose number converts to no finite value; it is written as
// the missing marker.
struct UndefinedCell {
    std::uint64_t line = 0;         // 1-based line where the record begins
    std::uint32_t columnNumber = 0; // 1-based
    std::string columnName;         // from the header; empty without one
    double value = 0;               // the number read from the cell
    std::optional<ZeroWidthInterval> cause;
};

// "line 9, column "depth_m": 2.5 has no defined value: the tie points at
// lines 3-4 of lk.txt share one value, an interval of no width; such cells get
// "NA" and count as undefined". firstModelLine and secondModelLine are the
// setting file's lines of the cause's two rows.
std::string DescribeUndefined(const UndefinedCell& cell, const std::string& modelName, std::uint64_t firstModelLine,
                              std::uint64_t secondModelLine, const std::string& missing);

// Counts of the chosen cells; each cell is in exactly one of them.
struct DataTableSummary {
    std::uint64_t converted = 0; // inside the table
    std::uint64_t missing = 0;   // empty, missing tokens, absent cells
    std::uint64_t outside = 0;   // written after the outside rule
    std::uint64_t unreadable = 0;
    // Through an ensemble: covered by only some members, written missing.
    std::optional<std::uint64_t> partly;
    std::uint64_t undefined = 0; // numbers the arithmetic converts to no finite value
};

// "120 values converted, 3 missing, 1 outside the table, 0 unreadable", with
// ", 2 partly covered" after "missing" through an ensemble, and ", 2 undefined"
// at the end when there are such cells.
std::string DescribeSummary(const DataTableSummary& summary);

// Adds converted columns to a delimited data table while keeping every
// original byte: each line is written back as it came, its line end last,
// with the delimiter and the new cells put in before that line end. Bytes may
// arrive in pieces of any size; output follows each piece, and memory stays
// bounded by the longest record and a batch of rows.
// One table to convert through: X, Y of n >= 2 entries each, which must
// outlive the converter unchanged; name tells its new columns apart.
struct SourceModel {
    const double* X;
    const double* Y;
    std::uint32_t n;
    std::string name;
};

class DataTableConverter {
public:
    using UnreadableReport = std::function<void(const UnreadableCell&)>;
    using UndefinedReport = std::function<void(const UndefinedCell&)>;

    // X, Y: the source and target columns, n >= 2 entries each; they must
    // outlive the converter unchanged. options.columns must not be empty. A
    // source column that never rises is read from its other end
    // (SourceOrder::EitherWay). undefinedReport hears of the first undefined
    // cell only.
    DataTableConverter(Interpolation method, const double* X, const double* Y, std::uint32_t n,
                       DataTableOptions options, UnreadableReport report = {}, UndefinedReport undefinedReport = {});
    // Several models: each --column gets one new cell per model, in the
    // models' order.
    DataTableConverter(Interpolation method, std::vector<SourceModel> models, DataTableOptions options,
                       UnreadableReport report = {}, UndefinedReport undefinedReport = {});
    // Through an ensemble: each chosen column gets one new cell per percent,
    // named after the base name with "_q" and the percent's label
    // ("age_q2.5"): the quantile where every member covers the value, the
    // missing marker where only some do, the outside rule's cell where none
    // does (Outside::Extend in ensemble covers every value). ensemble must
    // outlive the converter.
    struct EnsembleCells {
        const EnsembleConverter* ensemble = nullptr;
        std::vector<double> percents;
        std::vector<std::string> labels;
        // When set, takes every chosen cell's member values as lines, a batch
        // of rows at a time: one line per chosen cell in row order, the
        // members separated by tabs, memberOutside where a member does not
        // cover the value and the missing marker in every field of a cell
        // without a number.
        std::function<void(std::string_view lines)> members;
        std::string memberOutside = "NA";
    };
    DataTableConverter(EnsembleCells cells, DataTableOptions options, UnreadableReport report = {});
    ~DataTableConverter();
    DataTableConverter(const DataTableConverter&) = delete;
    DataTableConverter& operator=(const DataTableConverter&) = delete;

    // Appends the output of every record that ends inside bytes. Returns
    // false, and ignores all further input, once the table does not fit the
    // options (see Error).
    bool Feed(std::string_view bytes, std::string& output);
    // Appends the output of a record still open at the end of the input.
    bool Finish(std::string& output);

    const std::optional<DataTableError>& Error() const;
    const DataTableSummary& Summary() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace lomarek
