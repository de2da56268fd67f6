// main() for test programs that need a QApplication: offscreen platform, a private runtime folder,
// and scripted answers for message boxes and dialogs.
#include "platform/ScriptedResponder.h"
#include "tests/support/TemporaryFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const vornakel::testkit::TemporaryFolder runtime("vornakel-runtime");
    ::setenv("XDG_RUNTIME_DIR", runtime.string().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    vornakel::ScriptedResponder::enable();
    return RUN_ALL_TESTS();
}
