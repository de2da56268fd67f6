#include "resources/BuiltinSkins.h"
#include "skin/SkinFormat.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace vornakel;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string textOf(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

std::uint32_t colourOf(const skin::Skin& s, std::string_view role)
{
    for (const auto& entry : s.colours)
        if (entry.group == skin::ColourGroup::All && skin::colourRoleNames[entry.role] == role)
            return entry.rgb;
    return 0xFFFFFFFFu;
}

} // namespace

TEST(BuiltinSkins, AllThirtyThreeParseAndDiffer)
{
    std::set<std::string> names;
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> palettes;
    std::set<std::string> sheets;
    for (int n = 1; n <= 33; ++n) {
        SCOPED_TRACE(n);
        const auto parsed = skin::parseSkin(builtinSkin(n));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->style, "Fusion");
        EXPECT_FALSE(parsed->styleSheet.empty());
        names.insert(parsed->name);
        palettes.insert({colourOf(*parsed, "Window"), colourOf(*parsed, "Base"), colourOf(*parsed, "Text"),
                         colourOf(*parsed, "Highlight")});
        sheets.insert(parsed->styleSheet);
    }
    EXPECT_EQ(names.size(), 33u);
    EXPECT_EQ(palettes.size(), 33u);
    EXPECT_EQ(sheets.size(), 33u);
}

TEST(BuiltinSkins, NumbersOutsideOneToThirtyThreeHaveNoSkin)
{
    for (int n : {0, 34, -1, 1000})
        EXPECT_TRUE(builtinSkin(n).empty()) << n;
}

TEST(BuiltinSkins, SkinNineIsSlate)
{
    const auto parsed = skin::parseSkin(builtinSkin(9));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->name, "Slate");
    EXPECT_EQ(colourOf(*parsed, "Window"), 0xf4f5f7u);
    EXPECT_EQ(colourOf(*parsed, "Highlight"), 0x2563ebu);
}

TEST(SkinFormat, ReadsGroupsLineEndingsAndTheSheetVerbatim)
{
    const auto parsed = skin::parseSkin(bytesOf("VORNAKEL-SKIN 1\r\nname Tiny\r\n\r\ncolor Window #0A0b0C\r\n"
                                                "color Disabled.Text #102030\r\nstylesheet\r\n"
                                                "QLabel { color: red; }\r\nEND VORNAKEL-SKIN\r\n\r\n"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->name, "Tiny");
    EXPECT_EQ(parsed->style, "Fusion");
    ASSERT_EQ(parsed->colours.size(), 2u);
    EXPECT_EQ(parsed->colours[0].group, skin::ColourGroup::All);
    EXPECT_EQ(skin::colourRoleNames[parsed->colours[0].role], "Window");
    EXPECT_EQ(parsed->colours[0].rgb, 0x0a0b0cu);
    EXPECT_EQ(parsed->colours[1].group, skin::ColourGroup::Disabled);
    EXPECT_EQ(skin::colourRoleNames[parsed->colours[1].role], "Text");
    EXPECT_EQ(parsed->styleSheet, "QLabel { color: red; }\r\n");
}

TEST(SkinFormat, RefusesForeignDamagedAndTruncatedBytes)
{
    const std::string good = textOf(builtinSkin(9));
    const std::string header = "VORNAKEL-SKIN 1\nname X\n";
    const std::string tail = "stylesheet\nQLabel {}\nEND VORNAKEL-SKIN\n";
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"foreign text", "[Skin]\nname=Blue\n"},
        {"magic only", "VORNAKEL-SKIN 1\n"},
        {"other version", "VORNAKEL-SKIN 2\nname X\n" + tail},
        {"no name", "VORNAKEL-SKIN 1\n" + tail},
        {"no sheet", header + "color Window #ffffff\n"},
        {"no end line", header + "stylesheet\nQLabel {}\n"},
        {"text after end", header + tail + "QLabel {}\n"},
        {"unknown key", header + "font Sans\n" + tail},
        {"unknown role", header + "color Wallpaper #ffffff\n" + tail},
        {"unknown group", header + "color Hover.Text #ffffff\n" + tail},
        {"short colour", header + "color Window #fff\n" + tail},
        {"colour not hex", header + "color Window #ggffff\n" + tail},
        {"zero byte", header + std::string(1, '\0') + tail},
        {"not UTF-8", header + "stylesheet\nQLabel { color: \xff; }\nEND VORNAKEL-SKIN\n"},
        {"half of skin 9", good.substr(0, good.size() / 2)},
        {"skin 9 without its last line", good.substr(0, good.rfind("END"))},
        {"oversized", header + "stylesheet\n" + std::string(skin::maximumSkinSize, ' ') + "\nEND VORNAKEL-SKIN\n"},
    };
    std::string random(4096, '\0');
    std::uint32_t state = 12345;
    for (char& c : random)
        c = char((state = state * 1103515245u + 12345u) >> 24);
    cases.emplace_back("random bytes", random);
    cases.emplace_back("random bytes after the magic line", "VORNAKEL-SKIN 1\n" + random);

    for (const auto& [label, text] : cases)
        EXPECT_FALSE(skin::parseSkin(bytesOf(text)).has_value()) << label;
    EXPECT_TRUE(skin::parseSkin(bytesOf(header + tail)).has_value());
}
