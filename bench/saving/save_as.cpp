// Saves a BMP file's picture the way the program saves a screenshot by hand: the picture is put on
// a canvas, and SavePictureAs (with the file dialog answered by the target name) writes it, through
// "temp.bmp" in $TMPDIR for every format but BMP. Prints the milliseconds SavePictureAs took.
// Usage: save_as SOURCE.bmp TARGET.(bmp|jpg|tiff|png|ppm|pgm|pbm|pcx|pics|sgi)
#include "app/saving/SavePicture.h"
#include "platform/Canvas.h"
#include "platform/ScriptedResponder.h"
#include "platform/core/BmpImage.h"
#include "platform/core/Files.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_as SOURCE.bmp TARGET\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const vornakel::BmpImage source = vornakel::readWholeFile(argv[1]);
    const auto view = vornakel::parseBmp24(source);
    if (!view) {
        std::fprintf(stderr, "save_as: %s is not a 24-bit BMP\n", argv[1]);
        return 1;
    }
    vornakel::Canvas canvas;
    canvas.resize(int(view->width), int(view->height));
    canvas.setBackgroundPicture(source);

    vornakel::ScriptedResponder::enable();
    vornakel::ScriptedResponder::answerNextFileDialog(QString::fromLocal8Bit(argv[2]));
    const auto start = std::chrono::steady_clock::now();
    vornakel::SavePictureAs(nullptr, canvas);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", spent.count());
    return vornakel::fileExists(argv[2]) ? 0 : 1;
}
