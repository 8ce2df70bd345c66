#include "lomarek/shown_path.h"

namespace lomarek {

std::string ShownPath(std::string_view path)
{
    bool plain = true;
    for (const char c : path)
        plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != '\x7f';
    if (plain)
        return std::string(path);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown = "'";
    for (const char c : path) {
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
        } else if (byte < 0x20 || byte == 0x7f) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown + "'";
}

} // namespace lomarek
