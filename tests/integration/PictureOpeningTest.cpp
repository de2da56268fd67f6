/*
 * Integration tests of how PictureProcessorWindow opens picture files. filledBmp builds a
 * single-colour BMP in memory. makeQuadrants writes a four-colour picture through netpbm shell
 * commands, and readWithNetpbm decodes a saved BMP back to its size and sampled pixels. Editor
 * drives the running program: start must come first, since it opens the editor from MainWindow's
 * toolbar and collects the editor's buttons that openFile, saveAs and dismissMessage click. Each
 * file is opened after a small known picture and the result is saved and read back, and a FIFO and
 * a device are checked to be refused at once.
 */
#include "ProgramSession.h"
#include "ProgramWindows.h"

#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

const std::string kMainTitle = "VornakelV1.2";
const std::string kEditorTitle = "Vornakel---图片处理器";
const std::string kFileDialogTitle = "保存抓屏图片";
const std::string kMessageTitle = "Vornakel";

// Indexes into the button list from waitForToolbarButtons; the counts must equal the number of
// buttons found or start fails.
constexpr std::size_t kMainButtons = 11;
constexpr std::size_t kMainProcessorButton = 7;
constexpr std::size_t kEditorButtons = 12;
constexpr std::size_t kEditorOpenButton = 0;
constexpr std::size_t kEditorSaveAsButton = 1;

using Rgb = std::array<int, 3>;

// The picture opened before each file of the table: whatever the file fails to cover must not
// show this.
constexpr int kEarlierWidth = 64, kEarlierHeight = 48;
constexpr Rgb kEarlierColour{0xE0, 0x10, 0xD0};

