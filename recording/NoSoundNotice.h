#pragma once
// Tells the user that a recording runs without sound because no sound server answered.
namespace vornakel {

// Callable from any thread: the message shows on the UI thread, and the recording goes on.
void postNoSoundNotice();

} // namespace vornakel
