/*
 * Tests the saving of a capture without asking the user. The time-stamped file name and
 * folder-separator helpers are tested on their own. AutoSaveCapture is then run against settings
 * written into config.ini in the fixture's program directory. Each fixture test puts a picture
 * into MainCanvas, runs AutoSaveCapture and checks which folder got a file, its extension and
 * contents, any message shown through ScriptedResponder, and the window state. BMP output is
 * compared byte for byte with the canvas picture, and JPEG output is checked by passing the file
 * to ImageMagick's identify.
 */
#include "AppFixture.h"

#include "app/AutoSave.h"
#include "app/saving/TemporaryPicture.h"
#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

using namespace vornakel;
using namespace vornakel::testkit;
namespace fs = std::filesystem;

namespace {

// Lists a folder's entries, or nothing when the folder does not exist, so a missing folder reads
// as empty instead of making directory_iterator throw.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
    return files;
}

// "<format> <width>x<height>" as ImageMagick's identify reads the file.
std::string identify(const fs::path& file)
{
    // identify's errors are discarded, so a missing tool or an unreadable file gives an empty
    // string, and that fails any comparison with an expected format and size.
    const std::string command = "/usr/bin/identify -format '%m %wx%h' '" + file.string() + "' 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

bool isTimeStamped(const fs::path& file, const std::string& extension)
{
    // Four digits of year, two each of month, day, hour, minute and second, and three of
    // milliseconds, each followed by its unit character; the optional dash and number let a name
    // made unique by a counter still match.
    static const std::regex stamp(R"(\d{4}年\d{2}月\d{2}日\d{2}时\d{2}分\d{2}秒\d{3}毫秒(-\d+)?)");
    return file.extension() == extension && std::regex_match(file.stem().string(), stamp);
}

} // namespace

TEST(TimeStampedFileName, CarriesDateAndTimeZeroPadded)
{
    std::tm time{};
    time.tm_year = 2026 - 1900;
    // tm_mon counts from zero, so 11 must come out as month 12; the single-digit hour, minute and
    // second must come out as 09, 05 and 03, and 42 milliseconds as 042.
    time.tm_mon = 11;
    time.tm_mday = 14;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 3;
    EXPECT_EQ(timeStampedFileName(time, 42), "2026年12月14日09时05分03秒042毫秒");
}

TEST(FolderWithSeparator, EitherSeparatorCountsOnceAndNoneGetsOne)
{
    EXPECT_EQ(folderWithSeparator("/shots"), "/shots/");
    EXPECT_EQ(folderWithSeparator("/shots/"), "/shots/");
    // A trailing backslash is replaced by a slash rather than kept beside a new one.
    EXPECT_EQ(folderWithSeparator("/shots\\"), "/shots/");
}

struct AutoSave : AppFixture {
    fs::path shots() const { return program / "shots"; }
    // The folder the case table expects a file in when Path is empty.
    fs::path screenshotsFolder() const { return program / "截屏文件"; }

    void SetUp() override
    {
        AppFixture::SetUp();
        fs::create_directories(shots());
        fs::create_directories(screenshotsFolder());
    }
    // Writes Method, Path and Mode under Save in the program directory's config.ini, the three
    // values the cases below vary.
    void writeSettings(const std::string& method, const std::string& path, const std::string& mode)
    {
        const std::string file = (program / "config.ini").string();
        writeIniValue(file, "Save", "Method", method);
        writeIniValue(file, "Save", "Path", path);
        writeIniValue(file, "Save", "Mode", mode);
    }
};

TEST_F(AutoSave, ManualModeSavesNothingAndRestoresTheWindow)
{
    // Runs once with no config.ini and once with an empty Method; both must behave as manual mode.
    for (bool withFile : {false, true}) {
        if (withFile)
            writeSettings("", shots().string(), "bmp");
        setCanvasPicture(40, 30);
        window->setWindowState(Qt::WindowMinimized);
        AutoSaveCapture();
        // Manual mode brings a minimised window back to its normal state and writes nothing, not
        // even the temporary BMP.
        EXPECT_EQ(window->windowState(), Qt::WindowNoState) << withFile;
        EXPECT_TRUE(filesIn(shots()).empty()) << withFile;
        EXPECT_TRUE(filesIn(screenshotsFolder()).empty()) << withFile;
        EXPECT_FALSE(fileExists(temporaryBmpPath())) << withFile;
    }
}

