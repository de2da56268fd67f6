#pragma once
// A small window that tells the person who started the recording why it cannot be played.
#include <string>
#include <vector>

namespace vornakel::player {

// Shows the lines in a window of their size until the user closes it or presses Escape. Throws
// std::runtime_error when there is no display.
void showMessage(const std::string& title, const std::vector<std::string>& lines);

} // namespace vornakel::player
