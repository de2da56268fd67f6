#include "platform/core/Files.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornakel;
namespace fs = std::filesystem;

namespace {

struct ScratchFolder {
    fs::path path;
    ScratchFolder()
    {
        char pattern[] = "/tmp/files-test-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~ScratchFolder() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

std::vector<std::uint8_t> bytes(std::size_t count, std::uint8_t value) { return std::vector<std::uint8_t>(count, value); }

} // namespace

TEST(Files, OverwriteFileLeavesExactlyTheNewBytesWhateverWasThere)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("temp.bmp");
    ASSERT_TRUE(overwriteFile(path, bytes(5000, 1))); // created
    EXPECT_EQ(readWholeFile(path), bytes(5000, 1));
    ASSERT_TRUE(overwriteFile(path, bytes(300, 2))); // shorter: the rest is cut off
    EXPECT_EQ(readWholeFile(path), bytes(300, 2));
    ASSERT_TRUE(overwriteFile(path, bytes(9000, 3))); // longer
    EXPECT_EQ(readWholeFile(path), bytes(9000, 3));
    ASSERT_TRUE(overwriteFile(path, {}));
    EXPECT_TRUE(fileExists(path));
    EXPECT_TRUE(readWholeFile(path).empty());
    EXPECT_FALSE(overwriteFile(scratch.file("missing/temp.bmp"), bytes(10, 4)));
}

TEST(Files, OverwriteFileRefusesWhatIsNotAPlainFileOfTheUsersOwnWithoutWaiting)
{
    ScratchFolder scratch;
    const std::string other = scratch.file("other");
    ASSERT_TRUE(writeWholeFile(other, bytes(20, 7)));
    const struct {
        const char* name;
        const char* reason;
        void (*plant)(const std::string& path, const std::string& other);
    } cases[] = {
        {"symbolic.bmp", "symbolic link", [](const std::string& p, const std::string& o) { fs::create_symlink(o, p); }},
        {"hard.bmp", "other names", [](const std::string& p, const std::string& o) { fs::create_hard_link(o, p); }},
        {"folder.bmp", "folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
        // Opening a FIFO for writing would wait for a reader for ever.
        {"fifo.bmp", "not a regular file", [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); }},
        {"others.bmp", "another user",
         [](const std::string& p, const std::string&) {
             ASSERT_TRUE(writeWholeFile(p, bytes(20, 7)));
             if (::geteuid() == 0)
                 ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         }},
    };
    for (const auto& c : cases) {
        if (std::string(c.reason) == "another user" && ::geteuid() != 0)
            continue; // only root can give a file away
        SCOPED_TRACE(c.name);
        const std::string path = scratch.file(c.name);
        c.plant(path, other);
        std::string error;
        EXPECT_FALSE(overwriteFile(path, bytes(10, 8), &error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(readWholeFile(other), bytes(20, 7));
    }
    // A new file is the user's only.
    const std::string fresh = scratch.file("fresh.bmp");
    ASSERT_TRUE(overwriteFile(fresh, bytes(10, 8)));
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Files, OverwriteFileDeletesAFileItCouldNotWriteWhole)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("temp.bmp");
    ASSERT_TRUE(overwriteFile(path, bytes(1000, 1)));
    // Files may grow to 4 KiB only: the write stops in the middle.
    bool written = true;
    {
        const testkit::FileSizeLimit limit(4096);
        written = overwriteFile(path, bytes(10000, 2));
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(fileExists(path));
}
