/*
 * Shows a fixed-size dialog of usage text: one sunken box frame holds a label for each kLabels
 * entry, placed at that entry's coordinates relative to the frame rather than to the dialog.
 */
#include "app/AboutWindow.h"

#include <QFrame>
#include <QLabel>

namespace vornakel {

namespace {

struct AboutLabel {
    int left, top, width, height;
    const char* text;
};

constexpr AboutLabel kLabels[] = {
    {114, 13, 56, 24, "使用说明"},
    {10, 35, 284, 24, "开始录像：点“开始录像”并在弹出的对话框中输入"},
    {10, 50, 280, 24, "录像文件名即可开始录像。"},
    {10, 77, 288, 16, "终止录像：在任务栏中激活本程序或按下快捷键“F5”"},
    {10, 93, 288, 16, "即可终止屏幕录制。"},
    {10, 117, 76, 16, "其它快捷键："},
    {10, 134, 116, 16, "全屏截图-------F10"},
    {10, 149, 136, 16, "当前窗口截图---F11"},
    {10, 164, 116, 16, "自由截图-------F12"},
};

} // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(314, 251);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    // The frame starts 5 pixels above the dialog, so its top line is cut off and out of view.
    frame->setGeometry(2, -5, 302, 229);
    for (const AboutLabel& label : kLabels) {
        auto* text = new QLabel(QString::fromUtf8(label.text), frame);
        // With a translucent background, the frame's own background shows behind each label.
        text->setAttribute(Qt::WA_TranslucentBackground);
        text->setGeometry(label.left, label.top, label.width, label.height);
    }
}

} // namespace vornakel
