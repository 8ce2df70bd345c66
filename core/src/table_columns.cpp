/*
 * Resolves the columns a user names against a table's first line and turns failures into readable
 * messages. Each wanted name is tried as exact header text, then as a 1-based column number, then
 * as ASCII case-insensitive header text. ResolveColumns turns each match into one index, or into a
 * ColumnError that lists the header. IsHeader decides beforehand whether that first line is a
 * header at all. NameNewColumns picks names for added columns that clash with no header name,
 * ignoring case.
 */
#include "lomarek/table_columns.h"

#include <algorithm>
#include <unordered_set>

#include "lomarek/table_dialect.h"

namespace lomarek {
namespace {

// Columns listed in a message about the header.
constexpr std::size_t kListedColumns = 100;

// ASCII-only and independent of locale, so bytes outside A-Z, UTF-8 bytes among them, pass
// unchanged.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
    return lowered;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Numbers columns from 1 and quotes each name, so {"a","b"} gives 1 "a", 2 "b"; past
// kListedColumns names the list ends with ", ..." instead of the rest.
std::string ListColumns(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t k = 0; k < names.size() && k < kListedColumns; ++k) {
        if (k > 0)
            list += ", ";
        list += std::to_string(k + 1) + ' ' + QuotedCell(names[k]);
    }
    if (names.size() > kListedColumns)
        list += ", ...";
    return list;
}

} // namespace

// Each control byte (below 0x20, or 0x7f) is shown as \xHH in upper-case hex, so a tab becomes
// \x09; every other byte is copied as is.
std::string QuotedCell(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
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
    return out + '"';
}

// Only a non-empty run of ASCII digits counts, so a sign, a space or "1.0" gives nullopt. Each
// step clamps at UINT32_MAX + 1, which keeps number * 10 + 9 within uint64: "99999999999" yields
// 4294967296.
std::optional<std::uint64_t> ColumnNumber(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : text)
        number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(c - '0'), UINT32_MAX + 1ull);
    return number;
}

// The order settles ties: a header cell spelled "3" wins over column 3, and once wanted is a
// number the case-insensitive pass is skipped. Without a header only the number form can match.
ColumnMatch MatchColumn(std::string_view wanted, const std::vector<std::string>& cells, bool header)
{
    ColumnMatch match;
    if (header)
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (cells[k] == wanted)
                match.indices.push_back(k);
    const auto number = ColumnNumber(wanted);
    if (match.indices.empty() && number) {
        // Zero, or a number past the last cell (say "5" against 4 cells), sets numberBeyond and
        // adds no index.
        if (*number == 0 || *number > cells.size())
            match.numberBeyond = true;
        else
            match.indices.push_back(static_cast<std::size_t>(*number - 1));
        return match;
    }
    if (match.indices.empty() && header)
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (SameIgnoringCase(cells[k], wanted))
                match.indices.push_back(k);
    return match;
}

// Stops at the first name that fails, leaving in indices the ones already resolved. On success
// indices has one entry per wanted name, in order, and two names may give the same index.
std::optional<ColumnError> ResolveColumns(const std::vector<std::string>& wanted,
                                          const std::vector<std::string>& cells, bool header,
                                          std::vector<std::size_t>& indices)
{
    indices.clear();
    const std::string columns = header ? "; the header's columns are: " + ListColumns(cells) : std::string();
    for (const std::string& name : wanted) {
        const ColumnMatch match = MatchColumn(name, cells, header);
        if (match.numberBeyond)
            return ColumnError{ColumnProblem::NoSuchColumnNumber,
                               "column " + name + " does not exist: the " + (header ? "header" : "first line") +
                                   " has " + std::to_string(cells.size()) + " columns: " + ListColumns(cells)};
        if (match.indices.empty())
            return ColumnError{ColumnProblem::UnknownColumn,
                               "column " + QuotedCell(name) + " is not in the header" + columns};
        if (match.indices.size() > 1) {
            std::string which;
            for (std::size_t k = 0; k < match.indices.size(); ++k) {
                // Joins the matches with commas and puts "and" before the last one.
                which += k == 0 ? "" : k + 1 == match.indices.size() ? " and " : ", ";
                which += "column " + std::to_string(match.indices[k] + 1) + ' ' + QuotedCell(cells[match.indices[k]]);
            }
            return ColumnError{ColumnProblem::AmbiguousColumn,
                               "column " + QuotedCell(name) + " is ambiguous: it matches " + which + columns};
        }
        indices.push_back(match.indices.front());
    }
    return std::nullopt;
}

// The line is a header when any wanted name is not all digits, since only a header can supply that
// name. It is also a header when a numbered column's cell is neither missing nor a whole number
// with a dot, or with a comma when commaPossible. Numbers outside the line are skipped; with no
// wanted names, or only data-like cells, the result is false.
bool IsHeader(const std::vector<std::string>& cells, const std::vector<std::string>& wanted, bool commaPossible,
              const std::vector<std::string>& naTokens)
{
    for (const std::string& name : wanted) {
        const auto number = ColumnNumber(name);
        if (!number)
            return true;
        if (*number >= 1 && *number <= cells.size()) {
            const std::string& cell = cells[*number - 1];
            if (!IsMissingToken(cell, naTokens) && !IsWholeNumber(cell, '.') &&
                !(commaPossible && IsWholeNumber(cell, ',')))
                return true;
        }
    }
    return false;
}

// Given names fill the first slots as they are, without checks. Each other slot takes its base
// name, or base_2, base_3 and so on, until the lowered name clashes with no header name and no
// name picked earlier: header "Age" with base "age" gives "age_2". Given names beyond baseNames
// are ignored.
std::vector<std::string> NameNewColumns(const std::vector<std::string>& header, const std::vector<std::string>& given,
                                        const std::vector<std::string>& baseNames)
{
    std::unordered_set<std::string> taken;
    taken.reserve(header.size() + baseNames.size());
    for (const std::string& name : header)
        taken.insert(Lowered(name));
    std::vector<std::string> names;
    for (std::size_t k = 0; k < baseNames.size(); ++k) {
        if (k < given.size()) {
            names.push_back(given[k]);
            taken.insert(Lowered(given[k]));
            continue;
        }
        std::string name = baseNames[k];
        for (std::uint64_t suffix = 2; taken.contains(Lowered(name)); ++suffix)
            name = baseNames[k] + '_' + std::to_string(suffix);
        taken.insert(Lowered(name));
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace lomarek
