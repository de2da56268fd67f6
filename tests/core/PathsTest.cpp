/*
 * Tests path building and a few whole-file helpers: appendPath joins backslash-separated text onto
 * a base folder as one slash-separated component, programDirectory and programPath resolve against
 * the running executable's folder, and the file helpers write, read, look up folders and delete.
 */
#include "platform/core/Files.h"
#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace vornakel;

TEST(Paths, BackslashTextsAppendAsOneComponent)
{
    // A leading backslash is dropped and a trailing one becomes a slash; a base that already ends
    // in a slash gets no second one.
    EXPECT_EQ(appendPath("/opt/v", "\\config.ini"), "/opt/v/config.ini");
    EXPECT_EQ(appendPath("/opt/v/", "\\截屏文件\\"), "/opt/v/截屏文件/");
    EXPECT_EQ(appendPath("/", "\\a"), "/a");
    EXPECT_EQ(appendPath("/opt/v/", "name.bmp"), "/opt/v/name.bmp");
}

TEST(Paths, ProgramDirectoryIsTheExecutablesFolder)
{
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    // /proc/self/exe is the Linux link to the running binary, so its parent is the folder
    // programDirectory must return.
    EXPECT_EQ(programDirectory(), exe.parent_path().string());
    EXPECT_EQ(programPath("\\配置.ini"), (exe.parent_path() / "配置.ini").string());
}

TEST(Files, WholeFileRoundTripAndDirectoryLookup)
{
    const auto dir = std::filesystem::temp_directory_path() / ("files-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "a.bin").string();
    const std::vector<std::uint8_t> bytes{0, 1, 2, 255};
    ASSERT_TRUE(writeWholeFile(file, bytes));
    EXPECT_EQ(readWholeFile(file), bytes);
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(fileExists(dir.string()));
    EXPECT_EQ(findDirectoryName((dir / "录象文件").string()), "");
    ASSERT_TRUE(createDirectory((dir / "录象文件").string()));
    EXPECT_EQ(findDirectoryName((dir / "录象文件").string()), "录象文件");
    EXPECT_EQ(findDirectoryName(file), "");
    EXPECT_FALSE(writeWholeFile((dir / "no" / "b").string(), bytes));
    // Only a.bin and the folder should remain: neither the successful write nor the failed one
    // into "no" may leave a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2); // no temporary left behind
    EXPECT_TRUE(deleteFile(file));
    EXPECT_FALSE(fileExists(file));
    EXPECT_TRUE(readWholeFile(file).empty());
    std::filesystem::remove_all(dir);
}