// BMP stores each pixel blue, green, red, so colour[2 - c] puts blue at byte 0. For example, x =
// 2, c = 0 writes row byte 6 with colour[2]. Rows advance by bmpRowStride, and padding bytes are
// left as makeBmpImage made them.
BmpImage filledBmp(int w, int h, Rgb colour)
{
    BmpImage bmp = makeBmpImage(std::uint32_t(w), std::uint32_t(h));
    const std::size_t stride = bmpRowStride(std::size_t(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                bmp[kBmpHeaderSize + std::size_t(y) * stride + std::size_t(3 * x + c)] = std::uint8_t(colour[2 - c]);
    return bmp;
}

// Four quadrants of clearly different colours, made with netpbm (which streams, so any size works).
constexpr std::array<Rgb, 4> kQuadrants{{{0xC0, 0x30, 0x20}, {0x20, 0x40, 0xD0}, {0x30, 0xB0, 0x40}, {0xF0, 0xE0, 0x30}}};

// Builds one shell command: four ppmmake tiles of w/2 by h/2 are joined into a top and a bottom
// row, stacked, and piped through encoder. For 7000 x 5000, each tile is 3500 x 2500. Every step
// is chained with &&, so "ok" is printed only if all succeeded.
bool makeQuadrants(const XSession& session, int w, int h, const std::string& path, const std::string& encoder)
{
    const std::string dir = session.directory();
    std::string command;
    for (std::size_t q = 0; q < 4; ++q) {
        const Rgb& c = kQuadrants[q];
        char colour[32];
        std::snprintf(colour, sizeof colour, "rgb:%02x/%02x/%02x", c[0], c[1], c[2]);
        command += "ppmmake " + std::string(colour) + " " + std::to_string(w / 2) + " " + std::to_string(h / 2) +
                   " > " + dir + "/q" + std::to_string(q) + ".ppm && ";
    }
    command += "pnmcat -lr " + dir + "/q0.ppm " + dir + "/q1.ppm > " + dir + "/top.ppm && pnmcat -lr " + dir +
               "/q2.ppm " + dir + "/q3.ppm > " + dir + "/bottom.ppm && pnmcat -tb " + dir + "/top.ppm " + dir +
               "/bottom.ppm | " + encoder + " > " + shellQuote(path) + " 2>/dev/null && rm " + dir + "/*.ppm && echo ok";
    return session.run(command).output.find("ok") != std::string::npos;
}

// Size and pixels of a BMP file as netpbm reads them; the file is decoded once.
struct NetpbmReading {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
};

// Converts the file to PPM once and reads its size from pnmfile, then cuts a 1 x 1 region at each
// point and prints it as plain PPM. Pixels come back in the order of points, and any parse failure
// gives nullopt.
std::optional<NetpbmReading> readWithNetpbm(const XSession& session, const std::string& path,
                                            const std::vector<std::pair<int, int>>& points)
{
    const std::string ppm = session.directory() + "/readback.ppm";
    NetpbmReading reading;
    const std::string info = session.run("bmptopnm " + shellQuote(path) + " 2>/dev/null > " + ppm + " && pnmfile " + ppm).output;
    // pnmfile reports the size as "W by H". by < 1 keeps by - 1 from wrapping, and find_last_of
    // steps back from the width's last digit to the space in front of it, where sscanf then
    // starts.
    const auto by = info.find(" by ");
    if (by == std::string::npos || by < 1)
        return std::nullopt;
    if (std::sscanf(info.c_str() + info.find_last_of(' ', by - 1), "%d by %d", &reading.width, &reading.height) != 2)
        return std::nullopt;
    for (const auto& [x, y] : points) {
        const std::string out = session
                                    .run("pamcut " + std::to_string(x) + " " + std::to_string(y) + " 1 1 " + ppm +
                                         " 2>/dev/null | pnmtoplainpnm")
                                    .output;
        // "P3\n1 1\n255\nR G B"
        Rgb rgb{};
        int w = 0, h = 0, max = 0;
        // A space in the sscanf format matches any run of whitespace, newlines included, so the
        // three header lines and the values parse in one call.
        if (std::sscanf(out.c_str(), "P3 %d %d %d %d %d %d", &w, &h, &max, &rgb[0], &rgb[1], &rgb[2]) != 6)
            return std::nullopt;
        reading.pixels.push_back(rgb);
    }
    session.run("rm -f " + ppm);
    return reading;
}

// Compares channel by channel; the test passes 6, leaving room for JPEG's lossy coding.
bool near(const Rgb& a, const Rgb& b, int tolerance)
{
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

// The program with PictureProcessorWindow open, driven from outside.
struct Editor {
    XSession& session;
    unsigned long window = 0;
    // Empty until start succeeds; openFile and saveAs index into it without checks.
    std::vector<ScreenPoint> buttons;

    // Starts the program and opens PictureProcessorWindow from MainWindow's toolbar.
    bool start()
    {
        session.startProgram();
        const unsigned long mainWindow = session.waitForWindow(kMainTitle);
        // When the main window is not found, the empty list fails the count check below.
        const auto mainButtons = mainWindow ? waitForToolbarButtons(session, mainWindow, kMainButtons)
                                            : std::vector<ScreenPoint>{};
        if (mainButtons.size() != kMainButtons)
            return false;
        click(session, mainButtons[kMainProcessorButton]);
        window = session.waitForWindow(kEditorTitle);
        // The editor must be found and maximised before its toolbar buttons are located.
        if (window == 0 || !waitUntilMaximised(session, window))
            return false;
        buttons = waitForToolbarButtons(session, window, kEditorButtons);
        return buttons.size() == kEditorButtons;
    }

    bool openFile(const std::string& path)
    {
        click(session, buttons[kEditorOpenButton]);
        return chooseFileInDialog(session, kFileDialogTitle, path);
    }
    // The canvas is a child window with the picture's exact size, so this tells which picture is
    // currently open.
    bool showsCanvasOfSize(int w, int h) const { return childWindowOfSize(session, window, w, h).has_value(); }
    // Waits for one of the program's message boxes and closes it. False when none showed.
    bool dismissMessage(std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        // Finds the box by kMessageTitle, presses Return once it is active, then waits for it to
        // close; any step that times out gives false.
        const unsigned long box = session.waitForWindow(kMessageTitle, timeout);
        if (box == 0 || !waitUntilActive(session, box))
            return false;
        session.xdotool("key Return");
        return session.waitForNoWindow(kMessageTitle);
    }
    bool saveAs(const std::string& path)
    {
        click(session, buttons[kEditorSaveAsButton]);
        // Saving counts as done only when the file exists, with up to 120 seconds allowed for
        // large pictures.
        return chooseFileInDialog(session, kFileDialogTitle, path) &&
               XSession::waitUntil([&] { return fileExists(path); }, std::chrono::seconds(120));
    }
};

struct OpeningCase {
    const char* what;
    std::string file;
    // Writes the test file at the given path and returns false on failure.
    std::function<bool(const XSession&, const std::string&)> make;
    int width = 0, height = 0; // opened at this size; 0: refused with a message
};

} // namespace

// Large photos open whole; what the program cannot show whole or exactly is refused with a message
// and leaves the earlier picture as it was.
TEST(PictureOpening, LargePhotosOpenWholeAndWhatCannotBeShownExactlyIsRefused)
{
    XSession session(withProgram());
    writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
    const std::string dir = session.directory();
    const std::string earlierPath = dir + "/earlier.bmp";
    ASSERT_TRUE(writeWholeFile(earlierPath, filledBmp(kEarlierWidth, kEarlierHeight, kEarlierColour)));

    // The last two cases leave width and height at 0, so they are expected to be refused with a
    // message.
    const std::vector<OpeningCase> cases{
        {"a 7000 x 5000 JPEG", dir + "/photo.jpg",
         [](const XSession& s, const std::string& p) { return makeQuadrants(s, 7000, 5000, p, "pnmtojpeg --quality=95"); }, 7000, 5000},
        {"a 12000 x 9000 PNG", dir + "/phone.png",
         [](const XSession& s, const std::string& p) { return makeQuadrants(s, 12000, 9000, p, "pnmtopng"); }, 12000, 9000},
        {"a 40000 x 20 BMP, wider than a window can be", dir + "/strip.bmp",
         [](const XSession&, const std::string& p) { return writeWholeFile(p, filledBmp(40000, 20, {10, 20, 30})); }},
        {"an 801 x 601 BMP whose pixels stop half-way", dir + "/cut.bmp",
         [](const XSession&, const std::string& p) {
             BmpImage bmp = filledBmp(801, 601, {0x40, 0x80, 0xC0});
             // Keeps the header, which still claims 801 x 601, and only half of the pixel bytes,
             // so the data ends mid-picture.
             bmp.resize(kBmpHeaderSize + (bmp.size() - kBmpHeaderSize) / 2);
             return writeWholeFile(p, bmp);
         }},
    };
    // Every file is made before the program starts.
    for (const OpeningCase& c : cases)
        ASSERT_TRUE(c.make(session, c.file)) << c.what;

    Editor editor{session};
    ASSERT_TRUE(editor.start());

    // Counts across all cases, so each save gets a new name: saved0, saved1 and so on.
    int saved = 0;
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Twice each: the same file must give the same picture whatever was open before.
        std::vector<std::string> savedFiles;
        // Refused files go through two rounds; a file that opens breaks out after one save.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(editor.openFile(earlierPath));
            ASSERT_TRUE(XSession::waitUntil([&] { return editor.showsCanvasOfSize(kEarlierWidth, kEarlierHeight); }));
            ASSERT_TRUE(editor.openFile(c.file));
            if (c.width == 0) {
                EXPECT_TRUE(editor.dismissMessage()) << "no message";
            } else if (!XSession::waitUntil([&] { return editor.showsCanvasOfSize(c.width, c.height); },
                                            std::chrono::seconds(60))) {
                ADD_FAILURE() << "not shown at its full size";
                editor.dismissMessage(std::chrono::seconds(5));
                break;
            }
            const std::string path = dir + "/saved" + std::to_string(saved++) + ".bmp";
            ASSERT_TRUE(editor.saveAs(path));
            savedFiles.push_back(path);
            if (c.width > 0)
                break; // a large file once is enough
        }
        for (const std::string& path : savedFiles) {
            // The quadrant centres: for 7000 x 5000 they are (1750, 1250), (5250, 1250), (1750,
            // 3750) and (5250, 3750). Refused cases pass no points.
            const std::vector<std::pair<int, int>> centres{{c.width / 4, c.height / 4},
                                                           {3 * c.width / 4, c.height / 4},
                                                           {c.width / 4, 3 * c.height / 4},
                                                           {3 * c.width / 4, 3 * c.height / 4}};
            const auto reading = readWithNetpbm(session, path, c.width > 0 ? centres : std::vector<std::pair<int, int>>{});
            ASSERT_TRUE(reading);
            if (c.width == 0) {
                // Refused: the earlier picture is what is saved, nothing cut from the file.
                EXPECT_EQ(std::pair(reading->width, reading->height), (std::pair{kEarlierWidth, kEarlierHeight}));
                continue;
            }
            EXPECT_EQ(std::pair(reading->width, reading->height), (std::pair{c.width, c.height}));
            for (std::size_t q = 0; q < 4; ++q)
                EXPECT_TRUE(near(reading->pixels[q], kQuadrants[q], 6)) << "quadrant " << q;
        }
        // Only refused cases have two saves, and the two files must match byte for byte.
        if (savedFiles.size() == 2) {
            EXPECT_EQ(readWholeFile(savedFiles[0]), readWholeFile(savedFiles[1])) << "differs between openings";
        }
    }
}

