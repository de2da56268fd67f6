/*
 * Reads and writes single INI keys by loading the whole file as a list of lines, with encoding and
 * line ends found on load. loadLines reads through readRegularFile with a 1 MiB bound, converts
 * bytes that are not UTF-8 from GB18030 with iconv, drops a UTF-8 byte order mark and records
 * whether the file used CRLF. readIniValue scans those lines for the section and key;
 * writeIniValue replaces one line or inserts one, then joins all lines with the recorded line end
 * and replaces the file through writeWholeFile.
 */
#include "platform/core/Ini.h"

#include "platform/core/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <optional>
#include <vector>

namespace vornakel {

bool isValidUtf8(const std::string& text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Strict decoding: each lead byte fixes how many continuation bytes follow, and the code point
    // must not be overlong, above U+10FFFF or a surrogate. Example: C3 A9 decodes to 0xE9 and
    // passes; C0 80 decodes to 0, below the 0x80 minimum, and fails.
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte, at i + extra, has to lie before n.
        if (i + extra >= n)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string textFromFileBytes(const std::string& bytes)
{
    // Valid UTF-8 wins, so ASCII and UTF-8 files are never converted.
    return isValidUtf8(bytes) ? bytes : utf8FromGbk(bytes);
}

std::string utf8FromGbk(const std::string& bytes)
{
    iconv_t cd = ::iconv_open("UTF-8", "GB18030");
    // Without an iconv converter the bytes come back unchanged.
    if (cd == iconv_t(-1))
        return bytes;
    // Twice the input plus 16 bytes is a first guess; growOutput doubles the buffer and keeps the
    // write position whenever iconv reports E2BIG.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    auto growOutput = [&] {
        const std::size_t used = std::size_t(outPtr - out.data());
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
    };
    while (inLeft > 0) {
        if (::iconv(cd, &in, &inLeft, &outPtr, &outLeft) != std::size_t(-1))
            continue;
        // Any other error, an illegal sequence or an incomplete one at the end, skips exactly one
        // byte, so the loop always makes progress.
        if (errno == E2BIG) {
            growOutput();
        } else {
            // A byte that is not GBK either: keep it as U+FFFD and go on.
            ++in;
            --inLeft;
            const char replacement[] = "\xEF\xBF\xBD";
            if (outLeft < 3)
                growOutput();
            std::copy(replacement, replacement + 3, outPtr);
            outPtr += 3;
            outLeft -= 3;
        }
    }
    ::iconv_close(cd);
    out.resize(std::size_t(outPtr - out.data()));
    return out;
}

namespace {

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Only ASCII letters fold; other bytes in names must match exactly.
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

struct IniLines {
    std::vector<std::string> lines; // without line ends
    std::string lineEnd = "\n";
};

// Settings are a few lines; a larger file is damaged and counts as empty, so that it cannot hold
// the program's start.
constexpr std::uint64_t kMaxIniBytes = 1 << 20;

IniLines loadLines(const std::string& path)
{
    const auto raw = readRegularFile(path, kMaxIniBytes).bytes;
    std::string text = textFromFileBytes(std::string(raw.begin(), raw.end()));
    // The byte order mark is dropped so it does not become part of the first line.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    IniLines result;
    // One CRLF anywhere makes every line be written back with CRLF.
    if (text.find("\r\n") != std::string::npos)
        result.lineEnd = "\r\n";
    // Splitting on newline with one trailing carriage return removed: "a\r\nb\r\n" gives "a" and
    // "b", and since start jumps past each newline a final newline adds no empty last line.
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.lines.push_back(line);
        start = end + 1;
    }
    return result;
}

std::optional<std::string> sectionName(const std::string& line)
{
    const std::string t = trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
        return trim(t.substr(1, t.size() - 2));
    return std::nullopt;
}

// Key of a "key=value" line, or nothing for comments and other lines.
std::optional<std::string> keyName(const std::string& line)
{
    const std::string t = trim(line);
    // A line starting with ; or # is a comment even when it holds an equals sign.
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    return trim(line.substr(0, eq));
}

} // namespace

std::string readIniValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& defaultValue)
{
    if (!fileExists(path))
        return defaultValue;
    bool inSection = false;
    // inSection turns on again at any later header with the same name, so keys of repeated
    // sections are searched too; the first match wins.
    for (const auto& line : loadLines(path).lines) {
        if (auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (auto k = keyName(line); k && sameName(*k, key)) {
            std::string value = trim(line.substr(line.find('=') + 1));
            // One pair of surrounding double quotes is removed and the spaces inside them are
            // kept: key = " a " gives " a ".
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return defaultValue;
}

bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value)
{
    // A missing file starts from no lines and a "\n" line end.
    IniLines ini = fileExists(path) ? loadLines(path) : IniLines{};
    const std::string entry = key + "=" + value;
    bool inSection = false;
    std::optional<std::size_t> lastLineOfSection;
    bool written = false;
    // The loop stops at the next header after the matching section, so only the first section of
    // that name is edited.
    for (std::size_t i = 0; i < ini.lines.size() && !written; ++i) {
        if (auto name = sectionName(ini.lines[i])) {
            if (inSection)
                break;
            inSection = sameName(*name, section);
            if (inSection)
                lastLineOfSection = i;
            continue;
        }
        if (!inSection)
            continue;
        if (auto k = keyName(ini.lines[i]); k && sameName(*k, key)) {
            ini.lines[i] = entry;
            written = true;
        } else if (!trim(ini.lines[i]).empty()) {
            // lastLineOfSection follows the header and then each non-blank line, so a new key goes
            // after the section's last entry, ahead of any blank lines before the next section.
            lastLineOfSection = i;
        }
    }
    if (!written) {
        if (lastLineOfSection) {
            ini.lines.insert(ini.lines.begin() + std::ptrdiff_t(*lastLineOfSection + 1), entry);
        } else {
            // Example: an empty file with section "Main", key "a" and value "1" becomes "[Main]"
            // and "a=1", each followed by the line end.
            ini.lines.push_back("[" + section + "]");
            ini.lines.push_back(entry);
        }
    }
    std::string text;
    // Every line, the last one included, ends with the recorded line end.
    for (const auto& line : ini.lines)
        text += line + ini.lineEnd;
    return writeWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace vornakel
