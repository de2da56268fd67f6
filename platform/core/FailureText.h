#pragma once
// Why a file operation failed, said to the user. Pure code: no Qt, no X11.
#include <string>

namespace vornakel {

// The common causes in the program's own words (no such folder, not a folder, no permission, disk
// full, read-only, file too large, ...); the system's own text for the rare rest. 0 stands for a
// write that stopped short without a reason.
std::string failureReason(int errorNumber);

// "无法写入“path”：reason" and the like, for the messages that name a file.
std::string cannotWrite(const std::string& path, const std::string& reason);
std::string cannotRead(const std::string& path, const std::string& reason);

} // namespace vornakel
