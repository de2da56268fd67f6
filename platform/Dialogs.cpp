/*
 * Wraps message boxes, file dialogs, folder browsing and modal runs so that each first asks
 * ScriptedResponder for a queued answer, and only shows a real Qt dialog when there is none. File
 * dialogs take a Windows-style filter string. It is split into Qt name filters. When saving, the
 * dialog also watches which filter is picked, so that its single extension becomes the default
 * suffix. File and folder dialogs use Qt's own widgets rather than native ones.
 */
#include "platform/Dialogs.h"

#include "platform/ScriptedResponder.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

namespace vornakel {

int showMessageBox(QWidget* parent, const QString& text, int flags, const QString& title)
{
    // A queued answer is returned exactly as given; it is not checked against kMessageOk or
    // kMessageCancel.
    if (auto answer = ScriptedResponder::takeMessageBoxAnswer({text, flags, title}))
        return *answer;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The high nibble picks the icon. For example, 33 & 0xF0 is 32, which gives the question icon.
    // Any value not listed leaves no icon.
    switch (flags & 0xF0) {
    case 16: icon = QMessageBox::Critical; break;
    case 32: icon = QMessageBox::Question; break;
    case 48: icon = QMessageBox::Warning; break;
    case 64: icon = QMessageBox::Information; break;
    default: break;
    }
    // Only a low nibble of 1 adds Cancel: 33 has a low nibble of 1, while 16 and 64 have 0. Any
    // result other than the OK button is reported as kMessageCancel.
    const bool okCancel = (flags & 0x0F) == 1;
    QMessageBox box(icon, title.isEmpty() ? QStringLiteral("Vornakel") : title, text,
                    okCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok, parent);
    return box.exec() == QMessageBox::Ok ? kMessageOk : kMessageCancel;
}

namespace {

// "label|*.a|label2|*.b;*.c" -> Qt name filters "label (*.a)" with the label shown alone.
QStringList qtNameFilters(const QString& windowsFilter)
{
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in label, patterns pairs. A trailing label with no patterns is dropped,
    // because i + 1 must be in range. Example: "Pictures|*.bmp;*.png" becomes "Pictures (*.bmp
    // *.png)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

// The extension a pattern list such as "*.png" names; empty when it names none (wildcards, several).
QString patternExtension(const QString& patterns)
{
    // Matches exactly one "*.ext" whose extension has no wildcard, bracket, semicolon, dot or
    // space. So "*.png" yields "png", while "*.png;*.jpg" and "*.*" yield empty.
    static const QRegularExpression single(QStringLiteral("^\\*\\.([^*?\\[\\];. ]+)$"));
    const QRegularExpressionMatch match = single.match(patterns.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

std::optional<QString> runFileDialog(QWidget* parent, const FileDialogSpec& spec, QFileDialog::AcceptMode mode)
{
    // The scripted answer is itself optional, so a script can stand in for a cancel as well as for
    // a chosen path.
    if (auto answer = ScriptedResponder::takeFileDialogAnswer(
            {spec.title, spec.defaultName, spec.filter, spec.initialFolder}))
        return *answer;
    QFileDialog dialog(parent, spec.title, spec.initialFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // With details hidden, filterSelected reports only the label, which is what the pick lambda
    // compares against parts.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(mode);
    // Saving accepts a name that does not exist yet; opening demands an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList nameFilters = qtNameFilters(spec.filter);
    dialog.setNameFilters(nameFilters);
    if (!spec.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(spec.defaultExtension);
    if (mode == QFileDialog::AcceptSave) {
        // A name typed without an extension takes the one of the filter the user picked.
        // With the details hidden the dialog names the picked filter by its label alone.
        const QStringList parts = spec.filter.split(QLatin1Char('|'));
        // When a label appears twice, the first pair wins. A picked filter with several patterns,
        // or with a wildcard extension, leaves the current suffix as it was.
        const auto pick = [&dialog, parts](const QString& label) {
            for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
                if (label == parts[i]) {
                    if (const QString extension = patternExtension(parts[i + 1]); !extension.isEmpty())
                        dialog.setDefaultSuffix(extension);
                    return;
                }
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, pick);
    }
    if (!spec.defaultName.isEmpty())
        dialog.selectFile(spec.defaultName);
    // A cancel, and an accepted dialog that reports no files, both yield nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> askSaveFileName(QWidget* parent, const FileDialogSpec& spec)
{
    return runFileDialog(parent, spec, QFileDialog::AcceptSave);
}

std::optional<QString> askOpenFileName(QWidget* parent, const FileDialogSpec& spec)
{
    return runFileDialog(parent, spec, QFileDialog::AcceptOpen);
}

QString askFolder(QWidget* parent, const QString& title)
{
    // The folder answer comes from the same queue, with only the title filled in. A scripted
    // cancel becomes empty text, just as a real cancel does.
    if (auto answer = ScriptedResponder::takeFileDialogAnswer({title, {}, {}, {}}))
        return answer->value_or(QString());
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::DontUseNativeDialog);
}

int runModal(QDialog& dialog)
{
    // The action is posted with a zero-delay timer so that it runs inside exec's event loop, after
    // the dialog is shown. Its context is the dialog, so the timer is dropped if the dialog is
    // destroyed first.
    if (auto action = ScriptedResponder::takeModalAction())
        QTimer::singleShot(0, &dialog, [&dialog, action] { action(&dialog); });
    return dialog.exec();
}

} // namespace vornakel
