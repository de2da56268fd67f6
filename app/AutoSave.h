#pragma once
// Saving of every new screenshot as SaveSettings ("config.ini", section "Save") ask.
#include <ctime>
#include <string>

namespace vornakel {

inline constexpr const char* kSaveSettingsFile = "\\config.ini";
inline constexpr const char* kSaveSection = "Save";
inline constexpr const char* kSaveMethodKey = "Method";
inline constexpr const char* kSavePathKey = "Path";
inline constexpr const char* kSaveModeKey = "Mode";

// After a capture: in automatic mode writes MainCanvas's picture as BMP or JPEG named by the
// current date and time, never over an existing file; otherwise brings MainWindow back to its
// normal window state. An empty selection saves nothing.
void AutoSaveCapture();

// The date and time as a file name, to the millisecond: "2026年12月14日09时05分03秒042毫秒".
std::string timeStampedFileName(const std::tm& time, int milliseconds);
std::string timeStampedFileName();

// The folder with exactly one trailing "/"; a trailing "\" counts as the separator.
std::string folderWithSeparator(const std::string& folder);

} // namespace vornakel
