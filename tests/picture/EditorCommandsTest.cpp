/*
 * Exercises the editor window's commands outside AdjustDialog: negative with its one-step undo and
 * redo, a resizing change recorded through recordChange, and opening BMP, JPEG and GIF files. It
 * also covers rejecting files that cannot be shown, the drop-down arrow on the saturation button,
 * and save-as. History is held in UndoPicture and RedoPicture, with UndoSize and RedoSize for
 * resizing changes, and the undo and redo buttons switch between them. ScriptedResponder answers
 * and records file dialogs and message boxes, so each click runs to its end without a user.
 */
#include "EditorFixture.h"
#include "tests/support/TemporaryFolder.h"

#include "platform/core/Files.h"

#include <QImage>

#include <cstdlib>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace vornakel;
using namespace vornakel::testkit;

namespace {

using Window = PictureProcessorWindow;

// Every colour byte turned into 255 minus itself.
BmpImage negativeOf(BmpImage picture, int w, int h)
{
    // XOR with 0xFF equals 255 minus the byte; the loop covers only the w*3 colour bytes of each
    // row, leaving row padding as it was.
    const std::size_t stride = bmpRowStride(std::size_t(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            picture[kBmpHeaderSize + std::size_t(y) * stride + std::size_t(x)] ^= 0xFF;
    return picture;
}

// A change that gives the canvas a new size, recorded as the resize command records it.
void shrinkToHalf(Window& window)
{
    Canvas& canvas = *window.editorCanvas();
    // With Change::NewSize the window records UndoSize, RedoSize and LastChangeResized, as the
    // resize test checks; the lambda loads UndoPicture, halves the canvas through moveControl and
    // draws the loaded picture scaled to the new size.
    window.recordChange(Window::Change::NewSize, [&canvas] {
        const Picture picture = Picture::load(UndoPicture);
        moveControl(canvas, {}, {}, canvas.width() / 2, canvas.height() / 2);
        canvas.drawPicture(picture, 0, 0, canvas.width(), canvas.height());
    });
}

} // namespace

TEST_F(EditorFixture, NegativeUndoRedoAlternateOverTheSamePair)
{
    open(37, 21);
    const BmpImage negative = negativeOf(original, 37, 21);
    click(Window::kNegativeButton);
    EXPECT_EQ(shown(), negative);
    EXPECT_EQ(UndoPicture, original);
    EXPECT_EQ(RedoPicture, negative);
    EXPECT_EQ(LastChangeResized, 0);
    EXPECT_TRUE(undoEnabled());
    EXPECT_FALSE(redoEnabled());

    // Two rounds show that undo and redo switch over the same pair more than once.
    for (int round = 0; round < 2; ++round) {
        click(Window::kUndoButton);
        EXPECT_EQ(shown(), original);
        EXPECT_FALSE(undoEnabled());
        EXPECT_TRUE(redoEnabled());
        click(Window::kRedoButton);
        EXPECT_EQ(shown(), negative);
        EXPECT_TRUE(undoEnabled());
        EXPECT_FALSE(redoEnabled());
    }
    // The disabled button does nothing.
    click(Window::kRedoButton);
    EXPECT_EQ(shown(), negative);
}

TEST_F(EditorFixture, AChangeAfterUndoReplacesRedo)
{
    open(16, 9);
    click(Window::kNegativeButton);
    click(Window::kUndoButton);
    ASSERT_TRUE(redoEnabled());
    // A new change after undo overwrites RedoPicture with its own result and disables redo.
    click(Window::kNegativeButton);
    EXPECT_FALSE(redoEnabled());
    EXPECT_TRUE(undoEnabled());
    EXPECT_EQ(UndoPicture, original);
    EXPECT_EQ(RedoPicture, negativeOf(original, 16, 9));
}

TEST_F(EditorFixture, UndoOfAResizingChangeRestoresTheSizeAndCentres)
{
    open(800, 600);
    // In a 546x339 box the 400x300 result sits at (546-400)/2 = 73 and (339-300)/2 = 19.5,
    // truncated to 19.
    moveControl(*window->editorPictureBox(), {}, {}, 546, 339);
    shrinkToHalf(*window);
    EXPECT_EQ(LastChangeResized, 1);
    EXPECT_EQ(UndoSize, (PictureSize{800, 600}));
    EXPECT_EQ(RedoSize, (PictureSize{400, 300}));
    EXPECT_EQ(canvasSize(), QSize(400, 300));
    EXPECT_EQ(editorCanvas().pos(), QPoint(73, 19));
    const BmpImage shrunk = shown();

    click(Window::kUndoButton);
    EXPECT_EQ(canvasSize(), QSize(800, 600));
    // Back at 800x600: (546-800)/2 = -127 and (339-600)/2 = -130.5, truncated to -130; the scroll
    // maximum is 800 - 546 + 3 = 257.
    EXPECT_EQ(editorCanvas().pos(), QPoint(-127, -130));
    EXPECT_EQ(window->hScrollMaximum(), 257);
    EXPECT_EQ(shown(), original);
    click(Window::kRedoButton);
    EXPECT_EQ(canvasSize(), QSize(400, 300));
    EXPECT_EQ(shown(), shrunk);

    // A negative after the resize keeps the size on undo.
    click(Window::kNegativeButton);
    // The negative keeps the size, so LastChangeResized drops to 0 and its undo does not resize.
    EXPECT_EQ(LastChangeResized, 0);
    click(Window::kUndoButton);
    EXPECT_EQ(canvasSize(), QSize(400, 300));
    EXPECT_EQ(shown(), shrunk);
}

struct OpenFixture : EditorFixture {
    // Each open test gets its own temporary folder for the files it writes.
    TemporaryFolder folder{"editor-open"};
};

TEST_F(OpenFixture, OpenShowsBmpJpegAndGifFilesAtTheirSizeAndStartsAFreshHistory)
{
    open(40, 30);
    // A change before opening leaves history that the open must clear.
    click(Window::kNegativeButton);
    const BmpImage bmpFile = patternPicture(601, 401, 3);
    ASSERT_TRUE(writeWholeFile((folder / "a.bmp").string(), bmpFile));
    const QImage photo = Picture::load(patternPicture(64, 48, 4)).image();
    ASSERT_TRUE(photo.save(QString::fromStdString((folder / "b.jpg").string()), "JPEG"));
    // Qt writes no GIF: ImageMagick makes one.
    ASSERT_EQ(std::system(("convert " + (folder / "b.jpg").string() + " " + (folder / "c.gif").string()).c_str()), 0);

    ScriptedResponder::answerNextFileDialog(QString::fromStdString((folder / "a.bmp").string()));
    click(Window::kOpenButton);
    const auto dialog = ScriptedResponder::shownFileDialogs().back();
    // The file dialog gets a fixed title, default name and filter string, and no initial folder.
    EXPECT_EQ(dialog.title, QStringLiteral("保存抓屏图片"));
    EXPECT_EQ(dialog.defaultName, QStringLiteral("未命名"));
    EXPECT_EQ(dialog.filter, QStringLiteral("图象文件(*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif"));
    EXPECT_TRUE(dialog.initialFolder.isEmpty());
    EXPECT_EQ(canvasSize(), QSize(601, 401));
    EXPECT_EQ(shown(), bmpFile);
    EXPECT_EQ(UndoPicture, bmpFile);
    EXPECT_FALSE(undoEnabled());
    EXPECT_FALSE(redoEnabled());
    EXPECT_TRUE(RedoPicture.empty());
    // The same width minus box width plus 3 rule as in the resize test.
    EXPECT_EQ(window->hScrollMaximum(), 601 - window->editorPictureBox()->width() + 3);

    for (const char* name : {"b.jpg", "c.gif"}) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        ScriptedResponder::answerNextFileDialog(QString::fromStdString(path));
        click(Window::kOpenButton);
        // JPEG and GIF files are compared with the same file decoded by Picture::load, not with
        // the pattern they came from.
        const Picture expected = Picture::load(readWholeFile(path));
        EXPECT_EQ(canvasSize(), QSize(64, 48));
        EXPECT_EQ(editorCanvas().composedImage(), expected.image());
        EXPECT_EQ(UndoPicture, readWholeFile(path)); // the file's bytes as stored
    }
    // Undo after a change draws the opened picture again.
    click(Window::kNegativeButton);
    click(Window::kUndoButton);
    EXPECT_EQ(editorCanvas().composedImage(), Picture::load(readWholeFile((folder / "c.gif").string())).image());
}

TEST_F(OpenFixture, UnreadableOrForeignFilesLeaveEverythingAsItWas)
{
    open(40, 30);
    click(Window::kNegativeButton);
    // Negative then undo leaves undo disabled and redo enabled, a state that every failed open
    // must keep.
    click(Window::kUndoButton);
    const BmpImage before = shown();
    const QPoint place = editorCanvas().pos();
    const BmpImage undoBefore = UndoPicture, redoBefore = RedoPicture;

    const std::string text = (folder / "notes.bmp").string();
    ASSERT_TRUE(writeWholeFile(text, std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}));
    const std::string empty = (folder / "empty.jpg").string();
    ASSERT_TRUE(writeWholeFile(empty, std::vector<std::uint8_t>{}));
    BmpImage headerOnly = patternPicture(50, 50);
    headerOnly.resize(kBmpHeaderSize);
    const std::string cut = (folder / "header-only.bmp").string();
    ASSERT_TRUE(writeWholeFile(cut, headerOnly));

