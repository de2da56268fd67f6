// main() for the form tests: a private X server with a window manager, the widgets on it, the
// program directory in a private folder (the skin library is written there) and scripted answers
// for message boxes and dialogs.
#include "platform/ScriptedResponder.h"
#include "platform/core/Paths.h"
#include "tests/support/TemporaryFolder.h"
#include "FormsSession.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
const vornakel::testing::XSession* session = nullptr;
}

const vornakel::testing::XSession& formsSession() { return *session; }

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery only lists the tests.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0)
            return RUN_ALL_TESTS();
    vornakel::testing::XSession xSession;
    session = &xSession;
    const vornakel::testkit::TemporaryFolder program("forms-program");
    vornakel::setProgramDirectoryForTesting(program.string());
    for (const std::string& entry : xSession.environment()) {
        const auto equals = entry.find('=');
        ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    vornakel::ScriptedResponder::enable();
    return RUN_ALL_TESTS();
}
