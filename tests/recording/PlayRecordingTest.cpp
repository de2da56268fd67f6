#include "platform/ScriptedResponder.h"
#include "platform/core/Paths.h"
#include "recording/PlayRecording.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace vornakel;
namespace fs = std::filesystem;

namespace {

void writeScript(const fs::path& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

bool waitForFile(const fs::path& path)
{
    for (int i = 0; i < 200 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(path);
}

} // namespace

// Files that are not executable go to the desktop's opener, which Qt's offscreen platform does not
// have; the integration tests' session records them.
TEST(PlayRecording, AsksInTheRecordingsFolderAndRunsTheChosenFile)
{
    testkit::TemporaryFolder folder;
    setProgramDirectoryForTesting(folder.string());
    const fs::path recordings = folder / "录象文件";

    // Toolbar button 1 does not create the folder; the menu item does, and the dialog opens there.
    ScriptedResponder::answerNextFileDialog(std::nullopt);
    PlayRecordingWithoutFolder();
    EXPECT_FALSE(fs::exists(recordings));
    ScriptedResponder::answerNextFileDialog(std::nullopt);
    PlayRecording();
    ASSERT_TRUE(fs::is_directory(recordings));
    const auto shown = ScriptedResponder::shownFileDialogs().back();
    EXPECT_EQ(shown.filter, QStringLiteral("录象文件(*.exe)|*.exe"));
    EXPECT_EQ(shown.initialFolder, QString::fromStdString(recordings.string()));
    EXPECT_TRUE(shown.title.isEmpty());

    const fs::path player = recordings / "demo.exe";
    writeScript(player, "touch '" + (folder / "played").string() + "'");
    ScriptedResponder::answerNextFileDialog(QString::fromStdString(player.string()));
    PlayRecording();
    EXPECT_TRUE(waitForFile(folder / "played")) << "the executable was not started";

}
