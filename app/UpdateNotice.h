#pragma once
// The update notice: at start the program reads the maker's notice text and opens the maker's
// home page when it differs from the program's version text (also when the read fails).
#include <string>
#include <string_view>

namespace vornakel {

// Reads the notice document and opens the home page when its text is not exactly versionText.
// Nothing that was read is run, stored or shown.
void RunUpdateNotice(const std::string& versionText);

// The maker's host: "config.ini" section "Notice" key "Host" when it holds a valid host, else the
// host the program was built with.
std::string NoticeHost();

// A host name or IPv4 address with an optional ":port", and nothing else, so that the host
// cannot turn the notice URLs into other URLs.
bool isValidNoticeHost(std::string_view host);

} // namespace vornakel