    // Wider than a window can be, and pixel rows that stop half-way.
    const std::string wide = (folder / "wide.bmp").string();
    // 40000 pixels exceed the 32767 allowed per side.
    ASSERT_TRUE(writeWholeFile(wide, filledPicture(40000, 2, 0x33)));
    BmpImage halfRows = patternPicture(81, 61);
    // Keeps the header and half of the pixel bytes.
    halfRows.resize(kBmpHeaderSize + (halfRows.size() - kBmpHeaderSize) / 2);
    const std::string halfCut = (folder / "half.bmp").string();
    ASSERT_TRUE(writeWholeFile(halfCut, halfRows));

    const std::pair<std::string, const char*> cases[] = {
        {text, "不是BMP、JPEG或GIF图片"},
        {empty, "不是BMP、JPEG或GIF图片"},
        {cut, "不完整"},
        {(folder / "missing.gif").string(), "不能读取"},
        {folder.string(), "不能读取"},
        {wide, "图片太大(40000×2像素)。能打开的图片每边最多32767像素,总共最多268435456像素"},
        {halfCut, "不完整"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        ScriptedResponder::clearShownMessages();
        ScriptedResponder::answerNextFileDialog(QString::fromStdString(path));
        click(Window::kOpenButton);
        const auto messages = ScriptedResponder::shownMessages();
        // Each failed open shows exactly one message, with a fixed prefix and the case's reason in
        // it.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].flags, 16);
        EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("无法打开这个文件:")));
        EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(reason))) << messages[0].text.toStdString();
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(editorCanvas().pos(), place);
        EXPECT_EQ(UndoPicture, undoBefore);
        EXPECT_EQ(RedoPicture, redoBefore);
        EXPECT_FALSE(undoEnabled());
        EXPECT_TRUE(redoEnabled());
    }
    // A cancelled dialog changes nothing and says nothing.
    ScriptedResponder::clearShownMessages();
    click(Window::kOpenButton);
    EXPECT_TRUE(ScriptedResponder::shownMessages().empty());
    EXPECT_EQ(shown(), before);
}

