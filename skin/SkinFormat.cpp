/*
 * Parses a skin's text into a Skin and refuses it whole on any fault. The text must be non-empty,
 * within maximumSkinSize, free of NUL bytes and valid UTF-8, and must start with magicLine. Header
 * lines follow, each a key and a value: name, style, color, and a bare stylesheet line that ends
 * the header. The style sheet is then copied verbatim up to endLine, after which only whitespace
 * may follow. LineReader supplies the lines together with their offsets.
 */
#include "skin/SkinFormat.h"

#include "platform/core/Ini.h"

#include <algorithm>

namespace vornakel::skin {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<std::uint32_t> parseColour(std::string_view text)
{
    if (text.size() != 7 || text[0] != '#' || !std::all_of(text.begin() + 1, text.end(), isHexDigit))
        return std::nullopt;
    // The text is exactly six hex digits, so the value fits 24 bits: "#1a2b3c" gives 0x1A2B3C.
    return std::uint32_t(std::stoul(std::string(text.substr(1)), nullptr, 16));
}

std::optional<ColourGroup> parseGroup(std::string_view text)
{
    if (text == "Active")
        return ColourGroup::Active;
    if (text == "Inactive")
        return ColourGroup::Inactive;
    if (text == "Disabled")
        return ColourGroup::Disabled;
    // There is no spelled-out "All". A role without a group prefix keeps ColourEntry's default
    // group.
    return std::nullopt;
}

// "[Group.]Role #rrggbb"
std::optional<ColourEntry> parseColourEntry(std::string_view text)
{
    // Example: "Active.Window #102030" splits into "Active.Window" and "#102030". Any text after
    // the colour makes it longer than 7 characters, and the entry is refused.
    const auto space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    std::string_view roleText = text.substr(0, space);
    const auto colour = parseColour(text.substr(space + 1));
    if (!colour)
        return std::nullopt;
    ColourEntry entry;
    entry.rgb = *colour;
    if (const auto dot = roleText.find('.'); dot != std::string_view::npos) {
        const auto group = parseGroup(roleText.substr(0, dot));
        if (!group)
            return std::nullopt;
        entry.group = *group;
        roleText = roleText.substr(dot + 1);
    }
    const auto role = std::find(colourRoleNames.begin(), colourRoleNames.end(), roleText);
    if (role == colourRoleNames.end())
        return std::nullopt;
    // The role is stored as its index in colourRoleNames, the same order the skin library uses for
    // its palette table.
    entry.role = std::size_t(role - colourRoleNames.begin());
    return entry;
}

bool isStyleName(std::string_view text)
{
    // An invalid style name does not match the style branch in parseSkin. It falls through to the
    // final else, which refuses the whole skin.
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Splits the text into lines at "\n", dropping one "\r" before it.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool atEnd() const { return position_ >= text_.size(); }
    std::size_t position() const { return position_; }
    std::string_view next()
    {
        const auto newline = text_.find('\n', position_);
        const auto end = newline == std::string_view::npos ? text_.size() : newline;
        std::string_view line = text_.substr(position_, end - position_);
        // A last line without "\n" moves position to the end, so atEnd() becomes true.
        position_ = newline == std::string_view::npos ? text_.size() : newline + 1;
        // Only one "\r" is dropped: "a\r\r\n" yields "a\r".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

bool onlyWhitespace(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

} // namespace

std::optional<Skin> parseSkin(std::span<const std::uint8_t> bytes)
{
    // Size limits are checked before the bytes are copied into a string.
    if (bytes.empty() || bytes.size() > maximumSkinSize)
        return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.find('\0') != std::string::npos || !isValidUtf8(text))
        return std::nullopt;

    LineReader lines(text);
    if (lines.next() != magicLine)
        return std::nullopt;

    Skin skin;
    // Fusion is the style when no valid style line is given.
    skin.style = "Fusion";
    bool sheetStarted = false;
    // Blank lines are skipped. A repeated name or style line overwrites the earlier value.
    while (!lines.atEnd() && !sheetStarted) {
        const std::string_view line = lines.next();
        if (line.empty())
            continue;
        const auto space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        // A name line with an empty value falls through to the final else and refuses the skin.
        if (key == "name" && !value.empty()) {
            skin.name = std::string(value);
        } else if (key == "style" && isStyleName(value)) {
            skin.style = std::string(value);
        } else if (key == "color") {
            const auto entry = parseColourEntry(value);
            if (!entry)
                return std::nullopt;
            skin.colours.push_back(*entry);
        } else if (key == "stylesheet" && value.empty()) {
            sheetStarted = true;
        } else {
            return std::nullopt;
        }
    }
    // A header without a stylesheet line, or without a name, is refused.
    if (!sheetStarted || skin.name.empty())
        return std::nullopt;

    // The style sheet runs up to the end line; a skin cut short has none and is refused.
    const std::size_t sheetBegin = lines.position();
    while (!lines.atEnd()) {
        const std::size_t lineBegin = lines.position();
        // endLine is matched after "\r" is stripped, so CRLF text also ends here.
        if (lines.next() == endLine) {
            if (!onlyWhitespace(std::string_view(text).substr(lines.position())))
                return std::nullopt;
            // The sheet keeps the newline of its last line. For example, "a{}\n" followed by the
            // end line gives "a{}\n".
            skin.styleSheet = text.substr(sheetBegin, lineBegin - sheetBegin);
            return skin;
        }
    }
    // Reaching the end without endLine means the skin was cut short.
    return std::nullopt;
}

} // namespace vornakel::skin
