// Saving screenshots on the real program: temporary files that others planted, two instances at
// once, and the messages for pictures that are not saved and folders that cannot be written.
#include "ProgramSession.h"
#include "ProgramWindows.h"

#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornakel;
using namespace vornakel::testing;
namespace fs = std::filesystem;

namespace {

const std::string kMainTitle = "VornakelV1.2";
const std::string kMessageTitle = "Vornakel";
const std::string kSaveDialogTitle = "保存抓屏图片";
constexpr std::size_t kMainButtons = 11;
constexpr std::size_t kSaveButton = 5; // "保存图片"
// Tests run as root in CI; the program then runs as this user, so that files of root's and of
// nobody's are another user's to it.
constexpr uid_t kUser = 4242;
constexpr uid_t kNobody = 65534;

void giveAway(const std::string& path, uid_t user) { ASSERT_EQ(::lchown(path.c_str(), user, user), 0); }

bool runningAsRoot() { return ::geteuid() == 0; }
uid_t programUser() { return runningAsRoot() ? kUser : ::geteuid(); }

std::string textOf(const std::string& path)
{
    const auto bytes = readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string sizeOf(const std::string& picture)
{
    const auto decoded = decodeWithImageMagick(picture);
    return decoded ? std::to_string(decoded->width) + "x" + std::to_string(decoded->height) : "unreadable";
}

// The program on a private desktop, started as programUser() when asked, in automatic JPEG mode.
struct SavingSession {
    XSession session;
    std::size_t logSeen = 0;
    unsigned long mainWindow = 0;

    explicit SavingSession(const std::string& screen = "1920x1080x24")
        : session([&] {
              XSession::Options options = withProgram();
              options.screen = screen;
              return options;
          }())
    {
        writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
        fs::create_directories(shots());
        fs::create_directories(home());
    }

    std::string shots() const { return session.directory() + "/shots"; }
    std::string home() const { return session.directory() + "/user-home"; }

    void automaticJpeg(const std::string& path)
    {
        const std::string config = session.programPath("config.ini");
        writeIniValue(config, "Save", "Method", "auto");
        writeIniValue(config, "Save", "Path", path);
        writeIniValue(config, "Save", "Mode", "jpg");
    }

    // Runs the program as programUser(); the program directory is the user's when ownProgramDir.
    void startAsUser(std::vector<std::string> environment, bool ownProgramDir = true)
    {
        environment.push_back("HOME=" + home());
        if (!runningAsRoot()) {
            if (!ownProgramDir)
                ::chmod(session.programDir().c_str(), 0555);
            session.startProgram(environment);
            return;
        }
        ::chmod(session.directory().c_str(), 0755);
        for (const std::string& path : {shots(), home()})
            ASSERT_EQ(::chown(path.c_str(), kUser, kUser), 0);
        if (ownProgramDir)
            for (const auto& entry : fs::recursive_directory_iterator(session.programDir()))
                ASSERT_EQ(::lchown(entry.path().c_str(), kUser, kUser), 0);
        if (ownProgramDir)
            ASSERT_EQ(::chown(session.programDir().c_str(), kUser, kUser), 0);
        const std::string wrapper = session.directory() + "/as-user";
        std::ofstream(wrapper) << "#!/bin/sh\nexec setpriv --reuid=" << kUser << " --regid=" << kUser
                               << " --clear-groups " << shellQuote(session.programPath("vornakel")) << "\n";
        ::chmod(wrapper.c_str(), 0755);
        session.startProgramFile(wrapper, environment);
    }

    bool waitForMainWindow()
    {
        // Generous: a sanitized build on a busy machine starts slowly.
        mainWindow = session.waitForWindow(kMainTitle, std::chrono::seconds(60));
        return mainWindow != 0;
    }

    // Waits for the program's message box and for every text in what it wrote since the last
    // message, then closes the box. False when either did not come.
    ::testing::AssertionResult closeMessage(const std::vector<std::string>& texts)
    {
        const unsigned long box = session.waitForWindow(kMessageTitle, std::chrono::seconds(15));
        if (box == 0)
            return ::testing::AssertionFailure() << "no message box";
        std::string said;
        const bool complete = XSession::waitUntil([&] {
            const std::string log = textOf(session.programLogFile());
            said = log.substr(std::min(logSeen, log.size()));
            for (const std::string& text : texts)
                if (said.find(text) == std::string::npos)
                    return false;
            return true;
        }, std::chrono::seconds(10));
        logSeen = textOf(session.programLogFile()).size();
        session.xdotool("windowactivate --sync " + std::to_string(box));
        waitUntilActive(session, box);
        session.xdotool("key Return");
        if (!session.waitForNoWindow(kMessageTitle))
            return ::testing::AssertionFailure() << "the message box did not close";
        if (!complete)
            return ::testing::AssertionFailure() << "the message said: " << said;
        return ::testing::AssertionSuccess();
    }

    // No message box shows for a while.
    bool noMessage() { return session.waitForWindow(kMessageTitle, std::chrono::seconds(2)) == 0; }

    bool saveAs(const std::string& path)
    {
        const auto buttons = waitForToolbarButtons(session, mainWindow, kMainButtons);
        if (buttons.size() != kMainButtons)
            return false;
        click(session, buttons[kSaveButton]);
        return chooseFileInDialog(session, kSaveDialogTitle, path);
    }

    std::vector<std::string> savedFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(shots()))
            files.push_back(entry.path().string());
        return files;
    }
};

