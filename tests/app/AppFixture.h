#pragma once
// A MainWindow with its commands, a private program directory and folder for temporary files, and
// no command hooks set.
#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "platform/Picture.h"
#include "platform/ScriptedResponder.h"
#include "platform/core/Paths.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/PatternPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace vornakel::testkit {

struct AppFixture : ::testing::Test {
    TemporaryFolder program{"app-program"};
    TemporaryFolder temporary{"app-tmp"};
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        setProgramDirectoryForTesting(program.string());
        ::setenv("TMPDIR", temporary.string().c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR"); // the folder for temporary files goes into TMPDIR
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