// A FIFO and a device under picture names: the open neither waits for a writer nor reads without
// end; the usual message comes at once, and the program goes on working.
TEST(PictureOpening, WhatIsNotAFileIsRefusedAtOnce)
{
    XSession session(withProgram());
    writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
    const std::string dir = session.directory();
    const std::string earlierPath = dir + "/earlier.bmp";
    ASSERT_TRUE(writeWholeFile(earlierPath, filledBmp(kEarlierWidth, kEarlierHeight, kEarlierColour)));
    // A FIFO with no writer, so opening it for reading would block.
    ASSERT_EQ(::mkfifo((dir + "/fifo.bmp").c_str(), 0600), 0);
    // A link to /dev/zero, which never reaches end of file when read.
    ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero.bmp").c_str()), 0);

    Editor editor{session};
    ASSERT_TRUE(editor.start());

    for (const char* name : {"fifo.bmp", "zero.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(editor.openFile(dir + "/" + name));
        EXPECT_TRUE(editor.dismissMessage(std::chrono::seconds(10))) << "no message within seconds";
        // Reopening the earlier picture shows the program still works after each refusal.
        ASSERT_TRUE(editor.openFile(earlierPath));
        EXPECT_TRUE(XSession::waitUntil([&] { return editor.showsCanvasOfSize(kEarlierWidth, kEarlierHeight); }))
            << "the program no longer answers";
    }
}
