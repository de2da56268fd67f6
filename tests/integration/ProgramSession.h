#pragma once
// Sessions that hold a copy of the program under test.
#include "tests/support/XSession.h"

#ifndef VORNAKEL_BINARY
#error "VORNAKEL_BINARY must name the program under test"
#endif

namespace vornakel::testing {

inline XSession::Options withProgram(XSession::Options options = {})
{
    options.program = VORNAKEL_BINARY;
    return options;
}

} // namespace vornakel::testing
