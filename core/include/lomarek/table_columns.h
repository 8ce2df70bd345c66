#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lomarek {

enum class ColumnProblem { UnknownColumn, AmbiguousColumn, NoSuchColumnNumber };

struct ColumnError {
    ColumnProblem kind;
    std::string message; // the text to show the user
};

// A column given as digits: its number, saturated far beyond any table.
std::optional<std::uint64_t> ColumnNumber(std::string_view text);

// Where a wanted column is among a first line's cells (trimmed texts): by
// exact name, else by number from 1, else by the one name equal without
// regard to case. Names are looked up only when the line is a header.
struct ColumnMatch {
    std::vector<std::size_t> indices; // 0-based; more than one: ambiguous
    bool numberBeyond = false;        // a number the line has no column for
};
ColumnMatch MatchColumn(std::string_view wanted, const std::vector<std::string>& cells, bool header);

// The cell index of each wanted column, in order, or the error for the first
// that does not fit.
std::optional<ColumnError> ResolveColumns(const std::vector<std::string>& wanted,
                                          const std::vector<std::string>& cells, bool header,
                                          std::vector<std::size_t>& indices);

// Whether a first line is a header for the wanted columns: names need one;
// numbers alone make it a header when a chosen cell holds text that is
// neither a number nor a missing token.
bool IsHeader(const std::vector<std::string>& cells, const std::vector<std::string>& wanted, bool commaPossible,
              const std::vector<std::string>& naTokens);

// The names of the new columns, one per base name: given[k] where given,
// else baseNames[k], then baseNames[k]_2, ...: the first that neither the
// header nor an earlier new column uses, whatever the case. Linear in the
// header's size.
std::vector<std::string> NameNewColumns(const std::vector<std::string>& header, const std::vector<std::string>& given,
                                        const std::vector<std::string>& baseNames);

// A text fit for a message, in quotes: control bytes written as \xNN.
std::string QuotedCell(std::string_view text);

} // namespace lomarek
