#pragma once
// A private folder for one test, removed with everything in it when the test ends.
#include <filesystem>
#include <string>
#include <vector>

namespace vornakel::testkit {

class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "vornakel-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

} // namespace vornakel::testkit
