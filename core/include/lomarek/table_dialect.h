#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lomarek {

enum class Delimiter { Auto, Comma, Semicolon, Tab, Space };

// The candidates a record's cells may be split at before the delimiter is known.
inline constexpr std::string_view kDelimiterCandidates = ",;\t ";

char DelimiterByte(Delimiter delimiter);

// The delimiter of a table whose first record has text: tab, then semicolon,
// then comma, outside quoted cells; else runs of spaces.
char DetectDelimiter(std::string_view text);

// Whether a cell's text (unquoted and trimmed) means "no value": empty, NA,
// NaN, nan, N/A, or one of naTokens.
bool IsMissingToken(std::string_view text, const std::vector<std::string>& naTokens);

// Whether text is wholly a number as ParseDecimal reads it, with mark ('.'
// or ',') as its decimal mark.
bool IsWholeNumber(std::string_view text, char mark);

// The decimal mark a cell's text shows: '.' or ',' for a number written with
// one, else 0.
char MarkShown(std::string_view text);

// Reads a cell's text that is wholly a number, with mark as its decimal
// mark: true and value set, else false (the cell is not a number).
bool ReadWholeNumber(std::string_view text, char mark, double& value, std::string& scratch);

// The number a cell's text holds, read with mark as its decimal mark; text
// must be wholly a number (IsWholeNumber). scratch holds a converted copy.
double ReadNumber(std::string_view text, char mark, std::string& scratch);

} // namespace lomarek
