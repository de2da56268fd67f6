#pragma once
// The program's entry and its two exits.
class QApplication;

namespace vornakel {

// Prepares the globals, loads MainWindow and runs the message loop; returns the exit code.
int ProgramMain(QApplication& application);

void InitGlobals();
void FreeGlobals();
int RunStartupRoutine();

// The exit command: takes down RegionOverlay and the hot keys, then ends the program.
void ExitProgram();
// MainWindow is about to be destroyed: takes down RegionOverlay and the hot keys.
void OnMainDestroying();

} // namespace vornakel
