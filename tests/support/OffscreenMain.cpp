// main() for widget tests: Qt without a display, and a private runtime folder so that Qt never
// touches the user's session.
#include "tests/support/TemporaryFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const vornakel::testkit::TemporaryFolder runtime("vornakel-runtime");
    ::setenv("XDG_RUNTIME_DIR", runtime.string().c_str(), 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
