#pragma once
// The recordings folder "录象文件" in the program directory.
#include <string>

namespace vornakel {

inline constexpr const char* kRecordingsFolderName = "录象文件";

// Full path of the recordings folder.
std::string recordingsFolder();
// Creates the folder unless a directory of that name is there; returns its path.
std::string ensureRecordingsFolder();

} // namespace vornakel