// An old picture of another size than any screen here: it must never come back as a screenshot.
std::string oldPicture(const XSession& session)
{
    const std::string path = session.directory() + "/old.bmp";
    session.run("/usr/bin/convert -size 302x225 xc:red BMP3:" + shellQuote(path));
    return path;
}

} // namespace

// Something planted where the program keeps "temp.bmp"; the program runs as another user than
// whoever planted it.
struct PlantedTemporaryFile {
    const char* what;
    // sticky: the shared folder for temporary files; own: the program's private folder in it.
    void (*plant)(const std::string& sticky, const std::string& own, const std::string& old);
    bool saved; // else refused with a message that names the private folder
};

class TemporaryFiles : public ::testing::TestWithParam<PlantedTemporaryFile> {};

// F10 with automatic JPEG saving, then save as PNG: the new screen is saved or there is a message,
// never the old picture.
TEST_P(TemporaryFiles, AreNeverReadAsTheScreenshot)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "planting another user's files needs root";
    const PlantedTemporaryFile& c = GetParam();
    SavingSession s;
    const std::string sticky = s.session.directory() + "/sticky";
    fs::create_directory(sticky);
    ::chmod(sticky.c_str(), 01777);
    const std::string own = sticky + "/vornakel-" + std::to_string(kUser);
    c.plant(sticky, own, oldPicture(s.session));
    s.automaticJpeg(s.shots());
    s.startAsUser({"TMPDIR=" + sticky, "XDG_RUNTIME_DIR="});
    ASSERT_TRUE(s.waitForMainWindow());
    ASSERT_EQ(waitForToolbarButtons(s.session, s.mainWindow, kMainButtons).size(), kMainButtons);

    // F10 with automatic JPEG saving.
    s.session.xdotool("key F10");
    if (c.saved) {
        ASSERT_TRUE(XSession::waitUntil([&] { return s.savedFiles().size() == 1 && sizeOf(s.savedFiles()[0]) != "unreadable"; }));
        EXPECT_EQ(sizeOf(s.savedFiles()[0]), "1920x1080");
        EXPECT_TRUE(s.noMessage());
    } else {
        EXPECT_TRUE(s.closeMessage({"图片没有保存", own}));
        EXPECT_TRUE(s.savedFiles().empty());
    }

    // Save as PNG.
    const std::string png = s.shots() + "/saved.png";
    ASSERT_TRUE(s.saveAs(png));
    if (c.saved) {
        ASSERT_TRUE(XSession::waitUntil([&] { return sizeOf(png) != "unreadable"; }));
        EXPECT_EQ(sizeOf(png), "1920x1080");
    } else {
        EXPECT_TRUE(s.closeMessage({"图片没有保存", own}));
        EXPECT_FALSE(fs::exists(png));
    }
}

