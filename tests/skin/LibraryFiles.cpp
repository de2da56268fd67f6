#include "LibraryFiles.h"

#include <dlfcn.h>
#include <link.h>

#include <stdexcept>

namespace vornakel::testkit {

std::string zlibPath()
{
    void* handle = ::dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    link_map* map = nullptr;
    if (!handle || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        throw std::runtime_error("zlib is not available");
    return map->l_name;
}

} // namespace vornakel::testkit
