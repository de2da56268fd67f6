#pragma once
// The skin resource format read by the skin library (see skin/README.md). Pure code: no Qt.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornakel::skin {

// Palette roles a skin may set, by the names used in skin files. The skin library maps them,
// in this order, onto the toolkit's palette roles.
inline constexpr std::array<std::string_view, 20> colourRoleNames = {
    "Window", "WindowText", "Base", "AlternateBase", "ToolTipBase", "ToolTipText", "PlaceholderText",
    "Text", "Button", "ButtonText", "BrightText", "Light", "Midlight", "Mid", "Dark", "Shadow",
    "Highlight", "HighlightedText", "Link", "LinkVisited"};

// Colour groups: a colour entry without a group sets all three.
enum class ColourGroup { All, Active, Inactive, Disabled };

struct ColourEntry {
    ColourGroup group = ColourGroup::All;
    std::size_t role = 0; // index into colourRoleNames
    std::uint32_t rgb = 0; // 0xRRGGBB
};

struct Skin {
    std::string name;
    std::string style; // widget style name, e.g. "Fusion"
    std::vector<ColourEntry> colours;
    std::string styleSheet; // UTF-8
};

inline constexpr std::string_view magicLine = "VORNAKEL-SKIN 1";
inline constexpr std::string_view endLine = "END VORNAKEL-SKIN";
inline constexpr std::size_t maximumSkinSize = 1 << 20;

// The skin held in bytes, or nothing when they are not a complete, well-formed skin.
std::optional<Skin> parseSkin(std::span<const std::uint8_t> bytes);

} // namespace vornakel::skin
