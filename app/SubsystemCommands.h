#pragma once

namespace vornakel {

// Points MainWindow's command hooks at the commands of saving, options, recording and the picture
// processor. Called once at start, before the commands are installed.
void connectSubsystemCommands();

} // namespace vornakel
