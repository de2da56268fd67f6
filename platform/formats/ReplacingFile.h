#pragma once
// A file written under a temporary name in the target's folder and renamed into place only when
// all of it was written, so that a failed write never leaves a half-written target behind and
// never destroys the file that was there before. A new file takes the mode the umask gives, a
// replaced one keeps its mode.
#include <cstdio>
#include <string>
#include <sys/types.h>

namespace vornakel {

class ReplacingFile {
public:
    explicit ReplacingFile(std::string targetPath);
    ~ReplacingFile(); // removes the temporary file unless commit() succeeded
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file; false with a message in error when it cannot.
    bool open(std::string& error);
    std::FILE* stream() const { return stream_; }
    // Flushes and closes the temporary file and renames it to the target path.
    bool commit(std::string& error);

private:
    void discard();
    static ssize_t writeThrough(void* cookie, const char* data, std::size_t size);
    static ssize_t readThrough(void* cookie, char* data, std::size_t size);
    static int seekThrough(void* cookie, off64_t* offset, int whence);
    static int closeThrough(void* cookie);

    std::string targetPath_;
    std::string temporaryPath_;
    std::FILE* stream_ = nullptr;
    int fd_ = -1;
    int writeError_ = 0; // of the first write that failed
};

} // namespace vornakel
