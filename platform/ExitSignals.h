#pragma once
// SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a closed terminal, Ctrl+C) reach the program
// as a call on the UI thread instead of ending it at once, so that it can finish its work first.
#include <functional>

namespace vornakel {

// Installs the handlers once; onSignal then runs on the UI thread whenever signals arrived.
// Needs a QCoreApplication. A signal ignored when the program started (nohup) stays ignored.
// False when they could not be installed: the signals keep their default action.
bool handleExitSignals(std::function<void()> onSignal);

} // namespace vornakel
