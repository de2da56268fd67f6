// main() for test programs that need a QApplication: offscreen platform, a private runtime folder,
// and scripted answers for message boxes and dialogs.
#include "platform/ScriptedResponder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string runtime = "/tmp/vornakel-qt-test-" + std::to_string(::getpid());
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    vornakel::ScriptedResponder::enable();
    const int result = RUN_ALL_TESTS();
    ::rmdir(runtime.c_str());
    return result;
}
