#pragma once
// What the recording thread reads from the screen. Each recording thread makes its own instance
// (an X connection of its own); tests may supply another source.
#include "platform/ScreenCapture.h"
#include "platform/ScreenChanges.h"
#include "platform/core/BmpImage.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vornakel {

class RecordingScreen {
public:
    virtual ~RecordingScreen() = default;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual ScreenPoint cursorPosition() = 0;
    // The whole screen as a BmpImage; false when none could be taken.
    virtual bool snapshot(BmpImage& out) = 0;

    // The rows drawn into since the last call; nothing when the screen cannot tell, and every
    // pass then takes a whole snapshot.
    virtual std::optional<RowBand> changedRows() { return std::nullopt; }
    // The band's rows of the screen into picture, a whole snapshot taken before.
    virtual bool grabRows(RowBand, BmpImage&) { return false; }
    // Whether the screen no longer has the size it had when the recording started.
    virtual bool resized() { return false; }
    // Returns when the screen may have changed, at the latest after the timeout.
    virtual void waitForChange(std::chrono::milliseconds timeout);
};

// A new source on the X screen named by DISPLAY (or the testing factory's).
std::unique_ptr<RecordingScreen> makeRecordingScreen();
// A new source on the X screen, whatever the testing factory (for sources that wrap it).
std::unique_ptr<RecordingScreen> makeXRecordingScreen();
// The screen size that a new recording starts from (the UI thread's screen, or the factory's).
ScreenPoint recordingScreenSize();

using RecordingScreenFactory = std::function<std::unique_ptr<RecordingScreen>()>;
// An empty factory restores the X screen.
void setRecordingScreenFactoryForTesting(RecordingScreenFactory factory);

} // namespace vornakel
