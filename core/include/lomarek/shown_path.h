#pragma once

#include <string>
#include <string_view>

namespace lomarek {

// A path as a one-line message shows it: as it is, or quoted with escapes
// where it holds a control character that would break the line.
std::string ShownPath(std::string_view path);

// A text a message quotes ('--size', 'plot.jpg'): in single quotes, with the
// escapes of ShownPath where it holds a control character.
std::string QuotedText(std::string_view text);

} // namespace lomarek
