#pragma once
// Whether the program can open its windows at all, asked before the toolkit starts (the toolkit
// aborts when it finds no display).
#include <string>

namespace vornakel {

// Empty text when an X11 display answers, or when the toolkit is told to use another platform (the
// tests' offscreen one); else what to tell the user: that the program needs an X11 display, and
// which one it tried.
std::string missingDisplayProblem();

} // namespace vornakel
