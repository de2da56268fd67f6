/*
 * Decodes COMPOUND_TEXT into UTF-8. It tracks which character set the 7-bit (G0) and high-bit (G1)
 * halves hold and switches on the known ESC designations. Each byte, or GB2312 byte pair, is
 * converted by the set of its half, and any other escape makes the whole text undecodable.
 */
#include "platform/X11Text.h"

#include "platform/core/Ini.h"

namespace vornakel {

namespace {

enum class CharacterSet { Ascii, Latin1Upper, Gb2312 };

void appendLatin1(std::string& out, unsigned char c)
{
    // Latin-1 code points equal Unicode ones, so a byte at or above 0x80 becomes two UTF-8 bytes:
    // 0xE9 gives 0xC3 0xA9.
    if (c < 0x80) {
        out += char(c);
    } else {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::optional<std::string> utf8FromCompoundText(std::string_view text)
{
    // G0 holds the 7-bit bytes, G1 the bytes with the high bit set.
    CharacterSet g0 = CharacterSet::Ascii;
    CharacterSet g1 = CharacterSet::Latin1Upper;
    std::string out;
    std::size_t i = 0;
    auto startsWith = [&](std::string_view prefix) { return text.substr(i, prefix.size()) == prefix; };
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B) {
            if (startsWith("\x1B(B")) {
                g0 = CharacterSet::Ascii;
                i += 3;
            } else if (startsWith("\x1B-A")) {
                g1 = CharacterSet::Latin1Upper;
                i += 3;
            } else if (startsWith("\x1B$(A")) {
                g0 = CharacterSet::Gb2312;
                i += 4;
            } else if (startsWith("\x1B$)A")) {
                g1 = CharacterSet::Gb2312;
                i += 4;
            } else if (startsWith("\x1B%G")) {
                // A UTF-8 segment up to ESC % @.
                const auto end = text.find("\x1B%@", i + 3);
                // A UTF-8 segment without its closing escape runs to the end of the text.
                out.append(text.substr(i + 3, end == std::string_view::npos ? std::string_view::npos : end - i - 3));
                i = end == std::string_view::npos ? text.size() : end + 3;
            } else {
                return std::nullopt;
            }
            continue;
        }
        // Newline and tab pass through even while G0 holds GB2312.
        if (c == '\n' || c == '\t') {
            out += char(c);
            ++i;
            continue;
        }
        const CharacterSet set = (c & 0x80) ? g1 : g0;
        if (set == CharacterSet::Gb2312) {
            // A first GB2312 byte with no second byte fails the whole text.
            if (i + 1 >= text.size())
                return std::nullopt;
            // GB2312 in either half is GBK with both high bits set.
            const std::string pair{char(c | 0x80), char(static_cast<unsigned char>(text[i + 1]) | 0x80)};
            // For example the 7-bit pair 0x30 0x21 was turned into 0xB0 0xA1 above.
            out += utf8FromGbk(pair);
            i += 2;
        } else {
            appendLatin1(out, c);
            ++i;
        }
    }
    return out;
}

} // namespace vornakel
