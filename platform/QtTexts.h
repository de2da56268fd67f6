#pragma once
// The toolkit's own texts (file dialogs, message box buttons, standard questions) in the
// program's language, whatever the user's locale.
class QCoreApplication;

namespace vornakel {

// Loads the toolkit's Simplified Chinese translation into the application and makes Chinese
// (China) the default locale. Without the translation files the toolkit's English stays.
void installChineseToolkitTexts(QCoreApplication& application);

} // namespace vornakel
