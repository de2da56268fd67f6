/*
 * Loads libpulse-simple at run time and resolves its stream functions and pa_strerror into a
 * PulseLibrary. This happens once per process through a function-local static. Any missing symbol
 * throws, so a table that is returned has no null entries.
 */
#include "player/PulseLibrary.h"

#include <dlfcn.h>
#include <stdexcept>

namespace vornakel::player {

namespace {

template <typename Function>
void resolve(void* library, const char* name, Function& function)
{
    // A null result from dlsym is treated as a missing function and stops the load with an error.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function)
        throw std::runtime_error(std::string("the sound library lacks ") + name);
}

PulseLibrary load()
{
    // Never closed: the sound thread may use it until the process ends.
    void* library = ::dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        throw std::runtime_error(std::string("the sound library cannot be loaded: ") + (why ? why : "not found"));
    }
    PulseLibrary pulse;
    resolve(library, "pa_simple_new", pulse.newStream);
    resolve(library, "pa_simple_write", pulse.write);
    resolve(library, "pa_simple_drain", pulse.drain);
    resolve(library, "pa_simple_flush", pulse.flush);
    resolve(library, "pa_simple_free", pulse.free);
    resolve(library, "pa_strerror", pulse.errorText); // from libpulse, which it loads
    return pulse;
}

} // namespace

const PulseLibrary& pulseLibrary()
{
    // If load throws, the static stays uninitialised and the next call tries the load again.
    static const PulseLibrary pulse = load();
    return pulse;
}

} // namespace vornakel::player
