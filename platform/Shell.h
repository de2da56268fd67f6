#pragma once
// Handing URLs and files to the desktop's default applications.
#include <functional>
#include <string>

namespace vornakel {

// Opens the URL in the default browser. Returns whether the desktop accepted it.
bool openUrl(const std::string& url);

// Tests replace what openUrl does (no browser starts); an empty function restores the desktop.
using UrlOpener = std::function<bool(const std::string& url)>;
void setUrlOpenerForTesting(UrlOpener opener);

} // namespace vornakel
