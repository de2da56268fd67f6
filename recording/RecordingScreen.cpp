#include "recording/RecordingScreen.h"

namespace vornakel {

namespace {

class XRecordingScreen : public RecordingScreen {
public:
    int width() override { return capture_.width(); }
    int height() override { return capture_.height(); }
    ScreenPoint cursorPosition() override { return capture_.cursorPosition(); }
    bool snapshot(BmpImage& out) override { return capture_.snapshot(out); }

private:
    ScreenCapture capture_;
};

RecordingScreenFactory testingFactory;

} // namespace

std::unique_ptr<RecordingScreen> makeRecordingScreen()
{
    if (testingFactory)
        return testingFactory();
    return std::make_unique<XRecordingScreen>();
}

ScreenPoint recordingScreenSize()
{
    if (testingFactory) {
        auto screen = testingFactory();
        return {screen->width(), screen->height()};
    }
    return {uiScreenCapture().width(), uiScreenCapture().height()};
}

void setRecordingScreenFactoryForTesting(RecordingScreenFactory factory) { testingFactory = std::move(factory); }

} // namespace vornakel
