#pragma once
// A MainWindow with its commands, a private program directory and folder for temporary files, and
// no command hooks set.
#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "platform/Picture.h"
#include "platform/ScriptedResponder.h"
#include "platform/core/Paths.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace vornakel::testkit {

// A w x h picture whose bytes all differ from their neighbours.
inline BmpImage patternPicture(std::uint32_t w, std::uint32_t h, std::uint32_t seed = 7)
{
    BmpImage bmp = makeBmpImage(w, h);
    std::mt19937 random(seed);
    const std::size_t stride = bmpRowStride(w);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w * 3; ++x)
            bmp[kBmpHeaderSize + y * stride + x] = std::uint8_t(random());
    return bmp;
}

struct AppFixture : ::testing::Test {
    TemporaryFolder program{"app-program"};
    TemporaryFolder temporary{"app-tmp"};
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        setProgramDirectoryForTesting(program.string());
        ::setenv("TMPDIR", temporary.string().c_str(), 1);
        mainCommandHooks() = {};
        ScriptedResponder::clearShownMessages();
        window = std::make_unique<MainWindow>();
        installMainCommands(*window);
    }
    void TearDown() override
    {
        window.reset();
        mainCommandHooks() = {};
        setProgramDirectoryForTesting({});
        ::unsetenv("TMPDIR");
    }

    // Puts a picture of this size into MainCanvas, as a capture does.
    BmpImage setCanvasPicture(int w, int h)
    {
        Canvas& canvas = *window->mainCanvas();
        moveControl(canvas, 0, 0, w, h);
        const BmpImage picture = patternPicture(std::uint32_t(w), std::uint32_t(h));
        canvas.drawPicture(Picture::load(picture), 0, 0);
        return picture;
    }
};

} // namespace vornakel::testkit
