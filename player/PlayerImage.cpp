/*
 * Returns the player's bytes as a span running from one hidden linker symbol to the other, which
 * mark the start and end of the embedded image.
 */
#include "player/PlayerImage.h"

extern "C" {
__attribute__((visibility("hidden"))) extern const std::uint8_t vornakel_player_image_begin[];
__attribute__((visibility("hidden"))) extern const std::uint8_t vornakel_player_image_end[];
}

namespace vornakel {

std::span<const std::uint8_t> playerImage()
{
    return {vornakel_player_image_begin, vornakel_player_image_end};
}

} // namespace vornakel
