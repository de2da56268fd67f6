/*
 * Returns the embedded bytes of skin numbers 1 to builtinSkinCount, at zero-based index number −
 * 1, and an empty span for any other number.
 */
#include "resources/BuiltinSkins.h"

namespace vornakel {

namespace embedded {
std::span<const std::uint8_t> builtinSkinFile(std::size_t index);
}

std::span<const std::uint8_t> builtinSkin(int number)
{
    if (number < 1 || number > builtinSkinCount)
        return {};
    return embedded::builtinSkinFile(std::size_t(number - 1));
}

} // namespace vornakel
