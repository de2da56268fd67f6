#pragma once

namespace vornakel {

inline constexpr const char* kRecordingsFolder = "录象文件";
inline constexpr const char* kScreenshotsFolder = "截屏文件";
inline constexpr const char* kAudioSettingsFile = "\\配置.ini";

// MainWindow's created event: skin, height, folders, audio format, canvas, hot keys, notice.
void OnMainCreated();

// Creates the folder in the program directory unless a directory of that name is there.
void ensureProgramFolder(const char* name);

} // namespace vornakel
