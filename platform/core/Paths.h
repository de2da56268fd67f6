#pragma once
// Program directory and path building. Texts that begin with a backslash are appended as one
// path component ("\config.ini" -> "<dir>/config.ini"). Pure code: no Qt, no X11.
#include <string>

namespace vornakel {

// Directory of the running executable, without a trailing separator.
std::string programDirectory();

// Overrides programDirectory() (tests that run library code outside the installed program).
void setProgramDirectoryForTesting(const std::string& directory);

// base followed by a text that may begin with "\" or "/"; backslashes become "/".
std::string appendPath(const std::string& base, const std::string& text);

// programDirectory() + text, as appendPath builds it.
std::string programPath(const std::string& text);

// True when the text ends in a path separator ("/" or "\").
bool endsWithSeparator(const std::string& path);

} // namespace vornakel
