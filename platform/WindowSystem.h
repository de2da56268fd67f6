#pragma once
// Waiting on the UI thread while the window system catches up with what was asked of it.
namespace vornakel {

// Sends the X server the window requests made so far (hide, minimise, ...) and waits until it has
// handled them. Does nothing when Qt does not run on X11.
void syncWindowSystem();

// Waits on the calling (UI) thread without handling events. The window requests made before are
// sent first, so that windows hidden or minimised just before leave the screen during the wait.
void delayMilliseconds(int milliseconds);

// Handles pending events except user input, so that windows repaint after a long step.
void processPendingEvents();

} // namespace vornakel
