/*
 * Builds the setup shared by the picture editor tests: a main canvas either drawn from a known
 * picture or left blank, and a PictureProcessorWindow constructed on it. Tests call open or
 * openBlank first, because every other helper reads the editor canvas or toolbar actions of the
 * window those calls made. SetUp empties the list of shown messages before each test, so message
 * counts start at zero.
 */
#pragma once
// A PictureProcessorWindow opened on a MainCanvas that holds a known picture, and the pictures the
// tests compare with.
#include "picture/PictureGlobals.h"
#include "picture/PictureProcessorWindow.h"
#include "platform/Canvas.h"
#include "platform/ScriptedResponder.h"
#include "platform/core/BmpImage.h"

#include "platform/Dialogs.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>
#include "tests/support/PatternPicture.h"

#include <memory>
#include <random>

namespace vornakel::testkit {

// A w x h BmpImage with every colour byte set to value.
inline BmpImage filledPicture(int w, int h, std::uint8_t value)
{
    BmpImage bmp = makeBmpImage(std::uint32_t(w), std::uint32_t(h));
    const std::size_t stride = bmpRowStride(std::size_t(w));
    // Only the first w * 3 bytes of each row are set. Rows start at kBmpHeaderSize plus y strides,
    // and any padding up to the stride keeps what makeBmpImage put there.
    for (int y = 0; y < h; ++y)
        std::fill_n(bmp.begin() + std::ptrdiff_t(kBmpHeaderSize + std::size_t(y) * stride), w * 3, value);
    return bmp;
}

// A canvas of the picture's size showing it, like MainCanvas after a capture.
inline std::unique_ptr<Canvas> canvasShowing(const BmpImage& picture)
{
    auto canvas = std::make_unique<Canvas>();
    // The canvas size comes from the parsed header, and the canvas is sized before drawing, so the
    // picture covers it exactly from 0, 0.
    auto view = parseBmp24(picture);
    canvas->resize(int(view->width), int(view->height));
    canvas->drawPicture(Picture::load(picture), 0, 0);
    return canvas;
}

inline std::unique_ptr<Canvas> blankCanvas(int w, int h)
{
    auto canvas = std::make_unique<Canvas>();
    canvas->resize(w, h);
    return canvas;
}

struct EditorFixture : ::testing::Test {
    std::unique_ptr<Canvas> mainCanvas;
    std::unique_ptr<PictureProcessorWindow> window;
    BmpImage original;

    void SetUp() override { ScriptedResponder::clearShownMessages(); }

    void open(const BmpImage& picture)
    {
        // original keeps the opened picture so tests can compare against it; openBlank leaves it
        // untouched. The canvas is set before the window because the window is constructed on
        // *mainCanvas.
        original = picture;
        mainCanvas = canvasShowing(picture);
        window = std::make_unique<PictureProcessorWindow>(*mainCanvas);
    }
    void open(int w, int h) { open(patternPicture(w, h)); }
    void openBlank(int w, int h)
    {
        mainCanvas = blankCanvas(w, h);
        window = std::make_unique<PictureProcessorWindow>(*mainCanvas);
    }

    Canvas& editorCanvas() const { return *window->editorCanvas(); }
    BmpImage shown() const { return editorCanvas().picture(); }
    QSize canvasSize() const { return editorCanvas().size(); }
    bool undoEnabled() const { return window->editorButton(PictureProcessorWindow::kUndoButton)->isEnabled(); }
    bool redoEnabled() const { return window->editorButton(PictureProcessorWindow::kRedoButton)->isEnabled(); }
    void click(int index) const { window->editorButton(index)->trigger(); }
};

} // namespace vornakel::testkit
