#pragma once
// Running a file through the shell, as a desktop does on a double click.
#include <string>

namespace vornakel {

// An executable file is started as a program of its own (not waited for); any other file is
// opened with its default application. Returns whether the start was handed off.
bool runFile(const std::string& path);

} // namespace vornakel
