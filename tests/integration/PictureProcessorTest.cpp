#include "XSession.h"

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

void click(const XSession& session, int x, int y)
{
    session.xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// Types a path into the focused name field of a file dialog and confirms it.
void chooseFile(const XSession& session, const std::string& path)
{
    session.xdotool("key --clearmodifiers ctrl+a");
    session.xdotool("type --delay 5 '" + path + "'");
    session.xdotool("key Return");
}

// Centre of EditorToolbar's button, in the client area of the maximised PictureProcessorWindow.
// The toolbar starts at (8, 8); its text buttons are laid out by the style.
int toolbarButtonX(int index) { return 8 + 6 + index * 40 + 20; }
constexpr int kToolbarButtonY = 8 + 20;

} // namespace

TEST(PictureProcessor, SaturationThroughAdjustDialogIsSavedAsThePixelRoutineComputesIt)
{
    GTEST_SKIP() << "waits for MainWindow's toolbar button 10 opening PictureProcessorWindow (wiring on main)";

    XSession session;
    writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
    const BmpImage source = colourfulPicture(120, 90);
    const std::string sourcePath = session.directory() + "/source.bmp";
    const std::string savedPath = session.directory() + "/saved.bmp";
    ASSERT_TRUE(writeWholeFile(sourcePath, source));

    session.startProgram();
    const unsigned long mainWindow = session.waitForWindow("VornakelV1.2");
    ASSERT_NE(mainWindow, 0u);
    const auto main = session.windowGeometry(mainWindow);
    ASSERT_TRUE(main);
    // MainToolbar button 10, "图片处理".
    click(session, main->x + 10 * 40 + 20, main->y + 20);
    const unsigned long editor = session.waitForWindow("Vornakel---图片处理器");
    ASSERT_NE(editor, 0u) << "PictureProcessorWindow did not open";
    const auto area = session.windowGeometry(editor);
    ASSERT_TRUE(area);

    // Open the picture (button 0).
    click(session, area->x + toolbarButtonX(0), area->y + kToolbarButtonY);
    ASSERT_NE(session.waitForWindow("保存抓屏图片"), 0u);
    chooseFile(session, sourcePath);

    // Saturation (button 11): one page step up on the slider, then OK.
    click(session, area->x + toolbarButtonX(11) - 8, area->y + kToolbarButtonY);
    const unsigned long adjust = session.waitForWindow("图片处理器---饱和度调整");
    ASSERT_NE(adjust, 0u);
    const auto dialog = session.windowGeometry(adjust);
    ASSERT_TRUE(dialog);
    click(session, dialog->x + 270, dialog->y + 255); // right of the thumb: +10
    click(session, dialog->x + 240, dialog->y + 296); // "确 定"
    ASSERT_TRUE(XSession::waitUntil([&] { return session.run("xdotool search --name '图片处理器---饱和度调整'").exitCode != 0; }));

    // Save as BMP (button 1) through MainWindow's PictureSaveDialog.
    click(session, area->x + toolbarButtonX(1), area->y + kToolbarButtonY);
    ASSERT_NE(session.waitForWindow("保存抓屏图片"), 0u);
    chooseFile(session, savedPath);
    ASSERT_TRUE(XSession::waitUntil([&] { return fileExists(savedPath); }));

    const auto saved = decodeWithImageMagick(savedPath);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, rgbFromBmp(pixels::ApplySaturation(source, 120, 90, 10)));
}
