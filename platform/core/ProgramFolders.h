#pragma once
// The two folders of the program directory: recordings and screenshots.
#include <string>

namespace vornakel {

inline constexpr const char* kRecordingsFolder = "录象文件";
inline constexpr const char* kScreenshotsFolder = "截屏文件";

// Path of the folder of that name in the program directory.
std::string programFolder(const char* name);

// Creates the folder unless the directory lookup finds that name there; returns its path.
// A failure to create it is not reported: later writes into it meet the failure.
std::string ensureProgramFolder(const char* name);

} // namespace vornakel
