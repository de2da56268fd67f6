#pragma once
// The window skin: the skin library written next to the program and the built-in skins.

#include <string>

namespace vornakel {

// ".QvSkin.so" in the program directory.
std::string skinLibraryPath();

// Writes the skin library image as the hidden file ".QvSkin.so" in the program directory when no
// such file exists; an existing file is used as it is.
void InstallSkinLibrary();

// Installs the skin library and hands it built-in skin skinNumber (1 to 33); any other number
// hands it no skin, which leaves the program's own look. A library that cannot be bound leaves
// the program unskinned; nothing is reported.
void ApplySkin(int skinNumber);

} // namespace vornakel
