#pragma once
// The sound library, loaded when the player runs: a system without it still plays the pictures.
#include <pulse/simple.h>

#include <string>

namespace vornakel::player {

struct PulseLibrary {
    decltype(&pa_simple_new) newStream = nullptr;
    decltype(&pa_simple_write) write = nullptr;
    decltype(&pa_simple_drain) drain = nullptr;
    decltype(&pa_simple_flush) flush = nullptr;
    decltype(&pa_simple_free) free = nullptr;
    const char* (*errorText)(int error) = nullptr;
};

// The functions of libpulse-simple.so.0, loaded on the first call and kept for the rest of the
// run. Throws std::runtime_error saying why when the library or one of them cannot be loaded.
const PulseLibrary& pulseLibrary();

} // namespace vornakel::player
