#pragma once
// The check at start that the program can write where it keeps its folders and settings.

class QWidget;

namespace vornakel {

// Says once which of the program directory, "截屏文件" and "录象文件" cannot be written and
// what will not work because of it; says nothing when all can be.
void warnAboutUnwritableProgramFolders(QWidget* parent);

} // namespace vornakel
