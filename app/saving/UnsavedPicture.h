#pragma once
// Messages about work the program could not do.
#include <QString>

#include <string>

class QWidget;

namespace vornakel {

// Shows the problem in a message box (flags as showMessageBox takes them) and also writes it to standard error, where a user who
// started the program from a terminal (or a log) keeps it.
void reportProblem(QWidget* parent, const QString& text, int flags = 16);

// Tells the user that the picture was not saved and why (the reason names the path). The picture
// stays where it is, so it can be saved again. While the box for one failure is open, the same
// failure again (the same sameFailure text; the reason itself when empty) is only written to
// standard error.
void reportUnsavedPicture(QWidget* parent, const std::string& reason, const std::string& sameFailure = {});

} // namespace vornakel
