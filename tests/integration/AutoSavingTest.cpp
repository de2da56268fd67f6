// Automatic saving on the real program: captures in quick succession, the files' permissions,
// selections that hold no picture, and what the user is told when a folder takes no file.
#include "ProgramSession.h"
#include "ProgramWindows.h"

#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornakel;
using namespace vornakel::testing;
namespace fs = std::filesystem;

namespace {

std::string textOf(const std::string& path)
{
    const auto bytes = readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The program in automatic mode, started under umask 077.
struct AutoSavingSession {
    XSession session{withProgram()};
    unsigned long mainWindow = 0;

    std::string shots() const { return session.directory() + "/shots"; }

    void settings(const std::string& path, const std::string& mode)
    {
        const std::string config = session.programPath("config.ini");
        writeIniValue(config, "Notice", "Host", "127.0.0.1:9");
        writeIniValue(config, "Save", "Method", "auto");
        writeIniValue(config, "Save", "Path", path);
        writeIniValue(config, "Save", "Mode", mode);
    }

    bool start()
    {
        fs::create_directories(shots());
        const std::string wrapper = session.directory() + "/with-umask";
        std::ofstream(wrapper) << "#!/bin/sh\numask 077\nexec " << shellQuote(session.programPath("vornakel")) << "\n";
        ::chmod(wrapper.c_str(), 0755);
        session.startProgramFile(wrapper);
        mainWindow = session.waitForWindow(kMainWindowTitle, std::chrono::seconds(60));
        return mainWindow != 0;
    }

    std::vector<std::string> savedFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(shots()))
            files.push_back(entry.path().string());
        return files;
    }

    // The program's visible message boxes; asked again while the search dies on a window that goes away.
    std::size_t messageBoxes() const
    {
        std::string found;
        XSession::waitUntil([&] {
            found = session.xdotool("search --onlyvisible --name '^" + kMessageBoxTitle + "$' 2>&1").output;
            return found.find("X Error") == std::string::npos;
        });
        return std::size_t(std::count(found.begin(), found.end(), '\n'));
    }
};

std::string sizeOf(const std::string& picture)
{
    const auto decoded = decodeWithImageMagick(picture);
    return decoded ? std::to_string(decoded->width) + "x" + std::to_string(decoded->height) : "unreadable";
}

} // namespace

class FastCaptures : public ::testing::TestWithParam<const char*> {};

// Five F10 within a second are five files, each of the mode the umask gives; a click or a tiny drag
// with F12 selects nothing and saves nothing.
TEST_P(FastCaptures, EachKeepTheirOwnFileAndAnEmptySelectionNone)
{
    const std::string mode = GetParam();
    AutoSavingSession s;
    s.settings(s.shots(), mode);
    ASSERT_TRUE(s.start());

    s.session.xdotool("key --delay 150 F10 F10 F10 F10 F10");
    ASSERT_TRUE(XSession::waitUntil(
        [&] {
            const auto files = s.savedFiles();
            return files.size() >= 5 && std::all_of(files.begin(), files.end(), [](const std::string& f) {
                       return sizeOf(f) != "unreadable";
                   });
        },
        std::chrono::seconds(60)))
        << s.savedFiles().size() << " files";
    XSession::sleepMs(500);
    const auto files = s.savedFiles();
    EXPECT_EQ(files.size(), 5u);
    const std::regex stamp(R"(\d{4}年\d{2}月\d{2}日\d{2}时\d{2}分\d{2}秒\d{3}毫秒(-\d+)?\.)" + mode);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(std::regex_match(fs::path(file).filename().string(), stamp));
        EXPECT_EQ(sizeOf(file), "1920x1080");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }

    // The overlay is a pop-up: it shows on F12 and goes with the release.
    for (const std::string drag : {"mousemove 500 500 click 1",
                                   "mousemove 600 600 mousedown 1 mousemove 602 603 mousemove 604 604 mouseup 1"}) {
        SCOPED_TRACE(drag);
        s.session.xdotool("key F12");
        ASSERT_TRUE(waitForPopup(s.session)) << "no selection overlay";
        s.session.xdotool(drag);
        ASSERT_TRUE(waitForNoPopup(s.session)) << "the overlay stays";
    }
    XSession::sleepMs(1000);
    EXPECT_EQ(s.savedFiles().size(), 5u) << "an empty selection was saved";
    EXPECT_EQ(s.messageBoxes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AutomaticSaving, FastCaptures, ::testing::Values("bmp", "jpg"));

