#pragma once
// Real library files for tests that need a loadable shared object.
#include <string>

namespace vornakel::testkit {

// Path of the system's zlib shared object: a real library that has no skin function.
std::string zlibPath();

} // namespace vornakel::testkit
