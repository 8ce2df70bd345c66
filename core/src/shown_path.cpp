/*
 * Formats paths and other text for messages. ShownPath leaves text without control characters as
 * it is, and QuotedText puts such text in single quotes. When control characters are present, both
 * return the escaped, quoted form, so the message stays on one line.
 */
#include "lomarek/shown_path.h"

namespace lomarek {
namespace {

bool IsControl(char c)
{
    // Bytes 0x00 to 0x1F and 0x7F; bytes from 0x80 upward, as in UTF-8, pass through unchanged.
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
}

bool HasControl(std::string_view text)
{
    for (const char c : text)
        if (IsControl(c))
            return true;
    return false;
}

// In quotes, control characters as \n, \r, \t or \xNN, and so the quote
// and the backslash escaped too.
std::string Escaped(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\\' || c == '\'') {
            shown += '\\';
            shown += c;
        } else if (IsControl(c)) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            // For example, byte 0x01 becomes \x01 and 0x7F becomes \x7f.
            shown += kHex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown + "'";
}

} // namespace

std::string ShownPath(std::string_view path)
{
    return HasControl(path) ? Escaped(path) : std::string(path);
}

std::string QuotedText(std::string_view text)
{
    // Quotes and backslashes are escaped only on this path; it's, with no control characters,
    // comes out as 'it's'.
    if (HasControl(text))
        return Escaped(text);
    std::string quoted = "'";
    quoted.append(text);
    quoted += '\'';
    return quoted;
}

} // namespace lomarek
