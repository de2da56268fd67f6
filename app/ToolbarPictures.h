#pragma once
// MainToolbar's pictures: the desktop's icon theme first, small drawings of our own otherwise.
#include <QIcon>

namespace vornakel {

enum class ToolbarPicture { Record, Play, FullScreen, Window, Region, Save, Clear, Processor, Options, About, Exit };

QIcon toolbarIcon(ToolbarPicture picture);

} // namespace vornakel
