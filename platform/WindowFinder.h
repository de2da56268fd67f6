#pragma once
// Finding a top-level window of any program by its window class and title, as FindWindowA does on
// Windows, and giving our own windows such a class.
#include <cstdint>
#include <string>

class QWidget;

namespace vornakel {

// The X11 window whose WM_CLASS (instance or class part) equals windowClass and whose title
// (_NET_WM_NAME, else WM_NAME) equals title: the window manager's client list is searched first,
// then the whole window tree. Uses a connection of its own; 0 when nothing matches or there is no
// X server.
std::uint32_t findWindow(const std::string& windowClass, const std::string& title);

// Sets both parts of the window's WM_CLASS (Qt sets it from the application name). Does nothing
// when the program does not run on X11.
void setWindowClass(QWidget& window, const std::string& windowClass);

} // namespace vornakel
