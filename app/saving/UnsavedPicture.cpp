#include "app/saving/UnsavedPicture.h"

#include "platform/Dialogs.h"

#include <cstdio>

namespace vornakel {

void reportProblem(QWidget* parent, const QString& text, int flags)
{
    std::fprintf(stderr, "vornakel: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    showMessageBox(parent, text, flags);
}

void reportUnsavedPicture(QWidget* parent, const std::string& reason)
{
    reportProblem(parent, QStringLiteral("图片没有保存。\n") + QString::fromStdString(reason));
}

} // namespace vornakel
