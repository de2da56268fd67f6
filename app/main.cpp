/*
 * Starts the program. With no usable display it prints the problem and exits with 1 before
 * QApplication is built; otherwise it hands over to ProgramMain.
 */
#include "app/Startup.h"
#include "platform/DisplayCheck.h"
#include "platform/QtTexts.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (const std::string problem = vornakel::missingDisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "vornakel: %s\n", problem.c_str());
        return 1;
    }
    QApplication application(argc, argv);
    vornakel::installChineseToolkitTexts(application);
    return vornakel::ProgramMain(application);
}
