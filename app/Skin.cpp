/*
 * Writes the skin library beside the program when it is missing, then hands the library a copy of
 * a built-in skin through its exported QvSkin_AttachRes.
 */
#include "app/Skin.h"

#include "platform/SharedLibrary.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "resources/BuiltinSkins.h"
#include "skin/SkinLibraryImage.h"

#include <cstdint>
#include <vector>

namespace vornakel {

std::string skinLibraryPath() { return programPath("\\.QvSkin.so"); }

namespace {

using AttachResFunction = int(const void* skin, int length, const char* text, int a, int b, int c);

} // namespace

void InstallSkinLibrary()
{
    const std::string path = skinLibraryPath();
    if (fileExists(path))
        return;
    writeWholeFile(path, skinLibraryImage());
}

void ApplySkin(int skinNumber)
{
    InstallSkinLibrary();
    const auto builtin = builtinSkin(skinNumber);
    // The skin is copied into an owned vector; an empty one is passed as a null pointer with
    // length 0.
    const std::vector<std::uint8_t> skin(builtin.begin(), builtin.end());

    // Bound at the first call, after the file has been written.
    static SharedLibraryFunction attachRes(skinLibraryPath(), "QvSkin_AttachRes");
    // A null result means the library or symbol could not be bound, and the program then stays
    // unskinned.
    if (auto* attach = attachRes.as<AttachResFunction>())
        attach(skin.empty() ? nullptr : skin.data(), int(skin.size()), "", 0, 0, 0);
}

} // namespace vornakel
