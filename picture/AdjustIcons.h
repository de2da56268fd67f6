#pragma once
// The four 32 by 32 icons of AdjustDialog's flip and rotate buttons: a bright green arrow with a
// black shadow on a transparent ground.
#include <QIcon>

namespace vornakel {

QIcon flipHorizontalIcon(); // a double arrow pointing left and right
QIcon flipVerticalIcon();   // a double arrow pointing up and down
QIcon rotateLeftIcon();     // a broad arrow from the upper right bending left, pointing down at the lower left
QIcon rotateRightIcon();    // its mirror image

} // namespace vornakel
