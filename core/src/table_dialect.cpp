/*
 * Maps delimiter choices to bytes, guesses a delimiter from sample text, and tells whether a cell
 * is missing or a number under a dot or comma decimal mark. Comma mode works by swapping commas
 * for dots and reusing the dot parsers.
 */
#include "lomarek/table_dialect.h"

#include <algorithm>

#include "lomarek/decimal.h"
#include "lomarek/table_records.h"

namespace lomarek {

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

// Quoted cells are dropped first so a delimiter inside quotes is not counted; tab beats semicolon,
// which beats comma, and space is the fallback.
char DetectDelimiter(std::string_view text)
{
    const std::string outside = UnquotedBytes(text, kDelimiterCandidates);
    for (const char candidate : {'\t', ';', ','})
        if (outside.find(candidate) != std::string::npos)
            return candidate;
    return ' ';
}

// Comparison is exact and case-sensitive; an empty cell always counts as missing.
bool IsMissingToken(std::string_view text, const std::vector<std::string>& naTokens)
{
    static constexpr std::string_view kMissingTokens[] = {"NA", "NaN", "nan", "N/A"};
    if (text.empty())
        return true;
    for (const std::string_view token : kMissingTokens)
        if (text == token)
            return true;
    return std::any_of(naTokens.begin(), naTokens.end(), [text](const std::string& token) { return text == token; });
}

// Whole means the number spans the entire text: with mark ',' the text "1,5" passes as "1.5",
// while any dot fails.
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

// Returns the mark the text visibly uses as a number, or 0; "3" gives 0 because it shows no mark.
char MarkShown(std::string_view text)
{
    if (text.find('.') != std::string_view::npos && IsWholeNumber(text, '.'))
        return '.';
    if (text.find(',') != std::string_view::npos && IsWholeNumber(text, ','))
        return ',';
    return 0;
}

bool ReadWholeNumber(std::string_view text, char mark, double& value, std::string& scratch)
{
    if (mark == '.')
        return ParseWholeDecimal(text, value);
    if (text.find('.') != std::string_view::npos)
        return false;
    scratch.assign(text);
    std::replace(scratch.begin(), scratch.end(), ',', '.');
    return ParseWholeDecimal(scratch, value);
}

// scratch is reused across calls to save allocations; unlike ReadWholeNumber, a dot is not
// rejected in comma mode.
double ReadNumber(std::string_view text, char mark, std::string& scratch)
{
    if (mark == '.')
        return ParseDecimal(text);
    scratch.assign(text);
    std::replace(scratch.begin(), scratch.end(), ',', '.');
    return ParseDecimal(scratch);
}

} // namespace lomarek