TEST_F(EditorFixture, TheArrowOfButtonElevenOpensChannelMenuAfterTheTest)
{
    open(30, 20);
    window->show();
    DropDownToolButton* button = window->saturationButton();
    // arrowRect must be non-empty so the click lands on the drop-down part and not the main
    // button.
    ASSERT_FALSE(button->arrowRect().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->arrowRect().center());
    // With a normal picture the arrow opens the channel menu and no message appears.
    EXPECT_TRUE(window->channelMenu()->isVisible());
    EXPECT_TRUE(ScriptedResponder::shownMessages().empty());
    window->channelMenu()->hide();

    // After a blank 2x2 picture is opened, the same click shows one message and the menu stays
    // hidden.
    openBlank(2, 2);
    window->show();
    QTest::mouseClick(window->saturationButton(), Qt::LeftButton, {}, window->saturationButton()->arrowRect().center());
    EXPECT_FALSE(window->channelMenu()->isVisible());
    EXPECT_EQ(ScriptedResponder::shownMessages().size(), 1u);
}

TEST_F(OpenFixture, SaveAsWritesTheEditedPictureThroughThePictureSaveDialog)
{
    open(33, 17);
    click(Window::kNegativeButton);
    const std::string path = (folder / "edited.bmp").string();
    ScriptedResponder::answerNextFileDialog(QString::fromStdString(path));
    click(Window::kSaveAsButton);
    EXPECT_EQ(ScriptedResponder::shownFileDialogs().back().title, QStringLiteral("保存抓屏图片"));
    // The saved file matches the negated BMP byte for byte.
    EXPECT_EQ(readWholeFile(path), shown());
}
