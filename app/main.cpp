#include "app/Startup.h"
#include "platform/QtTexts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    vornakel::installChineseToolkitTexts(application);
    return vornakel::ProgramMain(application);
}
