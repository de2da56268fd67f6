#pragma once
// Minimising a top-level window so that it comes back whole after the window manager restores it.
class QWidget;

namespace vornakel {

// Minimises the window (a maximised one is restored to normal first). When the user brings it back
// through the window manager, it stays an ordinary window: a later hide and show maps it normally.
void minimiseWindow(QWidget& window);

} // namespace vornakel
