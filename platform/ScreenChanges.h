#pragma once
// What changed on the X screen since the last look: the band of rows that windows drew into
// (X DAMAGE extension) and whether the screen changed its size. Watches through the connection of
// a ScreenCapture, so that a change reported before a grab is in that grab.
//
// Thread-safety: as its ScreenCapture, one thread at a time.
#include "platform/ScreenCapture.h"

#include <chrono>
#include <memory>

namespace vornakel {

struct RowBand {
    int top = 0;
    int bottom = 0; // one past the last row
    bool empty() const { return top >= bottom; }
};

class ScreenChanges {
public:
    // capture must outlive the watcher and be used only by the same thread.
    explicit ScreenChanges(ScreenCapture& capture);
    ~ScreenChanges();
    ScreenChanges(const ScreenChanges&) = delete;
    ScreenChanges& operator=(const ScreenChanges&) = delete;

    // False when the server has no DAMAGE extension (or no connection): nothing can be told then.
    bool tracksDrawing() const;
    // The rows drawn into since the last call (empty when none), clipped to the screen. Everything
    // drawn before this call is in a grab made after it; later drawing comes in the next call.
    RowBand takeChangedRows();
    // Whether the screen's size has changed since the watcher started.
    bool screenResized();
    // Returns when the server has sent something or the timeout has passed.
    void waitForChange(std::chrono::milliseconds timeout);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vornakel
