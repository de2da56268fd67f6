/*
 * Unit tests for OnMainCreated, called right after a MainWindow is built. Each test gets its own
 * empty program directory, a cleared list of ScriptedResponder's shown messages, a notice host on
 * a closed local port, and a URL opener that records URLs instead of opening them. The tests cover
 * the first start, the single repair of all-zero or missing settings, partly zero settings that
 * are applied as read, a broken file that cannot be replaced, and folders that already exist or
 * have gone missing. In every case the client area and canvas sizes must be the same as on a clean
 * start.
 */
#include "app/MainCreation.h"
#include "app/MainWindow.h"
#include "platform/ScriptedResponder.h"
#include "platform/Shell.h"
#include "platform/core/Files.h"
#include "platform/core/Ini.h"
#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace vornakel;

namespace {

// repairMessages counts only shown messages that have exactly this text and flags equal to 0.
const QString kRepairMessage = QStringLiteral("配置文件不正确，按 “确定”按钮初始化配置文件！");

struct MainCreationTest : ::testing::Test {
    std::filesystem::path dir;
    std::string settings;

    void SetUp() override
    {
        // The process id and the test name in the folder name keep concurrent runs and separate
        // tests apart.
        dir = std::filesystem::temp_directory_path()
            / ("main-creation-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything left over from an earlier run with the same name is removed before the folder
        // is created again.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setProgramDirectoryForTesting(dir.string());
        settings = (dir / "配置.ini").string();
        ScriptedResponder::clearShownMessages();
        // The notice fails at once against a closed local port and opens the home page.
        writeIniValue((dir / "config.ini").string(), "Notice", "Host", "127.0.0.1:9");
        openedUrls.clear();
        // The opener reports success and only records the URL, so no browser is started.
        setUrlOpenerForTesting([this](const std::string& url) {
            openedUrls.push_back(url);
            return true;
        });
    }
    std::vector<std::string> openedUrls;
    void TearDown() override
    {
        // The hooks are reset so that later tests get the default opener and program directory.
        setUrlOpenerForTesting({});
        setProgramDirectoryForTesting({});
        std::filesystem::remove_all(dir);
    }
    std::string settingsText()
    {
        const auto bytes = readWholeFile(settings);
        return {bytes.begin(), bytes.end()};
    }
    int repairMessages()
    {
        int count = 0;
        // Each match adds 1 to the count, because a true comparison converts to 1 and a false one
        // to 0.
        for (const auto& m : ScriptedResponder::shownMessages())
            count += m.text == kRepairMessage && m.flags == 0;
        return count;
    }
};

// This is the file written for a recorder at 2 channels, 44100 Hz and 16 bits, as the expected
// formats in SomeZeroValuesAreAppliedAsReadWithoutRepair show.
const char* const kRecorderFormat = "[config]\n线路数=2\n采样率=44100\n采样大小=16\n";

} // namespace

TEST_F(MainCreationTest, FirstStartMakesFoldersSettingsAndAnEmptyCanvas)
{
    MainWindow window;
    OnMainCreated();
    EXPECT_TRUE(directoryExists((dir / "录象文件").string()));
    EXPECT_TRUE(directoryExists((dir / "截屏文件").string()));
    EXPECT_EQ(settingsText(), kRecorderFormat);
    EXPECT_EQ(repairMessages(), 0);
    EXPECT_EQ(window.clientArea()->height(), 545);
    EXPECT_EQ(window.mainCanvas()->size(), QSize(2, 2));
    // The notice fails on port 9 and opens the home page, which is the host followed by "/rovu".
    EXPECT_EQ(openedUrls, std::vector<std::string>{"http://127.0.0.1:9/rovu"});
}

TEST_F(MainCreationTest, AllZeroOrMissingValuesAreRepairedOnce)
{
    // Three broken forms are tried: all three values zero, a section with no values, and no config
    // section at all.
    for (const char* broken : {"[config]\n线路数=0\n采样率=0\n采样大小=0\n", "[config]\n", "[other]\nx=1\n"}) {
        openedUrls.clear();
        writeWholeFile(settings, std::span(reinterpret_cast<const std::uint8_t*>(broken), std::strlen(broken)));
        ScriptedResponder::clearShownMessages();
        MainWindow window;
        // The recorder is set to 1, 8000, 8 beforehand, and the repaired file must hold exactly
        // those values. This shows the repair writes the recorder's current format, not fixed
        // defaults.
        window.audioRecorder().setFormat(1, 8000, 8);
        OnMainCreated();
        EXPECT_EQ(repairMessages(), 1) << broken;
        EXPECT_EQ(settingsText(), "[config]\n线路数=1\n采样率=8000\n采样大小=8\n") << broken;
        EXPECT_EQ(openedUrls.size(), 1u) << "the notice runs once, in the inner run";
        EXPECT_EQ(window.clientArea()->height(), 545);
        EXPECT_EQ(window.mainCanvas()->size(), QSize(2, 2));
    }
}

TEST_F(MainCreationTest, SomeZeroValuesAreAppliedAsReadWithoutRepair)
{
    struct Case {
        const char* text;
        AudioFormat expected;
    };
    // Only all-zero or missing values trigger the repair. A partly zero format goes to the
    // recorder as read, and when the recorder refuses it, it keeps 2, 44100, 16.
    const Case cases[] = {
        {"[config]\n线路数=1\n采样率=22050\n采样大小=8\n", {1, 22050, 8}},
        {"[config]\n线路数=0\n采样率=0\n采样大小=8\n", {2, 44100, 16}}, // refused by the recorder
        {"[config]\n线路数=1\n采样率=0\n采样大小=16\n", {2, 44100, 16}},
    };
    for (const Case& c : cases) {
        writeWholeFile(settings, std::span(reinterpret_cast<const std::uint8_t*>(c.text), std::strlen(c.text)));
        ScriptedResponder::clearShownMessages();
        MainWindow window;
        OnMainCreated();
        // Neither a repair message nor a rewrite may happen here; the file must stay byte for byte
        // as written.
        EXPECT_EQ(repairMessages(), 0) << c.text;
        EXPECT_EQ(settingsText(), c.text);
        const AudioFormat f = window.audioRecorder().format();
        EXPECT_EQ(f.channels, c.expected.channels) << c.text;
        EXPECT_EQ(f.sampleRate, c.expected.sampleRate) << c.text;
        EXPECT_EQ(f.sampleSize, c.expected.sampleSize) << c.text;
    }
}

TEST_F(MainCreationTest, UndeletableBrokenSettingsAreRepairedOnlyOnce)
{
    const char* zeros = "[config]\n线路数=0\n采样率=0\n采样大小=0\n";
    writeWholeFile(settings, std::span(reinterpret_cast<const std::uint8_t*>(zeros), std::strlen(zeros)));
    // Root deletes from read-only folders, so make the file itself immutable there.
    const bool root = ::geteuid() == 0;
    if (root) {
        // If chattr fails, for example on a file system without that attribute, the test is
        // skipped rather than failed.
        if (std::system(("chattr +i '" + settings + "' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "the file system cannot make a file undeletable here";
    } else {
        // Without write permission on the folder, the file cannot be removed or replaced there.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    MainWindow window;
    OnMainCreated();
    // Permissions are restored before the checks, so the file can be read and TearDown can remove
    // the folder.
    if (root)
        std::system(("chattr -i '" + settings + "'").c_str());
    else
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    EXPECT_EQ(settingsText(), zeros);
    // Even though the file could not be rewritten, the repair message appears exactly once and is
    // not repeated.
    EXPECT_EQ(repairMessages(), 1);
    EXPECT_EQ(window.clientArea()->height(), 545);
    EXPECT_EQ(window.mainCanvas()->size(), QSize(2, 2));
}

TEST_F(MainCreationTest, ExistingFoldersStayAndMissingOnesComeBack)
{
    // The "kept" subfolder shows whether an existing folder is left alone rather than recreated
    // empty.
    std::filesystem::create_directories(dir / "截屏文件" / "kept");
    MainWindow window;
    OnMainCreated();
    EXPECT_TRUE(std::filesystem::exists(dir / "截屏文件" / "kept"));
    std::filesystem::remove_all(dir / "录象文件");
    // A second window and a second OnMainCreated must recreate the folder that was removed.
    MainWindow second;
    OnMainCreated();
    EXPECT_TRUE(directoryExists((dir / "录象文件").string()));
}
