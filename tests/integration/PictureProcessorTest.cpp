#include "ProgramSession.h"
#include "ProgramWindows.h"

#include "picture/pixels/ColourRoutines.h"
#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <gtest/gtest.h>

#include <random>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

// A picture with strong colours, so that a saturation change shows in every pixel.
BmpImage colourfulPicture(int w, int h)
{
    BmpImage bmp = makeBmpImage(std::uint32_t(w), std::uint32_t(h));
    std::mt19937 random(5);
    const std::size_t stride = bmpRowStride(std::size_t(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            bmp[kBmpHeaderSize + std::size_t(y) * stride + std::size_t(x)] = std::uint8_t(random());
    return bmp;
}

const std::string kMainTitle = "VornakelV1.2";
const std::string kEditorTitle = "Vornakel---图片处理器";
const std::string kFileDialogTitle = "保存抓屏图片";
const std::string kSaturationTitle = "图片处理器---饱和度调整";

// Buttons as drawn from the left, separators left out.
constexpr std::size_t kMainButtons = 11;
constexpr std::size_t kMainProcessorButton = 7; // "图片处理"
constexpr std::size_t kEditorButtons = 12;
constexpr std::size_t kEditorOpenButton = 0;       // "打开"
constexpr std::size_t kEditorSaveAsButton = 1;     // "另存为"
constexpr std::size_t kEditorSaturationButton = 8; // "饱和度", its right end opens the colour menu

} // namespace

TEST(PictureProcessor, SaturationThroughAdjustDialogIsSavedAsThePixelRoutineComputesIt)
{
    XSession session(withProgram());
    writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
    const BmpImage source = colourfulPicture(120, 90);
    const std::string sourcePath = session.directory() + "/source.bmp";
    const std::string savedPath = session.directory() + "/saved.bmp";
    ASSERT_TRUE(writeWholeFile(sourcePath, source));

    session.startProgram();
    const unsigned long mainWindow = session.waitForWindow(kMainTitle);
    ASSERT_NE(mainWindow, 0u);
    const auto mainButtons = waitForToolbarButtons(session, mainWindow, kMainButtons);
    ASSERT_EQ(mainButtons.size(), kMainButtons) << "MainToolbar's buttons not found";
    click(session, mainButtons[kMainProcessorButton]);

    const unsigned long editor = session.waitForWindow(kEditorTitle);
    ASSERT_NE(editor, 0u) << "PictureProcessorWindow did not open";
    ASSERT_TRUE(waitUntilMaximised(session, editor)) << "PictureProcessorWindow is not maximised";
    const auto editorButtons = waitForToolbarButtons(session, editor, kEditorButtons);
    ASSERT_EQ(editorButtons.size(), kEditorButtons) << "EditorToolbar's buttons not found";

    click(session, editorButtons[kEditorOpenButton]);
    ASSERT_TRUE(chooseFileInDialog(session, kFileDialogTitle, sourcePath)) << "PictureOpenDialog";
    // EditorCanvas is a native window: it takes the picture's size.
    ASSERT_TRUE(XSession::waitUntil([&] { return childWindowOfSize(session, editor, 120, 90).has_value(); }))
        << "the picture was not opened";

    // On the caption, away from the drop-down part at the button's right end.
    ScreenPoint saturation = editorButtons[kEditorSaturationButton];
    saturation.x -= 8;
    click(session, saturation);
    const unsigned long adjust = session.waitForWindow(kSaturationTitle);
    ASSERT_NE(adjust, 0u) << "AdjustDialog did not open";
    ASSERT_TRUE(waitUntilActive(session, adjust));
    // The dialog opens with the focus on the page's slider. The keys set a known value: Home 0, six
    // page steps of 10 and four single steps give 64, an amount of -36.
    session.xdotool("key --delay 20 Home Prior Prior Prior Prior Prior Prior Right Right Right Right");
    constexpr int kAmount = -36;
    session.xdotool("key Return"); // the default button "确 定"
    ASSERT_TRUE(session.waitForNoWindow(kSaturationTitle)) << "AdjustDialog did not close";

    click(session, editorButtons[kEditorSaveAsButton]);
    ASSERT_TRUE(chooseFileInDialog(session, kFileDialogTitle, savedPath)) << "PictureSaveDialog";
    ASSERT_TRUE(XSession::waitUntil([&] { return fileExists(savedPath); }));

    const auto saved = decodeWithImageMagick(savedPath);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(*saved == rgbFromBmp(pixels::ApplySaturation(source, 120, 90, kAmount)))
        << "the saved picture is not the source with saturation " << kAmount;
    EXPECT_FALSE(*saved == rgbFromBmp(source));
}
