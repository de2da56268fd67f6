#pragma once
// Message boxes, common file dialogs and modal windows as the program uses them.
#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace vornakel {

// Flags as on Windows: 0 OK without icon, 16 error icon with OK, 33 question icon with OK and
// Cancel, 64 information icon with OK. Returns 1 for OK, 2 for Cancel.
inline constexpr int kMessageOk = 1;
inline constexpr int kMessageCancel = 2;
int showMessageBox(QWidget* parent, const QString& text, int flags, const QString& title = {});

// A file dialog described in the Windows way. filter: "label|patterns|label|patterns..."; the
// patterns filter, the labels are shown as they are (a label may name other patterns than it uses).
struct FileDialogSpec {
    QString title;
    QString defaultName;
    QString filter;
    QString initialFolder;
    QString defaultExtension; // without the dot; appended when the name has no extension
};
// The chosen path, or nothing when cancelled.
std::optional<QString> askSaveFileName(QWidget* parent, const FileDialogSpec& spec);
std::optional<QString> askOpenFileName(QWidget* parent, const FileDialogSpec& spec);

// Folder browser with a title; empty text when cancelled.
QString askFolder(QWidget* parent, const QString& title);

// Runs the dialog modally and returns its result.
int runModal(QDialog& dialog);

} // namespace vornakel
