#pragma once
// The private X server the form tests draw on.
#include "tests/support/XSession.h"

const vornakel::testing::XSession& formsSession();
