#pragma once
// What the recording thread reads from the screen. Each recording thread makes its own instance
// (an X connection of its own); tests may supply another source.
#include "platform/ScreenCapture.h"
#include "platform/core/BmpImage.h"

#include <functional>
#include <memory>

namespace vornakel {

class RecordingScreen {
public:
    virtual ~RecordingScreen() = default;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual ScreenPoint cursorPosition() = 0;
    // The whole screen as a BmpImage; false when none could be taken.
    virtual bool snapshot(BmpImage& out) = 0;
};

// A new source on the X screen named by DISPLAY (or the testing factory's).
std::unique_ptr<RecordingScreen> makeRecordingScreen();
// The screen size that a new recording starts from (the UI thread's screen, or the factory's).
ScreenPoint recordingScreenSize();

using RecordingScreenFactory = std::function<std::unique_ptr<RecordingScreen>()>;
// An empty factory restores the X screen.
void setRecordingScreenFactoryForTesting(RecordingScreenFactory factory);

} // namespace vornakel
