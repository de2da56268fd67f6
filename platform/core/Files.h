#pragma once
// Whole-file access and directory lookups the program needs. Pure code: no Qt, no X11.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vornakel {

bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

// Whole file as bytes, as readRegularFile reads it without a bound; empty when it cannot be read or
// is not a regular file.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// A file from outside, read without ever blocking: anything but a regular file (a FIFO, a device,
// a folder) is refused, as is a file larger than maxBytes, and no more than the file's size when
// opened is read, however it grows.
struct BoundedRead {
    enum class Problem { None, CannotOpen, NotAFile, TooLarge, ReadFailed };
    Problem problem = Problem::None;
    int errorNumber = 0; // for CannotOpen and ReadFailed
    std::vector<std::uint8_t> bytes;
};
BoundedRead readRegularFile(const std::string& path, std::uint64_t maxBytes);

// Replaces the file with the bytes. Written to a temporary file beside it and renamed into place,
// so a failed write never leaves a half-written file. A new file takes the mode the umask gives, a
// replaced one keeps its mode. Returns false on failure, with the reason in *error when given.
bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Creates the hidden temporary file that will replace target: in target's folder, so the final
// rename stays on one file system, with the mode target has when it exists, else the mode the
// umask gives. Returns its descriptor and sets temporaryPath, or -1 with errno set.
int createReplacementFile(const std::string& target, std::string& temporaryPath);

// Creates stem + extension, or when that name is taken stem + "-2" + extension, "-3", ..., as a
// new empty file (O_EXCL: two programs never get the same name) with the mode the umask gives.
// Returns its path, or empty text with the reason in error.
std::string createNewFile(const std::string& stem, const std::string& extension, std::string& error);

// Writes the bytes over a file of the program's own in place (created 0600 when missing, cut to
// their length): much faster than writeWholeFile for a file that is rewritten all the time, since
// its blocks are reused. Anything else at the path (a link, a folder, a FIFO, another user's
// file) is refused without blocking on it. On a failed write the file is deleted, so that no
// reader takes a mix of old and new bytes for the new ones. Returns false on failure, with the
// reason in *error when given.
bool overwriteFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Writes all the bytes to an open file descriptor, going on after short writes and interruptions.
// False on failure; how much was written is then unknown.
bool writeAll(int fd, std::span<const std::uint8_t> bytes);

bool deleteFile(const std::string& path);

// Why this user cannot create files in the folder (the system's reason); empty text when they can.
std::string whyNotWritable(const std::string& folder);

// Empty text when the file can be created (or rewritten, when it exists), else the system's reason.
// The check leaves nothing behind: a file it had to create is deleted again.
std::string fileCreationProblem(const std::string& path);

// Creates one directory (not its parents). Returns false on failure.
bool createDirectory(const std::string& path);

// Directory lookup with the directory attribute: the name of the entry when path names an
// existing directory, else empty text.
std::string findDirectoryName(const std::string& path);

// Last path component.
std::string baseName(const std::string& path);

} // namespace vornakel