const PlantedTemporaryFile kPlanted[] = {
    {"another user's temp.bmp in the sticky folder",
     [](const std::string& sticky, const std::string&, const std::string& old) {
         fs::copy_file(old, sticky + "/temp.bmp");
         giveAway(sticky + "/temp.bmp", kNobody);
     },
     true},
    {"another user's folder where the private folder goes",
     [](const std::string&, const std::string& own, const std::string& old) {
         fs::create_directory(own);
         ::chmod(own.c_str(), 0777);
         fs::copy_file(old, own + "/temp.bmp");
         giveAway(own + "/temp.bmp", kNobody);
         giveAway(own, kNobody);
     },
     false},
    {"a link to another BMP",
     [](const std::string& sticky, const std::string& own, const std::string& old) {
         fs::create_directory(own);
         ::chmod(own.c_str(), 0700);
         fs::copy_file(old, sticky + "/other.bmp");
         fs::create_symlink(sticky + "/other.bmp", own + "/temp.bmp");
         giveAway(own + "/temp.bmp", kUser);
         giveAway(own, kUser);
     },
     false},
    {"a folder",
     [](const std::string&, const std::string& own, const std::string&) {
         fs::create_directories(own + "/temp.bmp");
         ::chmod(own.c_str(), 0700);
         giveAway(own + "/temp.bmp", kUser);
         giveAway(own, kUser);
     },
     false},
    {"a FIFO",
     [](const std::string&, const std::string& own, const std::string&) {
         fs::create_directory(own);
         ::chmod(own.c_str(), 0700);
         ASSERT_EQ(::mkfifo((own + "/temp.bmp").c_str(), 0600), 0);
         giveAway(own + "/temp.bmp", kUser);
         giveAway(own, kUser);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Saving, TemporaryFiles, ::testing::ValuesIn(kPlanted),
                         [](const auto& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(Saving, TwoInstancesAtOnceKeepTheirOwnTemporaryFiles)
{
    SavingSession large("1920x1080x24");
    SavingSession small("1280x720x24");
    // One shared folder for temporary files, as for one user on one machine.
    const std::string shared = large.session.directory() + "/shared";
    ::mkdir(shared.c_str(), 0700);
    for (SavingSession* s : {&large, &small}) {
        s->automaticJpeg(s->shots());
        s->session.startProgram({"XDG_RUNTIME_DIR=" + shared, "TMPDIR=" + shared});
        ASSERT_TRUE(s->waitForMainWindow());
    }
    large.session.xdotool("key F10");
    small.session.xdotool("key F10");
    for (SavingSession* s : {&large, &small})
        ASSERT_TRUE(XSession::waitUntil([&] { return s->savedFiles().size() == 1 && sizeOf(s->savedFiles()[0]) != "unreadable"; }));
    EXPECT_EQ(sizeOf(large.savedFiles()[0]), "1920x1080");
    EXPECT_EQ(sizeOf(small.savedFiles()[0]), "1280x720");

    std::multiset<std::string> temporaryPictures;
    for (const auto& entry : fs::recursive_directory_iterator(shared))
        if (entry.path().filename() == "temp.bmp")
            temporaryPictures.insert(sizeOf(entry.path().string()));
    EXPECT_EQ(temporaryPictures, (std::multiset<std::string>{"1280x720", "1920x1080"}));
}

TEST(Saving, APictureThatIsNotSavedIsReportedAndCanBeSavedAgain)
{
    SavingSession s;
    const std::string missing = s.session.directory() + "/missing";
    s.automaticJpeg(missing);
    s.session.startProgram();
    ASSERT_TRUE(s.waitForMainWindow());
    ASSERT_EQ(waitForToolbarButtons(s.session, s.mainWindow, kMainButtons).size(), kMainButtons);

    s.session.xdotool("key F10");
    EXPECT_TRUE(s.closeMessage({"图片没有保存", missing + "/", ".jpg", "文件夹或文件不存在"}));

    ASSERT_TRUE(s.saveAs(missing + "/a.png"));
    EXPECT_TRUE(s.closeMessage({"图片没有保存", missing + "/a.png", "文件夹或文件不存在"}));

    ASSERT_TRUE(s.saveAs(s.shots() + "/shot.jpeg"));
    EXPECT_TRUE(s.closeMessage({s.shots() + "/shot.jpeg", "“jpeg”", "bmp、jpg、tiff、png、ppm、pgm、pbm、pcx、pics、sgi"}));

    // The screenshot is still in MainCanvas: saved again under a name without an extension, with
    // the PNG filter picked, it becomes a PNG of the whole screen.
    const auto buttons = waitForToolbarButtons(s.session, s.mainWindow, kMainButtons);
    ASSERT_EQ(buttons.size(), kMainButtons);
    click(s.session, buttons[kSaveButton]);
    const unsigned long dialog = s.session.waitForWindow(kSaveDialogTitle);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(waitUntilActive(s.session, dialog));
    s.session.xdotool("key ctrl+a");
    s.session.xdotool("type --delay 5 " + shellQuote(s.shots() + "/region2"));
    // Each step waits for what the last one shows, however slowly the program runs: a click while
    // the name's completion list shows only closes the list, keys typed before the file type list
    // has opened land in the name, and a Return before the list has closed goes to the list.
    ASSERT_TRUE(waitForNoPopup(s.session)) << "the completion list stays open";
    // The file type list lies at the dialog's bottom, between its label and the buttons.
    const auto box = s.session.windowGeometry(dialog);
    ASSERT_TRUE(box);
    click(s.session, {box->x + box->width / 2, box->y + box->height - 24});
    ASSERT_TRUE(waitForPopup(s.session)) << "the file type list did not open";
    s.session.xdotool("type PNG");
    s.session.xdotool("key Return");
    ASSERT_TRUE(waitForNoPopup(s.session)) << "the file type list stays open";
    s.session.xdotool("key Return");
    ASSERT_TRUE(s.session.waitForNoWindow(kSaveDialogTitle));
    const std::string png = s.shots() + "/region2.png";
    ASSERT_TRUE(XSession::waitUntil([&] { return sizeOf(png) != "unreadable"; }))
        << "no region2.png; the folder holds: " << ::testing::PrintToString(s.savedFiles());
    EXPECT_EQ(s.session.run("/usr/bin/identify -format %m " + shellQuote(png)).output, "PNG");
    EXPECT_EQ(sizeOf(png), "1920x1080");
    EXPECT_FALSE(fs::exists(s.shots() + "/region2.bmp"));
    EXPECT_TRUE(s.noMessage());
}

TEST(Saving, AProgramFolderThatCannotBeWrittenIsNamedOnceAtStart)
{
    SavingSession s;
    s.startAsUser({}, /*ownProgramDir=*/false);
    ASSERT_TRUE(s.waitForMainWindow());
    EXPECT_TRUE(s.closeMessage({"程序文件夹“" + s.session.programDir() + "”不能写入", "（没有权限）", "皮肤",
                                "config.ini", "配置.ini", s.session.programPath("截屏文件"),
                                s.session.programPath("录象文件")}));
    EXPECT_TRUE(s.noMessage()) << "said once";
    EXPECT_FALSE(fs::exists(s.session.programPath("截屏文件")));
}
