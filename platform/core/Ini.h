#pragma once
// INI files read and written one key at a time, like the Windows profile calls: a write changes
// or adds one line and keeps every other line. Files are written in UTF-8; a file whose bytes are
// not valid UTF-8 is read as GBK (files carried over from the Windows program). Section and key
// names compare case-insensitively (ASCII), as on Windows. A file of more than 1 MiB, or one that
// is not a regular file, is damaged: it reads as empty, and a write replaces it with a new file.
// Pure code: no Qt, no X11.
#include <string>

namespace vornakel {

// The value of key in section, trimmed; defaultValue when the file, section or key is missing.
std::string readIniValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& defaultValue = {});

// Sets key in section to value, creating the file and the section when missing.
// Returns false when the file cannot be written.
bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// Text as UTF-8: unchanged when it is valid UTF-8, else converted from GBK.
std::string textFromFileBytes(const std::string& bytes);

bool isValidUtf8(const std::string& text);

// GBK (GB18030) text as UTF-8; bytes that are not GBK become U+FFFD.
std::string utf8FromGbk(const std::string& bytes);

} // namespace vornakel