TEST_F(AutoSave, AutomaticModeWritesBmpOrJpegIntoTheConfiguredFolder)
{
    struct Case {
        std::string method, path, mode;
        std::string expectedExtension;
        bool intoScreenshotsFolder;
    };
    const std::string folder = shots().string();
    // Method matches in any case, and Path may end in a slash or a backslash. Only a Mode of bmp,
    // in either case, gives .bmp; jpg, png and an empty Mode give .jpg. An empty Path sends the
    // file into the screenshots folder, and in that row even bmp gives .jpg.
    const Case cases[] = {
        {"AUTO", folder, "BMP", ".bmp", false},
        {"Auto", folder + "/", "bmp", ".bmp", false},
        {"auto", folder + "\\", "bmp", ".bmp", false},
        {"auto", folder, "jpg", ".jpg", false},
        {"auto", folder, "png", ".jpg", false},
        {"auto", folder, "", ".jpg", false},
        {"auto", "", "bmp", ".jpg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " [" + c.path + "] " + c.mode);
        // Each case starts with both folders empty, so the single file found belongs to this case.
        for (const fs::path& dir : {shots(), screenshotsFolder()})
            for (const fs::path& file : filesIn(dir))
                fs::remove(file);
        writeSettings(c.method, c.path, c.mode);
        const BmpImage picture = setCanvasPicture(37, 21);
        window->setWindowState(Qt::WindowMinimized);
        AutoSaveCapture();
        EXPECT_EQ(window->windowState(), Qt::WindowMinimized) << "automatic saving leaves the window alone";

        const auto target = filesIn(c.intoScreenshotsFolder ? screenshotsFolder() : shots());
        const auto other = filesIn(c.intoScreenshotsFolder ? shots() : screenshotsFolder());
        ASSERT_EQ(target.size(), 1u);
        EXPECT_TRUE(other.empty());
        EXPECT_TRUE(isTimeStamped(target[0], c.expectedExtension)) << target[0];
        // Nothing landed beside the folder (a name glued to the folder's own name).
        for (const fs::path& file : filesIn(program.path()))
            EXPECT_TRUE(fs::is_directory(file) || file.filename() == "config.ini") << file;
        // A BMP must be the canvas picture unchanged; a JPEG can only be checked for format and
        // size, and the screenshot itself is then expected in the temporary BMP.
        if (c.expectedExtension == ".bmp") {
            EXPECT_EQ(readWholeFile(target[0].string()), picture);
        } else {
            EXPECT_EQ(identify(target[0]), "JPEG 37x21");
            EXPECT_EQ(readWholeFile(temporaryBmpPath()), picture) << "temp.bmp holds the screenshot";
        }
    }
}

TEST_F(AutoSave, AScreenshotThatIsNotSavedIsReportedAndStaysInTheCanvas)
{
    // A folder that is never created, so both the BMP and the JPEG save must fail.
    const std::string missing = (program / "gone").string();
    for (const char* mode : {"bmp", "jpg"}) {
        SCOPED_TRACE(mode);
        writeSettings("auto", missing, mode);
        const BmpImage picture = setCanvasPicture(37, 21);
        ScriptedResponder::clearShownMessages();
        AutoSaveCapture();
        const auto shown = ScriptedResponder::shownMessages();
        ASSERT_EQ(shown.size(), 1u);
        // Exactly one message with these flags, naming the folder with a slash, the extension and
        // the not-found phrase; the canvas keeps its picture and the folder is not made.
        EXPECT_EQ(shown[0].flags, 16);
        const std::string text = shown[0].text.toStdString();
        EXPECT_NE(text.find(missing + "/"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(".") + (mode == std::string("bmp") ? "bmp" : "jpg")), std::string::npos) << text;
        EXPECT_NE(text.find("文件夹或文件不存在"), std::string::npos) << text;
        EXPECT_EQ(window->mainCanvas()->picture(), picture);
        EXPECT_FALSE(fs::exists(missing));
    }
}

TEST_F(AutoSave, CapturesInARowEachKeepTheirOwnFile)
{
    for (const char* mode : {"bmp", "jpg"}) {
        SCOPED_TRACE(mode);
        for (const fs::path& file : filesIn(shots()))
            fs::remove(file);
        writeSettings("auto", shots().string(), mode);
        std::vector<BmpImage> pictures;
        // Widths 20 to 24 give every capture its own size, so five different identify results show
        // that no capture overwrote another, even when two stamps fall in the same millisecond.
        for (int i = 0; i < 5; ++i) {
            pictures.push_back(setCanvasPicture(20 + i, 10));
            AutoSaveCapture();
        }
        const auto saved = filesIn(shots());
        ASSERT_EQ(saved.size(), 5u);
        std::set<std::string> sizes;
        for (const fs::path& file : saved) {
            EXPECT_TRUE(isTimeStamped(file, std::string(".") + mode)) << file;
            sizes.insert(identify(file));
        }
        EXPECT_EQ(sizes.size(), 5u) << "a capture replaced another";
    }
}

TEST_F(AutoSave, AnEmptySelectionSavesNothingAndSaysNothing)
{
    // A zero side, two zero sides and negative sizes all count as an empty selection.
    const std::pair<int, int> sizes[] = {{0, 0}, {0, 30}, {30, 0}, {-3, -3}};
    for (const char* mode : {"bmp", "jpg"}) {
        writeSettings("auto", shots().string(), mode);
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(w) + "x" + std::to_string(h));
            // Only the canvas geometry changes here; no picture is drawn into it.
            moveControl(*window->mainCanvas(), 0, 0, w, h);
            ScriptedResponder::clearShownMessages();
            AutoSaveCapture();
            EXPECT_TRUE(filesIn(shots()).empty());
            EXPECT_TRUE(ScriptedResponder::shownMessages().empty());
        }
    }
}
