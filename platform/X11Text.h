#pragma once
// Window titles as other X11 programs store them.
#include <optional>
#include <string>
#include <string_view>

namespace vornakel {

// A COMPOUND_TEXT property (as xterm and other Xlib programs write WM_NAME) as UTF-8. Knows ASCII,
// Latin-1, GB2312 and UTF-8 segments; nothing for text in other character sets.
std::optional<std::string> utf8FromCompoundText(std::string_view text);

} // namespace vornakel
