// Preloaded into the program under test (LD_PRELOAD): several times a second it writes the texts of
// the visible windows, buttons and labels to the file named by VORNAKEL_WIDGET_PROBE, so a test can
// read what the real program shows. One line a control: "window|button|label<TAB>text", newlines
// in texts written as "\n".
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

QString oneLine(QString text) { return text.replace(QLatin1Char('\n'), QStringLiteral("\\n")); }

void writeVisibleTexts(const QString& path)
{
    QString lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        lines += QStringLiteral("window\t") + oneLine(window->windowTitle()) + QLatin1Char('\n');
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->isVisible())
                lines += QStringLiteral("button\t") + oneLine(button->text()) + QLatin1Char('\n');
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible())
                lines += QStringLiteral("label\t") + oneLine(label->text()) + QLatin1Char('\n');
    }
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.toUtf8()) < 0)
        return;
    file.close();
    QFile::remove(path);
    file.rename(path);
}

void startProbe()
{
    const QString path = qEnvironmentVariable("VORNAKEL_WIDGET_PROBE");
    if (path.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [path] { writeVisibleTexts(path); });
    timer->start(200);
}

} // namespace

// Runs inside the application's constructor.
Q_COREAPP_STARTUP_FUNCTION(startProbe)
