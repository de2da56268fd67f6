/*
 * Reports problems both on standard error and in a message box. It also keeps a second box for the
 * same save failure from opening while the first is still shown.
 */
#include "app/saving/UnsavedPicture.h"

#include "platform/Dialogs.h"

#include <QSet>

#include <cstdio>

namespace vornakel {

namespace {

void writeToStandardError(const QString& text)
{
    std::fprintf(stderr, "vornakel: %s\n", text.toUtf8().constData());
    // Flushed at once so the line is out before a message box waits for the user.
    std::fflush(stderr);
}

} // namespace

void reportProblem(QWidget* parent, const QString& text, int flags)
{
    writeToStandardError(text);
    showMessageBox(parent, text, flags);
}

void reportUnsavedPicture(QWidget* parent, const std::string& reason, const std::string& sameFailure)
{
    // The boxes that are open now (a hot key still works while one is shown).
    static QSet<QString> shown;
    const QString text = QStringLiteral("图片没有保存。\n") + QString::fromStdString(reason);
    const QString key = QString::fromStdString(sameFailure.empty() ? reason : sameFailure);
    // The key stays in shown only while reportProblem's box is open. A repeat arriving meanwhile,
    // such as from a hot key, reaches only standard error.
    if (shown.contains(key)) {
        writeToStandardError(text);
        return;
    }
    shown.insert(key);
    reportProblem(parent, text);
    shown.remove(key);
}

} // namespace vornakel
