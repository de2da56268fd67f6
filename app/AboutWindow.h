#pragma once
// AboutWindow: a short usage text.
#include <QDialog>

namespace vornakel {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
};

} // namespace vornakel
