#pragma once
// Lets tests answer message boxes, file dialogs and modal windows without a person. While enabled,
// message boxes and file dialogs are not shown: they take the next queued answer (message boxes
// default to OK, file dialogs to Cancel) and are recorded. Modal windows are shown, and the next
// queued action runs on them once their event loop has started.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vornakel::ScriptedResponder {

void enable();
void disable();
bool enabled();

struct ShownMessage {
    QString text;
    int flags = 0;
    QString title;
};

void answerNextMessageBox(int answer);
std::vector<ShownMessage> shownMessages();
void clearShownMessages();

// nullopt answers with Cancel.
void answerNextFileDialog(std::optional<QString> fileName);
struct ShownFileDialog {
    QString title;
    QString defaultName;
    QString filter;
    QString initialFolder;
};
std::vector<ShownFileDialog> shownFileDialogs();

// The action runs on the next modal window once it is shown (it should close it, e.g. accept()).
void actOnNextModal(std::function<void(QWidget*)> action);

// Used by the platform's dialogs.
std::optional<int> takeMessageBoxAnswer(const ShownMessage& shown);
std::optional<std::optional<QString>> takeFileDialogAnswer(const ShownFileDialog& shown);
std::function<void(QWidget*)> takeModalAction();

} // namespace vornakel::ScriptedResponder