// Folders that take no file: the message says why in Chinese, naming the file, and more captures
// that fail alike while it is open add no box.
TEST(AutomaticSaving, AFailedSaveIsSaidInChineseOnceWhileItsMessageIsOpen)
{
    AutoSavingSession s;
    const std::string dir = s.session.directory();
    ASSERT_TRUE(writeWholeFile(dir + "/a-file", std::vector<std::uint8_t>(10, 1)));
    const bool root = ::geteuid() == 0;
    // A tiny file system, filled, and one mounted read-only (root only).
    if (root) {
        fs::create_directories(dir + "/full");
        fs::create_directories(dir + "/read-only");
        ASSERT_EQ(s.session.run("mount -t tmpfs -o size=64k tmpfs " + shellQuote(dir + "/full")).exitCode, 0);
        ASSERT_EQ(s.session.run("mount -t tmpfs -o ro,size=64k tmpfs " + shellQuote(dir + "/read-only")).exitCode, 0);
        ASSERT_TRUE(writeWholeFile(dir + "/full/filler", std::vector<std::uint8_t>(60 * 1024, 1)));
    }
    const struct {
        std::string folder;
        const char* mode;
        const char* reason;
        bool needsRoot;
    } cases[] = {
        {dir + "/missing", "bmp", "文件夹或文件不存在", false},
        {dir + "/a-file", "jpg", "不是文件夹", false},
        {dir + "/full", "bmp", "磁盘已满", true},
        {dir + "/read-only", "jpg", "磁盘是只读的", true},
    };
    s.settings(dir + "/missing", "bmp");
    ASSERT_TRUE(s.start());
    std::size_t logSeen = 0;
    for (const auto& c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.folder);
        s.settings(c.folder, c.mode);
        s.session.xdotool("key F10");
        const unsigned long box = s.session.waitForWindow(kMessageBoxTitle, std::chrono::seconds(30));
        ASSERT_NE(box, 0u) << "no message";
        s.session.xdotool("key --delay 200 F10 F10 F10 F10");
        // Every failure is still written to standard error: wait for all five.
        std::string said;
        const auto failures = [&] {
            const std::string log = textOf(s.session.programLogFile());
            said = log.substr(std::min(logSeen, log.size()));
            std::size_t count = 0;
            for (std::size_t at = said.find("图片没有保存"); at != std::string::npos; at = said.find("图片没有保存", at + 1))
                ++count;
            return count;
        };
        EXPECT_TRUE(XSession::waitUntil([&] { return failures() == 5; }, std::chrono::seconds(30))) << said;
        EXPECT_EQ(s.messageBoxes(), 1u);
        logSeen += said.size();

        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("“" + c.folder + "/"), std::string::npos) << said;
        // The paths in their quotation marks taken out, no Latin letter is left.
        const std::string words = std::regex_replace(said, std::regex("“[^”]*”|vornakel: "), "");
        EXPECT_FALSE(std::regex_search(words, std::regex("[A-Za-z]"))) << said;

        s.session.xdotool("windowactivate --sync " + std::to_string(box));
        waitUntilActive(s.session, box);
        s.session.xdotool("key Return");
        ASSERT_TRUE(s.session.waitForNoWindow(kMessageBoxTitle));
        if (fs::is_directory(c.folder))
            for (const auto& entry : fs::directory_iterator(c.folder))
                EXPECT_EQ(entry.path().filename(), "filler") << "a file was left behind";
    }
    if (root)
        for (const char* mount : {"/full", "/read-only"})
            s.session.run("umount -l " + shellQuote(dir + mount));
}
