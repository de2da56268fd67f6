/*
 * Works out the host for the update notice and compares the notice text with the program's version
 * text. NoticeHost uses the "Host" value from config.ini only when isValidNoticeHost accepts it;
 * otherwise it uses the host the program was built with. RunUpdateNotice reads the notice document
 * from that host and cuts the text at its first zero byte. It opens the host's page whenever the
 * result differs from versionText. Validation splits off an optional port at the first colon, then
 * checks each label between dots.
 */
#include "app/UpdateNotice.h"

#include "platform/HttpRead.h"
#include "platform/Shell.h"
#include "platform/core/Ini.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vornakel {

namespace {

bool isHostLabel(std::string_view label)
{
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    };
    // A label has 1 to 63 letters, digits or hyphens and does not start or end with a hyphen, so
    // "a-b" passes while "-ab" and "" fail.
    return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-'
        && std::all_of(label.begin(), label.end(), allowed);
}

bool isPort(std::string_view text)
{
    // Allowing at most five digits keeps stoi from overflowing; the range check then refuses "0"
    // and "70000".
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int port = std::stoi(std::string(text));
    return port >= 1 && port <= 65535;
}

// The bytes as text, which ends at the first zero byte.
std::string textUpToFirstZero(const std::vector<std::uint8_t>& bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    return std::string(bytes.begin(), end);
}

} // namespace

bool isValidNoticeHost(std::string_view host)
{
    // Only the first colon splits, so in "h:80:1" the port text "80:1" holds a non-digit and
    // fails.
    if (const auto colon = host.find(':'); colon != std::string_view::npos) {
        if (!isPort(host.substr(colon + 1)))
            return false;
        host = host.substr(0, colon);
    }
    if (host.empty() || host.size() > 253)
        return false;
    // Each pass checks the text from begin to the next dot, and the last label runs to the end.
    // Empty labels fail, so "a..b" and "a.b." are refused.
    for (std::size_t begin = 0;;) {
        const auto dot = host.find('.', begin);
        if (!isHostLabel(host.substr(begin, dot == std::string_view::npos ? host.npos : dot - begin)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        begin = dot + 1;
    }
}

std::string NoticeHost()
{
    const std::string configured = readIniValue(programPath("\\config.ini"), "Notice", "Host");
    if (!configured.empty() && isValidNoticeHost(configured))
        return configured;
    return VORNAKEL_NOTICE_HOST;
}

void RunUpdateNotice(const std::string& versionText)
{
    const std::string host = NoticeHost();
    // Bytes after the first zero byte are dropped, so a notice of "1.0", a zero byte and more
    // bytes still matches versionText "1.0".
    const std::string notice = textUpToFirstZero(httpRead("http://" + host + "/rovu/TEVRAM.dll"));
    if (notice != versionText)
        openUrl("http://" + host + "/rovu");
}

} // namespace vornakel
