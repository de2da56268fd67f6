#include "platform/core/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <csignal>
#include <sys/resource.h>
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

TEST(Files, OverwriteFileNeverWritesThroughALinkToAnotherFile)
{
    ScratchFolder scratch;
    const std::string other = scratch.file("other");
    ASSERT_TRUE(writeWholeFile(other, bytes(20, 7)));

    const std::string symbolic = scratch.file("symbolic.bmp");
    fs::create_symlink(other, symbolic);
    ASSERT_TRUE(overwriteFile(symbolic, bytes(10, 8)));
    EXPECT_FALSE(fs::is_symlink(symbolic));
    EXPECT_EQ(readWholeFile(symbolic), bytes(10, 8));
    EXPECT_EQ(readWholeFile(other), bytes(20, 7));

    const std::string hard = scratch.file("hard.bmp");
    fs::create_hard_link(other, hard);
    ASSERT_TRUE(overwriteFile(hard, bytes(10, 9)));
    EXPECT_EQ(readWholeFile(hard), bytes(10, 9));
    EXPECT_EQ(readWholeFile(other), bytes(20, 7));
}

TEST(Files, OverwriteFileDeletesAFileItCouldNotWriteWhole)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("temp.bmp");
    ASSERT_TRUE(overwriteFile(path, bytes(1000, 1)));
    // Files may grow to 4 KiB only: the write stops in the middle.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = overwriteFile(path, bytes(10000, 2));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(fileExists(path));
}
