#pragma once
// A file written under a temporary name in the target's folder and renamed into place only when
// all of it was written, so that a failed write never leaves a half-written target behind and
// never destroys the file that was there before.
#include <cstdio>
#include <string>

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

    std::string targetPath_;
    std::string temporaryPath_;
    std::FILE* stream_ = nullptr;
};

} // namespace vornakel
