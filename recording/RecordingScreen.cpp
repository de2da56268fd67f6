/*
 * Picks the screen source for recordings: the testing factory's when one is set, otherwise an
 * X-backed one. XRecordingScreen passes size, cursor, snapshots and row grabs to a ScreenCapture,
 * and change tracking to a ScreenChanges built on that same capture. When that tracker cannot
 * follow drawing, changedRows returns nothing. The base waitForChange just sleeps for the whole
 * timeout.
 */
#include "recording/RecordingScreen.h"

#include <thread>

namespace vornakel {

namespace {

class XRecordingScreen : public RecordingScreen {
public:
    int width() override { return capture_.width(); }
    int height() override { return capture_.height(); }
    ScreenPoint cursorPosition() override { return capture_.cursorPosition(); }
    bool snapshot(BmpImage& out) override { return capture_.snapshot(out); }
    std::optional<RowBand> changedRows() override
    {
        if (!changes_.tracksDrawing())
            return std::nullopt;
        return changes_.takeChangedRows();
    }
    bool grabRows(RowBand band, BmpImage& picture) override
    {
        return capture_.grabRows(band.top, band.bottom, picture);
    }
    bool resized() override { return changes_.screenResized(); }
    void waitForChange(std::chrono::milliseconds timeout) override { changes_.waitForChange(timeout); }

private:
    ScreenCapture capture_;
    // Declared after capture_ because members are built in declaration order, so capture_ already
    // exists when it is passed here.
    ScreenChanges changes_{capture_};
};

RecordingScreenFactory testingFactory;

} // namespace

void RecordingScreen::waitForChange(std::chrono::milliseconds timeout) { std::this_thread::sleep_for(timeout); }

std::unique_ptr<RecordingScreen> makeRecordingScreen()
{
    if (testingFactory)
        return testingFactory();
    return makeXRecordingScreen();
}

std::unique_ptr<RecordingScreen> makeXRecordingScreen() { return std::make_unique<XRecordingScreen>(); }

ScreenPoint recordingScreenSize()
{
    // A whole source is built only to read its size, then dropped.
    if (testingFactory) {
        auto screen = testingFactory();
        return {screen->width(), screen->height()};
    }
    return uiScreenCapture().currentSize();
}

void setRecordingScreenFactoryForTesting(RecordingScreenFactory factory) { testingFactory = std::move(factory); }

} // namespace vornakel
