/*
 * Tests reading and writing single values in INI settings files. Each IniTest case works in its
 * own temporary folder, made in SetUp and removed in TearDown, and put and get move the file's raw
 * bytes so expectations compare exactly what is on disk. The cases cover defaults, lookup ignoring
 * case, untouched lines and line endings kept on rewrite, GBK files rewritten as UTF-8, and the 1
 * MiB size limit.
 */
#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vornakel;

namespace {

struct IniTest : ::testing::Test {
    // The process id and test name in the folder name keep parallel runs and separate tests from
    // sharing a file.
    std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("ini-test-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = (dir / "配置.ini").string();
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void put(const std::string& text) { writeWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); }
    std::string get()
    {
        const auto bytes = readWholeFile(path);
        return {bytes.begin(), bytes.end()};
    }
};

} // namespace

TEST_F(IniTest, MissingFileSectionOrKeyGivesDefault)
{
    EXPECT_EQ(readIniValue(path, "config", "线路数"), "");
    put("[other]\n线路数=2\n");
    EXPECT_EQ(readIniValue(path, "config", "线路数", "x"), "x");
    EXPECT_EQ(readIniValue(path, "other", "采样率", "y"), "y");
    // Section names match without regard to case, and with no default given a miss returns "".
    EXPECT_EQ(readIniValue(path, "OTHER", "线路数"), "2");
}

TEST_F(IniTest, WritesKeepEveryOtherLineAndAddKeysInOrder)
{
    put("; kept comment\r\n[Save]\r\nMethod=auto\r\nExtra = 7\r\n\r\n[Notice]\r\nHost=a\r\n");
    ASSERT_TRUE(writeIniValue(path, "Save", "Method", ""));
    ASSERT_TRUE(writeIniValue(path, "Save", "Path", "/home/u/shots/"));
    ASSERT_TRUE(writeIniValue(path, "New", "k", "v"));
    // A new key goes after the last key of its section, before the blank line, and takes the
    // file's CRLF endings; an empty value is written as "Method=" and a new section goes at the
    // end.
    EXPECT_EQ(get(), "; kept comment\r\n[Save]\r\nMethod=\r\nExtra = 7\r\nPath=/home/u/shots/\r\n\r\n"
                     "[Notice]\r\nHost=a\r\n[New]\r\nk=v\r\n");
    // Key lookup also ignores case.
    EXPECT_EQ(readIniValue(path, "save", "extra"), "7");
}

TEST_F(IniTest, NewFileHoldsKeysInWriteOrderAsUtf8)
{
    writeIniValue(path, "config", "线路数", "2");
    writeIniValue(path, "config", "采样率", "44100");
    writeIniValue(path, "config", "采样大小", "16");
    EXPECT_EQ(get(), "[config]\n线路数=2\n采样率=44100\n采样大小=16\n");
}

TEST_F(IniTest, GbkFileIsReadAndRewrittenAsUtf8)
{
    // "[config]\n线路数=1\n" in GBK.
    put("[config]\n\xCF\xDF\xC2\xB7\xCA\xFD=1\n[Save]\nPath=C:\\\xBD\xD8\xC6\xC1\n");
    EXPECT_FALSE(isValidUtf8(get()));
    EXPECT_EQ(readIniValue(path, "config", "线路数"), "1");
    EXPECT_EQ(readIniValue(path, "Save", "Path"), "C:\\截屏");
    writeIniValue(path, "config", "采样率", "8000");
    // The rewrite turns the whole file into UTF-8, including the lines that were not changed.
    EXPECT_EQ(get(), "[config]\n线路数=1\n采样率=8000\n[Save]\nPath=C:\\截屏\n");
}

TEST_F(IniTest, WriteIntoMissingFolderFails)
{
    EXPECT_FALSE(writeIniValue((dir / "missing" / "a.ini").string(), "s", "k", "v"));
}

TEST(IniText, BytesThatAreNeitherUtf8NorGbkBecomeReplacementCharacters)
{
    // "线" in GBK, then 0xFF (no GBK byte), then ASCII.
    EXPECT_EQ(textFromFileBytes("\xCF\xDF\xFF" "ab"), "线\xEF\xBF\xBD" "ab");
    // Long enough to make the output buffer grow more than once.
    const std::string many(5000, '\xFF');
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += "\xEF\xBF\xBD";
    EXPECT_EQ(textFromFileBytes(many), expected);
}

// A settings file of more than 1 MiB is damaged: it reads as if missing, and the next write
// replaces it instead of carrying its bulk along.
TEST_F(IniTest, AFileOfMoreThanAMegabyteReadsAsEmptyAndIsReplacedByTheNextWrite)
{
    std::string big = "[config]\n线路数=2\n";
    // Worked: the header plus fill comes to (1 << 20) + 1 bytes, one over the limit; justFits
    // below is exactly 1 << 20 bytes and still reads.
    big += std::string((1 << 20) - big.size() + 1, ';');
    put(big);
    EXPECT_EQ(readIniValue(path, "config", "线路数", "none"), "none");
    ASSERT_TRUE(writeIniValue(path, "config", "采样率", "8000"));
    // Only the newly written section and key remain; the oversized content is not carried over.
    EXPECT_EQ(get(), "[config]\n采样率=8000\n");

    std::string justFits = "[config]\n线路数=2\n";
    justFits += std::string((1 << 20) - justFits.size(), ';');
    put(justFits);
    EXPECT_EQ(readIniValue(path, "config", "线路数"), "2");
}
